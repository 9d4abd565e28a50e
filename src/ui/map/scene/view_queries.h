// Small queries the world map view asks of the game: plain functions of
// their inputs, each building a fresh list its caller owns.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/map/map.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view {

// The explored cells of the square of cells n around `centre`, row by row,
// each row left to right; cells off the fog's grid are never listed, and
// with the fog of war off every cell inside it is.
std::vector<rules::map::Tile> explored_cells_around(const rules::game::Game& game,
                                                    rules::map::Tile centre, std::int32_t n);

}  // namespace ui::world_view
