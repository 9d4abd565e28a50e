/*
 * Runs one frame of the world map. world_frame reads the input, lays out a camera to interpret it,
 * applies clicks and stops, and lets the game's time pass; a second camera then shows the result,
 * and the scene, bar, minimap, cursor, tips and messages are drawn with it. The helpers share the
 * MapFrame, whose view keeps what lasts between frames. The widget slots BLOCKED and SWALLOWED
 * carry the claim on input, so a step that uses up a press closes it to the steps after it. The
 * frame returns the screen to open, if one was chosen.
 */
#include "ui/map/view/map_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "rules/ai/world_battle.h"
#include "rules/day/buildings.h"
#include "rules/day/casting.h"
#include "rules/day/step.h"
#include "rules/day/wait.h"
#include "rules/game/contacts.h"
#include "rules/game/routes.h"
#include "rules/game/shown.h"
#include "rules/script/run.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/core/switches.h"
#include "ui/core/trailer.h"
#include "ui/dialogs/game_bar.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/draw/map_scale.h"
#include "ui/draw/pan.h"
#include "ui/input/focus.h"
#include "ui/input/gestures.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/input/pointer.h"
#include "ui/input/touch_targets.h"
#include "ui/kit/cursor.h"
#include "ui/map/camera/camera.h"
#include "ui/map/minimap_window/window.h"
#include "ui/map/scene/army_queries.h"
#include "ui/map/scene/fog.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/lights.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/scene_weather.h"
#include "ui/map/scene/sky_layers.h"
#include "ui/map/scene/spell_fx.h"
#include "ui/map/scene/stages.h"
#include "ui/map/scene/window_glow.h"
#include "ui/map/sky/daylight.h"
#include "ui/map/sky/mist.h"
#include "ui/map/view/camera_control.h"
#include "ui/map/view/debug_overlay.h"
#include "ui/map/view/events.h"
#include "ui/map/view/frame_passes.h"
#include "ui/map/view/hover.h"
#include "ui/map/view/scrolling.h"
#include "ui/map/view/shows.h"
#include "ui/map/view/spell_play.h"
#include "ui/map/view/tile_probe.h"
#include "ui/map/view/tooltips.h"
#include "ui/map/view/view_state.h"
#include "ui/text/ka_font.h"
#include "ui/windows/spellbook_cast.h"

namespace ui::world_view {

namespace {

using keymap::Action;
using rules::map::Tile;

constexpr keymap::KeyCode SPACE = 0x20;

// A steady clock, so only differences between two readings mean anything; it paces the tick budget
// and has no tie to the game's clock.
double real_ms_now() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool walking(const rules::game::Game& game) {
    return !game.path.empty();
}

bool wait_runs(const rules::game::Game& game) {
    return game.wait_ticks > 0 || game.endless_wait.has_value();
}

// The hero may take an order: he does not walk, no wait runs, no action is
// pending and no centring glide runs.
bool hero_free(const rules::game::Game& game, const MapView& view) {
    return !walking(game) && !wait_runs(game) && !game.reading && !view.centring;
}

bool input_open() {
    // Closed while a widget holds the input or once an earlier step has used up the press, so the
    // order of steps decides who gets a key.
    return !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
}

// One of the map's fixed keys (the zoom's, the tilted view's turns, Space),
// pressed and left to it: a key bound to an action acts as that action.
bool fixed_pressed(keymap::KeyCode key) {
    return input::is_key_pressed(static_cast<input::KeyCode>(key)) && !keymap::action_on(key);
}

// The key bound to the action, pressed this frame; a binding to Escape or
// Back also fires on a tap outside every window.
bool action_pressed(Action action) {
    if (!input_open()) return false;
    const keymap::KeyCode key = keymap::key(action);
    // Escape and Back stand in for each other: a binding to either fires on both keys.
    if (key == widgets::keys::ESCAPE || key == widgets::keys::BACK)
        return widgets::OUTSIDE_TAP.slot() || input::is_key_pressed(widgets::keys::ESCAPE) ||
               input::is_key_pressed(widgets::keys::BACK);
    return input::is_key_pressed(key);
}

// The key bound to the action is the one held this frame.
bool action_held(Action action) {
    if (!input_open()) return false;
    const std::optional<keymap::KeyCode>& held = widgets::HELD_KEY.slot();
    return held && *held == keymap::key(action);
}

// The endless wait's stop: its key is heard over the dialogs the wait
// brought up (a daily report), which take no such key themselves.
bool wait_stop_held(const MapFrame& f) {
    // A blocked input passes only when dialogs are open; a block from anything else, or a press
    // already used up, closes it.
    if (widgets::SWALLOWED.slot() || (widgets::BLOCKED.slot() && f.dialogs.empty())) return false;
    const std::optional<keymap::KeyCode>& held = widgets::HELD_KEY.slot();
    return held && *held == keymap::key(Action::EndEndlessWait);
}

bool back_pressed() {
    return widgets::OUTSIDE_TAP.slot() || input::is_key_pressed(widgets::keys::ESCAPE) ||
           input::is_key_pressed(widgets::keys::BACK);
}

bool photo_on() {
    return PHOTO_MODE.slot().has_value();
}

bool interface_hidden() {
    // Both the trailer's work and its own flag are needed; the flag alone hides nothing.
    return trailer::working() && trailer::RUNTIME.slot().bar_hidden;
}

// The hero's position in the game; hero_point is the shown one.
gfx::Vec2 hero_pos(const rules::game::Game& game) {
    return vec_of(game.pos);
}

std::string tile_text(Tile t) {
    return fmt::format("({}, {})", t.x, t.y);
}

void play(const MapFrame& f, std::string_view text) {
    const std::string label = f.game.clock.label();
    if (f.hooks.play)
        f.hooks.play(label, text);
    else
        diag::play(label, text);
}

// Stops the hero after the step under way.
void stop_after_step(rules::game::Game& game) {
    // With five steps left one remains, so the hero finishes the step he is in. The path is then
    // not empty, and walking() stays true until that step ends.
    if (game.path.size() > 1) game.path.resize(1);
}

// Ends the route, the waits and the pending action.
void end_orders(rules::game::Game& game) {
    // The planned route belongs to the view and is not touched here; stop_order drops it itself.
    game.path.clear();
    game.wait_ticks = 0;
    game.endless_wait.reset();
    game.reading.reset();
}

// The map has nothing to show before the game goes on.
bool map_idle_now(const MapFrame& f) {
    const rules::game::Game& g = f.game;
    const MapView& v = f.view;
    if (v.returning || !v.shows.empty() || !v.spell_fx.empty() || !f.dialogs.empty()) return false;
    if (!g.pending.empty() || !g.held.empty() || !g.held_reveals.empty() || !g.reveals.empty())
        return false;
    // A script counts as idle only while its saved state has neither anything pending nor a
    // window.
    if (g.script) {
        const auto& saved = (*g.script)->saved;
        if (saved.pending || saved.window) return false;
    }
    return !g.pause;
}

// The fallback name of a nameless army in clash messages.
std::string nameless_army() {
    return hint_text(SpellHint{"NoNameArmy", "Unknown army"});
}

void report_clashes(MapFrame& f) {
    // Leaves before the clashes are taken, so those of a paused game wait for a later frame.
    if (f.game.pause) return;
    const std::vector<rules::ai::Clash> clashes = rules::ai::take_clashes(f.game);
    for (const rules::ai::Clash& c : clashes) {
        // Such a clash has already been taken from the game, so it passes without message or ping.
        if (!f.game.battle_marks || !f.game.fog.explored(c.tile.first, c.tile.second)) continue;
        const std::string fallback = nameless_army();
        // Both sides of the choice are named strings, so the reference binds without a copy;
        // `fallback` has to live as long as it does.
        const std::string& winner = c.winner.empty() ? fallback : c.winner;
        const std::string& loser = c.loser.empty() ? fallback : c.loser;
        std::string_view text;
        if (c.winner_building)
            text = i18n::tr("The garrison «{winner}» defeated the army «{loser}».");
        else if (c.loser_building)
            text = i18n::tr("The army «{winner}» defeated the garrison «{loser}».");
        else
            text = i18n::tr("The army «{winner}» defeated the army «{loser}».");
        // The notice holds a single message: of several clashes in one frame the last one's text
        // stays, while each adds a ping.
        f.notice = i18n::fill(text, {{"winner", winner}, {"loser", loser}});
        // Stamped with clock::now(), the clock whose time world_frame later passes for ageing. The
        // loop below drops the oldest pings above the limit.
        f.view.clash_pings.push_back({Tile{c.tile.first, c.tile.second}, clock::now()});
        while (f.view.clash_pings.size() > MAX_CLASH_PINGS) f.view.clash_pings.pop_front();
    }
}

// The click on the hero's own location; none when it is an ordinary click.
std::optional<std::optional<Screen>> own_location_click(MapFrame& f, Tile tile) {
    rules::game::Game& g = f.game;
    // The result has two layers: an empty outer optional hands the click on to ordinary_click, an
    // empty inner one means the click was used but opens no screen.
    if (!g.location) return std::nullopt;
    // The place covering the tile is asked for first, and the one at the tile only when none
    // covers it.
    std::optional<std::size_t> at = g.world.location_covering(tile);
    if (!at) at = g.world.location_at(tile);
    if (!at || *at != *g.location) return std::nullopt;
    const rules::world::Location& loc = g.world.locations[*at];
    using K = rules::world::LocationKind;
    if (loc.kind == K::Camp && loc.cleared) return std::nullopt;
    const bool guarded_kind =
        loc.kind == K::Castle || loc.kind == K::Fort || loc.kind == K::Ruins || loc.kind == K::Camp;
    // Ruins are fought whatever their attitude; a castle, fort or uncleared camp only with an
    // attitude below 1. An empty garrison leads to the building's own events below instead.
    if (guarded_kind && !loc.cleared && !loc.garrison.empty() &&
        (loc.kind == K::Ruins || loc.attitude < 1)) {
        // The foe is set before the hook runs, because the hook is handed the game it is stored
        // in.
        g.foe = rules::game::Garrison{*at};
        std::optional<Screen> battle;
        if (f.hooks.battle) battle = f.hooks.battle(g, f.keeper);
        return battle;
    }
    std::vector<rules::game::Event> events = rules::game::reenter_building(g);
    return handle_events(g, std::move(events), f.notice, f.dialogs);
}

void ordinary_click(MapFrame& f, const Camera& camera, Tile tile) {
    rules::game::Game& g = f.game;
    const Tile hero = rules::game::tile(g);
    const float dp = display::DP.load();
    std::vector<ArmyTapTarget> armies;
    // Built only for a flat touch layout, the one case in which click_target looks at the list.
    if (!camera.tilt && dp > 0.0f) {
        const ka_art::KaArt* art = f.assets && f.assets->art ? &*f.assets->art : nullptr;
        armies = army_tap_targets(g, camera, art);
    }
    const Tile target =
        click_target(g, camera.tilt.has_value(), dp, tile, widgets::pointer(), armies);
    // A click on the hero's own tile or on one that cannot be a target does nothing, and gives no
    // message.
    if (!rules::game::can_target(g, target) || target == hero) return;
    switch (plan_click(f.view.route_plan, target, hero, g, target)) {
        case CLICK_CONFIRMS:
            // The plan is dropped only when the destination was accepted; otherwise it stays on
            // the map. The first click on a target plans, a click on the plan confirms.
            if (rules::game::set_destination(g, target)) {
                f.view.route_plan.reset();
                play(f,
                     fmt::format("WALK from {} to {}: {} steps, {:.0f} min", tile_text(hero),
                                 tile_text(target), g.path.size(), rules::game::minutes_left(g)));
            }
            break;
        case CLICK_PLANNED:
            break;
        default:
            f.notice = std::string(i18n::tr("No way through."));
            break;
    }
}

// Step 14: the pointer and the clicks.
std::optional<Screen> clicks(MapFrame& f, const Camera& camera, bool over_interface, bool free) {
    rules::game::Game& g = f.game;
    const bool left = widgets::clicked();
    const std::optional<keymap::KeyCode>& held = widgets::HELD_KEY.slot();
    const bool held_cuts = input_open() && held && cuts_walk(*held);
    // While the hero is not free, a press can only end what he is doing, and every path through
    // this block returns without a new order.
    if (!free) {
        if (walking(g)) {
            if (left || held_cuts) {
                stop_after_step(g);
                f.view.route_plan.reset();
            }
        } else if (g.endless_wait && g.wait_ticks > 0) {
            if (wait_stop_held(f)) rules::game::end_endless_wait(g);
        }
        // Tested on its own rather than as an else: a walking hero still has a path after
        // stop_after_step and skips it, while an endless wait comes through here as well.
        if (!walking(g) && g.wait_ticks > 0 && !g.reading) {
            bool cut = left;
            if (!cut && input_open()) {
                // Space is left out because stop_order handles it, ending the whole order instead
                // of cutting the wait.
                for (const keymap::KeyCode key : input::get_keys_pressed())
                    if (key != SPACE && cuts_walk(key)) cut = true;
            }
            if (cut) {
                rules::game::cut_wait(g);
                // Keeps the press that cut the wait from also acting in a later step of the same
                // frame.
                widgets::SWALLOWED.slot() = true;
            }
        }
        return std::nullopt;
    }
    const std::optional<Tile> pointed = pointed_tile(g, camera, over_interface);
    if (std::optional<std::uint32_t>& spell = TARGETING.slot()) {
        // A window over the map takes its own Esc and right click.
        if (input_open() && (widgets::right_clicked() || back_pressed())) {
            spell.reset();
            widgets::SWALLOWED.slot() = true;
        } else if (left && pointed && !over_interface) {
            // A click on a tile without a valid target changes nothing: the spell stays aimed.
            const rules::magic::CurseAim aim = rules::magic::curse_aim(g, *pointed);
            if (const std::uint32_t* uid = std::get_if<std::uint32_t>(&aim)) {
                // `spell` refers to the slot itself, so the id is copied before the reset empties
                // it.
                const std::uint32_t id = *spell;
                spell.reset();
                SpellMarks marks;
                (void)spellbook::cast(g, id, rules::magic::ArmyTarget{*uid}, f.notice, marks);
            }
        }
        // No click orders a walk while a spell is aimed, whether or not it cast.
        return std::nullopt;
    }
    // Events or reveals still held back by the game also block a new order.
    if (!left || over_interface || !g.held.empty() || !g.held_reveals.empty()) return std::nullopt;
    if (!pointed) return std::nullopt;
    if (auto own = own_location_click(f, *pointed)) return std::move(*own);
    ordinary_click(f, camera, *pointed);
    return std::nullopt;
}

// Step 6: the zoom, from the fitted zoom, the home zoom and this frame's
// wheel and keys.
float fit_of(const rules::game::Game& g) {
    // The view rectangle above the bar, as the camera lays it out.
    const Camera probe = Camera::looking_at(g, 1.0f, {});
    const rules::map::TileMap& map = g.world.map;
    // The row height depends on the grid kind, so the same number of rows takes up a different
    // height on square and hex maps.
    const float row =
        map.grid.kind() == rules::map::Grid::Square ? rules::map::SQUARE_ROW : rules::map::HEX_ROW;
    return camera_control::fitted_zoom(probe.size, chrome::fit_k(), map.width, map.height, row);
}

void move_zoom(MapFrame& f) {
    MapView& v = f.view;
    const display::MapSwitches& sw = display::map_switches();
    const float fit = fit_of(f.game);
    // The lock sets the zoom but leaves zoom_step alone, so unlocking goes back to the step chosen
    // before.
    if (sw.zoom_locked) {
        v.zoom = sw.home_zoom;
    } else {
        camera_control::ZoomInput in;
        if (input_open()) {
            in.wheel = input::mouse_wheel().y;
            for (const keymap::KeyCode key : input::get_keys_pressed()) {
                // A key bound to an action does that action and does not zoom as well.
                if (keymap::action_on(key)) continue;
                in.keys += input::zoom_of(key);
                if (key == widgets::keys::DIGIT_0 || key == widgets::keys::KP_0) in.home = true;
            }
        }
        v.zoom_step = camera_control::step_zoom(v.zoom_step, fit, sw.home_zoom, in);
        // Only the step is kept between frames; the zoom is derived anew each time, so it follows
        // a change of the window or of the home zoom.
        v.zoom = camera_control::zoom_of(v.zoom_step, fit, sw.home_zoom);
    }
    // Comes last so that it overrides both the locked zoom and the stepped one.
    if (map_fit_env::ENV.get() || BENCH_FIT.load()) v.zoom = fit;
}

// Step 6's tilted view: the heading follow, the easing of the shown yaw and
// the pitch and turn keys.
void follow_heading(const rules::game::Game& g) {
    const std::optional<rules::game::Point> at = rules::game::display_heading(g);
    if (!at) return;
    const gfx::Vec2 hero = hero_pos(g);
    // Only the target yaw is written, and not when the direction yields none; move_tilt eases the
    // shown yaw towards it.
    if (const auto yaw = camera_control::heading_yaw({at->first - hero.x, at->second - hero.y}))
        TILT_YAW.slot() = *yaw;
}

void move_tilt(MapFrame& f) {
    if (!tilt_view()) return;
    const rules::game::Game& g = f.game;
    const bool auto_on = auto_turn_on();
    // The eyes view follows the heading without asking AUTO_PAUSED, so a turn by hand does not
    // hold it there.
    if (eyes_view()) {
        follow_heading(g);
    } else if (auto_on) {
        const bool now_walking = walking(g);
        // The first frame of a walk clears the pause, so a turn by hand lasts until the hero next
        // sets out. The exchange keeps later frames of the same walk from clearing it again.
        if (now_walking && !WAS_WALKING.exchange(now_walking)) AUTO_PAUSED = false;
        // Needed for the standing hero: the test above then stops before its exchange, and without
        // this line the next walk would not be seen as new.
        WAS_WALKING = now_walking;
        if (now_walking && !AUTO_PAUSED) follow_heading(g);
    }
    float& yaw = TILT_YAW.slot();
    float& shown = TILT_YAW_SHOWN.slot();
    // Either yaw may hold no usable number; both then take the start yaw, since easing from or to
    // a non-finite value would never recover.
    if (!std::isfinite(yaw)) yaw = tilt_yaw_start();
    if (!std::isfinite(shown)) shown = tilt_yaw_start();
    shown = camera_control::ease_yaw(yaw, shown, static_cast<double>(clock::frame_dt()) * 1000.0,
                                     auto_on ? 5.0f : 12.0f);
    // Dialogs stop the turning by hand, not the easing above, which still finishes.
    if (!f.dialogs.empty()) return;
    std::int32_t turns = input::STATE.slot().frame.rotate_steps;
    if (input_open()) {
        std::int32_t notches = 0;
        for (const keymap::KeyCode key : input::get_keys_pressed()) {
            if (key == widgets::keys::PAGE_UP) --notches;
            if (key == widgets::keys::PAGE_DOWN) ++notches;
            if (key == widgets::keys::Q && !keymap::action_on(key)) --turns;
            if (key == widgets::keys::E && !keymap::action_on(key)) ++turns;
        }
        // Notches are summed over the frame, so Page Up and Page Down together cancel out. First
        // person keeps its pitch.
        if (notches != 0 && !first_person()) {
            float& pitch = TILT_PITCH.slot();
            pitch = camera_control::moved_pitch(tilt_pitch(), notches, camera_control::PITCH_START);
        }
    }
    if (turns != 0) {
        // The turn is added to the target, not the shown yaw, so quick presses add up while the
        // view is still easing. The pause keeps follow_heading from overwriting it.
        yaw = camera_control::turned_yaw(yaw, turns);
        AUTO_PAUSED = true;
    }
}

// Step 12: the centring glide's pace.
void glide_centre(MapFrame& f, double now) {
    MapView& v = f.view;
    if (!v.centring) return;
    // The hero's position is read again each frame, so the glide ends where he is at that moment.
    const camera_control::GlidePoint at =
        camera_control::centring_at(*v.centring, now, hero_pos(f.game));
    v.view_override = at.centre;
    // With the override gone too, the camera is centred on the hero again rather than fixed at the
    // glide's last point.
    if (at.done) {
        v.centring.reset();
        v.view_override.reset();
    }
}

// Step 15's right button: a drag of the view, or a stop when it never moved.
bool right_drag(MapFrame& f, const Camera& camera, bool over_any) {
    rules::game::Game& g = f.game;
    MapView& v = f.view;
    const gfx::Vec2 p = input::mouse_position();
    const bool pressed = widgets::right_clicked() && !over_any;
    // A walking hero allows no drag: any drag under way is dropped, and a press on the map counts
    // as a stop at once.
    if (walking(g)) {
        v.drag = Drag{};
        return pressed && camera.over_map(p.x, p.y);
    }
    camera_control::DragInput in;
    // A drag starts only from a press on the map outside the interface, with no glide running and
    // no show queued.
    in.press = pressed && !v.centring && camera.over_map(p.x, p.y) && v.shows.empty();
    in.down = input::is_mouse_button_down(input::Button::Right);
    in.held = widgets::BLOCKED.slot();
    in.pointer = p;
    in.centre = v.view_override.value_or(hero_pos(g));
    const camera_control::DragStep step = camera_control::drag_step(v.drag, in);
    if (step.moved) {
        // Pixels become tiles: 64 pixels at 32 a tile are 2.
        gfx::Vec2 d{step.moved->x / camera.tile_px, step.moved->y / camera.tile_px};
        if (camera.tilt) {
            const float pitch = camera.tilt->pitch * std::numbers::pi_v<float> / 180.0f;
            // The tilt foreshortens the ground's depth, so the vertical part is divided by the
            // sine of the pitch: at 30 degrees one tile's height on the screen stands for two on
            // the ground. ground_of_screen then accounts for the heading.
            d = camera.tilt->ground_of_screen(d.x,
                                              step.moved->y / (std::sin(pitch) * camera.tile_px));
        }
        cursor::slots().system = 2;  // the move cursor
        // The centre moves against the pointer, so the ground appears to move with it: a drag of 2
        // tiles to the right puts the centre 2 tiles further left.
        const gfx::Vec2 want{v.drag.centre.x - d.x, v.drag.centre.y - d.y};
        v.view_override = want;
    }
    return step.stop;
}

// Step 15: the stop order, and the plan's validity. `space_stop`: the frame
// began with a Space that stops the hero. A stop uses up the frame's press.
void stop_order(MapFrame& f, const Camera& camera, bool over_any, bool space_stop) {
    rules::game::Game& g = f.game;
    MapView& v = f.view;
    // Called on its own before the test, because it also advances the drag and must run every
    // frame, even when Space already decides the stop.
    const bool right_stop = right_drag(f, camera, over_any);
    // space_stop has to be passed in: world_frame has swallowed that press by now, so input_open()
    // is false and the key test would miss it.
    const bool space = space_stop || (input_open() && fixed_pressed(SPACE));
    if (right_stop || space) {
        // A walk runs out its current step, while a wait or a pending action ends at once.
        if (walking(g)) {
            stop_after_step(g);
            widgets::SWALLOWED.slot() = true;
        } else if (wait_runs(g) || g.reading) {
            end_orders(g);
            widgets::SWALLOWED.slot() = true;
        }
        v.route_plan.reset();
    } else if (v.route_plan && (v.route_plan->from != rules::game::tile(g) || walking(g))) {
        // The plan starts at the tile the hero stood on, so it is worthless once he has left it or
        // set out.
        v.route_plan.reset();
    }
}

// Step 16: the game's time.
std::optional<Screen> game_time(MapFrame& f, std::optional<Screen> chosen) {
    rules::game::Game& g = f.game;
    std::vector<rules::game::Event> events = rules::script::drain_events(g);
    // Events drained from the script go first: time does not pass in a frame that has any, nor
    // while a widget blocks or photo mode is on.
    if (!widgets::BLOCKED.slot() && events.empty() && !photo_on()) {
        const std::function<bool()> keep_going =
            tick_budget(f.hooks.real_ms ? f.hooks.real_ms : std::function<double()>(real_ms_now));
        // Remembered so that the profiler can tell a frame in which the hero changed tile from one
        // in which he is only between two.
        const Tile before = rules::game::tile(g);
        // After a long frame the game moves on by TICK_CAP_S at most instead of catching up in one
        // jump.
        const float dt = std::min(clock::frame_dt(), static_cast<float>(TICK_CAP_S));
        std::vector<rules::game::Event> more = frame_probe::time(frame_probe::Stage::Tick, [&] {
            return rules::game::tick_shown_within(g, dt, keep_going);
        });
        events.insert(events.end(), std::make_move_iterator(more.begin()),
                      std::make_move_iterator(more.end()));
        const frame_probe::FrameKind kind = rules::game::tile(g) != before
                                                ? frame_probe::FrameKind::WalkStep
                                            : walking(g) ? frame_probe::FrameKind::Walk
                                                         : frame_probe::FrameKind::Idle;
        frame_probe::set_kind(kind, tilt_view() ? 1 : 0);
    }
    // Runs even when no time passed, as the script's events are still waiting. A screen asked for
    // by an event wins over the one a click chose.
    if (std::optional<Screen> screen = handle_events(g, std::move(events), f.notice, f.dialogs))
        return screen;
    return chosen;
}

// Step 23: the wait keys.
void wait_keys(MapFrame& f) {
    rules::game::Game& g = f.game;
    // The keys do nothing with a foe at hand or an order already running, so a second wait cannot
    // be laid over the first.
    if (g.foe || !hero_free(g, f.view)) return;
    if (action_pressed(Action::Wait1)) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        rules::game::begin_wait(g, 1);
    } else if (action_pressed(Action::Wait4)) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        rules::game::begin_wait(g, 4);
    } else if (action_held(Action::EndlessWait)) {
        rules::game::begin_endless_wait(g);
    }
}

std::optional<Screen> bar_screen(MapFrame& f, game_bar::BarButton button) {
    rules::game::Game& g = f.game;
    using B = game_bar::BarButton;
    switch (button) {
        case B::Options:
            return Screen(screens::Settings{});
        case B::Save:
            // A walk ends before the save screen opens, so the game is saved without its route. A
            // hero who only waits keeps his wait.
            if (walking(g)) end_orders(g);
            return Screen(screens::Save{});
        case B::Load:
            return Screen(screens::Load{true});
        case B::Hero:
            return Screen(screens::Hero{});
        case B::Army:
            // message_slot leaves the notice alone when a screen opens, so it is cleared here to
            // keep it from turning up later.
            f.notice.reset();
            return Screen(screens::Army{});
        case B::Magic:
            f.notice.reset();
            return Screen(screens::SpellBook{});
        case B::Map:
            f.view.minimap_open = !f.view.minimap_open;
            return std::nullopt;
        case B::None:
            break;
        // Every button without a case of its own opens the menu.
        default:
            return Screen(screens::Menu{});
    }
    // No button: the keys.
    if (action_pressed(Action::Journal)) return Screen(screens::Hero{});
    // Back peels off one layer at a time: the first press closes an open minimap, the next one
    // opens the menu.
    if (input_open() && back_pressed()) {
        if (f.view.minimap_open) {
            f.view.minimap_open = false;
            return std::nullopt;
        }
        return Screen(screens::Menu{});
    }
    if (!g.foe) {
        if (action_pressed(Action::SpellBook)) {
            f.notice.reset();
            return Screen(screens::SpellBook{});
        }
        if (action_pressed(Action::HeroArmy)) {
            f.notice.reset();
            return Screen(screens::Army{});
        }
    }
    return std::nullopt;
}

// The map's size, as this frame's game has it.
thread_local std::pair<std::int32_t, std::int32_t> minimap_map{0, 0};

gfx::Rect minimap_area(const Camera& camera) {
    return {camera.origin.x, camera.origin.y, camera.size.x, camera.size.y};
}

// The minimap window's outer rectangle.
std::optional<gfx::Rect> minimap_outer(const Camera& camera) {
    // The map's size comes from minimap_map, as no game is passed in; world_frame sets it before
    // the first use in a frame.
    return minimap::outer_at(minimap_map.first, minimap_map.second, minimap_area(camera),
                             chrome::k());
}

// The minimap while it is open; a press on its picture moves the view.
void draw_minimap(MapFrame& f, const Camera& camera) {
    if (!f.view.minimap_open) return;
    const ka_art::KaArt* art = f.assets && f.assets->art ? &*f.assets->art : nullptr;
    minimap::ViewShown shown;
    if (camera.tilt) {
        shown.rect = camera.footprint;
        shown.tilt = &*camera.tilt;
    } else {
        // The flat view's rectangle in tiles: a scroll of 320 at 32 pixels a tile starts at 10.
        shown.rect = {camera.scroll.x / camera.tile_px, camera.scroll.y / camera.tile_px,
                      camera.size.x / camera.tile_px, camera.size.y / camera.tile_px};
    }
    shown.screen = minimap_area(camera);
    const std::optional<gfx::Vec2> to = frame_probe::time(frame_probe::Stage::Minimap, [&] {
        return minimap::window(f.game, art, minimap_area(camera), shown, surface_color);
    });
    gpu_close(true, frame_probe::Stage::GpuMinimap);
    if (to) {
        f.view.view_override = *to;
        // A glide still running would write its own centre over the pressed one in the next frame.
        f.view.centring.reset();
    }
    if (!f.game.army_list) return;
    const std::optional<gfx::Rect> outer = minimap_outer(camera);
    if (!outer) return;
    if (const std::optional<gfx::Vec2> army =
            minimap::army_list(f.game, *outer, army_list_bottom(), nameless_army())) {
        // Written after the picture's press, so a choice in the army list wins if both happen in
        // one frame.
        f.view.view_override = *army;
        f.view.centring.reset();
    }
}

bool inside(const gfx::Rect& r, gfx::Vec2 p) {
    // Left and top edges belong to the rectangle, right and bottom do not, so rectangles side by
    // side never share a point.
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

}  // namespace

std::optional<gfx::Rect> compass_button(const MapView& view, const Camera& camera,
                                        const rules::game::Game* game) {
    if (!camera.tilt) return std::nullopt;
    const auto off_north = [](float yaw) {
        return std::abs(camera_control::wrap_deg(yaw)) > 0.001f;
    };
    // Both yaws must point north before the button goes. After a tap the target is north at once,
    // but the shown yaw is still easing and keeps the compass up until it arrives.
    if (!off_north(TILT_YAW.slot()) && !off_north(TILT_YAW_SHOWN.slot())) return std::nullopt;
    camera_control::CompassFrame frame;
    frame.screen = {frame_state::screen_w(), frame_state::screen_h()};
    frame.bar_scale = chrome::bar_k();
    const display::Insets insets = display::safe_insets();
    frame.inset_left = insets.left;
    frame.inset_right = insets.right;
    const float dp = display::DP.load();
    // A touch layout goes by its dp, so a dp of 2 gives 96 pixels; otherwise the size follows the
    // interface scale.
    frame.size = dp > 0.0f ? 48.0f * dp : 40.0f * chrome::k();
    std::vector<gfx::Rect> taken;
    if (view.minimap_open) {
        if (const std::optional<gfx::Rect> outer = minimap_outer(camera)) {
            taken.push_back(*outer);
            // The army list is kept clear only when the game is passed in; with a null game the
            // minimap alone is avoided.
            if (game && game->army_list) {
                if (const std::optional<gfx::Rect> list =
                        minimap::list_area(*game, *outer, army_list_bottom()))
                    taken.push_back(*list);
            }
        }
    }
    return camera_control::compass_place(frame, taken);
}

namespace {

// Step 13: the touch swipe areas, the map and the strips beside the bar
// panning, the minimap pressing; none while a dialog waits or a widget holds
// the input.
void declare_swipe_areas(const MapFrame& f, const Camera& camera) {
    if (!f.dialogs.empty() || widgets::BLOCKED.slot()) return;
    const gestures::SwipeData pan{static_cast<std::uint32_t>(gestures::SwipeKind::Pan), 0.0f};
    input::swipe_area({camera.origin.x, camera.origin.y, camera.size.x, camera.size.y}, pan);
    const gfx::Rect bar = game_bar::current_layout().bar;
    const float right = bar.x + bar.w;
    const float sw = frame_state::screen_w();
    // A strip exists only where the bar leaves room: a bar from 100 to 900 on a screen 1000 wide
    // gives one strip of 100 on each side, a bar across the full width gives none.
    if (bar.x > 0.0f) input::swipe_area({0.0f, bar.y, bar.x, bar.h}, pan);
    if (right < sw) input::swipe_area({right, bar.y, sw - right, bar.h}, pan);
    if (!f.view.minimap_open) return;
    if (const std::optional<gfx::Rect> outer = minimap_outer(camera))
        input::swipe_area(*outer, {static_cast<std::uint32_t>(gestures::SwipeKind::Press), 0.0f});
}

// The game bar's scale while it is drawn: on a sideways touch screen the
// window scale is the bar's, else the display scale is no higher than the
// fitted one. Both are put back when it goes.
class BarScale {
  public:
    // Both scales are saved, yet at most one is changed: the window scale on a touch screen no
    // taller than wide, otherwise the display scale, and that only downwards.
    BarScale() : window_k_(display::WINDOW_K.load()), scale_(display::SCALE.load()) {
        if (display::DP.load() > 0.0f && frame_state::screen_h() <= frame_state::screen_w()) {
            display::WINDOW_K.store(std::max(chrome::bar_k(), 0.0f));
        } else if (const float fit = chrome::fit_k(); fit < scale_) {
            display::SCALE.store(fit);
        }
    }
    // Both values are put back without asking which one changed, on any way out of the scope, so
    // the rest of the frame is drawn at the usual scales.
    ~BarScale() {
        display::WINDOW_K.store(window_k_);
        display::SCALE.store(scale_);
    }
    // A copy would restore the same values a second time, when its own life ends.
    BarScale(const BarScale&) = delete;
    BarScale& operator=(const BarScale&) = delete;

  private:
    float window_k_;
    float scale_;
};

// The scale object lives until draw() has returned, so drawing and hit tests inside it see the
// bar's scale. The result is ready before the old scales come back.
template <class Draw>
auto at_bar_scale(const MapFrame& f, Draw&& draw) -> decltype(draw()) {
    const BarScale scale;
    if (f.hooks.bar_drawn) f.hooks.bar_drawn();
    return draw();
}

// Step 26: the game bar.
std::optional<Screen> bar(MapFrame& f, bool free, std::optional<Screen> chosen) {
    // Without the bar bar_screen is not reached either, so its keys do nothing while the interface
    // is hidden.
    if (interface_hidden()) return chosen;
    rules::game::Game& g = f.game;
    const bool blocked = widgets::BLOCKED.slot();
    const bool no_foe = !g.foe;
    const bool may_act =
        no_foe && free && f.view.shows.empty() && !f.view.returning && f.view.spell_fx.empty();
    game_bar::CallerState state{blocked, no_foe, f.view.minimap_open, std::nullopt};
    bool& pan_on = pan::ON.slot();
    const bool pan_was = pan_on;
    // Panning is switched off just while the bar is drawn and then put back to what it was, not
    // simply switched on.
    pan_on = false;
    const auto [button, control] = at_bar_scale(f, [&] {
        return game_bar::draw_bar(
            g,
            [&](std::uint8_t i) {
                return game_bar::caller_look(game_bar::Caller::WorldMap, state, i);
            },
            may_act);
    });
    pan_on = pan_was;
    // Asked even when a screen is already chosen, since it also opens and closes the minimap. Its
    // own screen then gives way to the chosen one at the end.
    std::optional<Screen> asked = bar_screen(f, button);
    switch (control) {
        case game_bar::TimeButton::Wait1Hour:
            rules::game::begin_wait(g, 1);
            break;
        case game_bar::TimeButton::ShowHero:
            // The glide starts from the centre now on show, so the view does not jump first.
            f.view.centring = Glide{clock::now(), f.view.view_override.value_or(hero_pos(g))};
            break;
        case game_bar::TimeButton::Wait4Hour:
            rules::game::begin_wait(g, 4);
            break;
        case game_bar::TimeButton::None:
            break;
    }
    if (!chosen) return asked;
    return chosen;
}

// Step 29: the message slot becomes a toast.
void message_slot(MapFrame& f, bool stays) {
    // When a screen is about to open the notice stays in its slot, where a later frame can still
    // show it.
    if (stays && f.notice) {
        std::string text = std::move(*f.notice);
        // A moved-from string still leaves the optional filled, so it has to be reset or an empty
        // message could follow.
        f.notice.reset();
        play(f, "MESSAGE " + text);
        push_toast(f.view.toasts, std::move(text), f.view.clock);
        f.view.toasts.back().before_battle = f.game.foe.has_value();
    }
    // Comes after the push on purpose of order: a message that arrives while the interface is
    // hidden is still queued and logged, only not drawn.
    if (interface_hidden()) return;
    const float bar = interface_hidden() ? 0.0f : chrome::bar_height();
    draw_toasts(f.view.toasts, f.view.clock, frame_state::screen_h() - bar - 14.0f * chrome::k(),
                false, 0.0f);
}

// Step 28: the tooltip of what the pointer rests on while the gate lets it
// show, and the hint box while a spell is aimed.
void pointer_tips(MapFrame& f, const Camera& camera, bool over_interface,
                  std::optional<Tile> pointed) {
    rules::game::Game& g = f.game;
    MapView& v = f.view;
    // Asked again here because the wait keys and the bar may have given the hero an order since
    // the scene was drawn.
    const bool free = hero_free(g, v);
    const gfx::Vec2 p = widgets::pointer();
    const float dp = display::DP.load();
    if (!interface_hidden()) {
        TipInput in;
        in.dragging = v.drag.state == Drag::DRAGGING;
        in.widget_holds = widgets::BLOCKED.slot();
        in.right_down = input::is_mouse_button_down(input::Button::Right);
        in.input_held = input::HELD.slot();
        in.fake_touch = fake_touch::on();
        in.fake_left_down = in.fake_touch && input::is_mouse_button_down(input::Button::Left);
        in.touch_down = input::STATE.slot().finger_down;
        const bool on_screen = p.x >= 0.0f && p.y >= 0.0f && p.x < frame_state::screen_w() &&
                               p.y < frame_state::screen_h();
        in.touch_layout = touchpad::enabled() || (in.fake_touch && on_screen);
        in.now = clock::now();
        // Turns the length of the rest into its start: at 12.0 after half a second it is 11.5.
        // Without a rest the field keeps its default.
        if (const double rest = rest::resting_secs(); rest > 0.0) in.rest_since = in.now - rest;
        in.hero_free = free;
        in.over_interface = over_interface;
        const TipGate gate = tooltip_gate(in);
        std::optional<Tooltip> tip;
        if (gate.draw) {
            // The borrow of the picks ends with this block, before the tip is drawn.
            auto picks = PICKS.slot().borrow();
            tip = choose_tooltip(g, camera, p, *picks);
        }
        if (tip) {
            const bool legacy = dp > 0.0f || display::TEXT_SIZE.load() != 1.0f;
            const gfx::Rect box = ka_font::legacy_metrics_if(
                legacy, [&] { return draw_tooltip_at(g, f.assets, *tip); });
            // The cursor is hidden when the tip came from a hold or, off touch, when its box lies
            // under the pointer. It works because the cursor step has already set its wish and is
            // overridden here.
            if (gate.by_hold || (!in.touch_layout && inside(box, p)))
                cursor::slots().want = cursor::NONE;
        }
    }
    const std::optional<std::uint32_t> spell = TARGETING.slot();
    // While the clock shows or the hero is busy there is no hint, although the spell stays aimed.
    if (!spell || !free || v.cursor == cursor::CLOCK) return;
    if (const std::optional<widgets::TipLines> lines = spell_hint(g, *spell, pointed))
        widgets::hint_box_always(*lines, 510.0f * chrome::k());
}

}  // namespace

bool space_stops(const rules::game::Game& game) {
    return walking(game) || wait_runs(game) || game.reading.has_value();
}

std::function<bool()> tick_budget(std::function<double()> real_ms) {
    // The budget starts when this function is called, not at the first question, so it should be
    // made right before the tick it limits. The reading is taken before real_ms is moved into the
    // lambda.
    const double began = real_ms();
    return [real_ms = std::move(real_ms), began] { return real_ms() - began < TICK_BUDGET_MS; };
}

bool auto_turn_on() {
    if (!display::map_switches().auto_turn || !tilt_view() || !first_person()) return false;
    const std::optional<std::string_view> view = Camera::Inputs::now().view;
    if (!view) return !EYES.load();
    // A view named by the camera inputs decides over the EYES switch. The eyes views are left out
    // because move_tilt already follows the heading there.
    return *view != "eyes" && *view != "fp-eyes";
}

std::optional<Screen> world_frame(MapFrame f) {
    rules::game::Game& g = f.game;
    MapView& v = f.view;
    const ka_art::KaArt* art = f.assets && f.assets->art ? &*f.assets->art : nullptr;
    std::optional<Screen> chosen;

    // 1. 2. 3.
    gfx::clear_background(gfx::Color{10.0f / 255, 12.0f / 255, 10.0f / 255, 1.0f});
    // Refreshed only while nothing is queued, held or paused, so the marks do not change under a
    // show or dialog.
    if (map_idle_now(f)) rules::game::refresh_meeting_marks(g);
    bool free = hero_free(g, v);

    // 4. Time.
    const double now = clock::now();
    const auto stamp = static_cast<std::int64_t>(std::floor(now * 1000.0));
    // The first frame after a reset has no earlier stamp and counts as 0 ms, and a clock that went
    // back does too.
    const std::int64_t elapsed =
        v.frame_stamp ? std::max<std::int64_t>(stamp - *v.frame_stamp, 0) : 0;
    v.frame_stamp = stamp;
    // The shows' clock moves at most 1/30 s a frame: after a stall of 100 ms it is only 33 ms
    // further, so an animation slows down rather than skips. It therefore drifts from `now`, and
    // the two must not be compared.
    v.clock += std::clamp(static_cast<double>(clock::frame_dt()), 0.0, 1.0 / 30.0);

    minimap_map = {g.world.map.width, g.world.map.height};

    // 5. The map is active this frame.
    input::STATE.slot().map_seen = true;

    // A Space that stops a walk or a wait is the stop's alone, whatever is
    // bound to it: nothing else of the frame takes it (step 15 stops).
    const bool space_stop = input_open() && input::is_key_pressed(SPACE) && space_stops(g);
    // Swallowed only after space_stop was worked out, as input_open() is false from here on.
    if (space_stop) widgets::SWALLOWED.slot() = true;

    // 6.
    move_zoom(f);
    move_tilt(f);

    // 7.
    if (action_pressed(Action::Minimap)) v.minimap_open = !v.minimap_open;
    if (action_pressed(Action::Debug)) v.debug_open = !v.debug_open;

    // 8. New shows join the queue.
    take_new_shows(v, g);

    // 9. 10. 12.
    if ((!v.shows.empty() || v.returning) && !widgets::BLOCKED.slot() &&
        ((widgets::clicked() && free) || action_pressed(Action::CentreHero))) {
        // Skipping the shows also gives up the view they had moved. With the override gone, the
        // same key press does not go on to start a glide just below.
        v.shows.clear();
        v.returning.reset();
        v.view_override.reset();
    }
    if (!v.centring && v.view_override) {
        if (action_pressed(Action::CentreHero)) {
            if (free) v.centring = Glide{now, *v.view_override};
        }
    }
    if (v.centring) {
        glide_centre(f, now);
        // A glide that ended just now frees the hero, so he can already take an order in this
        // frame.
        free = hero_free(g, v);
    }
    // 11.
    if (f.dialogs.empty() && free && v.drag.state == Drag::IDLE && v.shows.empty() &&
        !v.returning && v.spell_fx.empty()) {
        scroll(g, v, elapsed, {});
        pan(g, v, input::map_pan());
    }
    // During a walk the camera keeps to the hero, unless queued shows hold the view.
    if (walking(g) && v.shows.empty()) v.view_override.reset();

    // 13. The camera.
    Camera camera = Camera::looking_at(g, v.zoom, v.view_override.value_or(hero_pos(g)));
    // This camera places only the input: where the pointer is, which areas swipe and what a click
    // hits. The picture uses the one from step 20.
    const std::optional<gfx::Rect> compass = compass_button(v, camera, &g);
    const bool on_minimap = on_minimap_pointer(g, v.minimap_open, camera);
    declare_swipe_areas(f, camera);
    const gfx::Vec2 p = widgets::pointer();
    const bool over_interface = on_minimap || (compass && inside(*compass, p));
    const bool over_bar = inside(game_bar::current_layout().bar, p);
    if (compass && f.dialogs.empty() && !widgets::BLOCKED.slot() && widgets::tapped_in(*compass)) {
        TILT_YAW.slot() = 0.0f;
        // Without the pause, automatic turning would set the yaw back to the heading in the next
        // frame of a walk.
        AUTO_PAUSED = true;
    }

    // 14. 15. 16.
    chosen = clicks(f, camera, over_interface, free);
    // Follows the clicks, so a stop in the same frame has the last word on an order just given.
    stop_order(f, camera, over_interface || over_bar, space_stop);
    chosen = game_time(f, std::move(chosen));

    // 17. 18. 19.
    report_clashes(f);
    // Asked a second time because the tick may have brought new shows, which can then start in
    // this frame.
    take_new_shows(v, g);
    play_shows(v, f.dialogs, hero_pos(g));
    play_spell_fx(v, g, now, shows_playing(v, f.dialogs));

    // 20. The final camera.
    free = hero_free(g, v);
    // Repeated because the clicks may have set the hero walking since the first test.
    if (walking(g) && v.shows.empty()) v.view_override.reset();
    camera = Camera::looking_at(g, v.zoom, v.view_override.value_or(hero_pos(g)));
    LAST_CAM.slot() = LastCam{v.zoom, v.view_override};
    tile_probe::record(g, camera);
    // Picked again with the final camera, since the map may have moved under a resting pointer.
    const std::optional<Tile> pointed = pointed_tile(g, camera, over_interface);
    // v.cursor is still the last frame's, as update_cursor runs only after the scene.
    hold_hover(v, g, pointed, now, !widgets::BLOCKED.slot() && v.cursor != cursor::CLOCK);
    HoverMark hovered = shown_hover(v, interface_hidden());
    // An aimed spell replaces the place's mark altogether, so the two never show together.
    if (TARGETING.slot()) hovered = aim_mark(g, pointed, free, over_interface);
    std::optional<TargetMark> hover_mark;
    if (hovered.tag != 2 && hovered.sprite)
        hover_mark = TargetMark{hovered.tile, *hovered.sprite, hovered.color};

    // 22. The scene.
    map_anim::begin(camera.tile_px);
    {
        const float hour = static_cast<float>(std::fmod(g.clock.minutes, 1440.0) / 60.0);
        const std::optional<daylight::Light> light =
            daylight::frame_light(hour, now, clock::frame_dt());
        set_light_frame(g, art, camera, light);
        // The arguments hold pointers and spans into the locals around them (the mark, the route,
        // the shows, the spell), so those must outlive the draw calls below.
        SceneArgs args;
        if (light) args.light = light->night;
        if (v.route_plan && !v.route_plan->path.empty())
            args.route = std::span<const Tile>(v.route_plan->path);
        args.live = true;
        if (hover_mark) args.mark = &*hover_mark;
        // One list serves the scene, the passes over it and the marks, and its shared pointers
        // keep the shows alive until all three are done.
        const std::vector<std::shared_ptr<const Showing>> in_progress = shows_in_progress(v);
        args.reveals.list = in_progress;
        args.assets = f.assets;
        args.reveals.now = v.clock;
        const std::optional<SpellShown> spell = shown_spell(v, g, now);
        if (spell) args.spell = &*spell;
        frame_probe::time(frame_probe::Stage::World, [&] {
            map_scale::draw(display::map_switches().map_scale, gfx::Color{0, 0, 0, 1}, [&] {
                // A scene hook stands in for the world, its cloud shadows and the passes over it
                // together.
                if (f.hooks.scene) {
                    f.hooks.scene(camera);
                    return;
                }
                draw_world(g, art, camera, args);
                // The shadows go on before the daylight and fog, so that both lie over them.
                if (cloud_shadow::on()) draw_cloud_shadows(g, camera);
                draw_over_world(g, art, camera, light, in_progress, v.clock);
            });
        });
        if (!interface_hidden()) {
            draw_clash_pings(v.clash_pings, now, camera);
            const Showing* front = !v.shows.empty() ? v.shows.front().get() : nullptr;
            draw_show_marks(g, camera, in_progress, front, v.clock);
        }
        draw_spell_flash(v, g, camera, now);
        if (v.route_plan) draw_travel_time(g, v.route_plan->path, camera);
    }

    // 23. 24.
    wait_keys(f);
    // Only the path is emptied, so the route disappears from the map while the plan object itself
    // remains.
    if (wait_runs(g) && v.route_plan) v.route_plan->path.clear();

    // 25.
    if (v.debug_open) draw_debug_overlay(g, camera, pointed);

    // 26.
    chosen = bar(f, hero_free(g, v), std::move(chosen));

    // 27.
    if (!interface_hidden()) {
        draw_minimap(f, camera);
        if (const std::optional<gfx::Rect> button = compass_button(v, camera))
            draw_compass(camera, *button);
    }

    // 27. The cursor.
    {
        CursorState cs;
        cs.waiting = wait_runs(g) || g.reading.has_value();
        // A show that is queued but has not begun does not bring up the clock yet.
        const bool front_started = !v.shows.empty() && v.shows.front() && v.shows.front()->started;
        cs.busy = front_started || v.centring || v.returning || v.opening || !v.spell_fx.empty();
        cs.walking = walking(g);
        cs.pointed = pointed;
        cs.over_interface = over_interface;
        update_cursor(v, g, cs);
        // Runs after update_cursor in order to override it, and stands back while that shows the
        // clock.
        if (TARGETING.slot() && hero_free(g, v) && v.cursor != cursor::CLOCK) {
            v.cursor = aim_cursor(g, pointed, over_interface);
            // Worked out afresh once the aim ends.
            v.hover_tile.reset();
        }
        // The slot is only a wish until the frame ends; pointer_tips may still change it to none.
        cursor::slots().want = interface_hidden()        ? cursor::NONE
                               : widgets::BLOCKED.slot() ? cursor::NORMAL
                                                         : v.cursor;
    }

    // 28. The tooltip and the spell hint.
    pointer_tips(f, camera, over_interface, pointed);

    // 29. 30.
    message_slot(f, !chosen);
    return chosen;
}

// The view's place, zoom step, shows and messages are left as they are; reset_game clears those
// too.
void reset_transient(MapView& view) {
    view.hover = HoverMark{};
    view.hover_hold = HoverHold{};
    view.hover_tile.reset();
    view.cursor = 0;
    view.was_busy = 0;
    view.drag = Drag{};
    view.centring.reset();
    LAST_CAM.slot().reset();
}

void reset_game(MapView& view) {
    // The short-lived state goes first, then what belongs to the game being left: its shows,
    // messages, pings and view.
    reset_transient(view);
    forget_shows(view);
    // Without a stamp the next frame counts 0 ms, not the whole time that passed away from the
    // map.
    view.frame_stamp.reset();
    view.view_override.reset();
    view.toasts.clear();
    view.clash_pings.clear();
    // Only the step is reset; the zoom itself follows when move_zoom next derives it.
    view.zoom_step = 0;
}

}  // namespace ui::world_view
