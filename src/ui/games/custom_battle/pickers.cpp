// The picker column: the unit types tab and the items tab.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "rules/battle/custom.h"
#include "rules/items/item_texts.h"
#include "rules/world/listings.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/games/custom_battle/list.h"
#include "ui/games/custom_battle/parts.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/options/options_apply.h"
#include "ui/text/ka_font.h"
#include "ui/windows/item_filter.h"

namespace ui::custom_battle::parts {

namespace {

using rules::listings::PickerEntry;

// Both lists end at nearly the same height above the shared page note: the units start 26 units
// down and end at 26 + 11 * 26 = 312, the items start at 76, below two rows of buttons, and end at
// 76 + 9 * 26 = 310.
constexpr std::size_t UNIT_ROWS = 11;
constexpr std::size_t ITEM_ROWS = 9;

void list_box(gfx::Rect box) {
    chrome::surface_alpha(box, chrome::SurfaceKind::BoxPaper, 1.0f);
    chrome::text_box_sides(box);
    chrome::text_box_frame(box);
}

// `i` is the row's place in the visible window, not its index in the list. `bar` is the width
// `scroll_list` returned: with the bar shown, a 270-unit box gives rows of 270 - 18 = 252 units.
gfx::Rect row_rect(const Place& p, gfx::Rect box, std::size_t i, float bar) {
    return {box.x + p.u(2), box.y + p.u(1.0f + 26.0f * float(i)), box.w - p.u(4.0f + bar), p.u(24)};
}

std::optional<search::Range> hit_of(const PickerEntry& e) {
    return e.name_hit;
}

void right_figure(const Place& p, gfx::Rect row, const std::string& text) {
    // The text is measured at the size it is drawn in, so that it ends 4 units short of the row's
    // right edge.
    const float size = p.size(12);
    chrome::shadow_text(text, row.x + row.w - p.u(4) - widgets::kit::measure(text, size),
                        row.y + p.u(0.7f * 24.0f), size, SOFT);
}

// Adds the unit type to the edited army; on room, sounds and selects it.
void add_unit(Ctx& c, std::uint32_t unit) {
    if (!c.setup.add(c.view.side, static_cast<std::int32_t>(unit))) return;
    audio::cue(audio::Cue::Kind::ButtonDown);
    // The new unit is the army's last, so an army grown from 3 to 4 selects index 3. The units tab
    // stays open, unlike after a click on an army row, so several units can be added in a run.
    c.view.selected = c.setup.army(c.view.side).size() - 1;
}

void wear_item(Ctx& c, std::uint32_t item) {
    // The check also guarantees that `selected` holds a valid index for the call below. A refused
    // item makes no sound.
    if (!wearer(c)) return;
    if (c.setup.wear(c.content, c.view.side, *c.view.selected, static_cast<std::int32_t>(item)))
        audio::cue(audio::Cue::Kind::ButtonDown);
}

bool units_tab(Ctx& c) {
    const Place& p = c.p;
    ListState& list = c.view.units;
    const std::size_t all = rules::custom::choices(c.content).size();
    // This first list gives the field its count. The field may change the filter, so the list is
    // built again after it; otherwise a submit could add the first row of the previous filter.
    std::vector<PickerEntry> rows = rules::custom::unit_list(c.content, list.filter);
    const auto field = item_filter::field_hinted(
        "custom-battle:units", list.filter, p.rect(p.X + p.u(10), p.T, 270, 22), {}, rows.size(),
        all, true, i18n::tr("Filter (click, Ctrl+F); a letter jumps"));
    rows = rules::custom::unit_list(c.content, list.filter);
    // Submitting takes the top row of the filtered list, whichever row is lit.
    if (field.submitted && !rows.empty()) add_unit(c, rows.front().id);

    std::vector<std::string> names;
    names.reserve(rows.size());
    // Names are gathered for all rows, not just the visible ones, because the letter jump searches
    // the whole list. They share the rows' indices.
    for (const PickerEntry& r : rows) names.push_back(unit_name(c.content, std::int32_t(r.id)));
    jump_to(list, names, c.typed, UNIT_ROWS);

    const gfx::Rect box = p.rect(p.X + p.u(10), p.T + p.u(26), 270, 26.0f * UNIT_ROWS);
    list_box(box);
    const float bar = scroll_list(list, box, UNIT_ROWS, rows.size());
    // Read once before the rows; `add_unit` still checks the result of the add itself.
    const bool room = c.setup.army(c.view.side).size() < rules::custom::Setup::capacity();
    for (std::size_t i = 0; i < UNIT_ROWS && list.first + i < rows.size(); ++i) {
        const std::size_t index = list.first + i;
        const PickerEntry& row = rows[index];
        const gfx::Rect r = row_rect(p, box, i, bar);
        // `row_lit` stands before `room` so that the highlight is drawn even for a full army,
        // whose clicks then do nothing.
        if (row_lit(r, false, list.lit && list.lit_row == index) && room) {
            list.lit = true;
            list.lit_row = index;
            add_unit(c, row.id);
        }
        c.assets.draw_portrait(row.id, c.view.side == 1,
                               {r.x + p.u(2), r.y + p.u(1), p.u(22), p.u(22)});
        // The name starts 30 units in and is 74 narrower than the row, which leaves 44 units for
        // the HP figure. The items tab leaves 52 for the price in the same way.
        name_marked(names[index], hit_of(row), r.x + p.u(30), r.y + p.u(0.7f * 24.0f),
                    r.w - p.u(24 + 50), p.size(14), TEXT);
        const auto* def = c.content.try_unit(rules::content::UnitId(row.id));
        right_figure(p, r, i18n::fill(i18n::tr("{hp} HP"), {{"hp", def ? def->hits : 0}}));
    }
    list_note(list.first, p.X + p.u(10), p.T + p.u(12 * 26 + 16), UNIT_ROWS, rows.size());
    return field.engaged;
}

bool items_tab(Ctx& c) {
    const Place& p = c.p;
    SetupView& v = c.view;
    ListState& list = v.items;
    // A copy of the selected unit, so that the whole frame is drawn for the unit as it was at the
    // start, even after `wear_item` has changed the one in the army.
    std::optional<rules::custom::Pick> worn;
    if (const rules::custom::Pick* w = wearer(c)) worn = *w;
    const rules::custom::Pick* pick = worn ? &*worn : nullptr;
    // Category and price order are read at each call, so the call after the buttons already
    // follows this frame's click, while the two counts for the field come from before it.
    const auto rows_of = [&](std::string_view filter) {
        return rules::custom::item_list(c.content, pick, v.category, v.price_order, filter);
    };
    const std::size_t all = rows_of("").size();
    const std::size_t found = rows_of(list.filter).size();
    const auto field = item_filter::field_hinted(
        "custom-battle:items", list.filter, p.rect(p.X + p.u(10), p.T, 270, 22), {}, found, all,
        true, i18n::tr("Filter (click, Ctrl+F); a letter jumps"));

    // Four columns share 270 units with three gaps of 4, which makes 64.5 each. Groups 0 to 3 fill
    // the first row and 4 to 6 the second; the eighth cell is the price order button.
    const float cw = (270.0f - 12.0f) / 4.0f;
    for (std::uint8_t g = 0; g < 7; ++g) {
        const float x = p.X + p.u(10.0f + float(g % 4) * (cw + 4.0f));
        const float y = p.T + p.u(g < 4 ? 26.0f : 50.0f);
        const std::string_view label = rules::listings::SlotGroup{g}.label();
        if (widgets::toggle_button(x, y, p.u(cw), p.u(22), i18n::tr(label), v.category == g)) {
            v.category = g;
            // Both numbers refer to the previous category's rows, so the window returns to the top
            // and nothing stays lit.
            list.first = 0;
            list.lit = false;
        }
    }
    if (widgets::toggle_button(p.X + p.u(10.0f + 3.0f * (cw + 4.0f)), p.T + p.u(50), p.u(cw),
                               p.u(22), i18n::tr(rules::listings::price_label(v.price_order)),
                               v.price_order != 0)) {
        // Steps 0, 1, 2 and back to 0. The rows may change places, so the lit row number is
        // dropped.
        v.price_order = static_cast<std::uint8_t>((v.price_order + 1) % 3);
        list.lit = false;
    }

    const std::vector<PickerEntry> rows = rows_of(list.filter);
    if (field.submitted && pick && !rows.empty()) wear_item(c, rows.front().id);

    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const PickerEntry& r : rows)
        names.push_back(c.content.item(rules::content::ItemId(r.id)).name);
    jump_to(list, names, c.typed, ITEM_ROWS);

    const gfx::Rect box = p.rect(p.X + p.u(10), p.T + p.u(76), 270, 26.0f * ITEM_ROWS);
    list_box(box);
    const float bar = scroll_list(list, box, ITEM_ROWS, rows.size());
    if (rows.empty())
        widgets::text_fit(
            pick ? i18n::tr("Nothing here this unit can put on.") : i18n::tr("No such items."),
            p.X + p.u(18), p.T + p.u(96), p.u(270 - 16), p.size(12), TEXT);
    std::optional<std::uint32_t> hovered;
    for (std::size_t i = 0; i < ITEM_ROWS && list.first + i < rows.size(); ++i) {
        const std::size_t index = list.first + i;
        const PickerEntry& row = rows[index];
        const gfx::Rect r = row_rect(p, box, i, bar);
        if (row_lit(r, false, list.lit && list.lit_row == index)) {
            list.lit = true;
            list.lit_row = index;
            // Without a selected unit a click only lights the row, and a submit in the field does
            // nothing.
            if (pick) wear_item(c, row.id);
        }
        if (widgets::mouse_in(r)) hovered = row.id;
        c.assets.draw_item(row.id, r.x + p.u(2), r.y + p.u(1), p.u(22));
        name_marked(names[index], hit_of(row), r.x + p.u(30), r.y + p.u(0.7f * 24.0f),
                    r.w - p.u(24 + 58), p.size(14), pick ? TEXT : DIM);
        // Items priced at zero or less show no figure.
        if (const std::int32_t gold = rules::custom::price(c.content, std::int32_t(row.id));
            gold > 0)
            right_figure(p, r, i18n::fill(i18n::tr("{gold} gold"), {{"gold", gold}}));
    }
    list_note(list.first, p.X + p.u(10), p.T + p.u(12 * 26 + 16), ITEM_ROWS, rows.size());

    if (hovered && widgets::HINTS.slot() && input::hint_hover()) {
        const rules::content::ItemId id(*hovered);
        widgets::TipLines lines{
            {c.content.item(id).name, TIP_TITLE},
            {rules::items::describe_with(c.content, id, rules::items::bonus_name), LABEL}};
        if (!pick)
            lines.push_back(
                {std::string(i18n::tr("Pick a unit of an army to give it items.")), DIM});
        // The fade is worked out from the lines, so it has to come before they are moved into the
        // context.
        c.tip_opacity = widgets::hint_fade(lines, 160.0f / 255.0f);
        c.tip = std::move(lines);
    }
    return field.engaged;
}

}  // namespace

// An index past the army's end counts as no selection, so callers need only test for null. The
// pointer leads into the army itself and should not be kept across a change to it.
const rules::custom::Pick* wearer(const Ctx& c) {
    const auto& army = c.setup.army(c.view.side);
    if (!c.view.selected || *c.view.selected >= army.size()) return nullptr;
    return &army[*c.view.selected];
}

std::string unit_name(const rules::content::Content& content, std::int32_t unit) {
    // Caught before the cast, which would turn a negative id into a large unsigned one.
    if (unit < 0) return "?";
    const auto* def = content.try_unit(rules::content::UnitId(static_cast<std::uint32_t>(unit)));
    return def ? def->name : std::string("?");
}

bool picker(Ctx& c) {
    return c.view.items_tab ? items_tab(c) : units_tab(c);
}

}  // namespace ui::custom_battle::parts
