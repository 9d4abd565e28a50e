/*
 * Draws a closed drop-down box showing the label of the current value, and opens a popup list when
 * it is clicked. The pick comes back through PICKED on a later call, matched by the id hashed from
 * the label.
 */
#include <charconv>
#include <string>

#include "ui/input/focus.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/popup.h"
#include "ui/text/ka_font.h"

namespace ui::widgets {

namespace {}  // namespace

Choice dropdown(std::string_view label, float x, float y, float w, std::int64_t current,
                std::span<const PopupItem> items) {
    const std::uint64_t id = field_id(label);
    std::optional<std::int64_t> taken;
    std::optional<Picked>& picked = PICKED.slot();
    // Taking the pick empties the slot, so it is reported in one frame only.
    if (picked && picked->id == id) {
        taken = picked->key;
        picked.reset();
    }
    const gfx::Rect box{x, y, w, 24};
    const ButtonFlags flags = button_state(box, true);

    std::string shown;
    bool found = false;
    for (const PopupItem& item : items) {
        if (item.key == current) {
            shown = item.label;
            found = true;
            break;
        }
    }
    if (!found) shown = kit::decimal(current);

    kit::fill(box, kit::FIELD_FILL);
    kit::outline(box, 1.0f, flags.hovered ? kit::BRIGHT : kit::DIM);
    const float size = ka_font::native_size(ka_font::FACE.slot(), 16.0f);
    // The text starts at x + 5 and may be w - 24 wide, ending 4 short of the triangle.
    const std::string_view cut =
        kit::cut_to(shown, w - 24, [&](std::string_view t) { return kit::measure_exact(t, size); });
    kit::text_exact(cut, x + 5, y + 17, size, kit::BRIGHT);
    kit::triangle({x + w - 15, y + 9}, {x + w - 5, y + 9}, {x + w - 10, y + 16}, kit::DIM);

    if (flags.clicked) open_list(label, box, current, items, 1.0f);
    // Picking the value already current reports no change.
    return {taken && *taken != current, taken.value_or(current)};
}

}  // namespace ui::widgets
