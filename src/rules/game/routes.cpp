#include "rules/game/routes.h"

#include <algorithm>
#include <cstdlib>

namespace rules::game {

std::int64_t distance(map::Grid grid, map::Tile a, map::Tile b) {
    // 64-bit differences: tiles may lie anywhere in the 32-bit range.
    const std::int64_t dy = std::int64_t{b.y} - a.y;
    if (grid.kind() == map::Grid::Square) {
        return std::max(std::llabs(std::int64_t{b.x} - a.x), std::llabs(dy));
    }
    const std::int64_t qa = std::int64_t{a.x} - (a.y >> 1);
    const std::int64_t qb = std::int64_t{b.x} - (b.y >> 1);
    const std::int64_t dq = qb - qa;
    return std::max({std::llabs(dq), std::llabs(dy), std::llabs(dq + dy)});
}

std::vector<map::Tile> footprint(const map::TileMap& map, map::Tile anchor, std::int32_t w,
                                 std::int32_t h) {
    std::vector<map::Tile> cells;
    const std::int64_t rows = w > h ? std::int64_t{h} + 1 : h;
    // Only the part inside the map is visited, so a huge size costs nothing.
    const std::int64_t x0 = std::max<std::int64_t>(std::int64_t{anchor.x} - w + 1, 0);
    const std::int64_t x1 = std::min<std::int64_t>(anchor.x, std::int64_t{map.width} - 1);
    const std::int64_t y0 = std::max<std::int64_t>(std::int64_t{anchor.y} - rows + 1, 0);
    const std::int64_t y1 = std::min<std::int64_t>(anchor.y, std::int64_t{map.height} - 1);
    for (std::int64_t y = y0; y <= y1; ++y) {
        for (std::int64_t x = x0; x <= x1; ++x) {
            cells.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        }
    }
    return cells;
}

}  // namespace rules::game
