// Distances between map tiles, and where an army or a ship is put on the
// map.
#pragma once

#include "rules/map/map.h"

#include <cstdint>
#include <optional>

namespace rules::world {

// Tile steps between two cells: max(|dc|, |dr|) on square maps; on hex maps,
// with q = column - floor(row / 2), max(|dq|, |dr|, |dq + dr|).
std::int64_t tile_distance(map::Grid grid, map::Tile a, map::Tile b);

struct World;
struct Army;

// The cells searched around a post: radii 0 to this.
inline constexpr std::int32_t PLACEMENT_RADIUS = 8;

// Where the army is put on the map: a land army on its post when walkable,
// else the first walkable cell ring by ring (row, then column); a ship on the
// sailable cell of the nearest ring whose centre is nearest its post's
// (ties: smaller row, then column). None within the radius: none.
std::optional<map::Tile> placement(const World& world, const Army& army);

}  // namespace rules::world
