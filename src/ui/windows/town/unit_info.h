// What the building window tells about recruits and army units: whose
// sheet the side panel shows, the barracks' hover lines of an army card,
// and the sheet placed for the layout in the window's side panel.
#pragma once

#include <cstdint>
#include <optional>

#include "gfx/types.h"
#include "rules/game/game.h"
#include "ui/battle/sheet/record.h"
#include "ui/core/building_view.h"
#include "ui/kit/widgets/tooltip.h"

namespace ui::assets {
class Assets;
}

namespace ui::building_view {

// What the pointer is over in the barracks this frame.
struct BarracksHover {
    enum class Kind : std::uint8_t { Recruit, ArmyCard, ArmyCell, Nothing };
    Kind kind = Kind::Nothing;
    std::uint32_t unit = 0;   // a recruit's kind id
    std::uint64_t index = 0;  // an army card's index
};
// The side sheet after this frame's hover; over nothing it stays.
SideSheet side_sheet_choice(const SideSheet& now, const BarracksHover& over,
                            const Selection& selection, std::size_t army_size);

// The hover lines of the army unit at the index (none past the squad).
widgets::TipLines hover_lines(const rules::game::Game& game, std::uint64_t index);
// Queues the lines as the hover hint while hints are on.
void show_hover(const widgets::TipLines& lines);

// The side panel's sheet in the window: a band in the tall layout, else the
// full sheet over the tab column.
void draw_card(const assets::Assets& assets, const rules::content::Content& content,
               const unit_sheet::Sheet& sheet, const gfx::Rect& area);

// The unit the side panel shows this frame, checked against its list: a
// stale side-sheet index becomes nothing, a stale selection none.
struct SideUnit {
    rules::units::Unit unit;
    bool garrison = false;
    std::optional<std::uint64_t> index;  // in the squad or the garrison
};
std::optional<SideUnit> side_unit(const rules::game::Game& game, BuildingView& view);
// The frame's side panel: the sheet of side_unit, with the building's
// defence in its defences.
void side_panel(const rules::game::Game& game, const assets::Assets& assets, BuildingView& view,
                const gfx::Rect& area);

}  // namespace ui::building_view
