/*
 * Drives a trailer run around the game's frame loop. before_frame sets the run up on its first
 * call and then steers camera, hero and clock for the coming frame; after_frame captures the drawn
 * picture, hands it to the sinks and decides whether the run is over. They share one Player, whose
 * started, ended and failed flags mark the progress and whose cursors into the actions and
 * keyframes move forward. Shot time is counted in frames, not read from a real clock, so a slow
 * render does not shift what is scheduled. The camera reaches the map through the RUNTIME slot.
 */
#include "ui/trailer/player.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/utf8.h"
#include "ka/sound.h"
#include "rules/battle/ai.h"
#include "rules/day/battle.h"
#include "rules/day/event_world.h"
#include "rules/day/wait.h"
#include "rules/game/contacts.h"
#include "rules/game/routes.h"
#include "rules/game/settings.h"
#include "rules/game/shown.h"
#include "rules/game/start.h"
#include "rules/save/format.h"
#include "rules/save/load.h"
#include "runtime/diag.h"
#include "trailer/sample.h"
#include "ui/audio/inputs.h"
#include "ui/battle/view.h"
#include "ui/core/clock.h"
#include "ui/display/quality_preset.h"
#include "ui/map/sky/daylight.h"
#include "ui/text/language.h"
#include "ui/trailer/log.h"

#ifndef MORVEK_TRAILER_FLY_MAP
#define MORVEK_TRAILER_FLY_MAP ""
#endif

namespace ui::trailer {

namespace {
// Each thread has a player of its own, so the calls before and after a frame, and stop, must come
// from the same thread to see the same run.
thread_local Player PLAYER;
// The encoder's program on the search path.
constexpr std::string_view FFMPEG = "ffmpeg";

// Gives null both when no configuration is set and when its kind is Off, so one test tells a
// caller that this is no trailer run.
const Config* config() {
    const auto& c = CONFIG::get();
    return c && c->kind != Kind::Off ? &*c : nullptr;
}
bool fly_run(const Config& c) {
    return c.kind == Kind::Fly || c.mode == Mode::Fly || !c.shot;
}
}  // namespace

Player& player() {
    return PLAYER;
}
void reset_player() {
    PLAYER = Player{};
}

// Frame 45 at 30 fps is 1.5 s. A rate of 0 is taken as 1, which keeps the division defined.
double shot_time(std::uint64_t frames, std::uint32_t fps) {
    return static_cast<double>(frames) / static_cast<double>(std::max<std::uint32_t>(fps, 1));
}

std::optional<display::FrameSize> phone_frame() {
    const Config* c = config();
    if (!c || !c->shot || !c->shot->layout_phone) return std::nullopt;
    return display::FrameSize{static_cast<float>(c->shot->width),
                              static_cast<float>(c->shot->height)};
}

// A name that is neither of these two gives class 0.
std::uint8_t hero_class(std::string_view hero) {
    if (hero == "ranger") return 2;
    if (hero == "archmage") return 1;
    return 0;
}

// Two pairs read as [("mist", "off"), ("water", "on")], and an empty list as []. Quotes inside a
// value are not escaped, as the text is meant for the log.
std::string pairs_text(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string s = "[";
    for (std::size_t i = 0; i < pairs.size(); ++i)
        s += fmt::format("{}(\"{}\", \"{}\")", i ? ", " : "", pairs[i].first, pairs[i].second);
    return s + "]";
}

std::string cells_text(const std::vector<::trailer::Cell>& cells) {
    std::string s = "[";
    for (std::size_t i = 0; i < cells.size(); ++i)
        s += fmt::format("{}({}, {})", i ? ", " : "", cells[i][0], cells[i][1]);
    return s + "]";
}

namespace {
std::string tile_text(rules::map::Tile t) {
    return fmt::format("({}, {})", t.x, t.y);
}
}  // namespace

// Works in two passes so that the order of the list does not matter between a preset and the
// single settings: the preset is applied first, and the pairs then change what it set. Where a key
// is repeated, the last one holds.
void apply_look(audio::Settings& s, const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::optional<std::string> preset;
    for (const auto& [k, v] : pairs)
        if (k == "preset") preset = v;
    if (preset) {
        using quality_preset::Preset;
        // A preset name not listed here counts as High.
        const Preset p = *preset == "original" || *preset == "оригинал" ? Preset::Original
                         : *preset == "low"                             ? Preset::Low
                         : *preset == "medium"                          ? Preset::Medium
                                                                        : Preset::High;
        quality_preset::set(s, p);
    }
    // Unknown keys are passed over. For the settings with several modes an unknown word leaves the
    // value as it was, while for water, living and weather whatever is not "on" switches them off.
    for (const auto& [k, v] : pairs) {
        if (k == "mist") {
            if (v == "clouds") s.map_mist = mist::MistMode::Clouds;
            if (v == "flat") s.map_mist = mist::MistMode::Flat;
            if (v == "off") s.map_mist = mist::MistMode::Off;
        } else if (k == "anim") {
            if (v == "near") s.map_anim = map_anim::Mode::Near;
            if (v == "off") s.map_anim = map_anim::Mode::Off;
            if (v == "on") s.map_anim = map_anim::Mode::On;
        } else if (k == "water") {
            s.map_live_water = v == "on";
        } else if (k == "living") {
            s.map_living = v == "on";
        } else if (k == "shadows") {
            if (v == "sun") s.map_shadows = daylight::ShadowMode::Sun;
            if (v == "painted") s.map_shadows = daylight::ShadowMode::Painted;
        } else if (k == "weather") {
            s.map_weather = v == "on";
        } else if (k == "lighting") {
            if (v == "on") s.map_light = daylight::LightMode::GameClock;
            if (v == "cycle") s.map_light = daylight::LightMode::Cycle;
            if (v == "fixed") s.map_light = daylight::LightMode::Fixed;
            if (v == "off") s.map_light = daylight::LightMode::Off;
        } else if (k == "water_rate") {
            if (v == "every") s.map_water_rate = water::FrameRate::EveryFrame;
            if (v == "other") s.map_water_rate = water::FrameRate::EveryOther;
            if (v == "third") s.map_water_rate = water::FrameRate::EveryThird;
        } else if (k == "water_quality") {
            if (v == "high") s.map_water_quality = water::Quality::High;
            if (v == "medium") s.map_water_quality = water::Quality::Medium;
            if (v == "low") s.map_water_quality = water::Quality::Low;
        }
    }
}

// Finds the map point the camera should look at. A cell target is blended from tile centres; a
// hero or army target is its shown point moved by the target's offset. None comes back when the
// army is no longer on the map.
std::optional<std::array<float, 2>> resolve(const rules::game::Game& game,
                                            const ::trailer::Target& target) {
    const auto& map = game.world.map;
    auto centre = [&](std::int32_t x, std::int32_t y) {
        auto [cx, cy] = map.center(x, y);
        return std::array<float, 2>{cx, cy};
    };
    // Converting a NaN or an out-of-range value to an integer is undefined, so both are dealt with
    // first. The clamp works in double because a float cannot hold 2147483647 exactly.
    auto whole = [](float v) -> std::int32_t {
        if (std::isnan(v)) return 0;
        const double f = std::floor(static_cast<double>(v));
        return static_cast<std::int32_t>(std::clamp(f, -2147483648.0, 2147483647.0));
    };
    if (const auto* cell = std::get_if<::trailer::Target::Cell>(&target.value)) {
        const std::int32_t i = whole(cell->x), j = whole(cell->y);
        const float fx = cell->x - std::floor(cell->x), fy = cell->y - std::floor(cell->y);
        // Blends the four surrounding tile centres by the fractions. Cell (3.25, 5.5) takes the
        // point a quarter of the way from column 3 to column 4 in row 5, the same in row 6, and
        // then the middle between the two. A whole cell gives its own tile's centre.
        const auto a = centre(i, j), b = centre(i + 1, j), c = centre(i, j + 1),
                   d = centre(i + 1, j + 1);
        const std::array<float, 2> top{a[0] + (b[0] - a[0]) * fx, a[1] + (b[1] - a[1]) * fx};
        const std::array<float, 2> bottom{c[0] + (d[0] - c[0]) * fx, c[1] + (d[1] - c[1]) * fx};
        return std::array<float, 2>{top[0] + (bottom[0] - top[0]) * fy,
                                    top[1] + (bottom[1] - top[1]) * fy};
    }
    rules::game::Point base;
    rules::map::Tile tile;
    float dx = 0, dy = 0;
    if (const auto* hero = std::get_if<::trailer::Target::Hero>(&target.value)) {
        base = rules::game::hero_shown_point(game);
        tile = rules::game::tile(game);
        dx = hero->dx;
        dy = hero->dy;
    } else {
        const auto& army = std::get<::trailer::Target::Army>(target.value);
        const auto it = std::find_if(game.world.armies.begin(), game.world.armies.end(),
                                     [&](const auto& a) { return a.id == army.id; });
        if (it == game.world.armies.end()) return std::nullopt;
        base = rules::game::army_display_pos(game, *it);
        tile = it->tile(map);
        dx = army.dx;
        dy = army.dy;
    }
    // Offsets count in whole tiles here, unlike a cell target's fractions: 0.4 becomes 0, 0.5
    // becomes 1 and -0.5 becomes -1.
    const auto ox = static_cast<std::int32_t>(std::lround(dx));
    const auto oy = static_cast<std::int32_t>(std::lround(dy));
    const auto to = centre(tile.x + ox, tile.y + oy), from = centre(tile.x, tile.y);
    // The difference between two tile centres is added to the shown point, not to the tile's
    // centre. A figure drawn 5 units right of its tile's centre gives a target 5 units right of
    // the offset tile's centre, so the camera stays with it between tiles.
    return std::array<float, 2>{base.first + to[0] - from[0], base.second + to[1] - from[1]};
}

// One line for the keyframe and one more for each army on the map. An attitude of 0 reads as
// "friend".
std::string keyframe_report(const rules::game::Game& game, const ::trailer::Keyframe& key,
                            float fitted) {
    std::string s =
        fmt::format("keyframe {:.2f}s: hero at {}, date {}, fitted distance {:.1f}", key.time,
                    tile_text(rules::game::tile(game)), game.clock.label(), fitted);
    for (const auto& army : game.world.armies)
        s +=
            fmt::format("\n    army A{} {} at {}", army.id, army.attitude >= 0 ? "friend" : "enemy",
                        tile_text(army.tile(game.world.map)));
    return s;
}

void report_keys(const rules::game::Game* game, const std::vector<::trailer::Keyframe>& keys,
                 double t) {
    if (!game) return;
    Player& p = player();
    // Catches up on the keyframes that fell due since the last call and stops at the first that is
    // not, so the keys must be in order of time. The cursor keeps a key from being reported twice,
    // and the small allowance takes in a key that misses the frame's time by rounding alone.
    while (p.next_report < keys.size() && keys[p.next_report].time <= t + 1e-9) {
        const ::trailer::Keyframe& key = keys[p.next_report++];
        log(keyframe_report(*game, key, FITTED.slot()));
        if (key.target)
            if (const auto* army = std::get_if<::trailer::Target::Army>(&key.target->value)) {
                const bool gone = std::none_of(game->world.armies.begin(), game->world.armies.end(),
                                               [&](const auto& a) { return a.id == army->id; });
                if (gone)
                    warn(
                        fmt::format("keyframe {:.2f}s: target army A{} is gone (no army with that "
                                    "id on the map)",
                                    key.time, army->id));
            }
    }
}

// An event is answered with yes unless the shot lists it with a number other than 0. Outside a
// shot the answer is yes too.
bool event_answer(std::uint16_t event) {
    const Config* c = config();
    bool yes = true;
    if (c && c->shot) {
        const auto it = c->shot->events.find(event);
        yes = it == c->shot->events.end() || it->second == 0;
    }
    log(fmt::format("event {}: {}", event, yes ? "yes" : "no"));
    return yes;
}

namespace {

// Builds the game in a local, sets its clock and seed, and then installs it. The sinks are opened
// last, so an error about the map, the save or the battle's army leaves none to close.
base::Result<void, std::string> set_up(Port& app, const Config& c) {
    const bool fly = fly_run(c);
    ::trailer::MapRef map;
    std::uint8_t cls = 0;
    std::uint32_t seed = 24301;
    if (fly) {
        // The environment variable goes before the built-in name, unless it is blank, and the
        // first scenario of the list is the last resort. If the list is empty as well, the search
        // below ends in the "no map" error.
        std::string name = MORVEK_TRAILER_FLY_MAP;
        if (const char* v = std::getenv("MORVEK_TRAILER_FLY_MAP")) {
            const std::string_view trimmed = base::unicode::trim(v);
            if (!trimmed.empty()) name = std::string(trimmed);
        }
        if (name.empty() && !app.scenarios().empty()) name = app.scenarios().front().name;
        map.value = ::trailer::MapRef::Scenario{name};
    } else {
        if (!c.shot->map) return base::err(std::string("the shot names no map"));
        map = *c.shot->map;
        cls = hero_class(c.shot->hero);
        seed = c.shot->seed;
    }
    rules::game::Game game;
    // The hero's class has no say for a save; it counts where a game is made from a scenario.
    if (const auto* save = std::get_if<::trailer::MapRef::Save>(&map.value)) {
        auto loaded = app.read_save(save->path);
        if (!loaded)
            return base::err(fmt::format("cannot load the save {}: {}", save->path,
                                         rules::save::message(loaded.error())));
        game = std::move(*loaded);
    } else {
        const std::string& name = std::get<::trailer::MapRef::Scenario>(map.value).name;
        const auto& list = app.scenarios();
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const ScenarioEntry& e) { return e.name == name; });
        // An entry that is listed but holds no scenario is treated like a missing one.
        if (it == list.end() || !it->scenario)
            return base::err(fmt::format("no map {} in the install", name));
        if (!app.install() || !app.content()) return base::err(std::string("no install content"));
        auto made = rules::game::from_scenario(app.content(), *it->scenario, cls);
        if (!made) return base::err(made.error().text(it->scenario->title));
        game = std::move(*made);
    }
    // Set after the game is loaded or made, so the shot's seed replaces whatever state a save
    // brought along.
    game.rng.state = seed;
    (void)rules::game::look_around(game);
    // The hero stands on the centre of its tile: where the fly camera starts.
    const rules::map::Tile hero = rules::game::tile(game);
    const auto [hero_x, hero_y] = game.world.map.center(hero.x, hero.y);
    if (!fly) {
        log(fmt::format("start: map {}, hero {}, seed {}", ::trailer::to_string(map), c.shot->hero,
                        seed));
    } else {
        FlyState state;
        state.target = {hero_x, hero_y};
        player().fly = state;
        log(fmt::format("fly: map {}; WASD, Q/E, right-drag, wheel; F8 prints the camera",
                        ::trailer::to_string(map)));
    }
    if (!fly) {
        const ::trailer::Shot& shot = *c.shot;
        if (shot.start_hour) {
            // Keeps the day and replaces the time within it, even if that sets the clock back.
            // With the clock at minute 3000 the day began at 2880, so a start hour of 6.5 gives
            // 2880 + 390 = 3270.
            const double day = std::floor(game.clock.minutes / 1440.0) * 1440.0;
            game.clock.minutes = std::round(day + *shot.start_hour * 60.0);
            log(fmt::format("hour: {} (the clock {})", *shot.start_hour, game.clock.label()));
        }
        if (shot.clock_hold) {
            // Comes after the start hour, so that hour is the one held: minute 3270 is 390 minutes
            // into its day, which gives 6.5.
            double h = std::fmod(std::fmod(game.clock.minutes, 1440.0) / 60.0, 24.0);
            if (h < 0) h += 24.0;
            daylight::HOLD.slot() = static_cast<float>(h);
            log(fmt::format("clock hold at {:.2f} h", h));
        }
        if (!shot.hour_keys.empty()) {
            // Raises the flag alone; the hour itself is written to HOLD by direct on each frame,
            // over a value held above.
            daylight::SWEEP.slot() = true;
            log(fmt::format("hour: timed, {} keys (the light and the sun shadows follow them)",
                            shot.hour_keys.size()));
        }
        if (shot.fps_counter) {
            app.settings().show_fps = true;
            log("fps_counter: on (the real frame rate, for this run only)");
        }
        if (shot.lang) {
            // The word "en" is the one that names a language here; for others none is passed.
            language::set(*shot.lang == "en" ? std::optional<std::string>("Eng") : std::nullopt);
            log(fmt::format("lang: {} (for this run only)", *shot.lang));
        }
        if (!shot.look_pairs.empty()) {
            apply_look(app.settings(), shot.look_pairs);
            log(fmt::format("look: {} (for this run only)", pairs_text(shot.look_pairs)));
        }
        if (shot.battle_army) {
            // Looked up while the game is still local, so an unknown id ends the set-up before
            // anything is installed.
            const auto it = std::find_if(game.world.armies.begin(), game.world.armies.end(),
                                         [&](const auto& a) { return a.id == *shot.battle_army; });
            if (it == game.world.armies.end())
                return base::err(fmt::format("battle: no army A{} on the map", *shot.battle_army));
            log(fmt::format("battle: A{} against the hero at {}, {}", *shot.battle_army,
                            tile_text(hero), shot.battles_shown ? "on its screen" : "on the map"));
        }
    }
    // The local game is moved away here, so the code below must reach it through app.game().
    app.install_game(std::move(game));
    if (!fly && c.shot->battle_army && c.shot->battles_shown) {
        // The shot's battle starts at once, on its own screen.
        rules::game::Game& g = *app.game();
        const auto it = std::find_if(g.world.armies.begin(), g.world.armies.end(),
                                     [&](const auto& a) { return a.id == *c.shot->battle_army; });
        // The foe is the army's place in the list, not its id: army A7 in third place gives 2. It
        // is set before start_battle, which is handed nothing but the game.
        g.foe = rules::game::Army{static_cast<std::uint64_t>(it - g.world.armies.begin())};
        screens::Battle shown;
        shown.view = std::make_shared<battle_view::BattleView>(
            battle_view::BattleView::make(rules::game::start_battle(g)));
        app.screen() = Screen(std::move(shown));
    }
    diag::log("trailer: renderer: ");
    // Plan and fly runs record nothing, so they get neither sinks nor the sound runtime.
    if (c.mode != Mode::Plan && !fly) {
        auto sinks = open_sinks(c, FFMPEG);
        if (!sinks) return base::err(std::move(sinks.error()));
        player().sinks.emplace(std::move(*sinks));
        const auto folder = app.install_folder();
        // Sound is optional: a missing install folder or an unreadable table ends in a warning,
        // and the picture is still recorded.
        std::optional<ka::sound::SoundTable> table;
        if (folder)
            if (auto read = ka::sound::read_table(*folder)) table = std::move(*read);
        if (table) {
            audio::inputs::TrailerRuntime rec{
                *table, jukebox::Jukebox::make(*table), c.shot->music, *folder, {}};
            audio::inputs::TRAILER.slot() = std::move(rec);
        } else {
            warn("no sound: the install's sound table cannot be read");
        }
    }
    return {};
}

// The camera of this frame, into the map camera's slot.
void camera_step(const Config& c, Port& app, double t) {
    const ::trailer::Shot& shot = *c.shot;
    Runtime& seam = RUNTIME.slot();
    seam.bar_hidden = !shot.ui;
    seam.edges_free = shot.edge_free;
    seam.flat_shot = shot.view_flat;
    const auto& game = app.game();
    const auto target = ::trailer::sample_target(shot.camera_keys, t);
    // With no game or no target at this time the centre keeps its last value, whereas a target
    // that cannot be resolved clears it.
    if (game && target) {
        Player& p = player();
        for (const ::trailer::Target* each : {&target->from, &target->to}) {
            const auto* army = std::get_if<::trailer::Target::Army>(&each->value);
            // The army may be missing for many frames, so the flag limits this to one warning in
            // the run.
            if (army && !p.army_warned && !resolve(*game, *each)) {
                p.army_warned = true;
                warn(
                    fmt::format("target army A{} is gone at {}, {:.2f}s: the camera has no target "
                                "there",
                                army->id, ::trailer::to_string(*each), t));
            }
        }
        const auto from = resolve(*game, target->from), to = resolve(*game, target->to);
        // Both ends are needed for the blend. A mix of 0 is the first point and 1 the second; 0.25
        // between x 100 and x 200 gives 125.
        if (from && to) {
            seam.centre =
                std::array<float, 2>{from->at(0) + (to->at(0) - from->at(0)) * target->mix,
                                     from->at(1) + (to->at(1) - from->at(1)) * target->mix};
        } else {
            seam.centre.reset();
        }
    }
    const ::trailer::CameraValues values = ::trailer::sample_values(shot.camera_keys, t);
    if (shot.view_flat) {
        // The flat view keeps its own camera at a locked home zoom.
        seam.camera.reset();
        // Written anew for each frame, so a zoom changed in between does not last.
        app.settings().map_zoom = flat_zoom(values.zoom);
        app.settings().zoom_locked = true;
    } else {
        // A new object for each frame, never a change to the old one, so whoever still holds the
        // last frame's camera sees it unchanged.
        seam.camera = std::make_shared<const view25::TrailerCam>(shot_camera(values));
    }
}

// Runs one action at its time. The game is used without a test, so the caller must have made sure
// that there is one, as direct does.
void perform(Port& app, const ::trailer::Action& action) {
    auto& game = app.game();
    Player& p = player();
    if (const auto* reveal = std::get_if<::trailer::Action::Reveal>(&action.value)) {
        log(fmt::format("reveal at {:.2f}s: ({}, {}) radius {}", reveal->time, reveal->cell[0],
                        reveal->cell[1], reveal->radius));
        rules::game::reveal_area(*game, reveal->cell[0], reveal->cell[1], reveal->radius);
    } else if (const auto* walk = std::get_if<::trailer::Action::Walk>(&action.value)) {
        log(fmt::format("walk at {:.2f}s: {}", walk->time, cells_text(walk->route)));
        // Replaces what is left of an earlier walk. Cells off the map bring a warning but stay in
        // the queue; whether the hero can go there is settled when direct sets the destination.
        p.walk_queue.assign(walk->route.begin(), walk->route.end());
        const auto& map = game->world.map;
        for (const auto& cell : walk->route)
            if (cell[0] < 0 || cell[1] < 0 || cell[0] >= map.width || cell[1] >= map.height)
                warn(fmt::format("walk at {:.2f}s: cell {},{} is off the map", walk->time, cell[0],
                                 cell[1]));
    } else {
        const auto& pass = std::get<::trailer::Action::Pass>(action.value);
        // The pass is dropped and not put off, since the cursor has already moved beyond this
        // action.
        if (game->foe) {
            warn(fmt::format("pass at {:.2f}s: a battle is pending, nothing passes", pass.time));
        } else {
            log(fmt::format("pass at {:.2f}s: {} hours", pass.time, pass.hours));
            rules::game::begin_wait(*game, pass.hours);
            // The goal is a point on the game clock: 3 hours from minute 600 is minute 780. direct
            // compares the clock with it and begins a new wait if the first ended too early.
            p.pass_target = game->clock.minutes + pass.hours * 60.0;
        }
    }
}

// Plays the shot for the coming frame: battle pace, hour, camera, the actions now due, and then
// the walk and the pass, which go on over many frames.
void direct(Port& app, const Config& c) {
    const ::trailer::Shot& shot = *c.shot;
    const double t = shot_time(clock::FRAMES.load(), shot.fps);
    Player& p = player();
    // Without a pace for this time the battle keeps the override it had.
    if (auto* battle = app.screen().get<screens::Battle>(); battle && battle->view)
        if (auto pace = shot.battle_pace(t)) battle->view->speed_override = *pace;
    if (auto h = ::trailer::sample_hour(shot.hour_keys, t)) {
        // Brings the hour into 0 to 24, so a sweep may run across midnight: 25.5 becomes 1.5 and
        // -1 becomes 23.
        double hour = std::fmod(*h, 24.0);
        if (hour < 0) hour += 24.0;
        daylight::HOLD.slot() = static_cast<float>(hour);
    }
    camera_step(c, app, t);
    // Reported before the actions run, so a keyframe shows the game as it was before an action due
    // at the same moment.
    if (c.mode == Mode::Plan) report_keys(app.game() ? &*app.game() : nullptr, shot.camera_keys, t);
    // Runs the due actions in list order and stops at the first that is not due, so the list must
    // be sorted by time. The cursor moves on before the action runs, so none is played twice.
    while (p.next_action < shot.actions.size() && shot.actions[p.next_action].time() <= t + 1e-9) {
        const ::trailer::Action& action = shot.actions[p.next_action++];
        if (!app.game()) return;
        perform(app, action);
    }
    auto& game = app.game();
    if (!game) return;
    const rules::map::Tile here = rules::game::tile(*game);
    // Takes off the cells the hero has reached, along with leading cells that name the tile it
    // already stands on; otherwise it would be sent to where it is.
    while (!p.walk_queue.empty() && p.walk_queue.front()[0] == here.x &&
           p.walk_queue.front()[1] == here.y)
        p.walk_queue.pop_front();
    // The next cell is set as a destination once the last path is walked, and not while a battle
    // is pending; the rest of the queue waits until then.
    if (game->path.empty() && !game->foe && !p.walk_queue.empty()) {
        const auto cell = p.walk_queue.front();
        if (!rules::game::set_destination(*game, {cell[0], cell[1]})) {
            warn(fmt::format("the way to ({}, {}) is blocked (the hero stands at {})", cell[0],
                             cell[1], tile_text(here)));
            // Giving up the rest of the route also keeps the same warning from coming back on the
            // next frame.
            p.walk_queue.clear();
        }
    }
    if (p.pass_target) {
        const double left = *p.pass_target - game->clock.minutes;
        if (left > 1e-6) {
            // A dialog, a walk, a battle or a running wait holds the pass up. Nothing is lost by
            // that, as the goal stays and this is tried again on the next frame.
            const bool busy =
                !app.dialogs().empty() || !game->path.empty() || game->foe || app.waiting();
            if (!busy) {
                // The wait takes whole hours, so the rest is rounded up: 61 minutes left ask for 2
                // hours. The upper bound is the largest value that the cast below can hold.
                const double hours = std::clamp(std::ceil(left / 60.0), 1.0, 4294967295.0);
                rules::game::begin_wait(*game, static_cast<std::uint32_t>(hours));
            }
        } else {
            p.pass_target.reset();
            log("pass done: " + game->clock.label());
        }
    }
}

void fly_frame(Port& app) {
    Player& p = player();
    if (!p.fly) return;
    Port::FlyKeys keys = app.fly_keys();
    const float yaw = p.fly->yaw * 3.14159265358979f / 180.0f;
    // The pair is the sine and cosine of the yaw. At yaw 0 it is (0, 1), so W moves the target
    // towards smaller y and D towards larger x.
    fly_step(*p.fly, keys.input, {std::sin(yaw), std::cos(yaw)});
    Runtime& seam = RUNTIME.slot();
    // Written after the step, so this frame is already drawn with its own input.
    seam.centre = p.fly->target;
    seam.camera = std::make_shared<const view25::TrailerCam>(fly_camera(*p.fly));
    if (keys.f8) {
        const std::string line = fly_line(clock::now(), *p.fly);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        diag::log("trailer fly: " + line);
    }
}

// None where the file cannot be opened; the caller passes the answer on to memory_line as it is.
std::optional<std::string> read_status() {
    std::ifstream in("/proc/self/status");
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// `frames` of `total` were drawn when the run was stopped.
void say_stopped(std::uint64_t frames, std::uint64_t total) {
    const std::string line =
        fmt::format("trailer: the render was stopped at frame {} of {}", frames, total);
    std::fprintf(stderr, "%s\n", line.c_str());
    diag::log(line);
}

}  // namespace

// Does the work due before a frame is drawn: the set-up on the first call, then a step of the fly
// camera or of the shot. Outside a trailer run, and after the run has ended, it does nothing.
void before_frame(Port& app) {
    const Config* c = config();
    if (!c) return;
    Player& p = player();
    if (!p.started) {
        // Set before the set-up runs, so a failed one is not tried again on the next frame.
        p.started = true;
        if (auto r = set_up(app, *c); !r) {
            const std::string line = "trailer: " + r.error() + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
            diag::log("trailer: " + r.error());
            // Leaves the loop to after_frame, which finds the run ended and returns true for a
            // shot.
            p.ended = true;
            p.failed = true;
            return;
        }
    }
    if (p.ended) return;
    if (fly_run(*c)) {
        fly_frame(app);
        return;
    }
    direct(app, *c);
}

// Returns true when the shot is over, with its sinks finished. A fly run gets false, as this
// function never ends one. If the run was ended before the frame, the capture is skipped and the
// answer is true at once.
bool after_frame(Port& app, Host& host) {
    const Config* c = config();
    if (!c || fly_run(*c)) return false;
    Player& p = player();
    const std::uint64_t n = clock::FRAMES.load();
    const ::trailer::Shot& shot = *c->shot;
    const std::function<bool()> quit_pending = [&host] { return host.quit_pending(); };
    // A battle shown without a pace is played to its end at once, once.
    auto* battle = app.screen().get<screens::Battle>();
    if (battle && battle->view && shot.battles_shown && !shot.speed_header &&
        shot.speed_keys.empty() && !p.battle_hurried) {
        p.battle_hurried = true;
        battle->view->quick_battle();
    }
    if (!p.ended) {
        // The frame that shows the other screen is not recorded, because the capture below asks
        // whether the run has ended.
        const Screen& screen = app.screen();
        if (!screen.is<screens::WorldMap>() && !screen.is<screens::Building>() &&
            !screen.is<screens::Battle>()) {
            warn(fmt::format("the screen left the map ({}); the shot ends here", screen.label()));
            p.ended = true;
        }
    }
    // One line for each second of the shot: at 30 fps, frame 60 is logged as 2.00 s. The test of
    // the rate comes first, as a remainder by 0 is undefined.
    if (battle && battle->view && shot.fps > 0 && n % shot.fps == 0)
        log(fmt::format("battle at {:.2f}s: {}", shot_time(n, shot.fps),
                        battle->view->state_line()));
    const std::uint64_t total = total_frames(shot.fps, shot.duration);
    if (c->mode == Mode::Plan && n % 30 == 0) log(memory_line(n, read_status()));
    if (!p.ended) {
        // A render takes each frame, a preview with every at 5 takes 0, 5, 10 and so on, and a
        // plan run none. An interval of 0 is taken as 1.
        const bool capture =
            c->mode == Mode::Render ||
            (c->mode == Mode::Preview && n % std::max<std::uint64_t>(c->every, 1) == 0);
        if (capture) {
            Picture picture = host.read_back();
            // Pixels are four bytes with alpha last, so stepping by 4 from index 3 makes the whole
            // picture opaque.
            for (std::size_t i = 3; i < picture.pixels.size(); i += 4) picture.pixels[i] = 255;
            // Every frame keeps the stream's size, whatever became of the window.
            const std::uint32_t w = picture.width, h = picture.height;
            // The drawn size was noted first, since fit_frame may change the picture's own. A
            // window that stays at another size brings one warning, not one a frame.
            if (fit_frame(picture, c->width, c->height) && !p.size_warned) {
                p.size_warned = true;
                warn(
                    fmt::format("frame {} was drawn {}x{}: it is cut or padded to the shot's {}x{}",
                                n, w, h, c->width, c->height));
            }
            if (p.sinks && !write_frame(*p.sinks, n, picture, quit_pending)) {
                // The terminal's Ctrl+C ended the encoder before the loop
                // saw the quit: the run is stopped at this frame.
                if (quit_pending()) return stop(quit_pending, n);
                // Reached when the write failed with no quit pending. The run counts as failed,
                // and the sinks are still finished below.
                p.ended = p.failed = true;
            }
        }
    }
    // Frames count from 0, so n + 1 are drawn by now: a total of 90 ends at frame 89. At 30 fps
    // that frame is at 2.97 s, so in a plan run a last report at the full duration takes in a
    // keyframe at 3 s.
    if (total <= n + 1) {
        if (c->mode == Mode::Plan)
            report_keys(app.game() ? &*app.game() : nullptr, shot.camera_keys, shot.duration);
        p.ended = true;
    }
    if (!p.ended) return false;
    if (p.sinks) {
        // Moved out and reset before finish is called, so the player no longer holds the sinks and
        // a later stop cannot finish them again.
        Sinks sinks = std::move(*p.sinks);
        p.sinks.reset();
        const Outcome outcome = finish(std::move(sinks), *c, FFMPEG, End::Whole, quit_pending);
        // Whatever is not Finished marks the run as failed; a stop is also announced, with this
        // frame counted in.
        if (outcome != Outcome::Finished) p.failed = true;
        if (outcome == Outcome::Stopped) say_stopped(n + 1, total);
    }
    return true;
}

// Ends a shot early and closes its sinks. False means that there was nothing to stop: no shot, not
// started yet, or already ended, so a second call has no effect. Without a number from the caller,
// the frame counter tells how far the run came.
bool stop(const std::function<bool()>& quit_pending, std::optional<std::uint64_t> frames) {
    const Config* c = config();
    if (!c || fly_run(*c)) return false;
    Player& p = player();
    if (!p.started || p.ended) return false;
    p.ended = p.failed = true;
    say_stopped(frames.value_or(clock::FRAMES.load()),
                total_frames(c->shot->fps, c->shot->duration));
    if (p.sinks) {
        Sinks sinks = std::move(*p.sinks);
        p.sinks.reset();
        (void)finish(std::move(sinks), *c, FFMPEG, End::Stopped, quit_pending);
    }
    return true;
}

// Settles a pending battle without its own screen and gives the screen that follows. None means
// that the battle is not handled here: no trailer run, a shot that shows its battles, or no foe. A
// fly run plays its battles this way too.
std::optional<Screen> battle_on_map(Port& app) {
    const Config* c = config();
    if (!c) return std::nullopt;
    if (!fly_run(*c) && c->shot->battles_shown) return std::nullopt;
    auto& game = app.game();
    if (!game || !game->foe) return std::nullopt;
    // The whole battle is played within this call, so it takes up no frames of the shot.
    rules::battle::Battle battle = rules::game::start_battle(*game);
    (void)rules::battle::auto_play_to_end(battle);
    const rules::game::BattleResult result = rules::game::resolve_battle(*game, battle);
    const char* outcome = std::holds_alternative<rules::game::Won>(result)        ? "won"
                          : std::holds_alternative<rules::game::Withdrew>(result) ? "withdrew"
                                                                                  : "lost";
    log(fmt::format("battle on the map at {:.2f}s: {}", clock::now(), outcome));
    if (std::holds_alternative<rules::game::Lost>(result)) {
        app.dialogs().push_back(dialog::Dialog::defeat_dialog(false));
        return Screen(screens::WorldMap{});
    }
    if (std::holds_alternative<rules::game::Withdrew>(result)) return Screen(screens::WorldMap{});
    // Asked before the dialog is made, so a battle that wins the game leads to the victory screen
    // without a battle report on top.
    if (rules::game::won(*game)) return Screen(screens::Victory{});
    if (auto d = dialog::Dialog::victory(result)) app.dialogs().push_back(std::move(*d));
    game->foe.reset();
    return Screen(screens::WorldMap{});
}

}  // namespace ui::trailer
