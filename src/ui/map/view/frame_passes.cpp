/*
 * Draws what surrounds the map scene, mostly in pairs: one function works out what to draw as
 * plain data, and a draw function hands that data to the graphics layer. They read the frame's
 * Camera, whose optional tilt picks between the flat branch and the one laid on the ground. Two
 * clocks are passed in: `now` ages the clash pings, `clock` drives the shows. Of the arguments
 * only the ping queue is changed, when its old entries are dropped.
 */
#include "ui/map/view/frame_passes.h"

#include <algorithm>
#include <cmath>

#include <numbers>

#include "gfx/draw.h"
#include "gfx/window.h"
#include "rules/day/step.h"
#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "rules/world/clock.h"
#include "runtime/frame_probe.h"
#include "ui/core/scale.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/draw/fog_shown.h"
#include "ui/draw/sharp.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/lights.h"
#include "ui/map/scene/map_caches.h"
#include "ui/map/scene/scene_weather.h"
#include "ui/map/scene/sky_layers.h"
#include "ui/map/scene/stages.h"
#include "ui/map/scene/window_glow.h"
#include "ui/map/view/map_view.h"

namespace ui::world_view {

namespace {

gfx::Vec2 tile_point(const rules::game::Game& game, rules::map::Tile t) {
    const auto [x, y] = game.world.map.center(t.x, t.y);
    return {x, y};
}

// Takes the grid kind alone, so the pings can be placed without a Game; tile_point goes through
// the game's own map instead.
gfx::Vec2 centre_on_screen(const Camera& camera, rules::map::Tile t, rules::map::Grid grid) {
    const auto [x, y] = rules::map::Grid::center(grid, t.x, t.y);
    return camera.screen_at({x, y});
}

}  // namespace

// Hour 6 gives s = 0, x = 0.5 and a factor of 0.5; hour 12 gives s = 1 and the full 1; hour 0
// gives s = -1 and 0. The factor stays at 1 from about 7:10 to 16:50 and at 0 from about 19:10 to
// 4:50.
float cloud_day(float hour) {
    const double s = std::sin((static_cast<double>(hour) - 6.0) * 2.0 * std::numbers::pi / 24.0);
    // The clamp comes before the smoothstep, whose cubic leaves the range 0 to 1 for inputs
    // outside it.
    const auto x = static_cast<float>(std::clamp((s + 0.3) / 0.6, 0.0, 1.0));
    return x * x * (3.0f - 2.0f * x);
}

std::optional<cloud_shadow::CloudShadowParams> cloud_params(const rules::game::Game& game,
                                                            const Camera& camera) {
    const rules::map::TileMap& map = game.world.map;
    // A homography maps one plane to another and cannot express a bend, so a bent ground leaves
    // before any projection is worked out.
    if (camera.tilt && camera.tilt->bend) return std::nullopt;
    cloud_shadow::CloudShadowParams p;
    if (camera.tilt) {
        const std::optional<view25::Homography> h =
            view25::ground_homography(*camera.tilt, camera.viewport());
        if (!h) return std::nullopt;
        p.projection = weather::Homography{h->h};
    } else {
        const float t = camera.tile_px;
        // The offset is the scroll less the view's origin, in tiles: with 32 pixels a tile, a
        // scroll of 320 and an origin of 64 it is 8. The division needs tile_px above 0.
        p.projection = weather::FlatView{
            t, {(camera.scroll.x - camera.origin.x) / t, (camera.scroll.y - camera.origin.y) / t}};
    }
    const rules::fog::Fog& fog = game.fog;
    // The fog is taken only when it covers the map cell for cell; with other sizes, or when the
    // layer gives nothing, p.fog keeps its default and the shadows are still drawn.
    if (fog.width >= 1 && fog.height >= 1 && fog.width == map.width && fog.height == map.height) {
        const std::vector<rules::map::Tile> hidden = rules::game::unshown_cells(game);
        if (std::optional<minimap::FogLayer> l = minimap::SHOWN.slot().layer(fog, hidden))
            p.fog = l->texture;
    }
    const std::optional<float> last = daylight::LAST_HOUR.slot();
    // The hour the daylight last used comes first, so shadows and light agree; the game clock is
    // the fallback, where 2000 minutes wrap to 560 and give 9.33.
    const float hour =
        last ? *last : static_cast<float>(std::fmod(game.clock.minutes, 1440.0) / 60.0);
    p.map_size = {static_cast<float>(map.width), static_cast<float>(map.height)};
    p.dest = camera.area;
    p.time = map_anim::now();
    // Unlike the hour above this is not wrapped at midnight: 2000 minutes stay 33.33 hours.
    p.game_hours = game.clock.minutes / 60.0;
    // The older game's rows, or the hex rows of the built-in maps.
    p.row_height = camera.square ? rules::map::SQUARE_ROW : rules::map::HEX_ROW;
    p.strength = cloud_day(hour);
    return p;
}

void draw_cloud_shadows(const rules::game::Game& game, const Camera& camera) {
    if (!cloud_shadow::on()) return;
    if (const std::optional<cloud_shadow::CloudShadowParams> p = cloud_params(game, camera))
        cloud_shadow::draw(*p);
}

// Daylight is listed exactly once in every case. A flat, lit view with mist gives Fog, Daylight,
// Windows, Weather; without mist Daylight and Fog swap; a bent view without light gives Daylight
// alone.
std::vector<OverStep> over_steps(const Camera& camera, bool mist_look, bool lit) {
    std::vector<OverStep> steps;
    const bool light_after = !camera.tilt && mist_look;
    if (!light_after) steps.push_back(OverStep::Daylight);
    if (!camera.tilt) steps.push_back(OverStep::Fog);
    if (light_after) steps.push_back(OverStep::Daylight);
    if (lit) steps.push_back(OverStep::Windows);
    if (!camera.tilt || !camera.tilt->bend) steps.push_back(OverStep::Weather);
    return steps;
}

void draw_over_world(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                     const std::optional<daylight::Light>& light, Shows shows, double clock) {
    using frame_probe::Stage;
    const bool mist_look = display::map_switches().mist != mist::MistMode::Off;
    for (const OverStep step : over_steps(camera, mist_look, light.has_value())) {
        switch (step) {
            case OverStep::Daylight:
                // This step runs even when `light` is empty; only the windows step depends on a
                // light being there.
                staged(Stage::Light, [&] { draw_daylight(game, camera, light); });
                gpu_close(true, Stage::GpuLight);
                break;
            case OverStep::Fog:
                staged(Stage::Fog, [&] { draw_fog(camera, game, shows, clock); });
                gpu_close(true, Stage::GpuFog);
                break;
            case OverStep::Windows:
                staged(Stage::Light, [&] { draw_building_windows(game, art, camera); });
                gpu_close(true, Stage::GpuLight);
                break;
            case OverStep::Weather:
                staged(Stage::Weather, [&] { draw_weather(game, art, camera, hour_light()); });
                gpu_close(true, Stage::GpuWeather);
                break;
        }
    }
    if (frame_probe::on()) {
        const gfx::Counters c = gfx::take_counters();
        frame_probe::submitted(Stage::Flush, c.draw_calls, c.bytes, c.seconds);
    }
}

void draw_show_marks(const rules::game::Game& game, const Camera& camera, Shows shows,
                     const Showing* front, double clock) {
    if (!camera.tilt) draw_showing(camera, game, shows, clock);
    // No front show means no known place to draw, though the flat view's overlays above are drawn
    // all the same.
    if (front == nullptr) return;
    if (!camera.tilt) {
        draw_known_place(*front, clock, camera);
        return;
    }
    // The ring is drawn with the camera handed to the lambda, not the outer one, so that in_view
    // can supply the camera it is drawn under.
    const auto ring = [&](const Camera& c) { draw_known_place(*front, clock, c); };
    in_view(camera, ring);
}

// `north` is expected at unit length, as the needles scale with it. A 40 by 40 button at (0, 0)
// with north (0, -1) gives centre (20, 20), half 20, tips at y 5.2 and 34.8, and base points at x
// 24.4 and 15.6.
CompassLook compass_look(gfx::Rect button, gfx::Vec2 north) {
    CompassLook look;
    look.half = std::min(button.w, button.h) / 2.0f;
    look.centre = {button.x + button.w / 2.0f, button.y + button.h / 2.0f};
    const gfx::Vec2 c = look.centre;
    const float h = look.half;
    look.north_tip = {c.x + north.x * 0.74f * h, c.y + north.y * 0.74f * h};
    look.south_tip = {c.x - north.x * 0.74f * h, c.y - north.y * 0.74f * h};
    // North turned by a quarter turn, so the base lies square to the needles whatever the heading.
    const gfx::Vec2 side{-north.y * 0.22f * h, north.x * 0.22f * h};
    look.base_a = {c.x + side.x, c.y + side.y};
    look.base_b = {c.x - side.x, c.y - side.y};
    return look;
}

void draw_compass(const Camera& camera, gfx::Rect button) {
    if (!camera.tilt) return;
    const std::optional<gfx::Vec2> north = view25::north_on_screen(*camera.tilt, camera.viewport());
    if (!north) return;
    const CompassLook k = compass_look(button, *north);
    gfx::draw_circle(k.centre.x, k.centre.y, k.half, COMPASS_DISC);
    gfx::draw_circle_lines(k.centre.x, k.centre.y, k.half - 1.0f, 1.5f, COMPASS_RING);
    gfx::draw_triangle(k.north_tip, k.base_a, k.base_b, COMPASS_NORTH);
    // The base points are swapped against the north needle: this one is the same triangle after
    // half a turn, so both wind the same way.
    gfx::draw_triangle(k.south_tip, k.base_b, k.base_a, COMPASS_SOUTH);
    // The hub goes on last and covers the seam where the two needles meet.
    gfx::draw_circle(k.centre.x, k.centre.y, 0.1f * k.half, COMPASS_SOUTH);
}

// The comparison is strict: a ping exactly PING_LIFE old stays, with an opacity of 0.
void age_pings(std::deque<ClashPing>& pings, double now) {
    std::erase_if(pings, [&](const ClashPing& p) { return now - p.at > PING_LIFE; });
}

std::vector<PingLook> ping_looks(const std::deque<ClashPing>& pings, double now,
                                 const Camera& camera, std::size_t frames) {
    std::vector<PingLook> out;
    if (frames == 0) return out;
    const rules::map::Grid grid = camera.square ? rules::map::Grid::Square : rules::map::Grid::Hex;
    const float side = 1.5f * camera.tile_px;
    for (const ClashPing& p : pings) {
        const double age = now - p.at;
        const double steps = std::floor(age * 1000.0 / 30.0);
        // Converting a non-finite double to an integer is undefined, so such an age falls back to
        // step 0.
        const auto index = static_cast<std::int64_t>(std::isfinite(steps) ? steps : 0.0);
        // The animation steps every 30 ms in a cycle of 50: an age of 1.6 s is step 53, then 3.
        // Adding 50 before the second remainder turns the -1 of a ping stamped ahead of `now` into
        // 49, which keeps the index from going negative.
        const std::int64_t in_fifty = ((index % 50) + 50) % 50;
        const gfx::Vec2 c = centre_on_screen(camera, p.tile, grid);
        // The square is centred on the tile. The opacity is full until the last second: at an age
        // of 2.5 it is 0.5.
        out.push_back({{c.x - side / 2.0f, c.y - side / 2.0f, side, side},
                       static_cast<std::size_t>(in_fifty) % frames,
                       static_cast<float>(std::clamp(PING_LIFE - age, 0.0, 1.0))});
    }
    return out;
}

void draw_clash_pings(std::deque<ClashPing>& pings, double now, const Camera& camera) {
    // Ageing comes first so the queue shrinks even when the frames cannot be loaded.
    age_pings(pings, now);
    if (pings.empty()) return;
    const std::optional<std::vector<gfx::Texture>> frames = art_frames("Windows/Swords.ugs");
    if (!frames || frames->empty()) return;
    // Passing the frame count here is what keeps p.frame inside the vector below.
    for (const PingLook& p : ping_looks(pings, now, camera, frames->size())) {
        gfx::DrawTextureParams params;
        params.dest_size = gfx::Vec2{p.rect.w, p.rect.h};
        sharp::draw((*frames)[p.frame], p.rect.x, p.rect.y, {1.0f, 1.0f, 1.0f, p.alpha}, params);
    }
}

std::optional<TravelLabel> travel_label(const rules::game::Game& game,
                                        std::span<const rules::map::Tile> path,
                                        const Camera& camera) {
    if (path.empty()) return std::nullopt;
    const std::vector<rules::map::Tile> cells(path.begin(), path.end());
    const float minutes = rules::game::travel_minutes(game, cells);
    const gfx::Vec2 p = camera.screen_at(tile_point(game, path.back()));
    // The label sits over the route's last tile, 14/32 of a tile above its centre: 28 pixels at 64
    // a tile. The size is rounded to whole pixels.
    return TravelLabel{rules::clock::duration_label(minutes),
                       {p.x, p.y - 14.0f / 32.0f * camera.tile_px},
                       std::round(15.0f * chrome::k())};
}

void draw_travel_time(const rules::game::Game& game, std::span<const rules::map::Tile> path,
                      const Camera& camera) {
    const std::optional<TravelLabel> label = travel_label(game, path, camera);
    if (!label) return;
    chrome::shadow_centered(label->text, label->at.x, label->at.y, label->size, TRAVEL_COLOUR);
}

}  // namespace ui::world_view
