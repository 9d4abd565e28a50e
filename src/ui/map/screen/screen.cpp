/*
 * Runs one frame of the world map and answers the shell with the next screen, a battle request, or
 * neither. The app's State carries the view, the hooks and the last frame's view from frame to
 * frame. Within a frame, photo mode may open first, then the photo or the world picture is drawn
 * through callbacks, and last the idle mark is worked out from the view as drawn. The other
 * functions are the shell's calls on the same State: they reset or move the view, park a building
 * window while shows play, and draw the map behind windows. Without a game they mostly do nothing
 * or answer none.
 */
#include "ui/map/screen/screen.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "gfx/camera.h"
#include "gfx/window.h"

#include "rules/day/casting.h"
#include "rules/game/game.h"
#include "ui/art/assets.h"
#include "ui/core/frame_cap.h"
#include "ui/core/game_slot.h"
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
#include "ui/map/scene/spell_fx.h"
#include "ui/map/summary_picture.h"
#include "ui/map/view/backdrop_bar.h"
#include "ui/map/view/events.h"
#include "ui/map/view/shows.h"
#include "ui/map/view/view_state.h"
#include "ui/map/view/watch_map.h"
#include "ui/session/session.h"

namespace ui::map_screen {

namespace {

// What the frame pacer reads of this frame's input and view.
pan::IdleAsk map_idle_ask(const AppContext& app, const world_view::MapView& view) {
    // Gathers input, queued dialogs and hero movement as plain values, so that pan::map_idle can
    // decide without reaching into the app. The hero counts as moving while a path is left, wait
    // ticks remain or an endless wait runs.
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
    ask.moving = g && (!g->path.empty() || g->wait_ticks > 0 || g->endless_wait);
    const gfx::Vec2 hero = g ? gfx::Vec2{g->pos.first, g->pos.second} : gfx::Vec2{};
    // An override beats the hero's position, here as in photo_entry, so a view moved away from the
    // hero is compared by where it looks.
    ask.view.watched = view.view_override.value_or(hero);
    ask.view.pointer = widgets::pointer();
    // An angle not set yet reads 0, so that two still frames compare equal.
    const auto angle = [](float a) { return std::isnan(a) ? 0.0f : a; };
    ask.view.pitch = angle(world_view::TILT_PITCH.slot());
    ask.view.yaw_shown = angle(world_view::TILT_YAW_SHOWN.slot());
    ask.view.yaw = angle(world_view::TILT_YAW.slot());
    return ask;
}

// Photo mode starts on the Photo key or the in-game menu's request; true
// when it opened this frame.
bool photo_entry(AppContext& app, world_view::MapView& view) {
    // Needs app.game set, since the camera start reads the hero's position; frame has checked it
    // before calling.
    pan::PhotoAsk ask;
    ask.mode = photo::MODE.slot().has_value();
    ask.request = app.photo_request;
    ask.dialog_queued = !app.dialogs.empty();
    ask.blocked = widgets::BLOCKED.slot();
    ask.photo_key = keymap::key(keymap::Action::Photo);
    // Photo mode on Space: a Space that stops the hero is the map's stop.
    ask.swallowed = widgets::SWALLOWED.slot() || (ask.photo_key == widgets::keys::SPACE &&
                                                  app.game && world_view::space_stops(*app.game));
    ask.photo_key_pressed = input::is_key_pressed(ask.photo_key);
    ask.escape_pressed = input::is_key_pressed(widgets::keys::ESCAPE);
    ask.back_pressed = input::is_key_pressed(widgets::keys::BACK);
    ask.outside_tap = widgets::OUTSIDE_TAP.slot();
    const pan::PhotoEntry entry = pan::photo_entry(ask);
    // Done before the early return, so that a request can be dropped on a frame that does not open
    // photo mode.
    if (entry.clear_request) app.photo_request = false;
    if (!entry.enter) return false;
    pan::PhotoView pv;
    pv.camera = view.view_override.value_or(gfx::Vec2{app.game->pos.first, app.game->pos.second});
    pv.yaw = world_view::TILT_YAW.slot();
    pv.yaw_shown = world_view::TILT_YAW_SHOWN.slot();
    // An angle not set yet is NaN and would spread through any sum made with it, so photo mode
    // starts from 0 instead.
    if (std::isnan(pv.yaw)) pv.yaw = 0.0f;
    if (std::isnan(pv.yaw_shown)) pv.yaw_shown = 0.0f;
    pv.zoom = view.zoom;
    // The lookup keeps an unset variable (none) apart from one set to nothing (an empty string).
    photo::open(view, pan::photo_start(pv, [](const char* name) {
                    const char* v = std::getenv(name);
                    return v ? std::optional<std::string>(v) : std::nullopt;
                }));
    return true;
}

// The pointer looks into the assets' own optional, so it holds only as long as that art does; null
// when there is none.
const ka_art::KaArt* art_of(const assets::Assets& assets) {
    return assets.art ? &*assets.art : nullptr;
}

}  // namespace

// The summary's slot is cleared only if prebuild_minimap filled it through this State. Its
// callback keeps a pointer to the app's assets and must not outlive them.
State::~State() {
    if (summary_minimap) summary::MINIMAP.slot() = {};
    world_view::LAST_CAM.slot().reset();
}

Answer frame(AppContext& app, FrameContext&, screens::WorldMap&) {
    if (!app.game) return {Screen(screens::MainMenu{}), Request::None};
    State& state = app.world_map;
    world_view::MapView& view = state.view;
    Answer answer;
    // A copy for this frame: the default battle hook below refers to a local flag, so storing it
    // in state.hooks would leave a dangling reference after the return.
    world_view::FrameHooks frame_hooks = state.hooks;
    // The battle is the shell's to start: the click only asks for it. A
    // stand-in battle screen keeps the rest of the frame as with the battle
    // chosen (the bar's screen and the message line give way to it).
    bool battle_asked = false;
    if (!frame_hooks.battle)
        frame_hooks.battle = [&battle_asked](rules::game::Game&, session::Keeper*) {
            battle_asked = true;
            return std::optional<Screen>(screens::Battle{});
        };
    if (!frame_hooks.play)
        frame_hooks.play = [&app](std::string_view label, std::string_view text) {
            app.calls.log_play(label, text);
        };
    // Comes before photo::MODE is read below, so that the choice of what to draw already reflects
    // a mode opened on this frame.
    const bool photo_opened = photo_entry(app, view);
    const assets::Assets* assets = &app.assets;
    pan::WorldView world;
    world.photo_frame = [&] { return photo::photo_frame(*app.game, assets, view, photo_opened); };
    // The result tells draw_world_map whether a next screen was answered; the screen itself goes
    // out through `answer`.
    world.world_frame = [&] {
        answer.next = world_view::world_frame(world_view::MapFrame{
            *app.game, assets, view, app.notice, app.dialogs, &app.session, frame_hooks});
        return answer.next.has_value();
    };
    world.clear_targeting = [] { world_view::TARGETING.slot().reset(); };
    // A shot still being written when photo mode ended is reported on the map.
    if (!photo::MODE.slot()) photo::collect_shots(view, view.clock);
    pan::draw_world_map(photo::MODE.slot().has_value(), world);
    // Asked after the drawing, so that the comparison uses the view this frame ended with.
    const pan::IdleAsk ask = map_idle_ask(app, view);
    // The comparison must precede the assignment below; the other way round the view would be
    // compared with itself and look still on every frame.
    frame_cap::IDLE.store(pan::map_idle(ask, state.last_state));
    state.last_state = ask.view;
    if (battle_asked) {
        answer.request = Request::Battle;
        // The stand-in goes; a screen the game's events answered with stays.
        if (answer.next && answer.next->is<screens::Battle>()) answer.next.reset();
    }
    return answer;
}

// Takes the events by value and hands them on; without a game they are dropped and no screen is
// answered.
std::optional<Screen> handle_events(AppContext& app, std::vector<rules::game::Event> events) {
    if (!app.game) return std::nullopt;
    return world_view::handle_events(*app.game, std::move(events), app.notice, app.dialogs);
}

void open_around_hero(AppContext& app) {
    if (app.game) world_view::open_around_hero(app.world_map.view, *app.game);
}

bool shows_due(AppContext& app) {
    // The game test comes first because the call dereferences it; no game means no shows due.
    return app.game && world_view::shows_due(app.world_map.view, *app.game, app.dialogs);
}

bool holds_dialogs(AppContext& app) {
    return world_view::holds_dialogs(app.world_map.view, app.dialogs);
}

// Forgetting last_state leaves the next frame no earlier view to compare with, so a view from
// before the reset cannot count as unchanged. reset_game does the same.
void reset_transient(State& state) {
    world_view::reset_transient(state.view);
    state.last_state.reset();
}

void reset_game(State& state) {
    world_view::reset_game(state.view);
    state.last_state.reset();
}

// An empty Drag replaces the current one, so a drag begun before leaving is not picked up again on
// return.
void left_map(State& state) {
    state.view.drag = world_view::Drag{};
}

void battle_opened(State& state) {
    world_view::drop_before_battle(state.view.toasts);
}

// The override set here is what the idle check and photo mode then read as the camera's place.
// Centring is dropped with the shows, so that none begun earlier remains in the view.
void look_at(State& state, gfx::Vec2 at) {
    state.view.view_override = at;
    world_view::forget_shows(state.view);
    state.view.centring.reset();
}

bool building_pending(const State& state) {
    return state.view.back_to.has_value();
}

std::optional<screens::Building> take_building(State& state) {
    // Answers none both when nothing is kept and when it is too early; building_pending tells the
    // two apart.
    world_view::MapView& view = state.view;
    // The window comes back once no show plays and no glide returns.
    if (!view.back_to || !view.shows.empty() || view.returning) return std::nullopt;
    screens::Building out;
    out.view = std::move(*view.back_to);
    // Moving the value out leaves the optional engaged, so without this reset building_pending
    // would stay true and an emptied window could be taken again.
    view.back_to.reset();
    return out;
}

// There is room for one window: keeping another replaces the one held before.
void keep_building(State& state, screens::Building building) {
    state.view.back_to = std::move(building.view);
}

void drop_building(State& state) {
    state.view.back_to.reset();
}

// Three cases: without a game the window, if open, is just cleared; lit draws the map and answers
// none; frozen also runs the bar and passes on the screen it asks for.
std::optional<Screen> window_backdrop(AppContext& app, bool lit) {
    if (!app.game) {
        if (gfx::window_open()) gfx::clear_background(world_view::BACKDROP_CLEAR);
        return std::nullopt;
    }
    const ka_art::KaArt* art = art_of(app.assets);
    if (lit) {
        world_view::backdrop_lit(*app.game, art, 8, &app.assets);
        return std::nullopt;
    }
    return world_view::window_backdrop_at_scale(*app.game, art, game_bar::BarButton::None,
                                                &app.assets);
}

void prebuild_minimap(AppContext& app) {
    // The picture is a texture: nothing to build without a window.
    if (!app.game || !gfx::window_open()) return;
    // Built with the same art and surface colour function that the summary's callback passes
    // later, so both describe the same picture.
    minimap::prebuild(*app.game, art_of(app.assets), world_view::surface_color);
    const assets::Assets* assets = &app.assets;
    // Set together with the slot, as the destructor relies on this flag to know that the callback
    // has to be taken back.
    app.world_map.summary_minimap = true;
    // Captures the address of the app's assets, not a copy, and looks the art up at each call, so
    // art loaded or dropped later is followed.
    summary::MINIMAP.slot() = [assets](const rules::game::Game& game, gfx::Rect target,
                                       const summary::Bounds& b) {
        minimap::picture(game, art_of(*assets), world_view::surface_color, target,
                         CellBox{static_cast<std::int32_t>(b[0]), static_cast<std::int32_t>(b[1]),
                                 static_cast<std::int32_t>(b[2]), static_cast<std::int32_t>(b[3])});
    };
}

void spell_effect(AppContext& app, std::uint32_t spell) {
    if (!app.game) return;
    // A spell number the rules do not know gives null, and then no effect is shown.
    if (const ka::data::SpellDef* def = rules::magic::spell(*app.game, spell))
        world_view::spell_effect(*def, false, 0);
}

std::optional<std::array<float, 4>> pan_path(AppContext& app) {
    if (!app.game) return std::nullopt;
    // Uses the view's current zoom, so a path taken before a zoom change no longer fits the view.
    return world_view::bench_pan_path(*app.game, app.world_map.view.zoom);
}

void pan_look(AppContext& app, float x, float y) {
    if (app.game) world_view::bench_pan_look(*app.game, app.world_map.view, x, y);
}

// Writes the same two slots that minimap_placement reads, so a placement read there can be seeded
// back unchanged.
void seed_minimap(const Placement& placement) {
    minimap::SIZE.slot() = placement.size;
    minimap::CORNER.slot() = placement.corner;
}

std::optional<Placement> minimap_placement() {
    // While a drag or move is under way the slots may hold a passing value; answering none keeps a
    // caller from storing it.
    if (minimap::DRAG.slot() || minimap::MOVE.slot()) return std::nullopt;
    return Placement{minimap::SIZE.slot(), minimap::CORNER.slot()};
}

}  // namespace ui::map_screen
