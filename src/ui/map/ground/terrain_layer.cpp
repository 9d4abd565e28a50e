/*
 * Turns a map of one-byte cell codes into textures and draws its ground and water from them in
 * several passes. A layer is built from tile pictures packed into one atlas, and it falls back to
 * simpler drawing when an optional shader does not compile. A direct draw takes the map's textures
 * from a one-entry cache, picks a shader variant from the current switches and sets its uniforms.
 * Two pairs of render targets save work: one keeps the finished ground while the view rests or
 * scrolls, the other keeps two water pictures to blend. Callers ask for a target first, paint what
 * the returned plan or target calls for, and then draw the pass that copies it to the screen.
 */
#include "ui/map/ground/terrain_layer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "gfx/draw.h"
#include "gfx/texture_factory.h"
#include "gfx/window.h"
#include "ka/atlas.h"
#include "runtime/diag.h"
#include "runtime/mem_probe.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/clock.h"
#include "ui/core/trailer.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/draw/render_cache.h"
#include "ui/map/ground/road_bake.h"
#include "ui/map/ground/water.h"
#include "ui/map/sky/daylight.h"
#include "ui/map/sky/holiday.h"
#include "ui/map/sky/mist.h"

namespace ui::terrain {

// Packs each colour with red in the lowest byte and alpha 255 on top, so {120, 170, 200} becomes
// 0xffc8aa78. `make` unpacks the bytes in the same order, so the two have to change together.
const std::array<std::uint32_t, 16> FALLBACK_COLOURS = [] {
    constexpr std::uint8_t RGB[16][3] = {
        {120, 170, 200}, {60, 110, 180}, {28, 60, 130},   {190, 70, 30},
        {176, 150, 104}, {96, 146, 64},  {112, 160, 70},  {176, 170, 100},
        {86, 112, 80},   {52, 70, 52},   {222, 204, 140}, {160, 116, 80},
        {140, 132, 122}, {92, 66, 54},   {230, 234, 240}, {250, 250, 255},
    };
    std::array<std::uint32_t, 16> out{};
    for (std::size_t k = 0; k < 16; ++k)
        out[k] = std::uint32_t{RGB[k][0]} | std::uint32_t{RGB[k][1]} << 8 |
                 std::uint32_t{RGB[k][2]} << 16 | 0xff000000u;
    return out;
}();

// Indexed by terrain code and uploaded as a 16 x 1 texture, where 255 reads as 1.0 in the shader,
// 153 as 0.6 and 128 as about 0.5.
const std::array<std::uint8_t, 16> SNOW_BY_CODE = {0,   0,   0,   0, 0,   255, 255, 255,
                                                   153, 153, 128, 0, 128, 128, 0,   0};

// `ground_target` raises one of these three per plan of that kind. Copy and Refresh plans are not
// counted, and a plan is counted even when its render target turns out to be missing.
std::atomic<std::uint64_t> GROUND_FILLS{0};
std::atomic<std::uint64_t> GROUND_MOVING{0};
std::atomic<std::uint64_t> GROUND_SCROLLS{0};

namespace {

// Draws the texture over `dest` through the material, then goes back to the
// default one.
void draw_with(gfx::Material& m, const gfx::Texture& tex, gfx::Rect dest) {
    gfx::gl_use_material(m);
    gfx::DrawTextureParams params;
    params.dest_size = gfx::Vec2{dest.w, dest.h};
    gfx::draw_texture_ex(tex, dest.x, dest.y, gfx::WHITE, params);
    gfx::gl_use_default_material();
}

// `build` makes a texture two texels larger than the map on each axis, so the largest side it can
// be asked for from `draw` is 65535.
constexpr std::uint32_t MAX_DRAW_SIDE = 65533;

// A flow that holds a NaN therefore never matches the cached one, and a map without a key is then
// rebuilt on every call of `cells`.
bool flow_equal(std::span<const rules::flow::Dir> a, std::span<const rules::flow::Dir> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // By components: a NaN never equals itself.
        if (!(a[i].x == b[i].x) || !(a[i].y == b[i].y)) return false;
    }
    return true;
}

// The result depends on the order of the values, so a key has to be chained in one fixed sequence,
// as `water_picture_prepare` does starting from 0.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// Takes the bit pattern instead of a converted value, so scales such as 0.5 and 0.75 hash
// differently where a cast to an integer would make both 0.
std::uint64_t float_bits(float f) {
    std::uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Expects `t` already clamped to 0..1, as the callers do; outside that range the cubic leaves
// 0..1. For t = 0.25 it gives 0.0625 * 2.5 = 0.156.
float smoothstep01(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// The glint colour and strength for the hour last drawn.
gfx::Vec4 glint(std::optional<float> hour) {
    constexpr float PI = 3.14159265358979f;
    // `s` follows the sun's height: 0 at hours 6 and 18, 1 at noon, -1 at midnight. With no hour
    // known it is 1, the same as noon.
    const float s = hour ? std::sin((*hour - 6.0f) * 2.0f * PI / 24.0f) : 1.0f;
    // `g` is a bell that peaks at s = 0.08, just after sunrise and just before sunset, and lowers
    // green and blue for a warm tint. `w` is the night weight, 0 from s = 0.05 up and 1 from s =
    // -0.15 down. `d` is the day weight, reaching 1 at s = 0.6. Noon gives nearly (1, 1, 1, 0.5)
    // and midnight (0.9, 0.93, 1, 0.55).
    const float g = std::exp(-((s - 0.08f) / 0.2f) * ((s - 0.08f) / 0.2f));
    const float w = smoothstep01(std::clamp((0.05f - s) / 0.2f, 0.0f, 1.0f));
    const float d = smoothstep01(std::clamp(s / 0.6f, 0.0f, 1.0f));
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    return {lerp(1.0f, 0.9f, w), lerp(1.0f - 0.14f * g, 0.93f, w), lerp(1.0f - 0.294f * g, 1.0f, w),
            lerp(1.0f - 0.5f * d, 0.55f, w)};
}

// The border fog's colour: black without mist, else the mist's grey-blue
// brought to the ground's luminance when known.
gfx::Vec3 fog_colour() {
    const auto mode = static_cast<std::uint8_t>(display::map_switches().mist);
    // Values above 3 are treated like no mist, so an unknown mode falls back to a black border.
    if (mode == 0 || mode > 3) return {0.0f, 0.0f, 0.0f};
    gfx::Vec3 c{0.74f, 0.77f, 0.82f};
    if (const auto& luma = mist::GROUND_LUMA.slot()) {
        // 0.767232 is the luminance of the base colour, 0.2126 * 0.74 + 0.7152 * 0.77 + 0.0722 *
        // 0.82. Dividing by it makes the scaled colour as bright as the ground, until a channel
        // clamps: at a luminance of 1, blue would be 1.07 and stops at 1.
        const float k = std::clamp(*luma, 0.0f, 1.0f) / 0.767232f;
        c = {std::clamp(c.x * k, 0.0f, 1.0f), std::clamp(c.y * k, 0.0f, 1.0f),
             std::clamp(c.z * k, 0.0f, 1.0f)};
    }
    return c;
}

// The variant key, the `LiveWater` uniform and the decision to keep water pictures all ask this
// one function, so they agree on whether the water is live. A level of 0 counts as off even while
// the switch is on.
bool live_water_now() {
    return water::live() && map_anim::clock_state().level > 0.0f;
}

// `bytes` holds the texels of the rectangle alone, not of the whole texture. An empty rectangle
// uploads nothing.
void upload_rect(gfx::TextureFactory& factory, gfx::Texture& texture,
                 std::vector<std::uint8_t> bytes, const TexelRect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    factory.update_part(texture, rect.x0, rect.y0, static_cast<std::int32_t>(rect.width()),
                        static_cast<std::int32_t>(rect.height()), bytes);
}

}  // namespace

// Gives the shader clock in seconds, running at a quarter of the speed on a holiday. Both periods
// come to 6400 after scaling: 6,400,000 ms at full speed and 25,600,000 ms at a quarter.
float clock_value(std::int64_t ms, bool holiday) {
    const float k = holiday ? 0.25f : 1.0f;
    const std::int64_t period = holiday ? 25'600'000 : 6'400'000;
    // The second remainder brings negative times into range: -1000 ms becomes 6,399,000. The
    // reduction is done in integers before the cast, because a float cannot hold a large
    // millisecond count exactly and the animation would start to jump.
    const std::int64_t r = ((ms % period) + period) % period;
    return std::fmod(static_cast<float>(r) / 1000.0f * k, CLOCK_PERIOD);
}

// Decides what the caller must do with the cached ground picture this frame, and records that
// decision in `cache` as if it had been carried out. It makes no GPU calls itself; `ground_target`
// acts on the step. A cached view gives Copy, Refresh or Scroll. Otherwise a view that differs
// from the last call's gives Moving, and one that has held still for a call gives Fill.
std::optional<PlanStep> plan_ground(GroundCache& cache, std::int32_t width, std::int32_t height,
                                    const GroundLook& look, std::uint64_t view_key,
                                    std::optional<Scroll> scroll, bool water_baked,
                                    std::uint32_t water_frame) {
    // A size outside 1..8192 returns before anything is written, so the cache keeps its former
    // state.
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return std::nullopt;
    PlanStep step;
    const auto W = static_cast<std::uint32_t>(width);
    const auto H = static_cast<std::uint32_t>(height);
    // A new size makes both targets useless, and `new_pair` tells `ground_target` to make them
    // again. The remembered view stays, so if only the size changed the plan can be a Fill at
    // once.
    if (cache.w != W || cache.h != H) {
        cache.w = W;
        cache.h = H;
        cache.current = 0;
        cache.valid = false;
        cache.baked.reset();
        step.new_pair = true;
    }
    // Anything in the look alters the ground's pixels, so a difference drops the picture even
    // though the view is the same. The first call ends up here too, as no look is stored yet.
    if (!cache.look || *cache.look != look) {
        cache.look = look;
        cache.valid = false;
        cache.baked.reset();
        step.look_changed = true;
    }
    // This compares with the previous call, not with the cached picture. The first call counts as
    // moving because nothing was seen before it, so a full Fill is spent only on a view that two
    // calls in a row asked for.
    const bool moving = !cache.seen || cache.prev_key != view_key ||
                        cache.prev_scroll.has_value() != scroll.has_value() ||
                        (scroll && *cache.prev_scroll != *scroll);
    cache.seen = true;
    cache.prev_key = view_key;
    cache.prev_scroll = scroll;
    // Only matters when water is painted into the ground picture itself: the picture is stale if
    // it holds no known water frame or another one than asked for.
    const bool stale_water = water_baked && (!cache.baked || *cache.baked != water_frame);

    if (cache.valid && cache.key == view_key) {
        const Scroll now = scroll.value_or(Scroll{0, 0});
        if (now == cache.scroll) {
            if (!water_baked) {
                // Forgetting the frame makes the next call with baked water a Refresh, whatever
                // frame it asks for.
                cache.baked.reset();
                step.kind = PlanKind::Copy;
            } else if (stale_water) {
                cache.baked = water_frame;
                step.kind = PlanKind::Refresh;
            } else {
                step.kind = PlanKind::Copy;
            }
            return step;
        }
        // The shift is old scroll minus new scroll, the distance the old picture moves on the
        // target. It is computed in 64 bits so that distant scroll values cannot overflow.
        const std::int64_t dx = std::int64_t{cache.scroll[0]} - now[0];
        const std::int64_t dy = std::int64_t{cache.scroll[1]} - now[1];
        // When the shift reaches the full width or height, nothing of the old picture remains in
        // view, so the code goes on to Moving or Fill. The same happens when no scroll is given.
        if (scroll && std::abs(dx) < width && std::abs(dy) < height) {
            // The old picture still covers columns U to S and rows T to B; the strips are the
            // rest. In an 800 x 600 target a scroll from (100, 50) to (110, 45) gives dx = -10 and
            // dy = 5, so U = 0, S = 790, T = 5 and B = 600. That leaves a strip 10 wide at x = 790
            // and one 790 wide and 5 high at the top.
            const auto U = static_cast<std::int32_t>(std::clamp<std::int64_t>(dx, 0, width));
            const auto S =
                static_cast<std::int32_t>(std::clamp<std::int64_t>(width + dx, 0, width));
            const auto T = static_cast<std::int32_t>(std::clamp<std::int64_t>(dy, 0, height));
            const auto B =
                static_cast<std::int32_t>(std::clamp<std::int64_t>(height + dy, 0, height));
            if (U > 0) step.strips[0] = Strip{0, 0, U, height};
            if (S < width) step.strips[1] = Strip{S, 0, width - S, height};
            // The side strips have the full height, so the top and bottom ones span only U to S
            // and no corner is painted twice.
            if (U < S) {
                if (T > 0) step.strips[2] = Strip{U, 0, S - U, T};
                if (B < height) step.strips[3] = Strip{U, B, S - U, height - B};
            }
            step.kind = PlanKind::Scroll;
            step.shift = {static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy)};
            // The shifted pixels still show the old picture's water, so a changed water frame has
            // to be repainted over the kept area as well as in the strips.
            step.refresh = stale_water;
            // The shifted copy goes into the other target, since a target cannot be read while it
            // is being drawn to. After this flip the old picture is at `current ^ 1`.
            cache.current ^= 1u;
            cache.scroll = now;
            cache.baked = water_baked ? std::optional<std::uint32_t>(water_frame) : std::nullopt;
            return step;
        }
    }
    // The cached picture's key, scroll and valid flag are left alone here, so a return to the
    // cached view is still a hit.
    if (moving) {
        step.kind = PlanKind::Moving;
        return step;
    }
    step.kind = PlanKind::Fill;
    // The picture is marked valid before anything is painted. The caller has to fill the target on
    // this plan, or later Copy steps would show whatever it held.
    cache.valid = true;
    cache.key = view_key;
    cache.scroll = scroll.value_or(Scroll{0, 0});
    cache.baked = water_baked ? std::optional<std::uint32_t>(water_frame) : std::nullopt;
    return step;
}

TerrainLayer::~TerrainLayer() = default;

gfx::Texture TerrainLayer::texture(std::uint32_t w, std::uint32_t h,
                                   std::span<const std::uint8_t> rgba, gfx::Filter filter) {
    return factory_->make(w, h, rgba, filter);
}

// Builds a layer, or returns null when there is no texture factory, when no surface is present, or
// when the older shader is needed and does not compile. Other shader failures are logged and
// switch off only the feature that needs them.
std::unique_ptr<TerrainLayer> TerrainLayer::make(LayerPorts ports, const Surfaces& surfaces,
                                                 const std::array<std::uint32_t, 16>& fallback,
                                                 std::span<const ka::gfx::Image> water_frames) {
    if (!ports.textures) return nullptr;
    // 1. The tile: the first present surface with a size, else the first present.
    std::optional<std::array<std::uint32_t, 2>> tile;
    for (const auto& s : surfaces) {
        if (s && s->width > 0 && s->height > 0) {
            tile = {s->width, s->height};
            break;
        }
    }
    if (!tile) {
        // Reached when no surface has a size. The tile may then be 0 x 0 and its slots 4 x 4, all
        // filled with fallback colours.
        for (const auto& s : surfaces) {
            if (s) {
                tile = {s->width, s->height};
                break;
            }
        }
    }
    if (!tile) return nullptr;
    const std::uint32_t tw = (*tile)[0];
    const std::uint32_t th = (*tile)[1];
    const std::uint32_t sw_ = tw + 4;
    const std::uint32_t sh_ = th + 4;

    // 2. The atlas: sixteen slots, each picture inside a two-pixel border
    // that wraps around it.
    const std::size_t aw = std::size_t{sw_} * 4;
    const std::size_t ah = std::size_t{sh_} * 4;
    std::vector<std::uint8_t> pixels(aw * ah * 4);
    for (std::size_t k = 0; k < 16; ++k) {
        const std::size_t ox = (k % 4) * sw_;
        const std::size_t oy = (k / 4) * sh_;
        const auto& s = surfaces[k];
        // A surface whose pixel buffer is shorter than its size claims gets the fallback colour
        // instead of being read past its end. A drawn surface also implies a tile with a size, so
        // the remainders below never divide by zero.
        const bool drawn = s && s->width > 0 && s->height > 0 &&
                           s->rgba.size() >= std::size_t{s->width} * s->height * 4;
        for (std::uint32_t y = 0; y < sh_; ++y) {
            std::uint8_t* row = pixels.data() + ((oy + y) * aw + ox) * 4;
            for (std::uint32_t x = 0; x < sw_; ++x) {
                std::uint8_t* p = row + std::size_t{x} * 4;
                if (drawn) {
                    // With a tile of 64, x = 0 reads column 62, x = 2 reads column 0 and x = 66
                    // reads column 0 again. Linear filtering at a tile's edge thus meets the
                    // opposite edge and not the next slot. The second remainder repeats a surface
                    // that is smaller than the tile.
                    const std::uint32_t sx = ((x + tw - 2) % tw) % s->width;
                    const std::uint32_t sy = ((y + th - 2) % th) % s->height;
                    const std::uint8_t* q = s->rgba.data() + (std::size_t{sy} * s->width + sx) * 4;
                    p[0] = q[0];
                    p[1] = q[1];
                    p[2] = q[2];
                } else {
                    p[0] = static_cast<std::uint8_t>(fallback[k]);
                    p[1] = static_cast<std::uint8_t>(fallback[k] >> 8);
                    p[2] = static_cast<std::uint8_t>(fallback[k] >> 16);
                }
                // The source's own alpha is ignored, so every atlas texel is opaque.
                p[3] = 255;
            }
        }
    }

    std::unique_ptr<TerrainLayer> layer(new TerrainLayer());
    TerrainLayer& l = *layer;
    l.factory_ = ports.textures;
    l.limit_ = ports.limit;
    l.shaders_ = std::move(ports.shaders);
    // 3. The options, read once a process.
    l.options_ = ports.options ? *ports.options : options();
    // A reference into the layer: each option turned off below stays off for as long as the layer
    // lives.
    Options& o = l.options_;

    // 4. The eager variants.
    if (o.new_terrain) {
        auto eager = l.shaders_.variant(key::EAGER);
        if (eager) {
            l.variants_.borrow()->push_back(
                {key::EAGER, std::move(*eager), clock::DRAW_FRAME.load()});
        } else {
            diag::log("terrain shader: " + eager.error());
        }
        // The list is empty here exactly when the eager variant failed. The ground cache and
        // medium precision go with the new shader, so all three are switched off and step 5 has to
        // supply the older one.
        if (l.variants_.borrow()->empty()) {
            diag::log("terrain: the neighbours shader does not compile; the old shader is used");
            o.new_terrain = false;
            o.ground_cache = false;
            o.mediump = false;
        } else if (o.mediump) {
            auto medium = l.shaders_.variant(key::EAGER_MEDIUMP);
            if (medium) {
                l.variants_.borrow()->push_back(
                    {key::EAGER_MEDIUMP, std::move(*medium), clock::DRAW_FRAME.load()});
            } else {
                diag::log("terrain shader (mediump): " + medium.error());
                // With the option off, `variant_key` no longer sets the medium precision bit, so
                // later variants use the default precision.
                o.mediump = false;
            }
        }
    }
    // 5. The older shader.
    if (!o.new_terrain) {
        auto old = l.shaders_.old();
        if (!old) {
            diag::log("terrain shader: " + old.error());
            // Without the new shader nothing else could draw the ground, so this is the one shader
            // failure that gives no layer at all.
            return nullptr;
        }
        l.old_ = std::move(*old);
    }
    // 6. The ground copy.
    if (o.ground_cache) {
        auto copy = l.shaders_.ground_copy();
        if (copy) {
            l.ground_copy_ = std::move(*copy);
        } else {
            diag::log("terrain cache copy: " + copy.error());
            o.ground_cache = false;
        }
    }
    // 7. The crossfade.
    if (o.new_terrain) {
        auto fade = l.shaders_.crossfade();
        if (fade) {
            l.crossfade_ = std::move(*fade);
        } else {
            // `crossfade_` stays empty, which makes `water_picture_prepare` decline and the
            // overlay pass draw its water directly.
            diag::log("terrain water picture: " + fade.error());
        }
    }
    // 8. The atlas.
    l.atlas_ = l.texture(static_cast<std::uint32_t>(aw), static_cast<std::uint32_t>(ah), pixels,
                         gfx::Filter::Linear);
    mem_probe::set_texture("map atlas", 4 * std::uint64_t{aw} * ah);
    // 9. Thirty-two water frames, or none.
    const bool frames_whole =
        water_frames.size() == 32 &&
        std::all_of(water_frames.begin(), water_frames.end(),
                    [](const ka::gfx::Image& f) { return f.width > 0 && f.height > 0; });
    if (frames_whole) {
        // A device that repeats only sides that are powers of two gets the
        // frames stretched to them, else they would seam at every repeat.
        const bool stretch = !l.factory_->repeats_any_size();
        for (const auto& f : water_frames) {
            const bool whole = std::has_single_bit(f.width) && std::has_single_bit(f.height);
            water::Stretched s;
            if (stretch && !whole) s = water::stretched_to_powers_of_two(f.rgba, f.width, f.height);
            // An empty result covers both cases, no stretching needed and none produced, and
            // uploads the frame as it came.
            gfx::Texture t = s.rgba.empty()
                                 ? l.texture(f.width, f.height, f.rgba, gfx::Filter::Linear)
                                 : l.texture(s.width, s.height, s.rgba, gfx::Filter::Linear);
            t.set_wrap(gfx::Wrap::Repeat);
            l.water_.push_back(std::move(t));
        }
    }
    // 10. The noise table.
    const auto noise = water::noise_texels();
    std::vector<std::uint8_t> noise_rgba(noise.size() * 4);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise_rgba[i * 4] = noise_rgba[i * 4 + 1] = noise_rgba[i * 4 + 2] = noise[i];
        noise_rgba[i * 4 + 3] = 255;
    }
    l.noise_ = l.texture(water::NOISE_SIDE, water::NOISE_SIDE, noise_rgba, gfx::Filter::Linear);
    l.noise_.set_wrap(gfx::Wrap::Repeat);
    // 11. The snow share of each code.
    std::vector<std::uint8_t> snow(16 * 4);
    for (std::size_t k = 0; k < 16; ++k) {
        snow[k * 4] = snow[k * 4 + 1] = snow[k * 4 + 2] = SNOW_BY_CODE[k];
        snow[k * 4 + 3] = 255;
    }
    // Nearest filtering keeps the share of one code from bleeding into that of the next.
    l.snow_ = l.texture(16, 1, snow, gfx::Filter::Nearest);
    // 12. Tile and slot.
    l.tile_ = {static_cast<float>(tw), static_cast<float>(th)};
    l.slot_ = {static_cast<float>(sw_), static_cast<float>(sh_)};
    return layer;
}

// Returns the map's textures from a single cached entry, or builds them and replaces it. Two maps
// drawn in turn would therefore rebuild on each change. Size, holiday look and flow length must
// match in either case, and a keyed request never matches an unkeyed entry.
std::optional<MapTextures> TerrainLayer::cells(std::span<const std::uint8_t> cells, std::uint32_t w,
                                               std::uint32_t h, const MapExtras& extras) {
    if (!map_bytes(cells.size(), w, h)) return std::nullopt;
    const bool holiday = holiday::look();
    auto cache = cell_cache_.borrow();
    if (const auto& e = *cache;
        e && e->holiday == holiday && e->w == w && e->h == h && e->flow_len == extras.flow.size()) {
        // With a key the contents are not compared, so the caller must change the key or call
        // `invalidate_cells` when the cells change. Without one, the cells and the flow are
        // compared in full.
        if (extras.key && e->key == extras.key) return e->textures;
        if (!extras.key && !e->key &&
            std::equal(cells.begin(), cells.end(), e->cells.begin(), e->cells.end()) &&
            flow_equal(extras.flow, e->flow)) {
            return e->textures;
        }
    }
    auto built = build(cells, w, h, extras, holiday);
    // A failed build leaves the former entry in the cache.
    if (!built) return std::nullopt;
    CellTextures entry;
    entry.key = extras.key;
    // A keyed entry keeps no copy of the cells, which is why `patch_codes`, `cached_cells` and
    // `cached_size` refuse to work with one.
    if (!extras.key) {
        entry.cells.assign(cells.begin(), cells.end());
        entry.flow.assign(extras.flow.begin(), extras.flow.end());
    }
    entry.textures = *built;
    entry.flow_len = extras.flow.size();
    entry.w = w;
    entry.h = h;
    entry.holiday = holiday;
    *cache = std::move(entry);
    return built;
}

// Uploads every texture the shaders read for one map. A map over the texture limit yields nothing,
// while a road bake over it only costs the fine roads. Each of the two cases is logged once per
// layer, since a failed build is tried again on every draw.
std::optional<MapTextures> TerrainLayer::build(std::span<const std::uint8_t> cells, std::uint32_t w,
                                               std::uint32_t h, const MapExtras& extras,
                                               bool holiday) {
    // The largest of the six textures of a cell each is `Neighbours`.
    if (std::int64_t{w} + 2 > limit_ || std::int64_t{h} + 2 > limit_) {
        if (!logged_map_limit_) {
            diag::log(fmt::format(
                "terrain: a map of {} x {} cells passes the texture limit {}; no ground is drawn",
                w, h, limit_));
            logged_map_limit_ = true;
        }
        return std::nullopt;
    }
    const auto W = static_cast<std::int32_t>(w);
    const auto H = static_cast<std::int32_t>(h);
    ++builds_;
    MapTextures t;
    // Codes are exact values that must not be averaged, so their textures use nearest filtering;
    // the flow and the bank are meant to blend between cells and use linear.
    t.cells =
        texture(w, h, cell_texels_in(cells, W, H, {0, 0, W - 1, H - 1}), gfx::Filter::Nearest);
    t.neighbours = texture(w + 2, h + 2, neighbour_texels(cells, W, H), gfx::Filter::Nearest);
    t.flow = texture(w, h, flow_texels(cells, W, H, extras.flow), gfx::Filter::Linear);
    t.bank = texture(w, h, bank_texels(cells, W, H), gfx::Filter::Linear);

    std::optional<road_bake::PathBake> bake;
    // Texels per cell side of the road bake: 8 up to 512 cells, which makes at most 4096, and 4
    // above. With a limit of 4096, a side of 1024 cells still fits (4096) and one of 1025 does not
    // (4100).
    const std::uint32_t k = std::max(w, h) <= 512 ? 8 : 4;
    if (std::int64_t{w} * k > limit_ || std::int64_t{h} * k > limit_) {
        if (!logged_paths_limit_) {
            diag::log(
                fmt::format("terrain: the road bake of a map of {} x {} cells passes the "
                            "texture limit {}; roads stay whole cells",
                            w, h, limit_));
            logged_paths_limit_ = true;
        }
    } else {
        bake = road_bake::bake_for_map(cells, W, H);
    }
    std::uint64_t texels = 0;
    if (bake) {
        std::vector<std::uint8_t> rgba(bake->raster.size() * 4);
        for (std::size_t i = 0; i < bake->raster.size(); ++i) {
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = bake->raster[i];
            rgba[i * 4 + 3] = 255;
        }
        t.paths = texture(w * bake->k, h * bake->k, rgba, gfx::Filter::Linear);
        t.path_bake = true;
        texels += std::uint64_t{w} * bake->k * h * bake->k;
    } else {
        // The shader still needs a texture bound to `Paths`, so one black texel stands there.
        // `path_bake` = false keeps `variant_key` from choosing the baked road code.
        const std::uint8_t none[4] = {0, 0, 0, 255};
        t.paths = texture(1, 1, none, gfx::Filter::Linear);
        t.path_bake = false;
        texels += 1;
    }
    // The masks depend on the holiday flag, so `cells` has to compare that flag before reusing an
    // entry.
    const auto masks = weather::mask_texels(cells, holiday);
    t.weather = texture(w, h, masks.weather, gfx::Filter::Nearest);
    t.lowland = texture(w, h, masks.lowland, gfx::Filter::Nearest);
    t.boxes = weather::mask_boxes(masks.weather, masks.lowland, w);
    t.weather_seed = weather::map_seed(w, h, cells);
    // Five textures have one texel per cell and `Neighbours` has a border around the map. A 100 x
    // 100 map counts 50,000 + 10,404 texels, plus 640,000 for roads at 8 per side, at four bytes
    // each.
    texels += std::uint64_t{w} * h * 5 + std::uint64_t{w + 2} * (h + 2);
    mem_probe::set_texture("terrain layers", texels * 4);
    return t;
}

// Updates the cached entry in place after a few codes changed, so the map need not be rebuilt.
// Only the two code textures are uploaded; flow, bank, roads and weather masks stay as they were
// built. False means that no unkeyed entry of this size is cached and nothing was changed.
bool TerrainLayer::patch_codes(std::span<const std::uint8_t> cells, std::uint32_t w,
                               std::uint32_t h,
                               std::span<const std::array<std::int32_t, 2>> changed) {
    auto cache = cell_cache_.borrow();
    if (!*cache) return false;
    CellTextures& e = **cache;
    if (e.key || e.w != w || e.h != h || !map_bytes(cells.size(), w, h) ||
        cells.size() != e.cells.size())
        return false;
    if (changed.empty()) return true;
    const auto W = static_cast<std::int32_t>(w);
    const auto H = static_cast<std::int32_t>(h);
    // The box starts inside out, so the first cell inside the map sets all four sides. `x1` still
    // at -1 after the loop means that every listed cell lay outside.
    std::int32_t x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (const auto& [x, y] : changed) {
        if (x < 0 || y < 0 || x >= W || y >= H) continue;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
        const std::size_t i = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
        // The stored copy follows the change, so the next `cells` call finds it equal and returns
        // the patched textures. A changed cell missing from the list leaves the copy different,
        // and that call rebuilds.
        e.cells[i] = cells[i];
    }
    if (x1 < 0) return true;
    // Rectangles include their last row and column. The box grows by one cell on each side,
    // clamped to the map: a change at (0, 0) uploads texels 0 to 1 on both axes.
    const TexelRect cell_rect{std::max(x0 - 1, 0), std::max(y0 - 1, 0), std::min(x1 + 1, W - 1),
                              std::min(y1 + 1, H - 1)};
    upload_rect(*factory_, e.textures.cells, cell_texels_in(cells, W, H, cell_rect), cell_rect);
    // This rectangle is in the coordinates of the larger texture, whose last column is W + 1, so
    // it reaches one texel further. On a 10 x 10 map a change at (9, 9) uploads 8 to 9 above and 8
    // to 11 here.
    const TexelRect near_rect{std::max(x0 - 1, 0), std::max(y0 - 1, 0), std::min(x1 + 2, W + 1),
                              std::min(y1 + 2, H + 1)};
    upload_rect(*factory_, e.textures.neighbours, neighbour_texels_in(cells, W, H, near_rect),
                near_rect);
    return true;
}

void TerrainLayer::invalidate_cells() {
    cell_cache_.borrow()->reset();
}

std::vector<std::uint8_t> TerrainLayer::cached_cells() {
    auto cache = cell_cache_.borrow();
    // An empty result means either no entry or a keyed one, whose cells were never stored.
    if (!*cache || (*cache)->key) return {};
    return (*cache)->cells;
}

std::optional<std::array<std::uint32_t, 2>> TerrainLayer::cached_size() {
    auto cache = cell_cache_.borrow();
    // Keyed entries are refused although their size is known, so this answers in exactly the cases
    // where `cached_cells` has cells to give.
    if (!*cache || (*cache)->key) return std::nullopt;
    return std::array<std::uint32_t, 2>{(*cache)->w, (*cache)->h};
}

std::optional<WeatherMasks> TerrainLayer::weather_masks(std::span<const std::uint8_t> cells,
                                                        std::uint32_t w, std::uint32_t h,
                                                        const MapExtras& extras) {
    // Goes through the same cache as drawing, so asking for the masks of the map being drawn
    // builds nothing new. `this->` is needed because the parameter hides the method of the same
    // name.
    auto t = this->cells(cells, w, h, extras);
    if (!t) return std::nullopt;
    return WeatherMasks{t->weather, t->lowland, t->weather_seed, t->boxes};
}

bool TerrainLayer::cheap() const {
    // The older shader has no cheap variant, so the switches do not matter to it.
    if (!options_.new_terrain) return false;
    return options_.cheap || !display::map_switches().ground_blend;
}

// Gathers the settings the cached ground depends on. `plan_ground` drops the picture when one of
// them changes, so a new setting that alters the ground's pixels has to be added here.
GroundLook TerrainLayer::look() const {
    const NaturalLook nat = natural_look();
    return {cheap(), nat.tune, nat.blocks, holiday::look(), holiday::cheap_look()};
}

// Turns the pass and the current switches into the bits that select a compiled shader. The ground
// pass gets no water, overlay or edge bits, and cheap ground excludes all four natural blocks.
// Under cheap ground without medium precision, a ground pass has the `CHEAP_GROUND` bit alone.
std::uint16_t TerrainLayer::variant_key(TerrainPass pass, bool path_bake, bool edge) const {
    const bool is_cheap = cheap();
    const NatBlocks blocks = natural_look().blocks;
    const bool overlay = pass == TerrainPass::Overlay || pass == TerrainPass::WaterPicture;
    const bool water_code = pass == TerrainPass::Full || overlay;
    std::uint16_t k = 0;
    if (options_.mediump) k |= key::MEDIUMP;
    if (water_code && live_water_now()) k |= key::LIVE_WATER;
    if (water_code) k |= key::WATER_CODE;
    if (overlay) k |= key::OVERLAY_PASS;
    if (edge && water_code) k |= key::EDGE_MIST;
    if (is_cheap) k |= key::CHEAP_GROUND;
    if (blocks.edges && !is_cheap) k |= key::NAT_EDGES;
    if (blocks.tone && !is_cheap) k |= key::NAT_TONE;
    // Needs the baked road texture as well as the switch, as a map without a bake has only a
    // single texel in `Paths`.
    if (blocks.paths && path_bake && !is_cheap) k |= key::NAT_PATHS;
    if (blocks.detail && !is_cheap) k |= key::NAT_DETAIL;
    return k;
}

// Finds a compiled variant or compiles it on first use, keeping at most `VARIANTS` entries and
// evicting the one unused for longest. Nothing is returned for a variant that does not compile,
// and `draw_layer` then draws nothing.
std::optional<gfx::Material> TerrainLayer::variant(std::uint16_t k) {
    auto list = variants_.borrow();
    const std::uint64_t frame = clock::DRAW_FRAME.load();
    for (Variant& v : *list) {
        if (v.key != k) continue;
        // The frame of a failed entry is not renewed, so it ages and leaves the list before
        // variants in use.
        if (!v.material) return std::nullopt;
        v.frame = frame;
        return v.material;
    }
    // An evicted failure stays failed.
    if (failed_.contains(k)) return std::nullopt;
    // Makes room before compiling, so the list with the new entry never passes the limit.
    while (list->size() + 1 > VARIANTS) {
        auto oldest =
            std::min_element(list->begin(), list->end(),
                             [](const Variant& a, const Variant& b) { return a.frame < b.frame; });
        list->erase(oldest);
    }
    auto made = shaders_.variant(k);
    if (!made) {
        diag::log("terrain shader (variant " + std::to_string(k) + "): " + made.error());
        // Recorded apart from the list so that eviction does not lead to another compile and
        // another log line.
        failed_.insert(k);
        list->push_back({k, std::nullopt, frame});
        return std::nullopt;
    }
    list->push_back({k, *made, frame});
    return *made;
}

std::vector<std::uint16_t> TerrainLayer::variant_keys() {
    auto list = variants_.borrow();
    std::vector<std::uint16_t> out;
    for (const Variant& v : *list) out.push_back(v.key);
    return out;
}

gfx::Vec2 TerrainLayer::base_size() const {
    if (const auto base = render_cache::base_pixels()) return *base;
    return {static_cast<float>(gfx::drawable_width()), static_cast<float>(gfx::drawable_height())};
}

// Converts a shift in screen units into pixels of the base picture, with y turned round. A shift
// of (10, 5) in an 800 x 600 window over a 1600 x 1200 base gives (20, -10). The lower bound of 1
// avoids dividing by zero when the window has no size.
gfx::Vec2 TerrainLayer::cache_shift_uniform(gfx::Vec2 screen, gfx::Vec2 shift) const {
    return {screen.x * shift.x / std::max(gfx::screen_width(), 1.0f),
            -screen.y * shift.y / std::max(gfx::screen_height(), 1.0f)};
}

// Read by the cached ground copy and by the water crossfade, so both move by the same amount. It
// stays in force until set again.
void TerrainLayer::set_cache_shift(gfx::Vec2 shift) {
    ground_.borrow()->shift = shift;
}

std::optional<gfx::RenderTarget> TerrainLayer::ground_picture() {
    auto g = ground_.borrow();
    return g->targets[g->current];
}

// Carries out the part of the plan that concerns targets and hands the painting to the caller. No
// plan means the size is out of range or a target is missing, and the caller then has no cached
// picture to use.
std::optional<GroundPlan> TerrainLayer::ground_target(std::uint64_t view_key,
                                                      std::optional<Scroll> scroll,
                                                      bool water_baked, std::uint32_t water_frame) {
    const gfx::Vec2 size = base_size();
    const auto W = static_cast<std::int32_t>(std::lround(size.x));
    const auto H = static_cast<std::int32_t>(std::lround(size.y));
    const GroundLook now = look();
    auto g = ground_.borrow();
    const auto step = plan_ground(*g, W, H, now, view_key, scroll, water_baked, water_frame);
    if (!step) return std::nullopt;
    if (step->new_pair) {
        for (auto& t : g->targets) {
            t = gfx::RenderTarget::make(static_cast<std::uint32_t>(W),
                                        static_cast<std::uint32_t>(H), gfx::Filter::Linear);
            // A target that could not be made is left empty. It is not tried again until the size
            // changes, and until then plans that need it return nothing.
            if (!*t) t.reset();
        }
        // Two targets at four bytes a pixel: 1920 x 1080 counts 16,588,800 bytes.
        mem_probe::set_texture("ground cache", std::uint64_t(W) * std::uint64_t(H) * 8);
    }
    // The water pictures were drawn with the old look too, so they go as well;
    // `water_picture_prepare` makes their targets again when next needed.
    if (step->look_changed) {
        auto pictures = pictures_.borrow();
        pictures->targets = {};
        pictures->has_picture = false;
        pictures->crossfade = false;
    }
    switch (step->kind) {
        case PlanKind::Fill:
            GROUND_FILLS.fetch_add(1);
            break;
        case PlanKind::Moving:
            GROUND_MOVING.fetch_add(1);
            break;
        case PlanKind::Scroll:
            GROUND_SCROLLS.fetch_add(1);
            break;
        default:
            break;
    }
    // `plan_ground` has already flipped `current` for a scroll, so this is the target to paint and
    // the other one holds the picture to shift.
    const auto& target = g->targets[g->current];
    if (!target) return std::nullopt;
    GroundPlan plan;
    plan.kind = step->kind;
    plan.target = *target;
    if (step->kind == PlanKind::Scroll) {
        const auto& old = g->targets[g->current ^ 1u];
        if (!old) return std::nullopt;
        plan.old = *old;
        plan.shift = step->shift;
        plan.strips = step->strips;
        plan.refresh = step->refresh;
    }
    return plan;
}

// Returns a target when a new water picture must be painted now with the `WaterPicture` pass.
// Nothing returned has two meanings told apart by `on`: false means the overlay draws its water
// directly, true that the kept pictures still serve. It must run before the overlay is drawn,
// because it also sets the time that the blend uses.
std::optional<gfx::RenderTarget> TerrainLayer::water_picture_prepare(
    std::span<const std::uint8_t> cells, std::uint32_t w, std::uint32_t h, const MapExtras& extras,
    std::optional<std::int64_t> time_ms, std::uint64_t view_key) {
    const std::uint32_t n = water::interval();
    const float s = water::scale();
    // Water drawn every frame at full size gains nothing from an extra picture, so that setup
    // takes the direct path.
    const bool reduced = n > 1 || s < 1.0f;
    if (!live_water_now() || !reduced || !crossfade_) {
        pictures_.borrow()->on = false;
        return std::nullopt;
    }
    const auto textures = this->cells(cells, w, h, extras);
    if (!textures) {
        pictures_.borrow()->on = false;
        return std::nullopt;
    }
    const gfx::Vec2 base = base_size();
    // The lower bound of 1 keeps a tiny window or scale from asking for a target without pixels.
    const std::array<std::uint32_t, 2> size = {
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(base.x * s))),
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(base.y * s)))};
    // A change in any of these means the kept pictures show something else. The targets are
    // reused, but the next picture starts without a blend.
    std::uint64_t key = mix(0, view_key);
    key = mix(key, size[0]);
    key = mix(key, size[1]);
    key = mix(key, float_bits(s));
    key = mix(key, textures->weather_seed);
    key = mix(key, extras.flow.size());
    const double now = time_ms ? static_cast<double>(*time_ms) / 1000.0 : 0.0;

    auto p = pictures_.borrow();
    p->on = true;
    p->scale = s;
    p->now = now;
    if (p->size != size) {
        p->targets = {};
        p->size = size;
        p->has_picture = false;
    }
    if (p->key != key) {
        p->key = key;
        p->has_picture = false;
    } else if (p->has_picture && n >= 2 && p->skipped + 1 < n) {
        // With an interval of 4, `skipped` goes from 0 to 3 over three calls and the fourth
        // paints, so one call in four makes a picture.
        ++p->skipped;
        return std::nullopt;
    }
    if (!p->has_picture) {
        // The first picture after a reset has no valid partner, so it is shown alone.
        p->crossfade = false;
    } else {
        // The new picture replaces the older of the two, and the one that was current becomes the
        // start of the blend.
        p->current ^= 1u;
        p->t_prev = p->t_cur;
        p->crossfade = true;
    }
    auto& target = p->targets[p->current];
    if (!target) {
        target = gfx::RenderTarget::make(size[0], size[1], gfx::Filter::Linear);
        if (!*target) {
            target.reset();
            return std::nullopt;
        }
        mem_probe::set_texture("water pictures", 8 * std::uint64_t{size[0]} * size[1]);
    }
    p->t_cur = now;
    p->has_picture = true;
    p->skipped = 0;
    return *target;
}

// Sends each pass to its way of drawing. Empty or oversized maps, and cells that do not match the
// size, draw nothing.
void TerrainLayer::draw(std::span<const std::uint8_t> cells, std::uint32_t w, std::uint32_t h,
                        const DrawView& view, TerrainPass pass, const MapExtras& extras) {
    if (w == 0 || h == 0 || w > MAX_DRAW_SIDE || h > MAX_DRAW_SIDE ||
        !map_bytes(cells.size(), w, h))
        return;
    const gfx::Rect& dest = view.dest;
    switch (pass) {
        case TerrainPass::WaterPicture: {
            // The picture is painted as an overlay into a smaller target, and its scale is passed
            // on so that the sampling scales match the fewer pixels.
            const float scale = pictures_.borrow()->scale;
            draw_layer(cells, w, h, view, TerrainPass::Overlay, extras, scale);
            return;
        }
        case TerrainPass::Overlay: {
            if (crossfade_) {
                std::optional<gfx::Texture> prev, cur;
                float mix_k = 1.0f;
                gfx::Vec2 shift{};
                {
                    auto p = pictures_.borrow();
                    if (p->on) {
                        const auto& c = p->targets[p->current];
                        // Without a crossfade both samplers get the same picture, so the mix has
                        // no effect.
                        const auto& o = p->crossfade ? p->targets[p->current ^ 1u] : c;
                        if (c && o) {
                            cur = c->texture();
                            prev = o->texture();
                            // The blend starts at 0 when the new picture is made and reaches 1
                            // after the span that separated the two. With pictures at 10.0 s and
                            // 10.1 s, a time of 10.05 s would clamp to 0 and 10.15 s gives 0.5. If
                            // time stood still or ran back, the mix stays at 1 and the division by
                            // zero is avoided.
                            if (p->crossfade && p->t_prev < p->t_cur)
                                mix_k = static_cast<float>(std::clamp(
                                    (p->now - p->t_cur) / (p->t_cur - p->t_prev), 0.0, 1.0));
                        }
                    }
                }
                if (cur) {
                    shift = ground_.borrow()->shift;
                    const gfx::Vec2 screen = base_size();
                    gfx::Material& m = *crossfade_;
                    m.set_texture("Prev", *prev);
                    m.set_texture("Cur", *cur);
                    m.set_uniform("Mix", mix_k);
                    m.set_uniform("ScreenSize", screen);
                    m.set_uniform("Shift", cache_shift_uniform(screen, shift));
                    draw_with(m, *cur, dest);
                    return;
                }
            }
            const auto& v = view.view;
            const bool finite = std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) &&
                                std::isfinite(v[3]);
            // The direct overlay can be skipped when no water is in view. That does not hold with
            // an edge, because the border fog is drawn in this pass too, nor for a view with NaN
            // or infinity, which gives no usable cell range.
            if (!view.edge && finite) {
                const auto clampi = [](double a, std::int64_t lo, std::int64_t hi) {
                    return static_cast<std::int64_t>(
                        std::clamp<double>(a, static_cast<double>(lo), static_cast<double>(hi)));
                };
                // The range is widened by a cell beyond the rounding: a view from 3.2 to 7.5 tests
                // columns 2 to 9. Clamping comes before the cast, since converting a double too
                // large for the integer type is undefined.
                const std::int64_t x0 = clampi(std::floor(v[0]) - 1, 0, w - 1);
                const std::int64_t x1 = clampi(std::ceil(v[2]) + 1, 0, w - 1);
                const std::int64_t y0 = clampi(std::floor(v[1]) - 1, 0, h - 1);
                const std::int64_t y1 = clampi(std::ceil(v[3]) + 1, 0, h - 1);
                // The low four bits of a cell are its terrain code, and codes 0, 1 and 2 count as
                // water. The search stops at the first one.
                bool water = false;
                for (std::int64_t y = y0; y <= y1 && !water; ++y)
                    for (std::int64_t x = x0; x <= x1; ++x)
                        if ((cells[static_cast<std::size_t>(y * w + x)] & 15) < 3) {
                            water = true;
                            break;
                        }
                if (!water) return;
            }
            draw_layer(cells, w, h, view, pass, extras, 1.0f);
            return;
        }
        case TerrainPass::Cached: {
            std::optional<gfx::Texture> picture;
            gfx::Vec2 shift{};
            {
                auto g = ground_.borrow();
                if (const auto& t = g->targets[g->current]) picture = t->texture();
                shift = g->shift;
            }
            // With no copy shader or no target, this pass draws nothing and does not fall back to
            // a direct draw.
            if (!ground_copy_ || !picture) return;
            const gfx::Vec2 screen = base_size();
            gfx::Material& m = *ground_copy_;
            m.set_texture("Ground", *picture);
            m.set_uniform("ScreenSize", screen);
            m.set_uniform("Shift", cache_shift_uniform(screen, shift));
            draw_with(m, *picture, dest);
            return;
        }
        case TerrainPass::Full:
        case TerrainPass::Ground:
            draw_layer(cells, w, h, view, pass, extras, 1.0f);
            return;
    }
}

// Draws the map itself with a terrain shader over the destination. `s` is the size of the target
// relative to the base picture: 1 on the normal path, below 1 for a reduced water picture. It sees
// only the Full, Ground and Overlay passes, because `draw` turns `WaterPicture` into Overlay.
void TerrainLayer::draw_layer(std::span<const std::uint8_t> cells, std::uint32_t w, std::uint32_t h,
                              const DrawView& view, TerrainPass pass, const MapExtras& extras,
                              float s) {
    const auto textures = this->cells(cells, w, h, extras);
    if (!textures) return;
    const bool water_code = pass == TerrainPass::Full || pass == TerrainPass::Overlay;
    const bool live = water_code && live_water_now();
    const bool border = view.edge && water_code;
    std::optional<gfx::Material> material;
    if (options_.new_terrain) {
        material = variant(variant_key(pass, textures->path_bake, view.edge));
    } else {
        material = old_;
    }
    if (!material) return;
    gfx::Material& m = *material;

    // Set at each draw, so a change of the smoothing option takes effect without building the
    // atlas again.
    atlas_.set_filter(trailer::RUNTIME.slot().smooth_textures ? gfx::Filter::Linear
                                                              : gfx::Filter::Nearest);
    if (options_.new_terrain) {
        m.set_texture("Neighbours", textures->neighbours);
        m.set_texture("Flow", textures->flow);
        m.set_texture("Noise", noise_);
        m.set_texture("Bank", textures->bank);
        m.set_texture("Paths", textures->paths);
    } else {
        m.set_texture("Cells", textures->cells);
    }
    m.set_texture("Atlas", atlas_);
    m.set_texture("SnowByCode", snow_);
    // When no water frame is used, the atlas is bound in its place. The sampler then has a texture
    // and `water_size` is not zero in the divisions below.
    const bool frame_bound = view.animated && water_code && !water_.empty();
    const gfx::Texture& water_tex =
        frame_bound ? water_[ka::atlas::water_frame(view.time_ms) % water_.size()] : atlas_;
    m.set_texture("Water", water_tex);

    const gfx::Rect& d = view.dest;
    const auto& v = view.view;
    const float vw = v[2] - v[0];
    const float vh = v[3] - v[1];
    const gfx::Vec2 water_size = water_tex.size();
    const bool holiday = holiday::look();
    const NaturalLook nat = natural_look();
    m.set_uniform("Holiday", holiday ? 1.0f : 0.0f);
    m.set_uniform("HolidayCheap", holiday::cheap_look() ? 1.0f : 0.0f);
    m.set_uniform("WaterOn", frame_bound ? 1.0f : 0.0f);
    m.set_uniform("WaterSize", water_size);
    // Target pixels per texel of a tile. A destination 800 wide showing 10 cells gives 80 pixels a
    // cell; with 64-pixel cells that is 1.25, or 0.625 at s = 0.5. `WaterScale` is the same
    // measure for a water frame that spans three cells.
    m.set_uniform("AtlasScale",
                  gfx::Vec2{s * d.w / (view.cell_px.x * vw), s * d.h / (view.cell_px.y * vh)});
    m.set_uniform("WaterScale", gfx::Vec2{3.0f * s * d.w / (water_size.x * vw),
                                          3.0f * s * d.h / (water_size.y * vh)});
    m.set_uniform("View", gfx::Vec4{v[0], v[1], v[2], v[3]});
    m.set_uniform("MapSize", gfx::Vec2{static_cast<float>(w), static_cast<float>(h)});
    m.set_uniform("CellPx", view.cell_px);
    m.set_uniform("Tile", tile_);
    m.set_uniform("Slot", slot_);
    m.set_uniform("AtlasSize", atlas_.size());
    const gfx::Vec3 fog = fog_colour();
    m.set_uniform("Edge", gfx::Vec4{border ? 1.0f : 0.0f, fog.x, fog.y, fog.z});
    m.set_uniform("Ramp", gfx::Vec2{5.0f, 7.0f});
    m.set_uniform("Clock", view.animated ? clock_value(view.time_ms, holiday) : 0.0f);
    m.set_uniform("Overlay", pass == TerrainPass::Overlay ? 1.0f : 0.0f);
    m.set_uniform("LiveWater", live ? 1.0f : 0.0f);
    // The zoom, where 1 means a cell is drawn at its own pixel size. Fine detail is gone at 0.45
    // and below, half there at 0.575 and full from 0.7. A zoom that is not finite, as from a view
    // of no width, gets full detail.
    const float z = (d.w / vw) / view.cell_px.x;
    m.set_uniform("Detail", std::isfinite(z)
                                ? smoothstep01(std::clamp((z - 0.45f) * 4.0f, 0.0f, 1.0f))
                                : 1.0f);
    m.set_uniform("Glint", glint(daylight::LAST_HOUR.slot()));
    const NatTune& t = nat.tune;
    m.set_uniform("NatS", t.nat_s);
    m.set_uniform("NatShore", t.nat_shore);
    m.set_uniform("NatFreq", t.nat_freq);
    m.set_uniform("NatH", t.nat_h);
    m.set_uniform("NatTone", t.nat_tone);
    m.set_uniform("NatTonePeriod", t.nat_tone_period);
    m.set_uniform("NatPathW", t.nat_path_w);
    m.set_uniform("NatPathSoft", t.nat_path_soft);
    m.set_uniform("NatWarp", t.nat_warp);
    m.set_uniform("NatWarpFreq", t.nat_warp_freq);
    m.set_uniform("DetAmp", t.det_amp);
    m.set_uniform("DetScale", t.det_scale);
    m.set_uniform("PathPx", d.w / vw);
    const daylight::Rgb sky = daylight::sky_rgb();
    m.set_uniform("Sky", gfx::Vec3{sky.r, sky.g, sky.b});

    // The atlas is passed because the draw call needs some texture; the other ones reach the
    // shader through the material.
    draw_with(m, atlas_, d);
}

// Collects what `make` needs from the installed art. A code whose picture cannot be read stays
// empty and gets its fallback colour, and missing water frames are logged and leave the water
// without them.
std::shared_ptr<TerrainLayer> build_for(const ka_art::KaArt& art) {
    Surfaces surfaces;
    for (std::uint8_t code = 0; code < 16; ++code) {
        auto picture = ka::atlas::terrain_texture(art.install, code);
        if (picture) surfaces[code] = std::move(*picture);
    }
    std::vector<ka::gfx::Image> frames;
    if (auto got = ka::atlas::water_frames(art.install)) {
        frames = std::move(*got);
    } else {
        ka_art::log_art("water frames", got.error().message());
    }
    LayerPorts ports;
    ports.textures = &art.textures();
    ports.limit = art.texture_limit();
    return TerrainLayer::make(std::move(ports), surfaces, FALLBACK_COLOURS, frames);
}

TerrainLayer* layer_of(const ka_art::KaArt& art) {
    // The builder has to be registered before the layer is asked for, so that `terrain_layer` can
    // use it. Repeated calls register the same function again.
    ka_art::KaArt::set_terrain_builder(&build_for);
    return art.terrain_layer();
}

}  // namespace ui::terrain
