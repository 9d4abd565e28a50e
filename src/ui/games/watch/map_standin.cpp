/*
 * Draws the watched game's map as flat coloured squares with dots for places, armies and the hero.
 * The camera centre kept in the view is turned into a pixel origin, and tiles and dots are both
 * placed from it, so they stay aligned. Ground is painted first and the dots over it.
 */
#include "ui/games/watch/map_standin.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gfx/camera.h"
#include "gfx/draw.h"
#include "ui/core/frame_state.h"

namespace ui::watch::standin {

namespace {

// The surface kinds 0 to 15 as flat colours.
constexpr std::array<gfx::Color, 16> GROUND{{
    {0.33f, 0.52f, 0.25f, 1.0f},  // grass
    {0.24f, 0.40f, 0.62f, 1.0f},  // shallow water
    {0.12f, 0.22f, 0.42f, 1.0f},  // deep sea
    {0.66f, 0.60f, 0.40f, 1.0f},  // sand
    {0.20f, 0.38f, 0.18f, 1.0f},  // forest
    {0.48f, 0.44f, 0.38f, 1.0f},  // hills
    {0.56f, 0.54f, 0.52f, 1.0f},  // mountains
    {0.36f, 0.42f, 0.26f, 1.0f},  // swamp
    {0.84f, 0.86f, 0.90f, 1.0f},  // snow
    {0.55f, 0.45f, 0.30f, 1.0f},  // road
    {0.40f, 0.30f, 0.22f, 1.0f},  // dirt
    {0.30f, 0.48f, 0.30f, 1.0f},  // meadow
    {0.45f, 0.36f, 0.28f, 1.0f},  // rock
    {0.28f, 0.34f, 0.22f, 1.0f},  // thicket
    {0.60f, 0.50f, 0.34f, 1.0f},  // steppe
    {0.30f, 0.30f, 0.30f, 1.0f},  // ash
}};
constexpr gfx::Color HERO{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color ARMY{0.86f, 0.26f, 0.20f, 1.0f};
constexpr gfx::Color PLACE{0.92f, 0.90f, 0.84f, 1.0f};

}  // namespace

void watch_map(const rules::game::Game& game, MapView& view, bool follow, std::uint32_t) {
    // Without a set area the map fills the whole screen.
    const auto area_slot = WATCH_AREA.slot();
    const gfx::Rect area =
        area_slot.value_or(gfx::Rect{0, 0, frame_state::screen_w(), frame_state::screen_h()});
    const auto& map = game.world.map;
    gfx::draw_rectangle(area.x, area.y, area.w, area.h, {0.06f, 0.07f, 0.06f, 1.0f});
    // An empty map leaves just the background; no tile is looked up in it.
    if (map.width <= 0 || map.height <= 0) return;
    // The longer side holds about 40 tiles of whole pixels, never under 4: 1920 pixels give 48.
    const float cell = std::max(std::floor(std::max(area.w, area.h) / 40.0f), 4.0f);
    const auto hero = map.tile_at(game.pos.first, game.pos.second);
    // The half puts the camera on the middle of the hero's tile. A view without a centre gets one
    // even when not following.
    if (follow || !view.centre) view.centre = {float(hero.x) + 0.5f, float(hero.y) + 0.5f};
    const float ox = area.x + area.w / 2 - view.centre->first * cell;
    const float oy = area.y + area.h / 2 - view.centre->second * cell;
    // Only tiles that touch the area are drawn, clipped to the map; x1 and y1 are exclusive.
    const int x0 = std::max(0, int(std::floor((area.x - ox) / cell)));
    const int y0 = std::max(0, int(std::floor((area.y - oy) / cell)));
    const int x1 = std::min(map.width, int(std::ceil((area.x + area.w - ox) / cell)));
    const int y1 = std::min(map.height, int(std::ceil((area.y + area.h - oy) / cell)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // The mask keeps the index within the 16 colours.
            gfx::Color c = GROUND[map.surface(x, y) & 15];
            if (!game.fog.explored(x, y)) c = {c.r * 0.35f, c.g * 0.35f, c.b * 0.35f, 1.0f};
            gfx::draw_rectangle(ox + float(x) * cell, oy + float(y) * cell, cell, cell, c);
        }
    }
    const auto dot = [&](std::int32_t x, std::int32_t y, float r, gfx::Color c) {
        const float cx = ox + (float(x) + 0.5f) * cell;
        const float cy = oy + (float(y) + 0.5f) * cell;
        // A dot is dropped when its centre lies outside the area.
        if (cx < area.x || cy < area.y || cx > area.x + area.w || cy > area.y + area.h) return;
        gfx::draw_circle(cx, cy, r * cell, c);
    };
    for (const auto& l : game.world.locations) dot(l.tile.first, l.tile.second, 0.45f, PLACE);
    for (const auto& a : game.world.armies) {
        const auto t = map.tile_at(a.pos.first, a.pos.second);
        dot(t.x, t.y, 0.35f, ARMY);
    }
    // The hero comes last, so no other dot covers him.
    dot(hero.x, hero.y, 0.5f, HERO);
}

}  // namespace ui::watch::standin
