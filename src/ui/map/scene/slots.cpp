/*
 * Maps flat screen pixels onto the ground plane and picks a footprint's nearest tile, whatever
 * order the tiles come in.
 */
#include "ui/map/scene/slots.h"

namespace ui::world_view {

gfx::Mat4 ground_matrix(float tile_px, gfx::Vec2 scroll) {
    const float t = tile_px;
    // Written column by column: with t 32 and no scroll, pixel (64, 96) lands on ground x 2, z 3.
    return {1.0f / t, 0, 0, 0, 0, 0, 1.0f / t, 0, 0, 0, 0, 0, scroll.x / t, 0, scroll.y / t, 1};
}

std::optional<rules::map::Tile> nearest_footprint_tile(std::span<const rules::map::Tile> tiles,
                                                       rules::map::Grid grid, gfx::Vec2 p) {
    std::optional<rules::map::Tile> best;
    std::int64_t best_key = 0;
    for (const rules::map::Tile& t : tiles) {
        const auto [cx, cy] = rules::map::Grid::center(grid, t.x, t.y);
        const float dx = cx - p.x;
        const float dy = cy - p.y;
        // Rounding to whole millionths lets nearly equal distances tie, so float noise does not
        // choose the tile.
        const std::int64_t key = sat<std::int64_t>(std::round((dx * dx + dy * dy) * 1000000.0f));
        const bool better =
            !best || key < best_key ||
            (key == best_key && (t.y < best->y || (t.y == best->y && t.x < best->x)));
        if (better) {
            best = t;
            best_key = key;
        }
    }
    return best;
}

}  // namespace ui::world_view
