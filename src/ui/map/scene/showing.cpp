/*
 * Turns a stretch of opened fog cells into the data a map show plays from. make measures how far
 * the cells lie from the centre, takes the fog's darkness before and after the opening, and turns
 * the difference into a black veil with one alpha per cell. Cells that start veiled near the
 * centre are also listed with their distance.
 */
#include "ui/map/scene/showing.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "gfx/window.h"
#include "rules/game/game.h"
#include "ui/draw/fog_shown.h"

namespace ui::world_view {

namespace {

gfx::Vec2 centre_of(const rules::map::TileMap& map, rules::map::Tile t) {
    const auto [x, y] = map.center(t.x, t.y);
    return {x, y};
}

float distance(gfx::Vec2 a, gfx::Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The alpha that, laid over darkness `after`, gives darkness `before`.
std::uint8_t veil_alpha(std::uint8_t before, std::uint8_t after) {
    // Equal or lighter cells need no veil, and past this line after is below 255, so the divisor
    // cannot be zero. With before 200 and after 100 the alpha is 100 * 255 / 155, rounded up to
    // 165.
    if (before <= after) return 0;
    const double a = std::ceil((before - after) * 255.0 / (255.0 - after));
    return static_cast<std::uint8_t>(std::min(a, 255.0));
}

}  // namespace

std::uint64_t Showing::next_serial() {
    // The atomic counter keeps serials distinct even when shows are made on several threads.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

Showing Showing::make(const rules::game::Game& game, const rules::game::Shown& shown) {
    const rules::map::TileMap& map = game.world.map;
    Showing s;
    s.centre = centre_of(map, shown.centre);
    s.after_window = shown.after_window;
    s.radius = static_cast<float>(shown.radius) + 0.5f;
    if (shown.cells.empty()) {
        // An empty stretch keeps the default reach and gets no veil, darkness or texture.
        s.empty = true;
        return s;
    }
    float far = 0.0f;
    for (const rules::map::Tile t : shown.cells) {
        const float d = distance(s.centre, centre_of(map, t));
        if (!std::isnan(d)) far = std::max(far, d);
    }
    s.reach = far + 2.5f + 1.0f;
    const rules::fog::Fog& fog = game.fog;
    if (fog.width <= 0 || fog.height <= 0) return s;
    const minimap::TileSet opened(shown.cells.begin(), shown.cells.end());
    s.before = minimap::darkness_of(fog.width, fog.height, fog, opened);
    s.after = minimap::darkness(fog);
    Veil veil;
    veil.width = static_cast<std::uint16_t>(fog.width);
    veil.height = static_cast<std::uint16_t>(fog.height);
    const std::size_t n =
        static_cast<std::size_t>(fog.width) * static_cast<std::size_t>(fog.height);
    veil.rgba.assign(n * 4, 0);
    // Cells beyond this distance keep their alpha in the veil but get no entry in the list.
    const float within = s.reach + 2.5f;
    for (std::size_t i = 0; i < n && i < s.before.size() && i < s.after.size(); ++i) {
        const std::uint8_t a = veil_alpha(s.before[i], s.after[i]);
        veil.rgba[i * 4 + 3] = a;
        if (a == 0) continue;
        // Cells run row by row: in a fog 10 wide, index 23 is x 3, y 2.
        const auto x = static_cast<std::int32_t>(i % static_cast<std::size_t>(fog.width));
        const auto y = static_cast<std::int32_t>(i / static_cast<std::size_t>(fog.width));
        const float d = distance(s.centre, centre_of(map, {x, y}));
        if (d <= within) s.cells.push_back({static_cast<std::uint32_t>(i), d});
    }
    // The texture is built from the veil's pixels, so it has to come before the veil is moved into
    // the show.
    if (gfx::window_open())
        s.texture = gfx::Texture::make(veil.width, veil.height, veil.rgba, gfx::Filter::Linear);
    s.veil = std::move(veil);
    return s;
}

}  // namespace ui::world_view
