/*
 * Shows the current language in a drop-down box and opens the popup list of choices under it. The
 * box redraws each frame from the pointer state and from the shared popup slot, which tells it
 * whether its own list is the open one. Both ways to the list go through open_list, and the popup
 * knows it by LIST_ID. Handling a picked row is not part of this code.
 */
#include "ui/menu/language_picker.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/input/focus.h"
#include "ui/input/keymap.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/options/options_apply.h"
#include "ui/text/language.h"
#include "ui/text/text.h"

namespace ui::language {

void open_list(gfx::Rect anchor, float scale) {
    const std::vector<Choice> list = choices();
    std::vector<widgets::PopupItem> items;
    items.reserve(list.size());
    // Each row's key is its index in choices(), the same numbering that position_of gives for the
    // current row, so both must use the same `list`.
    for (std::size_t i = 0; i < list.size(); ++i)
        items.push_back({static_cast<std::int64_t>(i), list[i].label});
    // A language prefix that is not in the list marks the first row.
    const std::int64_t current =
        static_cast<std::int64_t>(position_of(list, data_prefix()).value_or(0));
    widgets::open_list(LIST_ID, anchor, current, items, scale);
}

void picker_box(gfx::Rect r) {
    namespace kit = widgets::kit;
    const widgets::ButtonFlags state = widgets::button_state(r, true);
    kit::fill(r, gfx::Color{0.12f, 0.11f, 0.10f, 0.92f});
    const auto& popup = widgets::POPUP.slot();
    // The popup slot is shared by other lists, so the id is compared too; the outline stays gold
    // as long as this box's list is open.
    const bool listed = popup && popup->id == widgets::field_id(LIST_ID);
    const gfx::Color outline = state.down || listed ? kit::GOLD
                               : state.hovered      ? kit::BRIGHT
                                                    : kit::DIM;
    kit::outline(r, 2.0f, outline);
    // Text takes 55% of the box's height within 12 to 22: a box 30 high gives 16.5, one 50 high is
    // held at 22.
    const float s = std::min(std::max(12.0f, 0.55f * r.h), 22.0f);
    // The 30 taken off the width keeps a long label clear of the triangle at the right edge.
    widgets::text_fit(current_label(), r.x + 8, r.y + r.h / 2 + 0.35f * s, r.w - 30, s, kit::GOLD);
    const float cx = r.x + r.w - 13, cy = r.y + r.h / 2;
    kit::triangle({cx - 5, cy - 3}, {cx + 5, cy - 3}, {cx, cy + 4}, kit::DIM);
    // The hint, a long one, in lines and on top of the screen's buttons.
    if (state.hovered && widgets::HINTS.slot()) {
        widgets::info_later(widgets::screen_wide_tip(
            i18n::fill(i18n::tr("Language ({key}). Morvek's own texts exist in English and Russian "
                                "only: with another language the game's texts (units, items, "
                                "spells, its windows) are in it, the rest in English."),
                       {{"key", keymap::display(keymap::key(keymap::Action::Language))}}),
            kit::BRIGHT));
    }
    if (state.clicked) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        open_list(r, 1.0f);
    }
}

}  // namespace ui::language
