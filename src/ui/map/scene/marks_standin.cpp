/*
 * Projects the map point to the flat screen and strokes an ellipse around it, sized by the
 * camera's tile.
 */
#include "ui/map/scene/marks_standin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "ui/kit/paint.h"
#include "ui/map/scene/world_items.h"

namespace ui::world_view {

void draw_mark(const Camera& camera, gfx::Vec2 at, std::string_view, gfx::Color colour) {
    const gfx::Vec2 c = flat_point(camera, at);
    const float r = 0.42f * camera.tile_px;
    // 24 segments need 25 points: the last comes back to the first at a full turn and closes the
    // ring.
    std::array<gfx::Vec2, 25> ring{};
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const float a = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / 24.0f;
        ring[i] = {c.x + r * std::cos(a), c.y + 0.6f * r * std::sin(a)};
    }
    paint::polyline(ring, std::max(1.5f, 0.08f * camera.tile_px), colour);
}

}  // namespace ui::world_view
