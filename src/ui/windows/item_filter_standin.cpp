/*
 * Runs one search field for a frame: pointer focus first, then Escape or typing, then the drawing.
 * The caret and anchor live in the shared focus slot, so they are copied into a local edit state,
 * changed there, and written back at the end if the field still has focus. The text belongs to the
 * caller and is edited in place.
 */
#include "ui/windows/item_filter_standin.h"

#include <optional>
#include <string>

#include "base/utf8.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/kit/text_edit.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"

namespace standin::item_filter {

namespace widgets = ui::widgets;
namespace kit = ui::widgets::kit;

FieldAnswer field_hinted(std::string_view key, std::string& text, gfx::Rect rect, std::size_t found,
                         std::size_t all, std::string_view placeholder) {
    const std::uint64_t id = widgets::field_id(key);
    std::optional<widgets::Focus>& focus = widgets::FOCUS.slot();
    const bool hovered = widgets::mouse_in(rect);
    if (hovered && widgets::clicked()) {
        widgets::CLAIMED.slot() = true;
        // A click in the field that already has focus keeps its caret; replacing the slot then
        // would lose it.
        if (!focus || focus->id != id)
            focus = widgets::Focus{{}, id, widgets::NOT_PLACED, widgets::NOT_PLACED};
    }
    const bool focused = focus && focus->id == id;
    const bool blocked = widgets::BLOCKED.slot();

    FieldAnswer answer;
    ui::text_edit::TextEdit edit;
    if (focused) edit = {focus->caret, focus->anchor};
    if (focused) answer.took_keys = true;
    // Escape also empties an unfocused field that still holds text. It shuts out the typing
    // branch, so no other key of the frame is applied to the cleared text.
    if (!blocked && (focused || !text.empty()) && widgets::esc_pressed()) {
        text.clear();
        edit = {};
        if (focused) widgets::clear_focus();
        answer.took_keys = true;
    } else if (focused && !blocked) {
        const std::u32string typed = widgets::typed_chars();
        const widgets::EditAnswer a =
            widgets::edit_keys(text, edit, typed, widgets::filter_rules());
        answer.enter = a.enter && !base::unicode::trim(text).empty();
    }

    // Read again, because Escape above may have given the focus up since `focused` was taken.
    const bool holds = focus && focus->id == id;
    kit::fill(rect, kit::FIELD_FILL);
    kit::outline(rect, holds ? 2.0f : 1.0f, holds ? kit::GOLD : hovered ? kit::BRIGHT : kit::DIM);
    const float size = rect.h * 0.62f;
    const float baseline = rect.y + rect.h / 2.0f + 0.35f * size;
    std::string count;
    if (!text.empty())
        count = kit::decimal(std::int64_t(found)) + "/" + kit::decimal(std::int64_t(all));
    // The count's width is taken off the edit line below, so long text does not run under it; no
    // text, no count, width 0.
    const float count_w = count.empty() ? 0.0f : kit::measure(count, size) + 8.0f;
    if (!count.empty())
        kit::text_exact(count, rect.x + rect.w - count_w + 3.0f, baseline,
                        ui::ka_font::native_size(ui::ka_font::FACE.slot(), size), kit::DIM);
    if (text.empty() && !holds) {
        const std::string_view shown = kit::cut_to(
            placeholder, rect.w - 10.0f, [&](std::string_view t) { return kit::measure(t, size); });
        kit::text_exact(shown, rect.x + 5.0f, baseline,
                        ui::ka_font::native_size(ui::ka_font::FACE.slot(), size), kit::DIM);
    } else {
        widgets::edit_line_kb(id, text, edit, holds, true,
                              {rect.x + 5.0f, rect.y, rect.w - 10.0f - count_w, rect.h}, baseline,
                              widgets::LineStyle{kit::BRIGHT, size, false, false}, holds);
    }
    if (holds) {
        focus->caret = edit.cursor;
        focus->anchor = edit.anchor;
    }
    return answer;
}

}  // namespace standin::item_filter
