/*
 * Draws the fog texture over the map in the look chosen by the map switches: flat, drifting clouds
 * or layered billows. `draw` takes the look's material, fills its uniforms through `set_common`
 * and, for the moving looks, `set_moving`, binds a noise texture and draws; without a material it
 * mostly falls back to the fog texture as it is. Materials and noise textures sit in per-thread
 * cells and are made on demand. The shaders, the baked textures and `clock_of` share one repeat of
 * 64 lattice points and 6400 seconds, so they must be changed together.
 */
#include "ui/map/sky/mist.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/text_case.h"
#include "base/utf8.h"
#include "gfx/draw.h"
#include "gfx/vertex_source.h"
#include "gfx/window.h"
#include "ui/core/display.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/draw/sharp.h"

namespace ui::mist {

namespace {

// What the three fragment stages share: the darkness of the fog, fully dark
// past the texture when the draw is open there.
constexpr std::string_view HEAD = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying lowp vec4 vcolor;
varying highp vec2 uv;
uniform sampler2D Texture;
uniform vec3 Light;
uniform vec3 MistRgb;
uniform float Open;

float darkness() {
    if (Open > 0.5 && (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0)) return 1.0;
    return texture2D(Texture, uv).a;
}
)";

// Darkness from 0.995 up becomes fully opaque, so nearly dark fog lets no ground shine through;
// below that the alpha is the darkness itself.
constexpr std::string_view PLAIN_BODY = R"(
void main() {
    float d = darkness();
    float alpha = d >= 0.995 ? 1.0 : d;
    gl_FragColor = vec4(MistRgb * Light, alpha * vcolor.a);
}
)";

// The pattern is laid out in fog texels (uv * FogSize), so it stays with the map when the view
// moves. Two noise channels at different scales, the second turned by about 37 degrees so their
// grids do not line up, form the density; its difference to a point two texels away gives the
// relief. The factor 4 * d * (1 - d) disturbs the alpha at the fog's edge but not where d is 0 or
// 1: d = 0.5 ranges from 0.25 to 0.75. The dither of half a colour level hides banding.
constexpr std::string_view CLOUD_BODY = R"(
uniform vec2 FogSize;
uniform float Clock;
uniform sampler2D NoiseTex;

float density(vec2 q) {
    float masses = texture2D(NoiseTex, (q / 32.0 + vec2(0.01, 0.0) * Clock) / 64.0).r;
    vec2 r = q / 13.0;
    r = vec2(0.7986 * r.x - 0.6018 * r.y, 0.6018 * r.x + 0.7986 * r.y);
    float puffs = texture2D(NoiseTex, (r + vec2(-0.02, 0.01) * Clock + vec2(0.37, 0.61)) / 64.0).g;
    return 0.6 * masses + 0.4 * puffs;
}

void main() {
    vec2 p = uv * FogSize;
    float bank = (sin(0.045 * dot(p, vec2(0.8, 0.6)) + 0.00098175 * Clock) +
                  0.8 * cos(0.031 * dot(p, vec2(-0.5, 0.87)) - 0.0019635 * Clock) +
                  0.6 * sin(0.017 * dot(p, vec2(0.9, -0.4)) + 0.0029452 * Clock)) / 2.4;
    float dn = density(p) + 0.25 * bank;
    float ds = density(p + 2.0 * vec2(-0.5547, -0.8321)) + 0.25 * bank;
    float top = smoothstep(0.42, 0.68, dn);
    float bump = clamp((dn - ds) * 10.0, -0.12, 0.12);
    float shade = clamp(0.84 + 0.20 * top + bump, 0.7, 1.08);
    vec3 tint = vec3(1.0 + 0.04 * bank, 1.0, 1.0 - 0.04 * bank);
    float d = darkness();
    float alpha = d >= 0.995 ? 1.0 : clamp(d + 0.5 * (top - 0.5) * d * (1.0 - d) * 4.0, 0.0, 1.0);
    vec3 q = fract(gl_FragCoord.xyx * 0.1031);
    q += dot(q, q.yzx + 33.33);
    float dither = fract((q.x + q.y) * q.z);
    gl_FragColor = vec4(MistRgb * shade * tint * Light + (dither - 0.5) / 255.0, alpha * vcolor.a);
}
)";

// With Sheet below 0 the first Sheets layers are averaged by weight: 2 takes layers 0 and 1. With
// Sheet at 0 or more that single layer is drawn as a thin veil, at most 0.42 opaque, halved as
// Lift reaches 1.2 and faded out within two texels of the fog's border. The loop runs to a
// constant 4 with `continue` because this GLSL version need not support variable bounds. A layer
// costs 16 noise calls of four fetches each, 64 fetches a pixel.
constexpr std::string_view BILLOWS_BODY = R"(
uniform vec2 FogSize;
uniform float Clock;
uniform float Sheets;
uniform float Sheet;
uniform float Lift;
uniform sampler2D Lattice;

float hash(vec2 q) {
    vec4 t = texture2D(Lattice, (mod(q, 64.0) + 0.5) / 64.0);
    return (t.r * 255.0 + t.g * 255.0 / 256.0) / 256.0;
}

float noise(vec2 q) {
    vec2 i = floor(q);
    vec2 f = q - i;
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = hash(i);
    float b = hash(i + vec2(1.0, 0.0));
    float c = hash(i + vec2(0.0, 1.0));
    float d = hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

float fbm(vec2 q) {
    float v = 0.5 * noise(q);
    q = q * 2.0 + vec2(1.7, 9.2);
    v += 0.2 * noise(q);
    q = q * 2.0 + vec2(1.7, 9.2);
    v += 0.08 * noise(q);
    q = q * 2.0 + vec2(1.7, 9.2);
    v += 0.032 * noise(q);
    return v / 0.812;
}

float fbm2(vec2 q) {
    return (noise(q) * 0.5 + noise(2.0 * q + vec2(1.7, 9.2)) * 0.2) / 0.7;
}

void sheet_of(int i, out float scale, out float weight, out vec2 drift, out vec2 warp1,
              out vec2 warp2) {
    if (i == 0) {
        scale = 0.18; weight = 1.0;
        drift = vec2(0.10, 0.04); warp1 = vec2(0.07, -0.05); warp2 = vec2(-0.06, 0.08);
    } else if (i == 1) {
        scale = 0.33; weight = 0.8;
        drift = vec2(-0.08, 0.12); warp1 = vec2(-0.05, 0.09); warp2 = vec2(0.08, 0.04);
    } else if (i == 2) {
        scale = 0.6; weight = 0.6;
        drift = vec2(0.14, -0.10); warp1 = vec2(0.09, 0.06); warp2 = vec2(-0.07, -0.08);
    } else {
        scale = 1.1; weight = 0.4;
        drift = vec2(-0.18, -0.12); warp1 = vec2(-0.11, -0.07); warp2 = vec2(0.06, -0.10);
    }
}

void main() {
    vec2 p = uv * FogSize;
    vec3 light = normalize(vec3(-0.55, -0.65, 0.9));
    bool raised = Sheet >= 0.0;
    float shade_sum = 0.0;
    float weight_sum = 0.0;
    float wisp = 0.5;
    float warm = 0.5;
    float field = 0.5;
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        float fi = float(i);
        if (raised ? abs(fi - Sheet) > 0.5 : fi >= Sheets - 0.5) continue;
        float scale;
        float weight;
        vec2 drift;
        vec2 warp1;
        vec2 warp2;
        sheet_of(i, scale, weight, drift, warp1, warp2);
        vec2 x = p * scale + Clock * drift;
        vec2 w = 1.2 * vec2(fbm2(x + Clock * warp1), fbm2(x + vec2(5.2, 1.3) + Clock * warp2));
        vec2 q = x + w;
        float h = fbm(q);
        float gx = (fbm(q + vec2(0.05, 0.0)) - h) / 0.05;
        float gy = (fbm(q + vec2(0.0, 0.05)) - h) / 0.05;
        vec3 n = normalize(vec3(-0.6 * gx, -0.6 * gy, 1.0));
        float s = clamp(0.9 + 1.2 * (dot(n, light) - light.z) + 0.25 * (h - 0.5), 0.65, 1.15);
        shade_sum += weight * s;
        weight_sum += weight;
        if (first) {
            wisp = clamp(0.5 + (h - 0.5) * 2.0, 0.0, 1.0);
            warm = clamp((w.x / 1.2 - 0.5) * 2.0, 0.0, 1.0);
            field = h;
            first = false;
        }
    }
    float shade = shade_sum / max(weight_sum, 0.001);
    vec3 tint = mix(vec3(0.96, 1.0, 1.06), vec3(1.05, 1.0, 0.94), warm);
    vec3 colour = MistRgb * shade * tint;
    float d = darkness();
    float alpha;
    if (raised) {
        float rise = clamp(Lift / 1.2, 0.0, 1.0);
        vec2 inside = min(uv, 1.0 - uv) * FogSize;
        float rim = smoothstep(0.0, 2.0, min(inside.x, inside.y));
        alpha = d * 0.42 * (1.0 - 0.5 * rise) * smoothstep(0.44, 0.72, field) * rim;
    } else {
        alpha = d >= 0.995 ? 1.0 : clamp(d + 0.5 * (wisp - 0.5) * d * (1.0 - d) * 4.0, 0.0, 1.0);
    }
    gl_FragColor = vec4(colour * Light, alpha * vcolor.a);
}
)";

// The three uniforms declared in HEAD come with every material; `extra` and `samplers` must carry
// the names that the body declares.
gfx::MaterialParams params_of(std::vector<gfx::UniformDesc> extra,
                              std::vector<std::string> samplers) {
    using gfx::UniformType;
    gfx::MaterialParams params;
    params.uniforms = {
        {"Light", UniformType::Vec3}, {"MistRgb", UniformType::Vec3}, {"Open", UniformType::Float}};
    params.uniforms.insert(params.uniforms.end(), extra.begin(), extra.end());
    params.textures = std::move(samplers);
    // Source times alpha plus target times one minus alpha, so the shaders write colours that are
    // not multiplied by alpha.
    const gfx::BlendState over{gfx::Equation::Add, gfx::BlendFactor::SourceAlpha,
                               gfx::BlendFactor::OneMinusSourceAlpha};
    params.pipeline.color_blend = over;
    params.pipeline.alpha_blend = over;
    return params;
}

MaterialResult load(std::string_view body, std::vector<gfx::UniformDesc> extra,
                    std::vector<std::string> samplers) {
    // HEAD must come first: GLSL wants #version before everything else, and the bodies call its
    // `darkness`.
    const std::string fragment = std::string(HEAD) + std::string(body);
    return gfx::load_material(gfx::vertex_source({"vcolor", "highp", true}), fragment,
                              params_of(std::move(extra), std::move(samplers)));
}

// CELL is a template argument, so each look compiles into its own cell; `look` just names the
// shader in the error message.
template <const local::Local<MaterialCell>& CELL>
std::optional<gfx::Material> get(MaterialResult (*loader)(), std::string_view look) {
    return sharp::get_or_compile<CELL>("mist: the " + std::string(look) + " shader does not load: ",
                                       loader);
}

// Bakes and uploads when the cell is empty, otherwise returns the kept texture. The reference
// points into the cell and must not be held after the cell is emptied. `side` has to match the
// size `bake` fills, four bytes a texel.
const gfx::Texture& texture_in(const local::Local<std::optional<gfx::Texture>>& cell,
                               std::vector<std::uint8_t> (*bake)(), std::uint32_t side,
                               bool noise) {
    std::optional<gfx::Texture>& tex = cell.slot();
    if (!tex) {
        const std::vector<std::uint8_t> bytes = bake();
        gfx::Texture made = gfx::Texture::make(side, side, bytes,
                                               noise ? gfx::Filter::Linear : gfx::Filter::Nearest);
        // Smooth noise is sampled between texels and past its edge, so it gets linear filtering,
        // repeat and mipmaps. The lattice stays on nearest: its numbers are split over two bytes,
        // and blending neighbours would garble them.
        if (noise) {
            made.set_wrap(gfx::Wrap::Repeat);
            made.set_mipmaps(true);
        }
        tex = std::move(made);
    }
    return *tex;
}

// floor(v) as a 32-bit integer, saturating, NaN as 0.
std::int32_t floor_i32(float v) {
    if (!(v == v)) return 0;
    const float f = std::floor(v);
    // Both limits are powers of two and exact in float; casting a value outside them to an integer
    // is undefined in C++.
    if (f <= -2147483648.0f) return INT32_MIN;
    if (f >= 2147483648.0f) return INT32_MAX;
    return static_cast<std::int32_t>(f);
}

// A pseudo-random value in [0, 1) for one lattice point. The mask with 63 repeats the lattice
// every 64 points, for negative indexes too: -1 becomes 63. The final mix has at most 24 bits,
// which a float holds exactly, so the product stays below 1.
float corner(std::int32_t i, std::int32_t j, std::uint32_t s) {
    const std::uint32_t a = ((static_cast<std::uint32_t>(i) & 63u) * 668265261u) ^ s;
    const std::uint32_t b = (static_cast<std::uint32_t>(j) & 63u) * 374761393u;
    std::uint32_t m = a ^ b;
    m = (m ^ (m >> 15)) * 739982445u;
    m = m ^ (m >> 12);
    m = m * 695872825u;
    return static_cast<float>((m >> 8) ^ (m >> 23)) * (1.0f / 16777216.0f);
}

// Runs from 0 to 1 with slope and curvature 0 at both ends, so neighbouring noise cells join
// without visible seams; 0.5 stays 0.5.
float fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Also the fallback when a shader does not load: the fog still covers the map, but without the
// light and the mist colour.
void draw_bare(const gfx::Texture& fog, gfx::Rect dest, const std::optional<gfx::Rect>& source) {
    gfx::DrawTextureParams params;
    params.dest_size = gfx::Vec2{dest.w, dest.h};
    params.source = source;
    gfx::draw_texture_ex(fog, dest.x, dest.y, gfx::WHITE, params);
}

// The uniforms and textures must be set on m beforehand. The default material is restored
// afterwards, or later draws would run through the fog shader.
void draw_with(gfx::Material& m, const gfx::Texture& fog, gfx::Rect dest,
               const std::optional<gfx::Rect>& source) {
    gfx::gl_use_material(m);
    draw_bare(fog, dest, source);
    gfx::gl_use_default_material();
}

// Sets the uniforms declared in HEAD, which all three shaders need. The mist colour follows this
// thread's GROUND_LUMA.
void set_common(gfx::Material& m, MistMode look, const gfx::Texture& fog,
                const std::optional<gfx::Rect>& source, gfx::Vec3 light) {
    m.set_uniform("Light", light);
    m.set_uniform("MistRgb", colour(look, GROUND_LUMA.slot()));
    m.set_uniform("Open", open_of(fog, source));
}

// For the cloud and billow materials; the plain one declares neither uniform.
void set_moving(gfx::Material& m, const gfx::Texture& fog) {
    m.set_uniform("FogSize", fog.size());
    m.set_uniform("Clock", clock_of(map_anim::now()));
}

}  // namespace

// Case and outer spaces do not matter, so " Billow " gives Billows. Unknown words and an empty
// text give Off.
MistMode parse(std::string_view text) {
    const std::string word = base::ascii::lower(base::unicode::trim(text));
    if (word == "1" || word == "clouds") return MistMode::Clouds;
    if (word == "flat" || word == "simple") return MistMode::Flat;
    if (word == "billow" || word == "billows") return MistMode::Billows;
    return MistMode::Off;
}

std::optional<MistMode> env_mode::parse_env(env::Raw raw) {
    // An unset variable gives none, which differs from a set but unknown word, read as Off.
    if (!raw) return std::nullopt;
    return parse(*raw);
}

gfx::Vec3 colour(MistMode look, std::optional<float> ground_luma) {
    const bool white = look == MistMode::Clouds;
    const gfx::Vec3 base = white ? CLOUD_WHITE : GREY_BLUE;
    if (!ground_luma) return base;
    // NaN reads as no light: clamp would pass it through.
    const float l = *ground_luma == *ground_luma ? std::clamp(*ground_luma, 0.0f, 1.0f) : 0.0f;
    // Scales the base colour by the ground's brightness relative to the base's own: a ground at
    // half that brightness halves all three channels. A brighter ground can push channels past 1,
    // hence the clamps.
    const float k = l / (white ? CLOUD_WHITE_LUMA : GREY_BLUE_LUMA);
    return {std::clamp(base.x * k, 0.0f, 1.0f), std::clamp(base.y * k, 0.0f, 1.0f),
            std::clamp(base.z * k, 0.0f, 1.0f)};
}

float clock_of(double seconds) {
    constexpr std::int64_t PERIOD = 6'400'000;
    const double ms = std::trunc(seconds * 1000.0);
    std::int64_t whole = 0;
    // Values beyond the 64-bit range saturate, as the cast would be undefined for them; NaN
    // matches no branch and leaves 0.
    if (ms >= 9.2e18) {
        whole = INT64_MAX;
    } else if (ms <= -9.2e18) {
        whole = INT64_MIN;
    } else if (ms == ms) {
        whole = static_cast<std::int64_t>(ms);
    }
    // The remainder keeps the sign in C++, so adding PERIOD brings negative times into range: -1
    // ms becomes 6399.999 s.
    const std::int64_t r = ((whole % PERIOD) + PERIOD) % PERIOD;
    return static_cast<float>(static_cast<double>(r) / 1000.0);
}

// Blends the four lattice corners around the point, first along x, then along y. On a lattice
// point the result is that corner's own value. The seed is multiplied by a large odd constant so
// that small seeds such as 1 and 2 differ in many bits.
float value_noise(float x, float y, std::uint32_t seed) {
    const std::uint32_t s = seed * 0x9e3779b9u;
    const std::int32_t ix = floor_i32(x);
    const std::int32_t iy = floor_i32(y);
    const float ux = fade(x - std::floor(x));
    const float uy = fade(y - std::floor(y));
    // Wrapping neighbours: the lattice repeats every 64 points anyway.
    const auto next = [](std::int32_t v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + 1u);
    };
    const float a = corner(ix, iy, s);
    const float b = corner(next(ix), iy, s);
    const float c = corner(ix, next(iy), s);
    const float d = corner(next(ix), next(iy), s);
    const float top = a + (b - a) * ux;
    const float bottom = c + (d - c) * ux;
    const float v = top + (bottom - top) * uy;
    // A NaN or infinite coordinate makes the blend NaN, which clamp would let through; it gives 0
    // instead.
    return v == v ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Fills red and green with two independent noise fields, seeds 1 and 2, and leaves blue and alpha
// at 255. The cloud shader reads red for the large masses and green for the puffs.
std::vector<std::uint8_t> bake_noise() {
    constexpr std::size_t N = 1024;
    std::vector<std::uint8_t> out(N * N * 4, 255);
    std::vector<float> field(N * N);
    std::vector<float> pass(N * N);
    for (std::size_t channel = 0; channel < 2; ++channel) {
        const auto seed = static_cast<std::uint32_t>(channel + 1);
        // 1024 texels at 16 to a lattice cell span 64 cells, exactly the repeat of `corner`, so
        // the texture tiles without a seam.
        for (std::size_t y = 0; y < N; ++y)
            for (std::size_t x = 0; x < N; ++x)
                field[y * N + x] =
                    value_noise(static_cast<float>(x) / 16.0f, static_cast<float>(y) / 16.0f, seed);
        // A blur with weights 1, 2, 1 over 4, along the rows into `pass` and then down the columns
        // back into `field`. The second buffer is needed because a neighbour already overwritten
        // would spoil the sum. Indexes wrap, so column 0 reads column 1023 and the tiling
        // survives.
        for (std::size_t y = 0; y < N; ++y) {
            const float* row = &field[y * N];
            for (std::size_t x = 0; x < N; ++x)
                pass[y * N + x] =
                    0.25f * row[(x + N - 1) % N] + 0.5f * row[x] + 0.25f * row[(x + 1) % N];
        }
        for (std::size_t y = 0; y < N; ++y) {
            const float* up = &pass[((y + N - 1) % N) * N];
            const float* here = &pass[y * N];
            const float* down = &pass[((y + 1) % N) * N];
            for (std::size_t x = 0; x < N; ++x)
                field[y * N + x] = 0.25f * up[x] + 0.5f * here[x] + 0.25f * down[x];
        }
        // Stretches the channel to the full 0 to 255, because interpolation and blur narrow its
        // spread and the shader's thresholds work on the stretched values. The lower bound on the
        // range avoids dividing by zero for an even field.
        const auto [lo, hi] = std::minmax_element(field.begin(), field.end());
        const float low = *lo;
        const float range = std::max(*hi - low, 0.000001f);
        for (std::size_t i = 0; i < N * N; ++i) {
            const float v = std::round((field[i] - low) / range * 255.0f);
            out[i * 4 + channel] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
    }
    return out;
}

// Stores one pseudo-random number a lattice point as two bytes, finer than a single 8-bit channel
// allows: red the whole part of c, green its fraction. c = 128.25 gives 128 and 64, and the
// shader's `hash` restores (128 + 64 / 256) / 256 = 0.501.
std::vector<std::uint8_t> bake_lattice() {
    std::vector<std::uint8_t> out(64 * 64 * 4);
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            const float arg = static_cast<float>(x) * 127.1f + static_cast<float>(y) * 311.7f;
            const float h = std::sin(arg) * 43758.547f;
            // The upper limit just below 1 keeps c under 256, so its whole part fits a byte.
            float c = std::clamp(h - std::floor(h), 0.0f, 0.999999f) * 256.0f;
            const float whole = std::floor(c);
            std::uint8_t* p = &out[(std::size_t{y} * 64 + x) * 4];
            p[0] = static_cast<std::uint8_t>(whole);
            // A fraction close to 1 would round to 256 and wrap to 0 in the byte, hence the cap at
            // 255.
            p[1] = static_cast<std::uint8_t>(std::min(std::round((c - whole) * 256.0f), 255.0f));
            p[2] = 0;
            p[3] = 255;
        }
    }
    return out;
}

MaterialResult load_plain() {
    return load(PLAIN_BODY, {}, {});
}

MaterialResult load_cloud() {
    using gfx::UniformType;
    return load(CLOUD_BODY, {{"FogSize", UniformType::Vec2}, {"Clock", UniformType::Float}},
                {"NoiseTex"});
}

// `draw_billows` and `draw_raised` share this material, so both set all five of these uniforms
// before drawing.
MaterialResult load_billows() {
    using gfx::UniformType;
    return load(BILLOWS_BODY,
                {{"FogSize", UniformType::Vec2},
                 {"Clock", UniformType::Float},
                 {"Sheets", UniformType::Float},
                 {"Sheet", UniformType::Float},
                 {"Lift", UniformType::Float}},
                {"Lattice"});
}

// None when the shader does not load, so callers must test the result before use. The loader comes
// from this thread's LOADERS.
std::optional<gfx::Material> plain() {
    return get<PLAIN>(LOADERS.slot().plain, "plain");
}
std::optional<gfx::Material> cloud() {
    return get<CLOUD>(LOADERS.slot().cloud, "cloud");
}
std::optional<gfx::Material> billows() {
    return get<BILLOWS>(LOADERS.slot().billows, "billows");
}

const gfx::Texture& noise() {
    // A texture does not outlive its window's graphics context, so the cell is emptied on close
    // and the next call bakes again.
    gfx::empty_on_window_close<NOISE>();
    return texture_in(NOISE, bake_noise, 1024, true);
}
const gfx::Texture& lattice() {
    gfx::empty_on_window_close<LATTICE>();
    return texture_in(LATTICE, bake_lattice, 64, false);
}

// Tells the shader whether the source rectangle, in texels, leaves the fog texture: with a fog 100
// wide, x = 90 and w = 20 reach 110 and give 1. The shader then paints everything outside as fully
// dark instead of sampling beyond the edge. Without a source the whole texture is drawn and
// nothing lies outside.
float open_of(const gfx::Texture& fog, const std::optional<gfx::Rect>& source) {
    if (!source) return 0.0f;
    const gfx::Vec2 size = fog.size();
    const bool past = source->x < 0.0f || source->y < 0.0f || source->x + source->w > size.x ||
                      source->y + source->h > size.y;
    return past ? 1.0f : 0.0f;
}

void draw(const gfx::Texture& fog, gfx::Rect dest, std::optional<gfx::Rect> source,
          gfx::Vec3 light) {
    const MistMode look = display::map_switches().mist;
    switch (look) {
        case MistMode::Off:
            return;
        case MistMode::Flat: {
            std::optional<gfx::Material> m = plain();
            if (!m) return draw_bare(fog, dest, source);
            set_common(*m, look, fog, source, light);
            return draw_with(*m, fog, dest, source);
        }
        case MistMode::Clouds: {
            std::optional<gfx::Material> m = cloud();
            if (!m) return draw_bare(fog, dest, source);
            set_common(*m, look, fog, source, light);
            set_moving(*m, fog);
            m->set_texture("NoiseTex", noise());
            return draw_with(*m, fog, dest, source);
        }
        case MistMode::Billows:
            // Two layers instead of three cut the lattice fetches from 192 to 128 a pixel.
            return draw_billows(fog, dest, source,
                                display::DP.load(std::memory_order_relaxed) > 0.0f ? 2.0f : 3.0f,
                                light);
    }
}

void draw_billows(const gfx::Texture& fog, gfx::Rect dest, std::optional<gfx::Rect> source,
                  float sheets, gfx::Vec3 light) {
    std::optional<gfx::Material> m = billows();
    if (!m) return draw_bare(fog, dest, source);
    set_common(*m, MistMode::Billows, fog, source, light);
    set_moving(*m, fog);
    m->set_uniform("Sheets", sheets);
    // -1 selects the averaged layers. It has to be set here because `draw_raised` uses the same
    // shader with a layer number.
    m->set_uniform("Sheet", -1.0f);
    m->set_uniform("Lift", 0.0f);
    m->set_texture("Lattice", lattice());
    draw_with(*m, fog, dest, source);
}

// Draws one billow layer, on the given meshes or, when there are none, on the plain rectangle. A
// sheet of 2 picks the layer with index 2. With meshes, `dest` is not used and `source` still
// decides Open.
void draw_raised(const gfx::Texture& fog, gfx::Rect dest, std::optional<gfx::Rect> source,
                 std::span<const gfx::Mesh> meshes, float strength, float sheet, float lift,
                 gfx::Vec3 light) {
    std::optional<gfx::Material> m = billows();
    if (!m) {
        // Without the shader the meshes are left out, and the bare fog is drawn just for the plain
        // rectangle.
        if (meshes.empty()) draw_bare(fog, dest, source);
        return;
    }
    set_common(*m, MistMode::Billows, fog, source, light);
    set_moving(*m, fog);
    m->set_uniform("Sheets", strength);
    m->set_uniform("Sheet", sheet);
    m->set_uniform("Lift", lift);
    m->set_texture("Lattice", lattice());
    if (meshes.empty()) return draw_with(*m, fog, dest, source);
    // One material switch serves all the meshes, and the default returns after the last one, as in
    // `draw_with`.
    gfx::gl_use_material(*m);
    for (const gfx::Mesh& mesh : meshes) gfx::draw_mesh(mesh);
    gfx::gl_use_default_material();
}

}  // namespace ui::mist
