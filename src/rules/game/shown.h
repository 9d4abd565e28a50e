// What the shown map draws between the rules' steps: where an army stands
// part way along its walk, its walking frame, who is hidden inside a
// building, which armies the player sees, the cells still to be unfogged
// and where the hero looks. Queries only.
#pragma once

#include "rules/game/game.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace rules::game {

// The point at which the hero is drawn: his position, except in the first
// 0.15 s of a step that ends there, when he glides from the step's start.
Point hero_shown_point(const Game& game);
// The point at which the army is drawn part way along its walk.
Point army_display_pos(const Game& game, const world::Army& army);
// The walking frame (3 to 6) of an army on the move; none while it stands.
std::optional<std::uint64_t> army_walk_frame(const Game& game, const world::Army& army);
// Whether the army is inside a building, or walks from one building cell
// to another.
bool army_hidden(const Game& game, const world::Army& army);
// The same for the hero.
bool hero_hidden(const Game& game);
// The indexes of the armies on explored cells outside buildings.
std::vector<ArmyIndex> visible_armies(const Game& game);
// The cells of the reveals still to be played, in order; repeats kept.
std::vector<map::Tile> unshown_cells(const Game& game);
// Where the walking hero looks: the end of the step being drawn, else the
// next cell of the path.
std::optional<Point> display_heading(const Game& game);
// The point one cell ahead of the drawn hero in the direction he last
// stepped.
std::optional<Point> standing_heading(const Game& game);
// One flag per location: the hero or an army stands in it.
std::vector<bool> occupied_locations(const Game& game);

}  // namespace rules::game
