/*
 * Rebuilds the log on each call by projecting every tile centre through the camera, row by row,
 * and keeping those over the map; while ON is false it returns early and the last record stays.
 */
#include "ui/map/view/tile_probe.h"

#include "rules/game/game.h"
#include "ui/map/camera/camera.h"

namespace ui::world_view::tile_probe {

void record(const rules::game::Game& game, const Camera& camera) {
    if (!ON.slot()) return;
    std::vector<Seen>& log = LOG.slot();
    log.clear();
    const auto& map = game.world.map;
    for (std::int32_t y = 0; y < map.height; ++y) {
        for (std::int32_t x = 0; x < map.width; ++x) {
            const auto c = map.center(x, y);
            const gfx::Vec2 p = camera.screen_at({c.first, c.second});
            if (!camera.over_map(p.x, p.y)) continue;
            log.push_back({x, y, p});
        }
    }
}

}  // namespace ui::world_view::tile_probe
