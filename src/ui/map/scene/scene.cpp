/*
 * Draws one frame of the map world and builds the keys by which its cached parts are reused.
 * draw_world brings the shadow maps up to date, paints the backdrop and then the terrain, and
 * hands over to draw_world_in, which runs the numbered steps from ground shadows through fog to
 * the sorted sprites and smoke. The key functions reduce the game, camera and light state to
 * hashes or word lists. Much state passes through shared slots such as WORLD_ITEMS, NEAR_LIMIT and
 * HERO_ON_WINDOW; small guard objects reset them when the pass ends, so the order of declarations
 * matters.
 */
#include "ui/map/scene/scene.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/game/shown.h"
#include "rules/map/fog.h"
#include "runtime/frame_probe.h"
#include "runtime/lab.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/clock.h"
#include "ui/core/gpu_probe.h"
#include "ui/core/switches.h"
#include "ui/core/trailer.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/draw/memo.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/replay_floor.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sprite_fog.h"
#include "ui/draw/static_draw.h"
#include "ui/kit/chrome/blend.h"
#include "ui/map/camera/trailer_in_force.h"
#include "ui/map/scene/glows.h"
#include "ui/map/scene/ground_draw.h"
#include "ui/map/scene/hero_box.h"
#include "ui/map/scene/layer.h"
#include "ui/map/scene/lights.h"
#include "ui/map/scene/object_pass.h"
#include "ui/map/scene/overlays.h"
#include "ui/map/scene/shadow_map.h"
#include "ui/map/scene/shadows.h"
#include "ui/map/scene/sky_layers.h"
#include "ui/map/scene/smoke.h"
#include "ui/map/scene/spell_fx.h"
#include "ui/map/scene/stages.h"
#include "ui/map/scene/standing.h"
#include "ui/map/scene/visibility.h"
#include "ui/map/sky/holiday.h"

namespace ui::world_view {

namespace {

using frame_probe::Stage;
using rules::map::Tile;

constexpr gfx::Color FILL{0.06f, 0.08f, 0.11f, 1.0f};
constexpr std::array<std::uint8_t, 4> SKY_TOP{76, 140, 204, 255};
constexpr std::array<std::uint8_t, 4> SKY_HORIZON{204, 226, 242, 255};

// FNV-1a 64 over 64-bit words: the keys here are compared only within a run.
struct Hash {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void word(std::uint64_t w) {
        // Feeds the word in byte by byte from the lowest, so the order of the words changes the
        // hash.
        for (int i = 0; i < 8; ++i) {
            h ^= (w >> (8 * i)) & 0xff;
            h *= 0x100000001b3ull;
        }
    }
};

// The replay floor's key of a frame's sprite pass: the static words, the
// listed items, the hero's shown point, the game clock and the animation
// clock, so that only a frame drawn from the same inputs replays.
template <class Store>
std::uint64_t sprite_key(const rules::game::Game& game, const Store& store) {
    // Reads static_key and entries from the store, so both must already be filled for this frame;
    // draw_world_in calls it only when the replay floor is keyed.
    Hash h;
    for (const std::uint64_t w : store.static_key) h.word(w);
    h.word(store.entries.size());
    // The top bit marks a capturable object, which keeps object 0 apart from an item that is no
    // object and is also stored with index 0.
    for (const auto& e : store.entries) h.word((std::uint64_t{e.capturable} << 63) ^ e.object);
    h.word(std::bit_cast<std::uint32_t>(game.pos.first));
    h.word(std::bit_cast<std::uint32_t>(game.pos.second));
    h.word(std::bit_cast<std::uint64_t>(game.clock.minutes));
    h.word(game.world.armies.size());
    h.word(std::bit_cast<std::uint64_t>(map_anim::now()));
    return h.h;
}

// Rounds a texture side up and keeps it from 1 to 4294967295: 0.2 gives 1 and 100.1 gives 101. A
// NaN passes through std::max, fails the comparison and becomes 1.
std::uint32_t side_u32(double v) {
    const double n = std::max(std::ceil(v), 1.0);
    if (!(n < 4294967295.0)) return std::isnan(n) ? 1u : 4294967295u;
    return static_cast<std::uint32_t>(n);
}

float row_factor(bool square) {
    return square ? rules::map::SQUARE_ROW : rules::map::HEX_ROW;
}

// True while a render cache target is being filled; draw_world then leaves the shadow maps alone.
bool filling() {
    return render_cache::filling_target().has_value();
}

// --- draw_world's steps ----------------------------------------------------------

void shadow_work(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera) {
    const std::optional<daylight::Casts> casts = daylight::frame_casts();
    if (art != nullptr && casts) {
        // If the atlases are not available the present shadow map is neither refreshed nor
        // dropped; it is dropped only without art or without casts.
        if (shadow_atlases(*art)) {
            note("shadow_map");
            const std::array<Cast, 2> pair = casts_of(*casts);
            const ShadowMapKeys keys = shadow_map_keys(game, camera);
            refresh_shadow_map(keys.shadow, keys.space, keys.fog, keys.time, pair[0], pair[1], game,
                               *art, keys.lean);
        }
    } else {
        note("shadow_map_drop");
        drop_shadow_map();
    }

    std::optional<FigureMap>& slot = FIGURE_MAP.slot();
    std::array<Cast, 2> active{};
    std::size_t count = 0;
    if (casts) {
        for (const Cast& c : casts_of(*casts)) {
            // Packs the casts that have strength to the front, so the first count entries are the
            // ones to draw: with only the moon shining, it moves to index 0.
            if (c.strength > 0.0f) active[count++] = c;
        }
    }
    const rules::map::TileMap& map = game.world.map;
    // A space exists only with art and at least one active cast, which is what allows *art to be
    // used further down.
    const std::optional<ShadowSpace> space =
        art != nullptr && count > 0 ? figure_shadow_space(camera, map.width, map.height)
                                    : std::nullopt;
    if (!space) {
        slot.reset();
        return;
    }
    note("figure_shadows");
    if (!slot) slot.emplace();
    std::vector<gfx::RenderTarget>& targets = slot->targets;
    // Targets are kept from frame to frame while their size fits. One of another size discards
    // them all, and then the list is trimmed or filled up to one target for each active cast.
    const bool same = std::all_of(targets.begin(), targets.end(), [&](const auto& t) {
        return t.texture().width() == space->width && t.texture().height() == space->height;
    });
    if (!same) targets.clear();
    if (targets.size() > count) targets.resize(count);
    while (targets.size() < count) {
        targets.push_back(
            gfx::RenderTarget::make(space->width, space->height, gfx::Filter::Linear));
    }
    Camera flat;
    flat.tile_px = space->k;
    // Scrolls the flat camera so that the origin of the space falls on pixel 0, 0 of the target,
    // at k pixels a map unit.
    flat.scroll = {space->origin.x * space->k, space->origin.y * space->k};
    flat.size = {static_cast<float>(space->width), static_cast<float>(space->height)};
    flat.area = {0.0f, 0.0f, flat.size.x, flat.size.y};
    flat.square = camera.square;
    for (std::size_t i = 0; i < count; ++i) {
        render_cache::fill_space(targets[i], {0.0f, 0.0f, flat.size.x, flat.size.y}, [&] {
            render_cache::back_to_2d();
            gfx::clear_background(gfx::BLANK);
            layers::figure_coverage(game, *art, flat, camera, active[i]);
        });
        render_cache::back_to_2d();
    }
    // casts[i] describes the shadow drawn in targets[i], so both lists must keep the same order
    // and length.
    slot->casts.assign(active.begin(), active.begin() + static_cast<std::ptrdiff_t>(count));
    slot->space = *space;
}

// Needs a tilted camera. On a bend with a finite horizon it paints a sky gradient down to the
// horizon line, and in other cases a plain fill.
void backdrop(const Camera& camera) {
    const gfx::Rect a = camera.area;
    const view25::TiltCamera& tilt = *camera.tilt;
    if (tilt.bend && std::isfinite(tilt.bend->horizon)) {
        const view25::Bend& bend = *tilt.bend;
        const memo::Trig::SinCos t = memo::sin_cos(bend.yaw);
        // The ground point straight ahead of the bend's centre at the horizon distance; its
        // projected height gives the screen line where the sky ends.
        const gfx::Vec2 p{bend.center.x - bend.horizon * t.sin,
                          bend.center.y - bend.horizon * t.cos};
        const gfx::Vec3 w3 = bend.point(p);
        const gfx::Mat4 m = tilt.view_proj(camera.viewport());
        const gfx::Vec4 clip = gfx::mul(m, gfx::Vec4{w3.x, w3.y, w3.z, 1.0f});
        // A point with w of 0 or less does not lie in front of the eye and has no usable screen
        // height, so the plain fill below takes over.
        if (clip.w > 0.0f) {
            note("sky");
            const float ndc = clip.y / clip.w;
            const float hy =
                std::clamp(camera.origin.y + (1.0f - ndc) * 0.5f * camera.size.y, a.y, a.y + a.h);
            std::array<gfx::Vertex, 6> v{};
            const gfx::Vec2 at[6] = {{a.x, a.y},      {a.x + a.w, a.y}, {a.x, hy},
                                     {a.x + a.w, hy}, {a.x, a.y + a.h}, {a.x + a.w, a.y + a.h}};
            for (std::size_t i = 0; i < 6; ++i) {
                v[i].position = {at[i].x, at[i].y, 0.0f};
                // The first two corners carry the top colour and the other four the horizon
                // colour, so the upper band is a gradient and the lower one is even.
                v[i].color = i < 2 ? SKY_TOP : SKY_HORIZON;
            }
            const std::array<std::uint16_t, 12> idx{0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};
            gfx::draw_mesh(v, idx, nullptr);
            return;
        }
    }
    note("fill");
    const gfx::Vec2 s = screen_size();
    // Clearing affects more than the area, so it is used only when the area covers the whole
    // screen; otherwise a rectangle leaves the surroundings untouched.
    if (a.x <= 0 && a.y <= 0 && a.x + a.w >= s.x && a.y + a.h >= s.y) {
        gfx::clear_background(FILL);
    } else {
        gfx::draw_rectangle(a.x, a.y, a.w, a.h, FILL);
    }
}

}  // namespace

// --- keys and spaces --------------------------------------------------------------------

float shadow_density(std::int32_t width, std::int32_t height, bool square) {
    const float w = static_cast<float>(width) + 16.0f;
    const float h = static_cast<float>(height) * row_factor(square) + 16.0f;
    return std::min(4096.0f / std::max({w, h, 1.0f}), 8.0f);
}

// The map's shadow area with 8 units of margin around the outer tile edges, which lie half a tile
// outside the centres: a width of 100 spans x from -8.5 to 107.5.
ShadowSpace map_shadow_space(std::int32_t width, std::int32_t height, bool square) {
    const float p = row_factor(square);
    ShadowSpace s;
    s.origin = {-8.5f, -0.5f * p - 8.0f};
    s.size = {static_cast<float>(width) + 16.0f, static_cast<float>(height) * p + 16.0f};
    s.k = shadow_density(width, height, square);
    s.width = side_u32(static_cast<double>(s.size.x) * s.k);
    s.height = side_u32(static_cast<double>(s.size.y) * s.k);
    return s;
}

// The visible ground grown by 8 units and cut to the bounds of map_shadow_space: on a map 100
// wide, a view from x 10 to 30 gives 2 to 38. The scale is that of the whole map, so it does not
// change while the view moves. Nothing is returned when the grown view misses those bounds.
std::optional<ShadowSpace> figure_shadow_space(const Camera& camera, std::int32_t width,
                                               std::int32_t height) {
    const float p = row_factor(camera.square);
    gfx::Rect v = camera.bar_footprint;
    // A flat camera gets its visible ground from scroll and size; a tilted one has it ready in
    // bar_footprint.
    if (!camera.tilt) {
        v = {camera.scroll.x / camera.tile_px, camera.scroll.y / camera.tile_px,
             camera.size.x / camera.tile_px, camera.size.y / camera.tile_px};
    }
    const gfx::Vec2 lo{std::max(-8.5f, v.x - 8.0f), std::max(-0.5f * p - 8.0f, v.y - 8.0f)};
    const gfx::Vec2 hi{std::min(static_cast<float>(width) + 7.5f, v.x + v.w + 8.0f),
                       std::min((static_cast<float>(height) - 0.5f) * p + 8.0f, v.y + v.h + 8.0f)};
    if (!(lo.x < hi.x && lo.y < hi.y)) return std::nullopt;
    ShadowSpace s;
    s.origin = lo;
    s.size = {hi.x - lo.x, hi.y - lo.y};
    s.k = shadow_density(width, height, camera.square);
    s.width = side_u32(static_cast<double>(s.size.x) * s.k);
    s.height = side_u32(static_cast<double>(s.size.y) * s.k);
    return s;
}

ShadowMapKeys shadow_map_keys(const rules::game::Game& game, const Camera& camera) {
    const rules::map::TileMap& map = game.world.map;
    ShadowMapKeys keys;
    Hash m;
    m.word(static_cast<std::uint32_t>(map.width));
    m.word(static_cast<std::uint32_t>(map.height));
    m.word(map.grid.kind() == rules::map::Grid::Square ? 1 : 0);
    // The lists by their lengths and the map's generation, never by address.
    m.word(map.objects.size());
    m.word(game.world.locations.size());
    m.word(map.codes.size());
    m.word(map.generation);
    keys.map = m.h;
    keys.space = map_shadow_space(map.width, map.height, camera.square);
    if (camera.tilt && !camera.tilt->bend) {
        // Angles are rounded to steps of 2, so small turns keep the shadow key: 51.2 becomes 52,
        // and so does 52.9. A bent view has no lean.
        keys.lean = std::array<float, 2>{std::round(camera.tilt->pitch / 2.0f) * 2.0f,
                                         std::round(camera.tilt->yaw / 2.0f) * 2.0f};
    }
    Hash s;
    s.word(keys.map);
    s.word(bits(keys.space.k));
    s.word(keys.space.width);
    s.word(keys.space.height);
    for (const float f :
         {keys.space.origin.x, keys.space.origin.y, keys.space.size.x, keys.space.size.y})
        s.word(bits(f));
    // The flag word keeps a missing lean apart from a lean of zero angles.
    s.word(keys.lean ? 1 : 0);
    if (keys.lean) {
        s.word(bits((*keys.lean)[0]));
        s.word(bits((*keys.lean)[1]));
    }
    keys.shadow = s.h;
    // The enabled flag flips the top bit, so switching the fog on or off changes the key even when
    // its generation stays the same.
    keys.fog = game.fog.generation.value ^ (std::uint64_t{game.fog.enabled} << 63);
    keys.time = clock::now();
    return keys;
}

// The sun comes first and the moon second, also at strength 0; shadow_work filters out the idle
// ones itself.
std::array<Cast, 2> casts_of(const daylight::Casts& c) {
    return {Cast{c.sun_dir, c.sun_length, c.sun_strength},
            Cast{c.moon_dir, c.moon_length, c.moon_strength}};
}

// Changes when a reveal appears, goes or finishes dissolving, but not while it is dissolving;
// sync_sprite_fog reports that stretch separately as fading. Empty places in the list are skipped.
std::uint64_t reveal_hash(const Reveals& reveals) {
    Hash h;
    for (const auto& s : reveals.list) {
        if (!s) continue;
        h.word(s->serial);
        h.word(dissolved(*s, reveals.now) >= 1.0 ? 1 : 0);
    }
    return h.h;
}

std::uint64_t art_serial(const ka_art::KaArt* art) {
    return art != nullptr ? art->serial() : 0;
}

// Writes the inputs of the sprite pass as a list of words into out, keeping its capacity.
// sprite_key hashes these same words, so an input left out here is missing from the replay floor's
// key as well.
void static_draw_key(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                     const ViewRange& range, const FrameCtx& ctx, std::optional<float> light,
                     std::vector<std::uint64_t>& out) {
    const rules::map::TileMap& map = game.world.map;
    const rules::fog::Fog& fog = game.fog;
    // Widens through int64 so that a negative number keeps its sign in the upper bits; -1 becomes
    // all ones.
    const auto i = [](std::int32_t v) { return static_cast<std::uint64_t>(std::int64_t{v}); };
    out.clear();
    out.insert(out.end(),
               {map.generation, map.objects.size(), fog.generation.value, fog.enabled ? 1u : 0u,
                i(fog.width), i(fog.height), i(range.c0), i(range.c1), i(range.r0), i(range.r1),
                i(range.dx), i(range.dy), ViewRange::BOTTOM});
    for (const float f :
         {camera.scroll.x, camera.scroll.y, camera.tile_px, camera.origin.x, camera.origin.y,
          camera.size.x, camera.size.y, camera.area.x, camera.area.y, camera.area.w, camera.area.h})
        out.push_back(bits(f));
    // Standing sprites turn with the tilted camera and grow with the size factor.
    if (camera.tilt) {
        const view25::TiltCamera& t = *camera.tilt;
        for (const float f : {t.target.x, t.target.y, t.distance, t.pitch, t.yaw, t.fov,
                              t.eye_point.x, t.eye_point.y, t.eye_point.z, sprite_factor()})
            out.push_back(bits(f));
        out.push_back(static_cast<std::uint64_t>(t.kind));
    }
    out.push_back(bits(ctx.anim_level));
    out.push_back(bits(ctx.dpi));
    out.push_back(ctx.lights_on ? 1 : 0);
    out.push_back(bits(sharp::RASTER.slot()));
    // A missing light is written as all ones, so the word keeps its place in the list.
    out.push_back(light ? bits(*light) : ~std::uint64_t{0});
    out.push_back(art_serial(art));
    out.push_back(sprite_fog::UPLOADS.slot());
    if (ctx.sun_on) {
        // The leading 1 or 0 tells whether sun words follow. Without sun the strength and
        // direction stay out, so changes to them leave the key as it was.
        out.insert(out.end(), {1, bits(ctx.shadow_strength), bits(ctx.sun_dir.x)});
        out.push_back(bits(ctx.sun_dir.y));
    } else {
        out.push_back(0);
    }
    const sharp::Size cell = sharp::FOG_CELL.slot();
    out.push_back(bits(cell[0]));
    out.push_back(bits(cell[1]));
}

// Gives an army seen for the first time a start time, and restarts it whenever its idle_redraws
// counter differs from the one last seen. An unchanged counter leaves the start alone.
void idle_bookkeeping(const rules::game::Game& game, std::int64_t ms) {
    auto& idle = IDLE.slot();
    for (const rules::world::Army& army : game.world.armies) {
        const std::uint32_t marker = army.idle_redraws;
        auto [it, fresh] = idle.try_emplace(army.uid, IdleSprite{ms, marker, 0});
        if (!fresh && it->second.watched != marker) {
            it->second.start = ms;
            it->second.watched = marker;
        }
    }
}

// --- the frame ----------------------------------------------------------------------

void draw_world(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                const SceneArgs& args) {
    const bool tilted = camera.tilt.has_value();
    if (art != nullptr) {
        note("depth_tick");
        art->depth_tick(tilted);
    }
    // Comes before any drawing of the view because it fills other render targets. It is skipped
    // while a cache target is itself being filled.
    if (!filling()) shadow_work(game, art, camera);
    if (tilted) backdrop(camera);
    gpu_close(args.live, Stage::GpuSky);
    {
        note("idle");
        // Milliseconds, saturated so that an extreme clock value cannot overflow the cast.
        idle_bookkeeping(game, sat<std::int64_t>(map_anim::now() * 1000.0));
    }
    const bool bent = tilted && camera.tilt->bend.has_value();
    // Over a flat or plane ground the terrain is drawn before in_view is entered, and the flyovers
    // follow the scene.
    if (!bent) {
        staged(Stage::Terrain, [&] { draw_ground(game, art, camera, args.live); });
        gpu_close(args.live, Stage::GpuTerrain);
        const auto scene = [&](const Camera& c) { draw_world_in(game, art, c, args); };
        in_view(camera, scene);
        note("flyovers");
        layers::flyovers(game, camera);
        return;
    }
    // On a bend the terrain is drawn inside in_view with the camera handed in there, the same one
    // the scene gets, so both follow one view.
    const auto terrain_then_scene = [&](const Camera& c) {
        ground(c, [&] {
            note("terrain_quad");
            scene_terrain(game, art, c);
        });
        draw_world_in(game, art, c, args);
    };
    in_view(camera, terrain_then_scene);
}

// --- the pass --------------------------------------------------------------------------

namespace {

// The pass's reused storage.
struct PassStore {
    Candidates candidates;
    std::vector<ObjMemo::Entry> fresh;
    std::vector<lights::Light> lights;
    std::vector<std::uint32_t> objects;
    std::vector<std::uint32_t> places;
    std::vector<std::uint64_t> static_key;
    std::vector<static_draw::Entry> entries;
};
// Kept between passes so the vectors keep their capacity; each pass refills what it uses.
inline constinit local::Local<PassStore> STORE{[] { return PassStore{}; }};

void wake_step(const rules::game::Game& game, const Camera& camera) {
    const double now = clock::now();
    water::Wakes& wakes = WAKES.slot();
    const rules::map::TileMap& map = game.world.map;
    const auto& armies = game.world.armies;
    for (std::size_t i = 0; i < armies.size(); ++i) {
        const rules::world::Army& a = armies[i];
        // Only ships under way leave a wake, and only where the player may see them: not hidden,
        // and on an explored tile.
        if (a.ship == 0 || a.path.empty() || rules::game::army_hidden(game, a)) continue;
        const Tile t = a.tile(map);
        if (!game.fog.explored(t.x, t.y)) continue;
        const auto [x, y] = rules::game::army_display_pos(game, a);
        wakes.record(i, x, y, now);
    }
    if (game.ship && game.ship->aboard && !game.path.empty() && !rules::game::hero_hidden(game)) {
        const Tile t = rules::game::tile(game);
        if (game.fog.explored(t.x, t.y)) {
            const auto [x, y] = rules::game::hero_shown_point(game);
            // The hero's trail uses the largest key, which no index into the armies reaches.
            wakes.record(std::numeric_limits<std::uint64_t>::max(), x, y, now);
        }
    }
    // Drops a trail once none of its points is between 0 and 1.5 seconds old. A point with a
    // negative age, after the clock went back, does not keep a trail alive.
    std::erase_if(wakes.trails, [&](const auto& trail) {
        return std::none_of(trail.second.begin(), trail.second.end(), [&](const auto& p) {
            const double age = now - p.t;
            return age >= 0.0 && age < 1.5;
        });
    });
    const gfx::Texture& glow = shared_glow();
    // Wakes fade in with the zoom: 8 pixels a tile gives 0, 12 gives 0.5, and 16 or more gives 1.
    const float fade = std::clamp((camera.tile_px - 8.0f) / 8.0f, 0.0f, 1.0f);
    glow_blend([&] { draw_wakes(wakes, now, glow, camera, fade); });
}

void sync_sprite_fog(const rules::game::Game& game, const Reveals& reveals) {
    const rules::fog::Fog& fog = game.fog;
    bool shown = fog.enabled && fog.width >= 1 && fog.height >= 1;
    // With a trailer configured, fog shows on sprites only in the Render and Plan modes and only
    // for a shot that asks for it.
    if (const auto& config = trailer::CONFIG::get()) {
        const bool fogged =
            (config->mode == trailer::Mode::Render || config->mode == trailer::Mode::Plan) &&
            config->shot && config->shot->fog;
        shown = shown && fogged;
    }
    shown = shown && !trailer_nofog::NOFOG.get();
    bool fading = false;
    for (const auto& s : reveals.list) {
        if (!s) continue;
        const double p = dissolved(*s, reveals.now);
        // The end values do not count as fading, because a reveal not yet begun or already
        // finished has no changing cover.
        if (p > 0.0 && p < 1.0) fading = true;
    }
    const std::int32_t width = fog.width;
    // The cover refers to the caller's Reveals instead of copying it, so it must not be used after
    // that object is gone.
    const sprite_fog::Cover cover = [&reveals, width](std::int32_t x, std::int32_t y) {
        return reveal_cover(reveals, width, x, y);
    };
    auto state = sprite_fog::STATE.slot().borrow();
    state->sync(fog, shown, reveal_hash(reveals), fading, cover);
}

// Empties NEAR_LIMIT and HERO_ON_WINDOW when the pass ends, however it ends.
struct PassEnd {
    ~PassEnd() {
        NEAR_LIMIT.slot() = std::numeric_limits<float>::infinity();
        HERO_ON_WINDOW.slot().reset();
    }
};

// Puts the list back into WORLD_ITEMS, emptied, however the pass ends.
struct ListBack {
    std::vector<Item>& list;
    ~ListBack() {
        // clear keeps the allocation, so the next pass starts with the memory of this one.
        list.clear();
        auto slot = WORLD_ITEMS.slot().borrow();
        *slot = std::move(list);
    }
};

// The distance from the eye to the hero's point on the ground, which follows the bend when there
// is one. Needs a tilted camera.
float near_limit_of(const rules::game::Game& game, const Camera& camera) {
    const view25::TiltCamera& tilt = *camera.tilt;
    const auto [sx, sy] = rules::game::hero_shown_point(game);
    const gfx::Vec2 h{sx + camera.origin.x / camera.tile_px, sy + camera.origin.y / camera.tile_px};
    gfx::Vec3 at{h.x, 0.0f, h.y};
    if (tilt.bend) at = tilt.bend->point(h);
    gfx::Vec3 eye = tilt.eye_point;
    // An orbiting camera's eye is worked out from its target, distance and angles; at distance 10
    // looking straight down it is 10 above the target. Other kinds carry the eye point themselves.
    if (tilt.kind == view25::TiltKind::Orbit) {
        const memo::Trig::SinCos p = memo::sin_cos(tilt.pitch);
        const memo::Trig::SinCos y = memo::sin_cos(tilt.yaw);
        eye = {tilt.target.x + tilt.distance * p.cos * y.sin, tilt.distance * p.sin,
               tilt.target.y + tilt.distance * p.cos * y.cos};
    }
    const float dx = eye.x - at.x;
    const float dy = eye.y - at.y;
    const float dz = eye.z - at.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void draw_world_in(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                   const SceneArgs& args) {
    const bool tilted = camera.tilt.has_value();
    const bool bent = tilted && camera.tilt->bend.has_value();
    const rules::map::TileMap& map = game.world.map;
    PassStore& store = STORE.slot();

    // 1 and 2.
    note("1 range");
    const ViewRange range = view_range(camera, map.width, map.height);
    std::vector<Item> list;
    {
        auto slot = WORLD_ITEMS.slot().borrow();
        // Takes the list out of the slot and leaves an empty one there. The borrow ends with this
        // block, so ListBack can borrow the slot again at the end.
        list.swap(*slot);
    }
    list.clear();
    // Declared after list, so it is destroyed first and can still move the list back.
    ListBack back{list};
    PICKS.slot().borrow()->clear();

    // 3 to 6.
    std::optional<Shade> shade;
    if (tilted) shade = Shade{&game.fog, args.reveals, display::map_switches().extend_edge};
    // In place before the two slots are set, so they are reset on every way out, also by an
    // exception.
    PassEnd end;
    NEAR_LIMIT.slot() = std::numeric_limits<float>::infinity();
    const bool hero_camera = tilted && first_person();
    if (tilted && (trailer_camera() != nullptr || hero_camera)) {
        NEAR_LIMIT.slot() = near_limit_of(game, camera);
    }
    if (hero_camera && camera.tilt->kind == view25::TiltKind::Orbit && bent) {
        HERO_ON_WINDOW.slot() = hero_on_screen(game, art, camera);
    }
    const FrameCtx ctx = FrameCtx::of(camera);
    const Layer layer{game, art, camera, args, ctx};

    // 7 and 8.
    const std::optional<daylight::Casts> day = daylight::frame_casts();
    std::array<Cast, 2> casts{};
    if (day) casts = casts_of(*day);
    store.lights.clear();
    float night = 0.0f;
    {
        auto frame = lights::FRAME.slot().borrow();
        if (*frame) night = (*frame)->night;
        if (args.light && *frame && (*frame)->night > 0.0f) {
            const auto& all = (*frame)->lights;
            const std::size_t n = lights::budget((*frame)->quality, all.size());
            // The lights are copied because the borrowed frame is released here while steps 13 and
            // 14 run later. The budget must not exceed the number of lights, or the copy would run
            // past the end.
            store.lights.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }

    // 9 and 10.
    note("9 keys");
    const ViewKey key = view_key(game, camera, range);
    // At most one of the two keys is in use: the first needs the replay floor off, the second
    // needs it on, and sharp::retain switches off both. With neither, static_key keeps old words,
    // which are then not read.
    const bool static_keyed =
        lab::static_draw() && !lab::replay_floor() && !sharp::retain::enabled::ON.get();
    // The replay floor keys the sprite pass by the same words.
    const bool floor_keyed = lab::replay_floor() && !sharp::retain::enabled::ON.get();
    if (static_keyed || floor_keyed)
        static_draw_key(game, art, camera, range, ctx, args.light, store.static_key);
    Candidates& c = store.candidates;
    note("10 candidates");
    find_candidates(game, camera, range, key, c);

    // 11 to 14.
    if (tilted)
        ground(camera, [&] {
            note("11 ground_cards");
            if (art != nullptr) layers::ground_cards(layer, c.locations);
        });
    if (day) {
        staged(Stage::SunShadow, [&] {
            ground(camera, [&] {
                note("12 sun_shadows");
                layers::sun_shadows(layer, casts);
            });
        });
        gpu_close(args.live, Stage::GpuSunShadow);
    }
    if (!store.lights.empty()) {
        staged(Stage::Light, [&] {
            store.objects.clear();
            for (std::size_t n = 0; n < c.objects.size(); ++n) {
                // Only objects marked 1 in visible cast light shadows. visible runs parallel to
                // objects, so both are read by the same n.
                if (c.visible[n] == 1) store.objects.push_back(c.objects[n]);
            }
            store.places.clear();
            for (const std::uint32_t i : c.locations) {
                const auto kind = game.world.locations[i].kind;
                // Bridges are left out of the places that cast light shadows.
                if (kind != rules::world::LocationKind::StoneBridge &&
                    kind != rules::world::LocationKind::WoodenBridge)
                    store.places.push_back(i);
            }
            ground(camera, [&] {
                note("13 light_shadows");
                layers::light_shadows(layer, store.lights, store.objects, store.places);
            });
        });
    }
    // Does not depend on the light list: glows still appear at night when the budget leaves no
    // lights for shadows.
    if (args.light && night > 0.0f) {
        staged(Stage::Light, [&] {
            ground(camera, [&] {
                note("14 light_glows");
                layers::light_glows(layer);
            });
        });
        gpu_close(args.live, Stage::GpuLight);
    }

    // 15.
    note("15 objects");
    // Called back while the object entries are collected. Hills are drawn from here in the flat
    // view only.
    const auto hill = [&](std::uint32_t index) {
        if (!tilted) layers::hill(layer, index);
    };
    const auto objects = [&] { object_entries(game, camera, c, list, store.fresh, hill); };
    // The flat view at raster scale 1 collects its objects inside a sharp session; any other case
    // runs the same step without one.
    if (!tilted && sharp::RASTER.slot() == 1.0f) {
        sharp::session(objects);
    } else {
        objects();
    }

    // 16 to 21.
    if (args.spell != nullptr)
        ground(camera, [&] {
            note("16 spell_layer");
            layers::spell_layer(layer, *args.spell, 1);
        });
    ground(camera, [&] {
        note("17 marks");
        layers::marks(layer);
    });
    if (water::live() && map_anim::clock_state().level > 0.0f) {
        staged(Stage::Water, [&] {
            ground(camera, [&] {
                note("18 wakes");
                wake_step(game, camera);
            });
        });
        gpu_close(args.live, Stage::GpuWater);
    }
    if (tilted)
        ground(camera, [&] {
            note("19 edge_frame");
            layers::edge_frame(layer);
        });
    // Stands in for the sun shadows of step 12, which need daylight casts, so a tilted view gets
    // one kind or the other. A missing light counts as full.
    if (!day && tilted)
        ground(camera, [&] {
            note("20 picture_shadows");
            if (art != nullptr)
                layers::picture_shadows(layer, c.locations, args.light.value_or(1.0f));
        });
    gpu_close(args.live, Stage::GpuMarks);

    // 22.
    if (tilted) {
        // The fog covers all the ground steps above but comes before the standing sprites, which
        // take their fog from sync_sprite_fog instead.
        staged(Stage::Fog, [&] {
            ground(camera, [&] {
                note("22 fog_flat");
                layers::fog_flat(layer);
            });
            note("22 raised_mist");
            // Stays outside ground() because draw_raised_mist pushes its own lifted ground matrix
            // for the flat sheets.
            layers::raised_mist(layer);
            ground(camera, [&] {
                note("22 showing_flat");
                layers::showing_flat(layer);
            });
            if (bent) {
                staged(Stage::Weather, [&] {
                    ground(camera, [&] {
                        note("22 weather");
                        layers::weather(layer);
                    });
                });
                gpu_close(args.live, Stage::GpuWeather);
            }
        });
        gpu_close(args.live, Stage::GpuFog);
        note("22 sprite_fog");
        // Must come before the standing objects and the item list, so that they are drawn with
        // this frame's fog state.
        sync_sprite_fog(game, args.reveals);
        note("22 standing_objects");
        sharp::session([&] { layers::standing_objects(layer, c.objects, c.visible); });
    }

    // 23 to 25.
    note("23 items");
    // Completes the list that object_entries began in step 15; nothing is added to it afterwards.
    rest_of_list(game, art, camera, range, key, args.spell, c, store.fresh, list);
    store.entries.clear();
    // One entry for each item in the same order, so entry i describes list[i]. An item that is no
    // object is entered as false with index 0.
    for (const Item& item : list) {
        const auto* object = std::get_if<item::Object>(&item.second);
        store.entries.push_back({object != nullptr, object != nullptr ? object->index : 0});
    }
    note("24 static_draw");
    static_draw::Pass pass = static_draw::begin(
        static_keyed ? std::optional<std::span<const std::uint64_t>>(store.static_key)
                     : std::nullopt,
        tilted ? 1 : 0, store.entries, false);
    note("25 sprites");
    // The key is computed only when the floor is in use, as static_key and the hash are of no use
    // otherwise; 0 is just a filler then.
    replay_floor::sprites(floor_keyed ? sprite_key(game, store) : 0, floor_keyed, args.live,
                          std::nullopt, [&] { layers::draw_items(layer, list, pass); });
    // Follows the sprites because draw_items works on this same pass.
    pass.finish(map.objects.size());

    // 26 to 29.
    note("26 smoke");
    layers::chimney_smoke(layer, c.locations);
    if (holiday::look() && art != nullptr && !bent) {
        note("27 holiday_glows");
        layers::holiday_glows(layer, c.locations);
    }
    note("28 end");
    gpu_close(args.live, Stage::GpuSprites);
}

}  // namespace ui::world_view
