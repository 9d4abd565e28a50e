// The army window's panes, called in order by its frame: the unit sheet,
// the pack, the upgrade tree with the promotion, the dismiss panel and the
// checkboxes, the formation grid with its clicks, hint line and drops, and
// the item tooltip. What one pane learns for a later one travels in Notes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "rules/content/units.h"
#include "ui/battle/sheet/record.h"
#include "ui/windows/army/army_window.h"
#include "ui/windows/town/card_grid.h"

namespace ui::items_view {

// The pack search field's label.
inline constexpr const char* PACK_FILTER = "army:pack-filter";

struct Notes {
    std::optional<std::uint32_t> hovered_item;  // under the pointer on the sheet or the pack
    bool own_item = false;                      // a worn item the shown unit cannot take off
    std::optional<std::string> upgrade_line;    // the upgrade pane's hint
    bool search_keys = false;                   // the pack search took this frame's keys
};

// One frame of a pane.
struct Pane {
    ArmyFrame& in;
    screens::Army& page;
    const ArmyLayout& l;
    std::int64_t now = 0;
    Notes& notes;
};

// The selected unit other than the hero, if any.
std::optional<std::size_t> selected_unit(const rules::game::Game& game, const screens::Army& page);

// The unit sheet of this frame: the shown unit or the previewed kind, with
// the copies the sheet points into.
struct ShownSheet {
    ShownSheet() = default;
    ShownSheet(const ShownSheet&) = delete;
    ShownSheet& operator=(const ShownSheet&) = delete;
    rules::units::Unit unit;
    std::size_t index = 0;
    bool preview = false;
    std::string name;
    rules::units::Stats stats;
    unit_sheet::Sheet sheet;
};
// The shown unit: the picked one, else the one a promotion left, else the hero.
std::size_t shown_index(const rules::game::Game& game, const screens::Army& page);
void shown_sheet(ShownSheet& s, const rules::game::Game& game, const screens::Army& page);

void sheet_pane(Pane& p);
void pack_pane(Pane& p);
// The promotion's rule step, early in the frame.
void promotion_step(ArmyFrame& in, screens::Army& page, std::int64_t now);
void upgrade_pane(Pane& p, std::size_t unit);
void dismiss_pane(Pane& p, std::size_t unit);
// The dismissal asked for by `fx`, now that its effect ended.
void dismiss_now(ArmyFrame& in, screens::Army& page, const CardFx& fx);
// The formation grid's cards and cells in the window.
building_view::GridLayout army_grid_layout(const rules::formation::Formation& shape,
                                           const ArmyLayout& l);
void formation_pane(Pane& p);
void item_tooltip(const Pane& p);

}  // namespace ui::items_view
