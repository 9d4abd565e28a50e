/*
 * Runs the world map screen over a view that is kept between frames. A frame fills in missing
 * hooks, settles whether photo mode opens, draws the photo or the map, and last tells the frame
 * pacer whether the view is idle. Besides `view_`, the code shares state with other screens
 * through slots, such as the tilt angles, the photo mode and the summary's minimap picture. The
 * other methods let the app steer that view, set a building window aside in it, and reset it.
 */
#include "ui/shell/map_seam.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "gfx/camera.h"
#include "gfx/window.h"

#include "rules/game/game.h"
#include "ui/core/frame_cap.h"
#include "ui/games/screen.h"
#include "ui/games/summary.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/input/pointer.h"
#include "ui/map/camera/camera.h"
#include "ui/map/minimap_window/window.h"
#include "ui/map/photo/photo.h"
#include "ui/map/photo/photo_frame.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/view/backdrop_bar.h"
#include "ui/map/view/events.h"
#include "ui/map/view/shows.h"
#include "ui/map/view/view_state.h"
#include "ui/map/view/watch_map.h"
#include "ui/shell/app/app.h"

namespace ui {

namespace {

// What the frame pacer reads of this frame's input and view.
pan::IdleAsk idle_ask(const App& app, const world_view::MapView& view) {
    pan::IdleAsk ask;
    ask.key_pressed = !input::get_keys_pressed().empty();
    ask.press_arrived = input::any_press();
    ask.left_held = input::is_mouse_button_down(input::Button::Left);
    ask.touch_held = fake_touch::FINGER.slot().active;
    const gfx::Vec2 wheel = input::mouse_wheel();
    ask.wheel_moved = wheel.x != 0.0f || wheel.y != 0.0f;
    ask.control_held = input::is_key_down(widgets::keys::LEFT_CONTROL) ||
                       input::is_key_down(widgets::keys::RIGHT_CONTROL);
    ask.right_down = input::is_mouse_button_down(input::Button::Right);
    ask.dialog_queued = !app.dialogs.empty();
    const rules::game::Game* g = app.game ? &*app.game : nullptr;
    // The hero counts as moving while a path is left or a wait is running; without a game this is
    // false.
    ask.moving = g && (!g->path.empty() || g->wait_ticks > 0 || g->endless_wait);
    const gfx::Vec2 hero = g ? gfx::Vec2{g->pos.first, g->pos.second} : gfx::Vec2{};
    // The watched point is the override if one is set, else the hero. With the hero at (12, 7) and
    // look_at called for (30, 4), it is (30, 4).
    ask.view.watched = view.view_override.value_or(hero);
    ask.view.pointer = widgets::pointer();
    // An angle not set yet reads 0, so that two still frames compare equal.
    const auto angle = [](float a) { return std::isnan(a) ? 0.0f : a; };
    ask.view.pitch = angle(world_view::TILT_PITCH.slot());
    ask.view.yaw_shown = angle(world_view::TILT_YAW_SHOWN.slot());
    ask.view.yaw = angle(world_view::TILT_YAW.slot());
    return ask;
}

}  // namespace

std::optional<Screen> MapSeam::frame(App& app) {
    // Everything below dereferences the game, the photo entry and the callbacks included, so a
    // missing one leads to the main menu first.
    if (!app.game) return Screen(screens::MainMenu{});
    std::optional<Screen> next;
    // A copy, because the defaults below capture `app` by reference and are meant for this frame
    // alone. `hooks` itself stays as it was set, and a hook set there wins over the default.
    world_view::FrameHooks frame_hooks = hooks;
    if (!frame_hooks.battle)
        frame_hooks.battle = [&app](rules::game::Game&, session::Keeper*) {
            return games::battle(app);
        };
    if (!frame_hooks.play)
        frame_hooks.play = [&app](std::string_view label, std::string_view text) {
            app.log_play(label, text);
        };
    // Photo mode starts on the Photo key or the in-game menu's request.
    bool photo_opened = false;
    {
        // Everything the decision depends on is gathered into `ask` first; photo_entry then
        // answers with two separate flags, so a request can be cleared without photo mode opening.
        pan::PhotoAsk ask;
        ask.mode = photo::MODE.slot().has_value();
        ask.request = app.photo_request;
        ask.dialog_queued = !app.dialogs.empty();
        ask.blocked = widgets::BLOCKED.slot();
        ask.swallowed = widgets::SWALLOWED.slot();
        ask.photo_key = keymap::key(keymap::Action::Photo);
        ask.photo_key_pressed = input::is_key_pressed(ask.photo_key);
        ask.escape_pressed = input::is_key_pressed(widgets::keys::ESCAPE);
        ask.back_pressed = input::is_key_pressed(widgets::keys::BACK);
        ask.outside_tap = widgets::OUTSIDE_TAP.slot();
        const pan::PhotoEntry entry = pan::photo_entry(ask);
        if (entry.clear_request) app.photo_request = false;
        if (entry.enter) {
            pan::PhotoView pv;
            // Photo mode starts from what the map shows: the overridden view point or the hero,
            // with the map's present zoom and yaw.
            pv.camera =
                view_.view_override.value_or(gfx::Vec2{app.game->pos.first, app.game->pos.second});
            pv.yaw = world_view::TILT_YAW.slot();
            pv.yaw_shown = world_view::TILT_YAW_SHOWN.slot();
            // A yaw not set yet is NaN, which would spread through any camera arithmetic, so it
            // starts at 0.
            if (std::isnan(pv.yaw)) pv.yaw = 0.0f;
            if (std::isnan(pv.yaw_shown)) pv.yaw_shown = 0.0f;
            pv.zoom = view_.zoom;
            photo::open(view_, pan::photo_start(pv, [](const char* name) {
                            // The text is copied into a string, since the pointer getenv returns
                            // may be invalidated by a later change of the environment.
                            const char* v = std::getenv(name);
                            return v ? std::optional<std::string>(v) : std::nullopt;
                        }));
            // Lets photo_frame, called further down in this same frame, know that photo mode has
            // just been opened.
            photo_opened = true;
        }
    }
    // The callbacks capture this frame's locals by reference, so they must not be kept past the
    // return.
    pan::WorldView world;
    world.photo_frame = [&] {
        return photo::photo_frame(*app.game, &app.assets, view_, photo_opened);
    };
    world.world_frame = [&] {
        // `next` is set nowhere else. If this callback does not run, frame returns no screen and
        // the map stays.
        next = world_view::world_frame(world_view::MapFrame{
            *app.game, &app.assets, view_, app.notice, app.dialogs, &app.session, frame_hooks});
        return next.has_value();
    };
    world.clear_targeting = [] { world_view::TARGETING.slot().reset(); };
    // A shot still being written when photo mode ended is reported on the map.
    if (!photo::MODE.slot()) photo::collect_shots(view_, view_.clock);
    // The mode is read again here, as photo::open may have changed it since `ask.mode` was filled
    // in.
    pan::draw_world_map(photo::MODE.slot().has_value(), world);
    // Taken after drawing, so it holds the view as this frame left it.
    const pan::IdleAsk ask = idle_ask(app, view_);
    // The comparison needs the previous frame's view, so `last_state_` may be replaced only
    // afterwards; the other way round, the view would be compared with itself.
    frame_cap::IDLE.store(pan::map_idle(ask, last_state_));
    last_state_ = ask.view;
    return next;
}

std::optional<Screen> MapSeam::handle_events(App& app, std::vector<rules::game::Event> events) {
    if (!app.game) return std::nullopt;
    return world_view::handle_events(*app.game, std::move(events), app.notice, app.dialogs);
}

void MapSeam::open_around_hero(App& app) {
    if (app.game) world_view::open_around_hero(view_, *app.game);
}

bool MapSeam::shows_due(App& app) {
    return app.game && world_view::shows_due(view_, *app.game, app.dialogs);
}

bool MapSeam::holds_dialogs(App& app) {
    return world_view::holds_dialogs(view_, app.dialogs);
}

void MapSeam::reset_transient(App&) {
    world_view::reset_transient(view_);
    // With no earlier view left, the next frame is not compared with one from before the reset.
    last_state_.reset();
}

void MapSeam::look_at(App&, gfx::Vec2 at) {
    // The shows and any centring under way are dropped along with the old view point, so that they
    // do not compete with the requested one.
    view_.view_override = at;
    world_view::forget_shows(view_);
    view_.centring.reset();
}

std::optional<std::array<float, 4>> MapSeam::pan_path(App& app) {
    if (!app.game) return std::nullopt;
    return world_view::bench_pan_path(*app.game, view_.zoom);
}

void MapSeam::pan_look(App& app, float x, float y) {
    if (app.game) world_view::bench_pan_look(*app.game, view_, x, y);
}

void MapSeam::reset_game(App&) {
    world_view::reset_game(view_);
    last_state_.reset();
}

void MapSeam::left_map(App&) {
    // Forgets a drag in progress, so that it does not carry on when the map comes back.
    view_.drag = world_view::Drag{};
}

std::optional<Screen> MapSeam::window_backdrop(App& app, bool lit) {
    if (!app.game) {
        // Clearing needs an open window; without one nothing is drawn.
        if (gfx::window_open()) gfx::clear_background(world_view::BACKDROP_CLEAR);
        return std::nullopt;
    }
    const ka_art::KaArt* art = app.assets.art ? &*app.assets.art : nullptr;
    // The lit backdrop is only drawn and never leads to another screen, while the other one may
    // return one.
    if (lit) {
        world_view::backdrop_lit(*app.game, art, 8, &app.assets);
        return std::nullopt;
    }
    return world_view::window_backdrop_at_scale(*app.game, art, game_bar::BarButton::None,
                                                &app.assets);
}

bool MapSeam::building_pending(const App&) {
    return view_.back_to.has_value();
}

std::optional<screens::Building> MapSeam::take_building(App&) {
    // The window comes back once no show plays and no glide returns.
    if (!view_.back_to || !view_.shows.empty() || view_.returning) return std::nullopt;
    screens::Building out;
    // Moving the value out leaves the optional engaged, so without the reset below
    // building_pending would stay true and an emptied window could be taken again.
    out.view = std::move(*view_.back_to);
    view_.back_to.reset();
    return out;
}

void MapSeam::keep_building(App&, screens::Building building) {
    view_.back_to = std::move(building.view);
}

void MapSeam::drop_building(App&) {
    view_.back_to.reset();
}

MapSeam::~MapSeam() {
    // The picture holds a pointer to the app's assets and must go before they do. The flag limits
    // this to a seam that installed one, so another seam's picture is left alone.
    if (summary_minimap_) summary::MINIMAP.slot() = {};
    world_view::LAST_CAM.slot().reset();
}

void MapSeam::prebuild_minimap(App& app) {
    if (!app.game) return;
    const ka_art::KaArt* art = app.assets.art ? &*app.assets.art : nullptr;
    minimap::prebuild(*app.game, art, world_view::surface_color);
    // The picture keeps a pointer to the assets, not to the art, and looks the art up whenever it
    // draws. Art loaded or dropped later is therefore respected.
    const assets::Assets* assets = &app.assets;
    summary_minimap_ = true;
    summary::MINIMAP.slot() = [assets](const rules::game::Game& game, gfx::Rect target,
                                       const summary::Bounds& b) {
        const ka_art::KaArt* shown = assets->art ? &*assets->art : nullptr;
        minimap::picture(game, shown, world_view::surface_color, target,
                         CellBox{static_cast<std::int32_t>(b[0]), static_cast<std::int32_t>(b[1]),
                                 static_cast<std::int32_t>(b[2]), static_cast<std::int32_t>(b[3])});
    };
}

// Takes what minimap_placement returned and puts the same size and corner back.
void MapSeam::seed_minimap(const Placement& placement) {
    minimap::SIZE.slot() = placement.size;
    minimap::CORNER.slot() = placement.corner;
}

std::optional<seams::WorldMap::Placement> MapSeam::minimap_placement() {
    // Gives no placement while the minimap is being dragged or moved, so a half-finished position
    // is not reported.
    if (minimap::DRAG.slot() || minimap::MOVE.slot()) return std::nullopt;
    return Placement{minimap::SIZE.slot(), minimap::CORNER.slot()};
}

}  // namespace ui
