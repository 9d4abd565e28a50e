/*
 * Draws the world map as a dimmed backdrop and decides when a kept picture of it can be shown
 * instead. Both entry points first digest the state the picture depends on into a key; on a match
 * the kept picture is used, otherwise backdrop_world draws live and the result is kept. The map
 * key contains the battle key, so a field added to the battle key renews both pictures. State that
 * changes the drawing but enters neither key leaves an outdated picture on the screen.
 */
#include "ui/map/scene/backdrops.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "runtime/frame_probe.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/core/switches.h"
#include "ui/display/display_follow.h"
#include "ui/draw/map_freeze.h"
#include "ui/draw/map_scale.h"
#include "ui/draw/pan.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/fog.h"
#include "ui/map/scene/lights.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/scene_weather.h"
#include "ui/map/scene/window_glow.h"
#include "ui/map/sky/mist.h"

namespace ui::world_view {

namespace {

// Each side must be 1 to 8192 pixels; for any other size the battle backdrop is drawn live without
// its cache.
bool in_range(std::int32_t w, std::int32_t h) {
    return w >= 1 && h >= 1 && w <= 8192 && h <= 8192;
}

// Puts pan::ON back and syncs, also when the drawing unwinds.
struct PanOff {
    // Read before the constructor's body clears the switch, so nested guards each restore the
    // value they found.
    bool was = pan::ON.slot();
    PanOff() {
        pan::ON.slot() = false;
        pan::sync();
    }
    ~PanOff() {
        pan::ON.slot() = was;
        pan::sync();
    }
    // A copy would put the old value back a second time, when it is destroyed itself.
    PanOff(const PanOff&) = delete;
    PanOff& operator=(const PanOff&) = delete;
};

void clear_screen() {
    if (gfx::window_open()) gfx::clear_background(BACKDROP_CLEAR);
}

void dim() {
    const frame_state::Screen s = frame_state::SCREEN.slot();
    // The size in SCREEN counts when both sides are above zero, so 0 by 600 falls back to the
    // window. The battle key chooses in the same way, so key and drawing agree on the size.
    const bool fixed = s.width > 0.0f && s.height > 0.0f;
    const float w = fixed ? s.width : gfx::screen_width();
    const float h = fixed ? s.height : gfx::screen_height();
    gfx::draw_rectangle(0.0f, 0.0f, w, h, {0.0f, 0.0f, 0.0f, 0.2f});
}

}  // namespace

// The bytes carry no types or separators, so two different sequences of fields can give the same
// bytes. That is why flags and counts are added along with optional values and lists.
std::uint64_t KeyHash::key() const {
    return map_freeze::hash(bytes_);
}

std::uint64_t battle_backdrop_key(const rules::game::Game& game) {
    KeyHash k;
    const frame_state::Screen s = frame_state::SCREEN.slot();
    const bool fixed = s.width > 0.0f && s.height > 0.0f;
    const float w = fixed ? s.width : gfx::screen_width();
    const float h = fixed ? s.height : gfx::screen_height();
    k.add(w).add(h).add(fixed ? s.dpi : gfx::dpi_scale());
    const float dp = display::DP.load();
    // The flag says whether a DP value follows, so the next field cannot be taken for it.
    k.add(chrome::k()).add(dp > 0.0f);
    if (dp > 0.0f) k.add(dp);
    if (const auto& watch = WATCH_AREA.slot()) {
        k.add(watch->x).add(watch->y).add(watch->w).add(watch->h);
    } else {
        // Without a watch area the whole screen above the bar counts: at a bar scale of 1, a
        // height of 1080 gives 1000.
        k.add(0.0f).add(0.0f).add(w).add(h - std::round(chrome::bar_k() * 80.0f));
    }
    const std::optional<LastCam> last = LAST_CAM.slot();
    const LastCam cam = last.value_or(LastCam{});
    k.add(cam.zoom).add(cam.centre.has_value());
    if (cam.centre) k.add(cam.centre->x).add(cam.centre->y);
    const gfx::Vec2 hero = hero_point(game);
    k.add(hero.x).add(hero.y);
    k.add(tilt_view()).add(first_person()).add(far_ground_mode()).add(eyes_view());
    k.add(tilt_pitch());
    const float yaw = TILT_YAW_SHOWN.slot();
    // A yaw that is not a number stands for none shown yet, and the start yaw enters the key
    // instead.
    k.add(std::isnan(yaw) ? tilt_yaw_start() : yaw);
    k.add(display::map_switches().extend_edge).add(mist_on());
    for (const std::uint32_t b : curve_bits()) k.add(b);
    k.add(game.fog.enabled).add(game.fog.generation.value);
    const std::vector<rules::map::Tile> hidden = rules::game::unshown_cells(game);
    k.add(static_cast<std::uint64_t>(hidden.size()));
    for (const rules::map::Tile& t : hidden) k.add(t.x).add(t.y);
    // 1 is aboard, 0 ashore and 2 no ship. The lowest bit is thus set only aboard, as 2 & 1 is 0.
    const std::uint8_t ship = game.ship ? (game.ship->aboard ? 1 : 0) : 2;
    k.add(static_cast<std::uint8_t>(ship & 1)).add(rules::game::hero_hidden(game));
    if (game.ship) k.add(game.ship->tile.x).add(game.ship->tile.y).add(ship);
    const rules::map::TileMap& map = game.world.map;
    for (const rules::world::Army& a : game.world.armies) {
        const rules::map::Tile tile = a.tile(map);
        k.add(a.uid).add(tile.x).add(tile.y).add(a.figure).add(a.ship).add(a.ship != 0);
        // Just the top bit of the attitude's byte enters: -3 is byte 253 and gives 1, while 5
        // gives 0. A change that keeps the sign does not redraw the map.
        k.add(static_cast<std::uint8_t>(static_cast<std::uint8_t>(a.attitude) >> 7));
        k.add(a.chasing);
        const auto [px, py] = rules::game::army_display_pos(game, a);
        k.add(px).add(py).add(rules::game::army_hidden(game, a));
        // The first step is enough here; a change further along the path leaves the key as it is.
        if (!a.path.empty()) k.add(a.path.front().first).add(a.path.front().second);
    }
    return k.key();
}

std::uint64_t map_backdrop_key(const rules::game::Game& game) {
    KeyHash k;
    k.add(battle_backdrop_key(game));
    k.add(display::map_switches().map_scale);
    k.add(map_freeze::LOOK.slot());
    // The clock enters this key but not the battle key, so passing game time alone renews the
    // frozen copy and not the battle's picture.
    k.add(game.clock.minutes);
    std::uint8_t figure = game.archetype == 2 || game.archetype == 3 ? game.archetype : 1;
    if (game.hero_figure) figure = *game.hero_figure;
    k.add(figure);
    KeyHash places;
    for (const rules::world::Location& l : game.world.locations) {
        places.add(l.id).add(l.tile.first).add(l.tile.second).add(l.anchor.first);
        places.add(l.anchor.second).add(l.size.first).add(l.size.second).add(l.kind);
        places.add(l.picture.first).add(l.picture.second);
        // The index tells the kinds of owner apart; an owning army adds its id too, so a change
        // from one army to another also counts.
        places.add(static_cast<std::uint8_t>(l.owner.index()));
        if (const auto* army = std::get_if<rules::world::ArmyOwner>(&l.owner)) places.add(army->id);
        places.add(l.faction).add(l.cleared).add(l.attitude);
        // The number of living troops enters, not who they are: five troops with two dead give 3.
        const auto living = std::count_if(l.garrison.begin(), l.garrison.end(),
                                          [](const auto& t) { return !t.died_at; });
        places.add(static_cast<std::uint64_t>(living));
    }
    k.add(places.key());
    return k.key();
}

BackdropFrame backdrop_frame(const rules::game::Game& game, const ka_art::KaArt* art) {
    const std::optional<LastCam> last = LAST_CAM.slot();
    // Before any camera has been kept, the view is centred on the hero at zoom 1.
    const float zoom = last ? last->zoom : 1.0f;
    const gfx::Vec2 centre = last && last->centre ? *last->centre : hero_point(game);
    BackdropFrame f;
    f.camera = Camera::looking_at(game, zoom, centre);
    // Minutes wrap at a day: 1530 leaves 90, which is hour 1.5.
    const float hour = static_cast<float>(std::fmod(game.clock.minutes, 1440.0) / 60.0);
    f.light = daylight::frame_light(hour, clock::now(), clock::frame_dt());
    if (f.light) f.shadow_k = daylight::frame_shadow_k();
    set_light_frame(game, art, f.camera, f.light);
    return f;
}

void backdrop_world(const rules::game::Game& game, const ka_art::KaArt* art,
                    const assets::Assets* units) {
    const BackdropFrame frame = backdrop_frame(game, art);
    const float s =
        map_scale::effective(map_scale::in_use::SWITCH.get(), display::map_switches().map_scale);
    const Camera& camera = frame.camera;
    map_scale::draw(s, BACKDROP_CLEAR, [&] {
        SceneArgs args;
        if (frame.light) args.light = frame.light->night;
        args.assets = units;
        draw_world(game, art, camera, args);
        // On the flat map with mist on, the fog is drawn before the daylight, so the daylight
        // tints it too. With mist off the daylight comes first. A tilted view skips this fog step.
        const bool mist_first = !camera.tilt && display::map_switches().mist != mist::MistMode::Off;
        if (!mist_first) draw_daylight(game, camera, frame.light);
        if (!camera.tilt) draw_fog(camera, game, {}, 0.0);
        if (mist_first) draw_daylight(game, camera, frame.light);
        // After the daylight in either order, so that its layer does not cover the lit windows.
        if (frame.light) draw_building_windows(game, art, camera);
        FrameLight light;
        if (frame.light)
            light.colour =
                gfx::Vec3{frame.light->colour.r, frame.light->colour.g, frame.light->colour.b};
        if (!camera.tilt || !camera.tilt->bend) draw_weather(game, art, camera, light);
        dim();
    });
}

void draw_map_backdrop(const rules::game::Game& game, const ka_art::KaArt* art,
                       const assets::Assets* units) {
    // Lives until the function ends, so the early returns put the pan back as well.
    const PanOff pan_off;
    const std::int32_t w = gfx::drawable_width();
    const std::int32_t h = gfx::drawable_height();
    if (!map_freeze::can_freeze(w, h)) {
        map_freeze::release();
        clear_screen();
        backdrop_world(game, art, units);
        return;
    }
    const std::uint64_t key = map_backdrop_key(game);
    const map_freeze::Lease& lease = map_freeze::LEASE.slot();
    const auto uw = static_cast<std::uint32_t>(w);
    const auto uh = static_cast<std::uint32_t>(h);
    // The copy must match in key and in pixel size. backdrop_frame still runs on this path for the
    // light state it sets, and its result is dropped.
    if (lease.texture && lease.key == key && lease.width == uw && lease.height == uh) {
        // The copy replaces every pixel: no clear under it.
        if (!render_cache::blit_replaces()) clear_screen();
        (void)backdrop_frame(game, art);
        frame_probe::time(frame_probe::Stage::Freeze, [&] { (void)map_freeze::show(key, uw, uh); });
        return;
    }
    (void)map_freeze::show(key, uw, uh);
    // The capture comes last, after the dimming, so the frozen copy is already dimmed when it is
    // shown again.
    clear_screen();
    backdrop_world(game, art, units);
    map_freeze::capture(key, uw, uh);
}

void battle_backdrop_map(const rules::game::Game& game, const ka_art::KaArt* art,
                         BackdropCache& cache, const assets::Assets* units) {
    const std::uint64_t key = battle_backdrop_key(game);
    const auto [w, h] = render_cache::detail::physical_size();
    // Emptying the cache makes the next usable size start with a fresh picture instead of the old
    // one.
    if (!in_range(w, h)) {
        cache = BackdropCache{};
        const PanOff pan_off;
        clear_screen();
        backdrop_world(game, art, units);
        return;
    }
    render_cache::draw_cached(cache, key, [&] {
        const PanOff pan_off;
        clear_screen();
        backdrop_world(game, art, units);
    });
}

}  // namespace ui::world_view
