/*
 * Finds a cell where an army can stand, as near to its post as possible. placement walks rings of
 * growing distance around the post, with tile_distance deciding which cells belong to a ring, and
 * stops at the first ring that has a usable cell. Ships depend on world.sea_cells, which must be
 * filled beforehand. The world is only read, and nullopt means nothing usable lies within
 * PLACEMENT_RADIUS.
 */
#include "rules/world/grid_placement.h"

#include "rules/world/world.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace rules::world {
namespace {

// Rounds down for negatives too: -3 gives -2, where plain division would give -1 and bend
// distances across row 0.
std::int64_t floor_half(std::int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

}  // namespace

std::int64_t tile_distance(map::Grid grid, map::Tile a, map::Tile b) {
    const std::int64_t dr = std::int64_t{b.y} - a.y;
    if (grid.kind() == map::Grid::Square) {
        return std::max(std::llabs(std::int64_t{b.x} - a.x), std::llabs(dr));
    }
    // Shifts each column by half its row, so that steps along slanted lines count evenly: from (0,
    // 0) to (0, 2) dq is -1, dr is 2 and their sum 1, which makes 2 steps.
    const std::int64_t dq =
        (std::int64_t{b.x} - floor_half(b.y)) - (std::int64_t{a.x} - floor_half(a.y));
    return std::max({std::llabs(dq), std::llabs(dr), std::llabs(dq + dr)});
}

std::optional<map::Tile> placement(const World& world, const Army& army) {
    const map::TileMap& m = world.map;
    const map::Tile post{army.post.first, army.post.second};
    const auto walkable = [&m](map::Tile t) { return m.inside(t.x, t.y) && m.cost(t.x, t.y); };
    const auto sailable = [&](map::Tile t) {
        if (!m.inside(t.x, t.y)) return false;
        const auto i = static_cast<std::size_t>(t.x) + static_cast<std::size_t>(t.y) * m.width;
        return i < world.sea_cells.size() && world.sea_cells[i];
    };
    if (!army.ship && walkable(post)) return post;
    const auto [px, py] = map::Grid::center(m.grid, post.x, post.y);
    for (std::int32_t n = 0; n <= PLACEMENT_RADIUS; ++n) {
        std::optional<map::Tile> best;
        float best_d = 0.0f;
        for (std::int64_t y = std::int64_t{post.y} - n; y <= std::int64_t{post.y} + n; ++y) {
            for (std::int64_t x = std::int64_t{post.x} - n; x <= std::int64_t{post.x} + n; ++x) {
                if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
                const map::Tile t{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
                if (tile_distance(m.grid, post, t) != n) continue;
                if (!army.ship) {
                    // On land the first walkable cell of the ring wins, top row first; only ships
                    // compare straight-line distances.
                    if (walkable(t)) return t;
                    continue;
                }
                if (!sailable(t)) continue;
                const auto [cx, cy] = map::Grid::center(m.grid, t.x, t.y);
                const float dx = cx - px;
                const float dy = cy - py;
                const float d = std::sqrt(dx * dx + dy * dy);
                // Rows, then columns, ascend: an equal distance keeps the first.
                if (!best || d < best_d) {
                    best = t;
                    best_d = d;
                }
            }
        }
        if (best) return best;
    }
    return std::nullopt;
}

}  // namespace rules::world
