/*
 * Runs one frame of a map shown outside the normal map screen, and measures how far the camera can
 * pan for the performance test. A frame settles zoom and tilt first, then the centre, then builds
 * the camera from them, and draws the scene last with that camera and the light of the hour. Zoom
 * and the free centre live on in MapView between frames, while pitch and yaw live in slots shared
 * with the camera code.
 */
#include "ui/map/view/watch_map.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "gfx/draw.h"
#include "gfx/window.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "ui/art/assets.h"
#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/display_follow.h"
#include "ui/draw/map_scale.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/fog.h"
#include "ui/map/scene/lights.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/scene_weather.h"
#include "ui/map/scene/sky_layers.h"
#include "ui/map/scene/window_glow.h"
#include "ui/map/sky/daylight.h"
#include "ui/map/sky/mist.h"
#include "ui/map/view/camera_control.h"
#include "ui/map/view/map_view.h"
#include "ui/map/view/scrolling.h"
#include "ui/map/view/view_state.h"

namespace ui::world_view {

namespace {

constexpr gfx::Color BACKGROUND{10.0f / 255.0f, 12.0f / 255.0f, 10.0f / 255.0f, 1.0f};

bool input_free() {
    return !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
}

float row_factor(const rules::map::TileMap& map) {
    return map.grid.kind() == rules::map::Grid::Square ? rules::map::SQUARE_ROW
                                                       : rules::map::HEX_ROW;
}

// The zoom: the wheel's step, one step a key press within fit .. 4, no home
// key and none of the map frame's fit overrides.
void move_zoom(const rules::game::Game& game, MapView& view) {
    const display::MapSwitches& sw = display::map_switches();
    const float home = sw.home_zoom;
    // A locked zoom leaves zoom_step alone, so the earlier step is still there once the lock is
    // lifted.
    if (sw.zoom_locked) {
        view.zoom = home;
        return;
    }
    const Camera probe = Camera::looking_at(game, 1.0f, {});
    const rules::map::TileMap& map = game.world.map;
    const float fit = camera_control::fitted_zoom(probe.size, chrome::fit_k(), map.width,
                                                  map.height, row_factor(map));
    camera_control::ZoomInput in;
    if (input_free()) in.wheel = input::mouse_wheel().y;
    std::int32_t step = camera_control::step_zoom(view.zoom_step, fit, home, in);
    if (input_free()) {
        // The zoom at a step is a power of ZOOM_BASE times home, so step 0 is home itself. A key
        // press is tested on the step it would lead to and ignored if that leaves the range from
        // fit to ZOOM_MAX.
        const auto at = [&](std::int32_t s) {
            return std::pow(camera_control::ZOOM_BASE, static_cast<float>(s)) * home;
        };
        if (input::zoom_pressed(true) && at(step + 1) <= camera_control::ZOOM_MAX) {
            ++step;
        } else if (input::zoom_pressed(false) && at(step - 1) >= fit) {
            --step;
        }
    }
    view.zoom_step = step;
    view.zoom = camera_control::zoom_of(step, fit, home);
}

// The tilted view: the shown yaw's easing, the pitch keys and the turns.
void move_tilt(double elapsed_ms) {
    if (!tilt_view()) return;
    float& yaw = TILT_YAW.slot();
    float& shown = TILT_YAW_SHOWN.slot();
    // A yaw that is not finite counts as unset and takes the starting angle, before easing could
    // spread it into the shown yaw.
    if (!std::isfinite(yaw)) yaw = tilt_yaw_start();
    if (!std::isfinite(shown)) shown = tilt_yaw_start();
    // Easing comes before the input check so that a turn under way goes on while a widget has the
    // input. A key turn below moves the target, and the shown yaw follows from the next frame.
    shown = camera_control::ease_yaw(yaw, shown, elapsed_ms, auto_turn_on() ? 5.0f : 12.0f);
    if (!input_free()) return;
    std::int32_t notches = 0;
    if (input::is_key_pressed(widgets::keys::PAGE_UP)) --notches;
    if (input::is_key_pressed(widgets::keys::PAGE_DOWN)) ++notches;
    if (notches != 0 && !first_person()) {
        TILT_PITCH.slot() =
            camera_control::moved_pitch(tilt_pitch(), notches, camera_control::PITCH_START);
    }
    std::int32_t turns = 0;
    if (input::is_key_pressed(widgets::keys::Q)) --turns;
    if (input::is_key_pressed(widgets::keys::E)) ++turns;
    if (turns != 0) {
        yaw = camera_control::turned_yaw(yaw, turns);
        // Without the pause the automatic turn could take the view away from the angle just
        // chosen.
        AUTO_PAUSED = true;
    }
}

// The hero's tile centre while he stands, his shown point while he walks.
gfx::Vec2 followed_centre(const rules::game::Game& game) {
    if (!game.path.empty()) return {game.pos.first, game.pos.second};
    const rules::map::Tile t = rules::game::tile(game);
    const auto [x, y] = game.world.map.center(t.x, t.y);
    return {x, y};
}

}  // namespace

void watch_map(const rules::game::Game& game, const assets::Assets* assets, MapView& view,
               bool follow, std::int64_t elapsed_ms) {
    // 1. 2. 3. 4.
    gfx::clear_background(BACKGROUND);
    move_zoom(game, view);
    move_tilt(static_cast<double>(elapsed_ms));

    // 5. 6. The followed centre, or the free view starting where it was.
    const gfx::Vec2 followed = followed_centre(game);
    // Following drops the free centre. The first free frame starts from the followed point, so the
    // view does not jump, and later frames keep what scrolling and panning made of it.
    if (follow) {
        view.view_override.reset();
    } else if (!view.view_override) {
        view.view_override = followed;
    }

    // 7. Scrolling and panning move the free view only.
    input::State& state = input::STATE.slot();
    state.map_seen = true;
    if (view.view_override) {
        scroll(game, view, elapsed_ms, state.frame.scroll);
        pan(game, view, state.frame.pan);
    }

    // 8. 9. The camera and the light of the hour.
    const Camera camera =
        Camera::looking_at(game, view.zoom, view.view_override.value_or(followed));
    const ka_art::KaArt* art = assets && assets->art ? &*assets->art : nullptr;
    const double now = clock::now();
    // The clock counts minutes over many days: 2000 minutes leave 560 after one day of 1440, which
    // is hour 9.33.
    const float hour = static_cast<float>(std::fmod(game.clock.minutes, 1440.0) / 60.0);
    const std::optional<daylight::Light> light =
        daylight::frame_light(hour, now, clock::frame_dt());
    // The light frame is set from this frame's camera and light before any of the scene is drawn.
    set_light_frame(game, art, camera, light);

    // 10. The scene, without the map's interface.
    map_scale::draw(display::map_switches().map_scale, BACKGROUND, [&] {
        SceneArgs args;
        args.assets = assets;
        args.live = true;
        if (light) args.light = light->night;
        draw_world(game, art, camera, args);
        const bool flat = !camera.tilt;
        // In the flat view the fog goes under the daylight when mist is on and over it when mist
        // is off. The tilted view draws no fog in this function.
        const bool mist_first = flat && display::map_switches().mist != mist::MistMode::Off;
        if (mist_first) draw_fog(camera, game, {}, 0.0);
        draw_daylight(game, camera, light);
        if (flat && !mist_first) draw_fog(camera, game, {}, 0.0);
        // Lit windows come after the daylight pass so that it is not laid over them.
        if (light) draw_building_windows(game, art, camera);
        draw_weather(game, art, camera, hour_light());
    });
}

void bench_pan_look(const rules::game::Game& game, MapView& view, float x, float y) {
    // Stores the centre the camera settled on rather than the requested point, so view.zoom must
    // be set before the call.
    view.view_override = centre_of(Camera::looking_at(game, view.zoom, {x, y}));
}

std::array<float, 4> bench_pan_path(const rules::game::Game& game, float zoom) {
    const rules::map::TileMap& map = game.world.map;
    const float f = row_factor(map);
    const gfx::Vec2 middle{static_cast<float>(map.width) * 0.5f,
                           static_cast<float>(map.height) * f * 0.5f};
    const gfx::Vec2 c = centre_of(Camera::looking_at(game, zoom, middle));
    // Points a million units off either side make the camera fall back to its limits, which gives
    // both ends of the pan. The row is the already settled c.y, not the raw middle.
    const float left = centre_of(Camera::looking_at(game, zoom, {-1'000'000.0f, c.y})).x;
    const float right = centre_of(Camera::looking_at(game, zoom, {1'000'000.0f, c.y})).x;
    const float s = Camera::looking_at(game, zoom, c).tile_px;
    const std::optional<gfx::Rect>& area = WATCH_AREA.slot();
    const float w = std::max(0.0f, area ? area->w : frame_state::screen_w());
    // A view 1280 pixels wide with 64-pixel tiles spans 20 map units; a tile size of 0 gives 0
    // instead of a division by zero.
    return {left, right, c.y, s > 0.0f ? w / s : 0.0f};
}

}  // namespace ui::world_view
