/*
 * Records, for the tile probe, the screen position of each map cell whose centre lies over the
 * canvas.
 */
#include "ui/studio/map_tab/probe.h"

#include <algorithm>
#include <vector>

#include "ui/map/view/tile_probe.h"

namespace ui::studio::map_tab {

void record_tiles(const Canvas& canvas, std::uint32_t w, std::uint32_t h, gfx::Rect q) {
    namespace probe = world_view::tile_probe;
    if (!probe::ON.slot()) return;
    std::vector<probe::Seen>& log = probe::LOG.slot();
    // Emptied before the next test, so a hidden canvas leaves no stale cells.
    log.clear();
    if (!canvas.cam || canvas.burn_open || canvas.save_stamp_open) return;
    const canvas::Cam& cam = *canvas.cam;
    const float s = canvas.pixels_per_point > 0.0f ? canvas.pixels_per_point : 1.0f;
    // The camera works in pixels and q in points: at a scale of 2, x = 10 is looked up as 20, and
    // a centre at pixel 50 is recorded as 25.
    const auto [left, top] = cam.cell_at(q.x * s, q.y * s);
    const auto [right, bottom] = cam.cell_at((q.x + q.w) * s, (q.y + q.h) * s);
    const std::int32_t last_x = std::min(right, static_cast<std::int32_t>(w) - 1);
    const std::int32_t last_y = std::min(bottom, static_cast<std::int32_t>(h) - 1);
    for (std::int32_t y = std::max(top, 0); y <= last_y; ++y)
        for (std::int32_t x = std::max(left, 0); x <= last_x; ++x) {
            const gfx::Vec2 p =
                cam.point_of({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            const gfx::Vec2 at{p.x / s, p.y / s};
            // Cells at the rim can be visible while their centre is not, so each centre is tested.
            if (at.x >= q.x && at.x < q.x + q.w && at.y >= q.y && at.y < q.y + q.h)
                log.push_back({x, y, at});
        }
}

}  // namespace ui::studio::map_tab
