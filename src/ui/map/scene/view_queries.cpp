/*
 * Scans the square around a cell and keeps the cells that the fog grid reports as explored.
 */
#include "ui/map/scene/view_queries.h"

#include "rules/game/game.h"

namespace ui::world_view {

std::vector<rules::map::Tile> explored_cells_around(const rules::game::Game& game,
                                                    rules::map::Tile centre, std::int32_t n) {
    std::vector<rules::map::Tile> out;
    if (n < 0) return out;
    const rules::fog::Fog& fog = game.fog;
    // Counting in 64 bits keeps centre plus n from overflowing near the 32-bit limits; n = 1
    // visits 9 cells, n = 0 the centre alone.
    for (std::int64_t y = std::int64_t{centre.y} - n; y <= std::int64_t{centre.y} + n; ++y) {
        for (std::int64_t x = std::int64_t{centre.x} - n; x <= std::int64_t{centre.x} + n; ++x) {
            if (x < 0 || y < 0 || x >= fog.width || y >= fog.height) continue;
            const auto cx = static_cast<std::int32_t>(x);
            const auto cy = static_cast<std::int32_t>(y);
            if (fog.explored(cx, cy)) out.push_back({cx, cy});
        }
    }
    return out;
}

}  // namespace ui::world_view
