// Map geometry for destinations and routes: distances, location footprints
// and the answer of a chase.
#pragma once

#include "rules/map.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace rules::game {

// Cells between two tiles: max(|dx|, |dy|) on square rows; on hex rows, in
// axial columns q = column - (row >> 1), max(|dq|, |drow|, |dq + drow|).
std::int64_t distance(map::Grid grid, map::Tile a, map::Tile b);

// The cells of a location's footprint, which runs left and up from its
// anchor: columns x - w + 1 .. x, rows y - n + 1 .. y, n = h + 1 when the
// footprint is wider than tall, else h. Cells outside the map are left out.
std::vector<map::Tile> footprint(const map::TileMap& map, map::Tile anchor, std::int32_t w,
                                 std::int32_t h);

// What a chase asks of the hero's walk.
struct Keep {
    bool operator==(const Keep&) const = default;
};
struct StopChasing {
    bool operator==(const StopChasing&) const = default;
};
struct NewRoute {
    map::Route route;
    map::Tile goal;
    bool operator==(const NewRoute&) const = default;
};
struct GiveUp {
    bool operator==(const GiveUp&) const = default;
};
using ChaseAnswer = std::variant<Keep, StopChasing, NewRoute, GiveUp>;

}  // namespace rules::game
