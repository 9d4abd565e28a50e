/*
 * Works out which cell's fog stands for an object or building, how dark running reveals still
 * leave the map, and which camera sprites are drawn under. Both reveal functions pass over
 * showings that are empty or fully dissolved, judged by the clock value handed in.
 */
#include "ui/map/scene/visibility.h"

#include <algorithm>
#include <cmath>

#include "rules/world/footprint.h"
#include "rules/world/world.h"
#include "runtime/frame_probe.h"
#include "ui/core/switches.h"
#include "ui/draw/render_cache.h"
#include "ui/map/scene/slots.h"

namespace ui::world_view {

namespace {

using rules::map::Tile;

// The cell of the footprint nearest its centroid; its anchor when it has
// none.
Tile nearest_to_centroid(const rules::map::TileMap& map, const rules::world::Footprint& foot) {
    const std::vector<Tile> cells = foot.cells();
    if (cells.empty()) return foot.anchor;
    double sx = 0.0;
    double sy = 0.0;
    for (const Tile t : cells) {
        const auto [cx, cy] = map.center(t.x, t.y);
        sx += cx;
        sy += cy;
    }
    const auto count = static_cast<double>(cells.size());
    const gfx::Vec2 centroid{static_cast<float>(sx / count), static_cast<float>(sy / count)};
    return nearest_footprint_tile(cells, map.grid, centroid).value_or(foot.anchor);
}

// A showing that still darkens or covers: not empty, not wholly dissolved.
bool live(const Showing& s, double now) {
    return !s.empty && dissolved(s, now) < 1.0;
}

// The overlay alpha that brings darkness o back to m.
float overlay(std::uint8_t m, std::uint8_t o) {
    // This test also keeps the divisor above zero. Rounding up means the result is never lighter
    // than m: from o = 100 to m = 200 the alpha is 165/255, which gives just over 200.
    if (o >= m) return 0.0f;
    const double a = std::ceil((m - o) * 255.0 / (255.0 - o)) / 255.0;
    return static_cast<float>(std::min(a, 1.0));
}

}  // namespace

Tile object_fog(const rules::map::TileMap& map, const rules::map::MapObject& object) {
    const Tile anchor{object.x, object.y};
    if (object.kind < 1 || object.kind > 8) return anchor;
    // The tens of the number set both extents: 34 gives 3 by 3, and a negative number counts as 0.
    const std::int64_t n = std::max<std::int64_t>(object.number / 10, 0);
    return nearest_to_centroid(map, rules::world::Footprint{anchor, n, n});
}

Tile building_fog(const rules::map::TileMap& map, const rules::world::Location& building) {
    return nearest_to_centroid(map, rules::world::Footprint::of(building));
}

double dissolved(const Showing& showing, double now) {
    if (!showing.started) return 0.0;
    // A reveal started at 10 s stays at 0 until 10.8, is half done at 11.4 and complete at 12.
    const double f = (now - showing.started->at - 0.8) / 1.2;
    return std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
}

float reveal_cover(const Reveals& reveals, std::int32_t width, std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || width < 1 || x >= width) return 0.0f;
    float best = 0.0f;
    // Four bytes a cell, alpha last: at width 10, cell (2, 1) reads byte 51. Only the size test in
    // the loop bounds y from below the map.
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4 + 3;
    for (const auto& s : reveals.list) {
        if (!s || !s->veil || !live(*s, reveals.now)) continue;
        if (at < s->veil->rgba.size()) best = std::max(best, s->veil->rgba[at] / 255.0f);
    }
    return best;
}

std::optional<std::vector<float>> reveal_darkness(
    std::span<const std::shared_ptr<const Showing>> showings, std::size_t n, double now) {
    std::optional<std::vector<float>> out;
    for (const auto& s : showings) {
        if (!s || !live(*s, now)) continue;
        // The list is made at the first live showing, so an empty result means nothing needs
        // darkening.
        if (!out) out.emplace(n, 0.0f);
        std::vector<float>& d = *out;
        const double f = dissolved(*s, now);
        // The front starts fast and slows down: halfway through the time it has covered three
        // quarters of the reach.
        const double front = s->reach * (1.0 - (1.0 - f) * (1.0 - f));
        for (const Showing::Entry& e : s->cells) {
            if (e.cell >= n || e.cell >= s->before.size() || e.cell >= s->after.size()) continue;
            std::uint8_t m = s->before[e.cell];
            const std::uint8_t o = s->after[e.cell];
            if (f > 0.0) {
                // Darkness fades over a band 2.5 wide centred on the front: none is left 1.25
                // behind it, half at it, all 1.25 ahead.
                const double t = std::clamp((e.distance - front) / 2.5 + 0.5, 0.0, 1.0);
                m = static_cast<std::uint8_t>(std::clamp(m * t, 0.0, 255.0));
            }
            // Where showings overlap the darkest wins; they don't add up.
            d[e.cell] = std::max(d[e.cell], overlay(m, o));
        }
    }
    return out;
}

namespace sprite_lod_divisor {

std::optional<std::int32_t> at(float scale, bool off) {
    if (off) return std::nullopt;
    if (scale < 6.0f) return 4;
    if (scale < 12.0f) return 2;
    return std::nullopt;
}

std::optional<std::int32_t> at(float scale) {
    return at(scale, OFF.get());
}

}  // namespace sprite_lod_divisor

void in_view_sprites(const Camera& camera, StepRef step) {
    if (!camera.tilt) {
        step(camera);
        return;
    }
    const gfx::Rect view = camera.viewport();
    Keep<std::optional<gfx::Rect>> keep_view(SCREEN_VIEW, view);
    const bool filling = render_cache::filling_target().has_value();
    // While a cache target is being filled, even a bent camera takes the unbent path below.
    if (camera.tilt->bend && !filling) {
        set_tilted_camera(camera, view);
        {
            Keep<std::uint8_t> bent(PASS, std::uint8_t{2});
            step(camera);
        }
        render_cache::back_to_2d();
        return;
    }
    frame_probe::batch_break();
    set_tilted_camera(camera, view);
    step(footprint_camera(camera));
    render_cache::back_to_2d();
}

}  // namespace ui::world_view
