// The garrison tab: the building's guards above a divider band, the hero's
// army below, both as card grids. A drop or a second click becomes one
// recorded rules call (leave, take back, swap, or a move within a squad);
// the pane keeps only the selection, the open take-back question and the
// message line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "rules/content/units.h"
#include "rules/game/game.h"
#include "ui/core/building_view.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/windows/town/card_grid.h"

namespace ui::assets {
class Assets;
}

namespace ui::building_view {

// What garrison_act answers: a rules call's refusal code, DONE, or NO_CALL
// when it only selected, deselected or did nothing.
inline constexpr std::uint8_t DONE = 15;
inline constexpr std::uint8_t NO_CALL = 16;

// What a drop or click of the unit in hand (side and index; side None for
// an empty hand) on the pointed cells means, carried out: selections, rules
// calls, the cue, the message line and the take-back question.
std::uint8_t garrison_act(rules::game::Game& game, BuildingView& view,
                          std::span<const rules::units::Unit> guards,
                          std::span<const rules::units::Unit> army, Selection::Side side,
                          std::uint64_t hand, const GridPick& on_guards, const GridPick& on_army,
                          std::optional<std::string>& message);

// The divider's red warning for the unit in hand over the pointed cells;
// none when the move would not be refused for it.
std::optional<std::string> garrison_warning(const rules::game::Game& game,
                                            std::span<const rules::units::Unit> guards,
                                            std::span<const rules::units::Unit> army,
                                            Selection::Side side, std::uint64_t hand,
                                            const GridPick& on_guards, const GridPick& on_army);

// The take-back question's box in the pane's area.
gfx::Rect take_back_box(const gfx::Rect& area);

// One frame of the garrison tab in the window's area.
void garrison(rules::game::Game& game, const assets::Assets& assets, const gfx::Rect& area,
              BuildingView& view, std::optional<std::string>& message);
// The divider's caption for the pointed unit or cell (the older game's
// Russian lines; none in English).
std::optional<std::string> garrison_caption(const rules::game::Game& game,
                                            std::span<const rules::units::Unit> guards,
                                            const Selection& selection, bool drag_style,
                                            const GridPick& on_guards, const GridPick& on_army);

// The take-back question's box in the pane's area.
gfx::Rect take_back_box(const gfx::Rect& area);

// One frame of the garrison tab in the window's area.
void garrison(rules::game::Game& game, const assets::Assets& assets, const gfx::Rect& area,
              BuildingView& view, std::optional<std::string>& message);
// The hover lines of the pointed unit; empty over no unit.
widgets::TipLines garrison_hover(const rules::game::Game& game,
                                 std::span<const rules::units::Unit> guards,
                                 const GridPick& on_guards, const GridPick& on_army);

// The take-back question's box in the pane's area.
gfx::Rect take_back_box(const gfx::Rect& area);

// One frame of the garrison tab in the window's area.
void garrison(rules::game::Game& game, const assets::Assets& assets, const gfx::Rect& area,
              BuildingView& view, std::optional<std::string>& message);
}  // namespace ui::building_view
