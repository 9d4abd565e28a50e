/*
 * Turns a seed and a day count into strengths for five kinds of weather and paints them over the
 * map in a single shader pass. Schedule hashes the day into target levels, and frame_levels eases
 * the levels kept in SHOWN towards them from frame to frame. Its result goes into WeatherParams
 * for draw, which finds the cells worth painting, turns them into a screen clip, fills the
 * uniforms and stretches one white texel over the destination. The menu snow takes the same draw
 * path with made-up parameters and one-texel masks in place of a map. The one-texel textures are
 * made on demand and dropped when the window closes.
 */
#include "ui/map/sky/weather.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/num.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "ui/core/switches.h"
#include "ui/display/display_follow.h"
#include "ui/draw/pan.h"
#include "ui/map/sky/holiday.h"

namespace ui::weather {

namespace {

// u in [0, 1) from the top 24 bits.
double top24_unit(std::uint64_t a) {
    // The shift leaves 24 bits, which a double holds exactly, so the largest result is
    // 16777215/16777216. In day_value a chance of 1 therefore always passes and a chance of 0
    // never does.
    return static_cast<double>(a >> 40) * (1.0 / 16777216.0);
}

// Cubic ease with zero slope at both ends, so a level leaves and reaches its day value without a
// kink. At t = 0.25 the weight is 0.1875 - 0.03125 = 0.15625.
float smooth_blend(float a, float b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const double s = 3.0 * t * t - 2.0 * t * t * t;
    return static_cast<float>(a + (b - a) * s);
}

// Every pattern moves a whole number of its cells in 32 s; a cell's hash is
// taken of its index reduced along that move (`loop_cell`), so the pattern
// after one loop is the pattern at its start.
constexpr std::string_view WEATHER_FRAGMENT = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying highp vec2 pix;
uniform sampler2D Texture;
uniform sampler2D Weather;
uniform sampler2D LowlandMask;
uniform sampler2D Fog;
uniform vec2 MapSize;
uniform vec3 HomRow0;
uniform vec3 HomRow1;
uniform vec3 HomRow2;
uniform float Snow;
uniform float SwampLevel;
uniform float LowlandLevel;
uniform float Heat;
uniform float Ash;
uniform float Phase;
uniform vec3 Tint;
uniform float Layers;
uniform float Sun;
uniform float Zoom;
uniform float RowHeight;
uniform float Menu;

const float W = 0.19634954;

float hash12(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}
vec2 hash22(vec2 p) {
    return vec2(hash12(p), hash12(p + vec2(41.3, 17.7)));
}

// The cell index taken back along the loop's move `d` (whole cells).
vec2 loop_cell(vec2 c, vec2 d) {
    if (d.x != 0.0) return c - floor((c.x + 0.5) / d.x) * d;
    if (d.y != 0.0) return c - floor((c.y + 0.5) / d.y) * d;
    return c;
}

float flakes(vec2 pixel, float cell, vec2 vel, float radius, float density, float seed,
             float sway) {
    vec2 q = pixel - vel * Phase;
    vec2 g = q / cell;
    vec2 c0 = floor(g);
    vec2 f = g - c0;
    vec2 side = vec2(f.x < 0.5 ? -1.0 : 1.0, f.y < 0.5 ? -1.0 : 1.0);
    vec2 loop = vel * 32.0 / cell;
    float swing = sway * smoothstep(0.3, 0.7, Zoom);
    float s = 0.0;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            vec2 c = c0 + vec2(float(i), float(j)) * side;
            vec2 k = loop_cell(c, loop);
            float h = hash12(k + seed);
            if (h > density) continue;
            vec2 centre = (c + 0.15 + 0.7 * hash22(k + seed + 3.7)) * cell;
            centre.x += sin(16.0 * W * Phase + 40.0 * h) * swing;
            float rho = radius * Zoom * (0.75 + 0.5 * fract(7.31 * h));
            s += 1.0 - smoothstep(0.55 * rho, rho, length(q - centre));
        }
    }
    return min(s, 1.0);
}

float streaks(vec2 pixel, float speed, float seed, float across, float down, float len,
              float extra, float density) {
    float u = pixel.x + 0.27 * pixel.y;
    float v = pixel.y - speed * Phase;
    vec2 c0 = floor(vec2(u / across, v / down));
    vec2 loop = vec2(0.0, -speed * 32.0 / down);
    float w = 0.6 * Zoom;
    float s = 0.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            vec2 c = c0 + vec2(float(i), float(j));
            float h = hash12(loop_cell(c, loop) + seed);
            if (h > density) continue;
            float uc = (c.x + 0.1 + 0.8 * fract(5.13 * h)) * across;
            float vc = (c.y + 0.1 + 0.8 * fract(9.71 * h)) * down;
            float l = (len + extra * fract(3.37 * h)) * Zoom;
            s += (1.0 - smoothstep(0.5 * w, w + 0.5, abs(u - uc))) *
                 smoothstep(vc - l, vc - l + 4.0, v) * (1.0 - smoothstep(vc - 1.0, vc + 1.0, v));
        }
    }
    return min(s, 1.0);
}

float gusts(vec2 pixel, float speed, float seed) {
    float u = pixel.y;
    float v = pixel.x + speed * Phase;
    vec2 c0 = floor(vec2(u / 14.0, v / 150.0));
    vec2 loop = vec2(0.0, speed * 32.0 / 150.0);
    float s = 0.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            vec2 c = c0 + vec2(float(i), float(j));
            float h = hash12(loop_cell(c, loop) + seed);
            if (h > 0.2) continue;
            float uc = (c.x + 0.2 + 0.6 * fract(5.13 * h)) * 14.0;
            float vc = (c.y + 0.1 + 0.8 * fract(9.71 * h)) * 150.0;
            float l = (30.0 + 30.0 * fract(3.37 * h)) * Zoom;
            s += (1.0 - smoothstep(0.6, 1.5, abs(u - uc))) * smoothstep(vc, vc + 6.0, v) *
                 (1.0 - smoothstep(vc + l - 6.0, vc + l, v));
        }
    }
    return min(s, 1.0);
}

float noise(vec2 q) {
    vec2 i = floor(q);
    vec2 f = q - i;
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = hash12(mod(i, 64.0));
    float b = hash12(mod(i + vec2(1.0, 0.0), 64.0));
    float c = hash12(mod(i + vec2(0.0, 1.0), 64.0));
    float d = hash12(mod(i + vec2(1.0, 1.0), 64.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}
float fbm2(vec2 q) {
    return (noise(q) * 0.5 + noise(2.0 * q + vec2(1.7, 9.2)) * 0.25) / 0.75;
}

vec4 cell_at(sampler2D t, vec2 i) {
    vec2 c = clamp(i, vec2(0.0), MapSize - 1.0);
    return texture2D(t, (c + 0.5) / MapSize);
}
// Bilinear between the four cells around p, each texel read at its centre.
vec4 by_hand(sampler2D t, vec2 p) {
    vec2 i = floor(p);
    vec2 f = p - i;
    vec4 a = cell_at(t, i);
    vec4 b = cell_at(t, i + vec2(1.0, 0.0));
    vec4 c = cell_at(t, i + vec2(0.0, 1.0));
    vec4 d = cell_at(t, i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

void main() {
    vec3 at = vec3(pix, 1.0);
    vec3 g = vec3(dot(HomRow0, at), dot(HomRow1, at), dot(HomRow2, at));
    if (abs(g.z) <= 1e-9) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec2 p = g.xy / g.z;
    p.y /= RowHeight;
    if (p.x < -0.5 || p.y < -0.5 || p.x >= MapSize.x - 0.5 || p.y >= MapSize.y - 0.5) {
        gl_FragColor = vec4(0.0);
        return;
    }
    float vis = 1.0;
    vec4 mask = vec4(1.0, 0.0, 0.0, 0.0);
    float low = 0.0;
    if (Menu < 0.5) {
        vis = 1.0 - texture2D(Fog, (p + 0.5) / MapSize).a;
        if (vis < 0.01) {
            gl_FragColor = vec4(0.0);
            return;
        }
        mask = by_hand(Weather, p);
        low = by_hand(LowlandMask, p).r;
    }
    vec3 ov = vec3(0.0);
    float oa = 0.0;
    float dark = 0.0;

    if (Snow > 0.01 && mask.r > 0.01) {
        float s = flakes(pix, 48.0, vec2(-30.0, 45.0), 2.6, 0.5 * Snow, 0.0, 4.0);
        if (Layers > 1.5) s += 0.9 * flakes(pix, 32.0, vec2(-20.0, 30.0), 1.7, 0.6 * Snow, 11.0, 3.0);
        if (Layers > 2.5) s += 0.7 * flakes(pix, 16.0, vec2(-10.0, 15.0), 1.1, 0.6 * Snow, 23.0, 1.5);
        float a = clamp(s * mask.r * vis, 0.0, 1.0);
        ov += vec3(0.98, 0.99, 1.0) * a;
        oa += a;
        float h = 0.07 * Snow * mask.r * vis;
        ov += vec3(0.95, 0.96, 1.0) * h;
        oa += h;
    }

    float rain = max(SwampLevel * mask.g, LowlandLevel * low);
    if (rain > 0.01) {
        float s = streaks(pix, 900.0, 0.0, 26.0, 96.0, 14.0, 12.0, 0.6);
        if (Layers > 2.5) s = max(s, 0.8 * streaks(pix, 1200.0, 5.0, 20.0, 80.0, 10.0, 10.0, 0.5));
        float a = clamp(s * rain * vis * 0.45, 0.0, 1.0);
        ov += vec3(0.80, 0.82, 0.85) * a;
        oa += a;
        dark += rain * 0.10 * vis;
        float c = 0.06 * rain * vis;
        ov += vec3(0.50, 0.60, 0.75) * c;
        oa += c;
    }

    if (Heat > 0.01 && mask.b > 0.01 && Sun > 0.001) {
        float hot = mask.b * Heat * Sun * vis;
        float wave = 0.06 * pix.y - 4.0 * W * Phase + 1.2 * sin(0.01 * pix.x + 2.0 * W * Phase);
        float band = 0.5 + 0.5 * sin(wave);
        float shimmer = band * band;
        float light = 0.22 * shimmer * hot;
        ov += vec3(1.0, 0.94, 0.8) * light;
        oa += light;
        dark += 0.04 * (1.0 - shimmer) * hot;
        float bleach = 0.10 * clamp((Heat - 0.5) * 2.0, 0.0, 1.0) * mask.b * Sun * vis;
        ov += vec3(1.0, 0.86, 0.56) * bleach;
        oa += bleach;
    }

    float heavy = clamp((Heat - 0.9) * 10.0, 0.0, 1.0);
    if (heavy > 0.0 && mask.b > 0.01) {
        float gate = smoothstep(0.5, 0.8, 0.5 + 0.5 * sin(4.0 * W * Phase));
        float g = heavy * gate * mask.b * vis;
        if (g > 0.001) {
            float sand = gusts(pix, 600.0, 3.0) * (Layers > 2.5 ? 1.0 : 0.6);
            float b = clamp(0.8 * sand * g, 0.0, 1.0);
            ov += vec3(0.86, 0.74, 0.46) * b;
            oa += b;
            float veil = smoothstep(0.45, 0.75, fbm2(vec2((pix.x - 240.0 * Phase) / 120.0,
                                                          pix.y / 160.0))) * g * 0.26;
            ov += vec3(0.82, 0.70, 0.48) * veil;
            oa += veil;
        }
    }

    if (Ash > 0.01 && mask.a > 0.01) {
        float s = flakes(pix, 32.0, vec2(4.0, -8.0), 2.4, (Layers > 2.5 ? 0.3 : 0.16) * Ash, 23.0,
                         2.0);
        float a = clamp(s * mask.a * vis * 0.85, 0.0, 1.0);
        ov += vec3(0.78, 0.74, 0.68) * a;
        oa += a;
        float ha = 0.05 * Ash * mask.a * vis;
        dark += ha;
        ov += vec3(0.62, 0.55, 0.48) * ha;
        oa += ha;
    }

    float A = clamp(oa, 0.0, 1.0);
    float D = clamp(dark, 0.0, 0.6);
    float alpha = 1.0 - (1.0 - A) * (1.0 - D);
    vec3 colour = alpha > 0.0001 ? ov / alpha : vec3(0.0);
    gl_FragColor = vec4(clamp(colour * Tint, 0.0, 1.0), alpha);
}
)";

}  // namespace

// The SplitMix64 step: unsigned arithmetic wraps by definition and each stage can be undone, so
// different inputs give different outputs. Having no state, it lets any day be computed in any
// order with the same result.
std::uint64_t split_mix(std::uint64_t x) {
    std::uint64_t z = x + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// The weather switch alone. frame_levels can still give snow while this is false, when the
// seasonal snow is running and snowfall is switched on.
bool on() {
    return display::map_switches().weather;
}

// Takes the day override from the environment along with the seed; when one is set, day_value
// answers for that day whatever day it is asked about.
Schedule Schedule::of(std::uint64_t seed) {
    return Schedule{env_day::ENV.get(), seed};
}

// Depends on nothing but the day, the kind, the seed and the override, so the same day gives the
// same weather at each call. The result is 0, 0.5 or 1.
float Schedule::day_value(std::uint64_t day, std::uint8_t kind) const {
    // Keeps the CHANCE lookup below within its bounds.
    if (kind >= KINDS) return 0.0f;
    if (fixed_day) day = static_cast<std::uint64_t>(*fixed_day);
    // The offset keeps kind numbers apart from low day numbers. Without it, day 3 and kind 3 would
    // hash alike and cancel in the exclusive or, leaving the bare seed.
    const std::uint64_t h = split_mix(day) ^ split_mix(kind + 0x5eed0000ull) ^ seed;
    const std::uint64_t a = split_mix(h);
    if (top24_unit(a) >= static_cast<double>(CHANCE[kind])) return 0.0f;
    // A second hash decides the strength, so it does not hang on how narrowly the first draw
    // passed. With a chance of 0.25, about 10% of days are full, 15% half and 75% without this
    // kind.
    const std::uint64_t b = split_mix(a ^ 0xbeefull);
    return top24_unit(b) < 0.4 ? 1.0f : 0.5f;
}

// The day's value through most of the day, blended with the neighbouring day's value within 1/48
// day of each boundary. Under a day override both sides are equal and the level stays constant.
float Schedule::level(double days, std::uint8_t kind) const {
    const std::int64_t n = base::sat_cast<std::int64_t>(std::floor(days));
    // NaN days: day 0, and no blend (every comparison below fails).
    const double f = days - static_cast<double>(n);
    // Negative days wrap to the top of the unsigned range. Day 0 minus 1 wraps to the same number
    // as a cast of -1, so the blend also joins up across day 0.
    const auto day = static_cast<std::uint64_t>(n);
    constexpr double EDGE = 1.0 / 48.0;
    // The blend spans 1/24 day centred on the boundary. At f = 0 its parameter is 1/48 * 24 = 0.5,
    // halfway between the two days.
    if (f < EDGE)
        return smooth_blend(day_value(day - 1, kind), day_value(day, kind), (f + EDGE) * 24.0);
    // The first half of the same blend, running from 0 to 0.5 as f goes from 47/48 to 1. It meets
    // the branch above at the midpoint, so the level does not jump when the day number changes.
    if (f > 1.0 - EDGE)
        return smooth_blend(day_value(day, kind), day_value(day + 1, kind),
                            (f - 1.0 + EDGE) * 24.0);
    return day_value(day, kind);
}

// Row-major matrix taking a screen point (x, y, 1) to the ground; a homography must already point
// that way. For a flat view of scale 2 and offset x 10, pixel x 40 lands on 40 * 0.5 + 10 = 30.
// The scale must not be zero.
std::array<float, 9> rows(const Projection& projection) {
    if (const auto* h = std::get_if<Homography>(&projection)) return h->h;
    const auto& f = std::get<FlatView>(projection);
    const float k = 1.0f / f.scale;
    return {k, 0.0f, f.offset.x, 0.0f, k, f.offset.y, 0.0f, 0.0f, 1.0f};
}

// Hands on the position from before the model matrix, so the ground mapping and the weather
// patterns work in the coordinates of the destination rectangle and do not shift with Model.
const std::string_view PASS_VERTEX = R"(#version 100
attribute vec3 position;
attribute vec2 texcoord;
attribute vec4 color0;
varying highp vec2 pix;
uniform mat4 Model;
uniform mat4 Projection;
void main() {
    gl_Position = Projection * Model * vec4(position, 1.0);
    pix = position.xy;
}
)";

// The texels of the closed window go with it.
void drop_texels() {
    // An emptied slot tests false in texel, which then makes the texture anew at its next use.
    for (const auto* slot : {&ONE, &NO_FOG, &MENU_SNOW, &MENU_NO_LOWLAND}) {
        slot->slot() = gfx::Texture{};
    }
}

// The colour counts just when the slot is empty, so each slot must be asked for with the same
// colour at each call. The reference points into the slot and turns into an empty texture once
// drop_texels has run.
const gfx::Texture& texel(const local::Local<gfx::Texture>& slot,
                          std::array<std::uint8_t, 4> rgba) {
    // The static initialiser registers the hook once, before the first texel is made.
    static const bool hooked = (gfx::on_window_close(drop_texels), true);
    (void)hooked;
    gfx::Texture& t = slot.slot();
    if (!t) t = gfx::Texture::make(1, 1, rgba, gfx::Filter::Nearest);
    return t;
}

// Sent as three rows because the shader takes the dot product of each with (pix, 1); the order
// must match the one rows gives.
void set_rows(gfx::Material& material, const Projection& projection) {
    const std::array<float, 9> r = rows(projection);
    material.set_uniform("HomRow0", gfx::Vec3{r[0], r[1], r[2]});
    material.set_uniform("HomRow1", gfx::Vec3{r[3], r[4], r[5]});
    material.set_uniform("HomRow2", gfx::Vec3{r[6], r[7], r[8]});
}

// The shader does not sample this texture; the stretched texel is there to make a quad that covers
// the destination. Uniforms and textures must be set before the call, and the default material is
// put back so that later drawing is unaffected.
void cover(const gfx::Material& material, const local::Local<gfx::Texture>& one, gfx::Rect dest) {
    gfx::gl_use_material(material);
    gfx::DrawTextureParams params;
    params.dest_size = gfx::Vec2{dest.w, dest.h};
    gfx::draw_texture_ex(texel(one, {255, 255, 255, 255}), dest.x, dest.y, gfx::WHITE, params);
    gfx::gl_use_default_material();
}

// Moves the shown levels towards the frame's target and returns them, or nothing when there is no
// weather to draw.
std::optional<Levels> frame_levels(const Schedule& schedule, double days, double now) {
    const bool seasonal = holiday::ON.slot() && holiday::MOD_RUNNING.slot();
    const bool snowfall = display::map_switches().snowfall;
    std::optional<Shown>& shown = SHOWN.slot();
    // Forgetting the levels here makes the weather start at its target when it is switched on
    // again, not fade from values of long ago.
    if (!on() && !(seasonal && snowfall)) {
        shown.reset();
        return std::nullopt;
    }
    Levels target{};
    for (std::uint8_t k = 0; k < KINDS; ++k) target[k] = schedule.level(days, k);
    // The seasonal snow replaces the schedule: snow is at least 0.6 and the four other kinds are
    // cleared.
    if (seasonal) {
        target = Levels{std::max(target[0], 0.6f), 0.0f, 0.0f, 0.0f, 0.0f};
    }
    // Comes after the seasonal step so that the snowfall switch also holds back the seasonal snow.
    if (!snowfall) target[0] = 0.0f;
    // On the first frame the previous levels are the target itself, so nothing fades in.
    const Shown before = shown.value_or(Shown{target, now});
    double e = now - before.time;
    // The negated test also catches NaN; a clock that runs backwards counts as no time passed.
    if (!(e > 0.0)) e = 0.0;
    // Caps a long pause at one second, which closes about 71% of the gap, so the weather still
    // changes visibly and does not jump.
    if (e > 1.0) e = 1.0;
    // Exponential approach with a time constant of 0.8 s. A step of 0.08 s leaves exp(-0.1), about
    // 0.905 of the gap, and two half steps leave the same, so the speed does not depend on the
    // frame rate.
    const double k = std::exp(-e / 0.8);
    Levels out{};
    for (std::size_t i = 0; i < KINDS; ++i) {
        const float p = before.levels[i];
        // The approach alone would creep towards the target without end; within 0.001 the level
        // takes the exact value, so faded weather reaches a true 0.
        out[i] = std::abs(target[i] - p) < 0.001f
                     ? target[i]
                     : static_cast<float>(p + (1.0 - k) * (target[i] - p));
    }
    // Stored even when nothing is returned below, so a level rising from 0 keeps its progress
    // between frames.
    shown = Shown{out, now};
    if (std::any_of(out.begin(), out.end(), [](float v) { return v > 0.001f; })) return out;
    return std::nullopt;
}

// The cells worth drawing: the union of the boxes of the active kinds, cut to the visible box and
// the map and padded by two cells. Boxes are half-open, and nothing is returned when no cell is
// left.
std::optional<Box> active_range(const Levels& levels, const MaskBoxes& boxes, const Box& visible,
                                gfx::Vec2 map_size) {
    // The box of each kind: snow, swamp, lowland, heat, ash.
    constexpr std::array<std::size_t, KINDS> PLANE{0, 1, 4, 2, 3};
    std::optional<Box> u;
    for (std::size_t k = 0; k < KINDS; ++k) {
        // The same 0.01 threshold as the shader's tests for snow and ash; the negated form also
        // skips a NaN level.
        if (!(levels[k] > 0.01f)) continue;
        // Boxes 0 to 3 follow the red, green, blue and alpha channels of the weather mask and box
        // 4 is the lowland mask, while levels put lowland third. Changing either order means
        // changing PLANE.
        const std::optional<Box>& b = boxes[PLANE[k]];
        if (!b) continue;
        if (!u) {
            u = *b;
        } else {
            u->x0 = std::min(u->x0, b->x0);
            u->y0 = std::min(u->y0, b->y0);
            u->x1 = std::max(u->x1, b->x1);
            u->y1 = std::max(u->y1, b->y1);
        }
    }
    if (!u || visible.x0 >= visible.x1 || visible.y0 >= visible.y1) return std::nullopt;
    if (u->x0 >= u->x1 || u->y0 >= u->y1) return std::nullopt;
    const auto mw = base::sat_cast<std::int64_t>(std::ceil(map_size.x));
    const auto mh = base::sat_cast<std::int64_t>(std::ceil(map_size.y));
    // The padding keeps the soft rim, since the shader reads the masks bilinearly and a cell's
    // value reaches towards its neighbours. A box from 10 to 20 seen through 0 to 15 gives 8 to
    // 17. The sums are 64-bit so that the padding cannot overflow.
    const std::int64_t x0 =
        std::max<std::int64_t>(0, std::int64_t{std::max(u->x0, visible.x0)} - 2);
    const std::int64_t y0 =
        std::max<std::int64_t>(0, std::int64_t{std::max(u->y0, visible.y0)} - 2);
    const std::int64_t x1 = std::min(mw, std::int64_t{std::min(u->x1, visible.x1)} + 2);
    const std::int64_t y1 = std::min(mh, std::int64_t{std::min(u->y1, visible.y1)} + 2);
    if (x0 >= x1 || y0 >= y1) return std::nullopt;
    return Box{base::sat_narrow<std::int32_t>(x0), base::sat_narrow<std::int32_t>(y0),
               base::sat_narrow<std::int32_t>(x1), base::sat_narrow<std::int32_t>(y1)};
}

// The screen rectangle around a range of cells, in physical pixels. Nothing means that no sound
// bound exists; draw then paints the whole destination unclipped, which costs more but looks the
// same.
std::optional<gfx::IRect> scissor_for(const Projection& projection, const Box& range,
                                      float row_height, const gfx::Rect& dest, float pixel_ratio) {
    const std::array<float, 9> r = rows(projection);
    std::array<double, 9> m{};
    // The inverse is worked out in double, as its differences of products would lose much
    // precision in float.
    for (std::size_t i = 0; i < 9; ++i) m[i] = r[i];
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    // A singular or non-finite matrix has no inverse to carry the corners back to the screen.
    if (!std::isfinite(det) || det == 0.0) return std::nullopt;
    // The adjugate over the determinant.
    const std::array<double, 9> inv{
        (m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
        (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
        (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
        (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
        (m[0] * m[4] - m[1] * m[3]) / det};
    // Cell i is centred on the whole number i and reaches half a cell to either side, so cells 8
    // to 17, end excluded, span 7.5 to 16.5. Rows are multiplied by row_height because the shader
    // divides by it.
    const double gx0 = range.x0 - 0.5;
    const double gx1 = range.x1 - 0.5;
    const double gy0 = (range.y0 - 0.5) * row_height;
    const double gy1 = (range.y1 - 0.5) * row_height;
    const std::array<std::array<double, 2>, 4> corners{
        {{gx0, gy0}, {gx1, gy0}, {gx0, gy1}, {gx1, gy1}}};
    double lx = std::numeric_limits<double>::infinity();
    double ly = lx;
    double hx = -lx;
    double hy = -lx;
    int sign = 0;
    for (const auto& c : corners) {
        const double x = inv[0] * c[0] + inv[1] * c[1] + inv[2];
        const double y = inv[3] * c[0] + inv[4] * c[1] + inv[5];
        const double w = inv[6] * c[0] + inv[7] * c[1] + inv[8];
        // A corner with w near zero projects towards infinity; the negated test turns NaN away
        // too.
        if (!(std::abs(w) >= 1e-9)) return std::nullopt;
        const int s = w > 0 ? 1 : -1;
        // Corners with w of both signs mean that the range crosses the horizon of the projection,
        // where the least and greatest corners no longer enclose its image.
        if (sign != 0 && s != sign) return std::nullopt;
        sign = s;
        lx = std::min(lx, x / w);
        hx = std::max(hx, x / w);
        ly = std::min(ly, y / w);
        hy = std::max(hy, y / w);
    }
    // One spare pixel on each side absorbs rounding before the rectangle is cut to the
    // destination.
    lx = std::max(lx - 1.0, double{dest.x});
    ly = std::max(ly - 1.0, double{dest.y});
    hx = std::min(hx + 1.0, double{dest.x} + dest.w);
    hy = std::min(hy + 1.0, double{dest.y} + dest.h);
    // Rounding down here and up below keeps pixels that are partly covered. At a ratio of 1.5, an
    // edge at 10.5 scales to 15.75 and starts at 15.
    const auto x0 = base::sat_cast<std::int32_t>(std::floor(lx * pixel_ratio));
    const auto y0 = base::sat_cast<std::int32_t>(std::floor(ly * pixel_ratio));
    const auto x1 = base::sat_cast<std::int32_t>(std::ceil(hx * pixel_ratio));
    const auto y1 = base::sat_cast<std::int32_t>(std::ceil(hy * pixel_ratio));
    // A range wholly outside the destination gives end edges before the start; the size then
    // becomes 0, not negative.
    return gfx::IRect{x0, y0, std::max(0, base::sat_narrow<std::int32_t>(std::int64_t{x1} - x0)),
                      std::max(0, base::sat_narrow<std::int32_t>(std::int64_t{y1} - y0))};
}

sharp::MaterialResult load() {
    gfx::MaterialParams params;
    using gfx::UniformType;
    // Names and types must match the shader's uniforms and the set_uniform calls in draw and
    // set_rows.
    params.uniforms = {
        {"MapSize", UniformType::Vec2},       {"HomRow0", UniformType::Vec3},
        {"HomRow1", UniformType::Vec3},       {"HomRow2", UniformType::Vec3},
        {"Snow", UniformType::Float},         {"SwampLevel", UniformType::Float},
        {"LowlandLevel", UniformType::Float}, {"Heat", UniformType::Float},
        {"Ash", UniformType::Float},          {"Phase", UniformType::Float},
        {"Tint", UniformType::Vec3},          {"Layers", UniformType::Float},
        {"Sun", UniformType::Float},          {"Zoom", UniformType::Float},
        {"RowHeight", UniformType::Float},    {"Menu", UniformType::Float},
    };
    params.textures = {"Weather", "LowlandMask", "Fog"};
    // The shader ends by dividing its summed colour by alpha, so the blending has to multiply by
    // alpha again.
    params.pipeline = gfx::alpha_blended();
    std::string fragment(WEATHER_FRAGMENT);
    // Lets the compile failure be provoked on purpose: the added line is not valid shader code.
    if (detail::BREAK_SOURCE.load()) fragment += "this does not compile\n";
    return gfx::load_material(PASS_VERTEX, fragment, params);
}

std::optional<gfx::Material> material() {
    return sharp::get_or_compile<MATERIAL>("weather: the shader does not compile: ", load);
}

// Cheap ways out come first: with no active cell in view, the material is not even asked for.
void draw(const WeatherParams& p) {
    const std::optional<Box> range = active_range(p.levels, p.boxes, p.visible, p.map_size);
    if (!range) return;
    // The display scale is asked for just when a window is open; otherwise one unit counts as one
    // pixel.
    const float ratio = gfx::window_open() ? gfx::dpi_scale() : 1.0f;
    const std::optional<gfx::IRect> clip =
        scissor_for(p.projection, *range, p.row_height, p.dest, ratio);
    std::optional<gfx::Material> m = material();
    // Leaves before the clip is applied, so apply_clip below stays paired with restore_scissor.
    if (!m) return;
    m->set_texture("Weather", p.weather_mask);
    m->set_texture("LowlandMask", p.lowland_mask);
    // Without fog a transparent texel stands in: its alpha of 0 gives a visibility of 1
    // everywhere.
    m->set_texture("Fog", p.fog ? *p.fog : texel(NO_FOG, {0, 0, 0, 0}));
    m->set_uniform("MapSize", p.map_size);
    set_rows(*m, p.projection);
    // The indices follow the order of the kinds: snow, swamp, lowland, heat, ash.
    m->set_uniform("Snow", p.levels[0]);
    m->set_uniform("SwampLevel", p.levels[1]);
    m->set_uniform("LowlandLevel", p.levels[2]);
    m->set_uniform("Heat", p.levels[3]);
    m->set_uniform("Ash", p.levels[4]);
    // Seconds within a 32 s loop. The shader's W is 2 pi / 32 and its sines use whole multiples of
    // it, while the patterns move whole cells: the large flakes shift by -30 * 32 / 48 = -20 cells
    // across and 30 down. A new speed or cell size must keep this, or the picture jumps when the
    // loop restarts.
    m->set_uniform("Phase", p.phase);
    m->set_uniform("Tint", p.tint);
    m->set_uniform("Layers", p.layers);
    m->set_uniform("Sun", p.sun);
    m->set_uniform("Zoom", p.zoom);
    m->set_uniform("RowHeight", p.row_height);
    // At 1 the shader skips the fog and mask reads and takes full snow cover and full visibility.
    m->set_uniform("Menu", p.menu ? 1.0f : 0.0f);
    if (clip) pan::apply_clip(*clip);
    cover(*m, ONE, p.dest);
    if (clip) pan::restore_scissor();
}

// Fills in everything but the two mask textures, which draw_menu_snow adds, so no texture is made
// here.
std::optional<WeatherParams> menu_snow_params(float width, float height, bool cheap, double now) {
    // Written as negations so that a NaN size is refused along with sizes below 1.
    if (!(width >= 1.0f) || !(height >= 1.0f)) return std::nullopt;
    WeatherParams p;
    // With scale 1 and no offset a ground cell is one pixel, so the map size is the screen size.
    p.projection = FlatView{1.0f, {0.0f, 0.0f}};
    p.map_size = {width, height};
    p.dest = {0.0f, 0.0f, width, height};
    const Box all{0, 0, base::sat_cast<std::int32_t>(std::ceil(width)),
                  base::sat_cast<std::int32_t>(std::ceil(height))};
    p.visible = all;
    // Snow alone has a box, matching the single level above zero below.
    p.boxes = MaskBoxes{all, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    p.levels = Levels{cheap ? 0.2f : 0.3f, 0.0f, 0.0f, 0.0f, 0.0f};
    // One layer draws just the large flakes; two add the middle ones, since the shader tests for
    // more than 1.5.
    p.layers = cheap ? 1.0f : 2.0f;
    double phase = std::fmod(now, 32.0);
    // fmod keeps the sign of its input, so -5 becomes 27. An infinite or NaN time gives NaN and
    // starts at 0.
    if (!(phase >= 0.0)) phase = std::isnan(phase) ? 0.0 : phase + 32.0;
    // Adding 32 to a tiny negative remainder can round to exactly 32, which is the start of the
    // loop.
    if (phase >= 32.0) phase = 0.0;
    p.phase = static_cast<float>(phase);
    p.tint = {1.0f, 1.0f, 1.0f};
    p.zoom = 1.0f;
    p.sun = 0.0f;
    p.row_height = 1.0f;
    p.menu = true;
    return p;
}

void draw_menu_snow(float width, float height, bool cheap, double now) {
    std::optional<WeatherParams> p = menu_snow_params(width, height, cheap, now);
    if (!p) return;
    // Full red and nothing else is the same mask the shader assumes in menu mode: snow everywhere,
    // no other kind.
    p->weather_mask = texel(MENU_SNOW, {255, 0, 0, 0});
    p->lowland_mask = texel(MENU_NO_LOWLAND, {0, 0, 0, 0});
    draw(*p);
}

}  // namespace ui::weather
