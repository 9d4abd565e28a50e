// The flow field of the map's water: rivers that reach open water (a lake or
// the sea) flow toward it, rivers and ponds closed off from it flow away from
// a source, open water and land stand still. A pure function of the tile
// map, computed once per map; the breadth-first distances it is built on.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "rules/map/map.h"

namespace rules::flow {

// A distance map: one value per cell, UNVISITED where the search never came.
inline constexpr std::uint32_t UNVISITED = 0xffffffffu;
using Distances = std::vector<std::uint32_t>;

// A flow direction: x toward increasing column, y toward increasing row; of
// length 1 or (0, 0).
struct Dir {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Dir&) const = default;
};

// Breadth-first from `sources` (cell indices x + y * w; each still unvisited
// gets 0, a repeat counts once) through cells whose `passable` byte is 1, in
// the neighbour order NW, N, NE, W, E, SW, S, SE. A source need not be
// passable.
void spread(Distances& d, std::int32_t w, std::int32_t h, std::span<const std::uint32_t> sources,
            std::span<const std::uint8_t> passable);
// A fresh distance map spread from `sources`.
Distances distances(std::int32_t w, std::int32_t h, std::span<const std::uint32_t> sources,
                    std::span<const std::uint8_t> passable);

// One direction per cell, row by row.
std::vector<Dir> flow_field(const map::TileMap& map);

}  // namespace rules::flow
