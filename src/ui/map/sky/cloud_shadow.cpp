/*
 * Darkens the map picture by multiplying it with a moving noise pattern computed per pixel in a
 * fragment shader. Each draw first advances this thread's Motion, turns its travel into a noise
 * offset, and then fills the uniforms and covers the destination. The tuning is read from the
 * environment once, and the noise density at which shadow begins is derived once from the noise
 * and the wanted cover. The density weights and the 64-unit period appear both in the C++ code and
 * in the shader, and have to agree.
 */
#include "ui/map/sky/cloud_shadow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gfx/draw.h"
#include "ui/core/switches.h"
#include "ui/display/display_follow.h"
#include "ui/map/sky/mist.h"

namespace ui::cloud_shadow {

namespace {

// A finite value out of range is clamped, while an unreadable or non-finite one takes the
// fallback: for the range 0 to 0.5 with fallback 0.25, "0.9" gives 0.5 but "inf" gives 0.25.
float tuned(const char* var, float fallback, float lo, float hi) {
    const env::Raw raw = env::read_var(var, false);
    if (!raw) return fallback;
    const std::optional<float> v = display::parse_float(*raw);
    if (!v || !std::isfinite(*v)) return fallback;
    return std::clamp(*v, lo, hi);
}

// White leaves the picture unchanged under the multiply blend, so pixels off the map, under full
// fog or without a ground point return it. The rows project a pixel to cell coordinates with cell
// centres on whole numbers, hence the 0.5 offsets. With Block above 0, density is taken at block
// centres and blended between four; the grid moves with Drift, so blocks travel with their clouds.
// Full cover with Dark 0.25 and Tint 0 gives 0.75; Tint 1 gives about 0.73, 0.75, 0.775.
// smoothstep needs distinct edges, so Soft must stay above 0.
constexpr std::string_view CLOUD_FRAGMENT = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying highp vec2 pix;
uniform sampler2D Texture;
uniform sampler2D Noise;
uniform sampler2D Fog;
uniform vec2 MapSize;
uniform vec3 HomRow0;
uniform vec3 HomRow1;
uniform vec3 HomRow2;
uniform float RowHeight;
uniform vec2 Drift;
uniform float Scale;
uniform float Dark;
uniform float Thresh;
uniform float Soft;
uniform float Tint;
uniform float Block;

float density(vec2 q) {
    return 0.65 * texture2D(Noise, q / 64.0).r +
           0.35 * texture2D(Noise, (2.0 * q + vec2(0.37, 0.61)) / 64.0).g;
}

void main() {
    vec3 at = vec3(pix, 1.0);
    vec3 g = vec3(dot(HomRow0, at), dot(HomRow1, at), dot(HomRow2, at));
    if (abs(g.z) <= 1e-9) {
        gl_FragColor = vec4(1.0);
        return;
    }
    vec2 p = g.xy / g.z;
    p.y /= RowHeight;
    if (p.x < -0.5 || p.y < -0.5 || p.x >= MapSize.x - 0.5 || p.y >= MapSize.y - 0.5) {
        gl_FragColor = vec4(1.0);
        return;
    }
    float vis = 1.0 - texture2D(Fog, (p + 0.5) / MapSize).a;
    if (vis < 0.01) {
        gl_FragColor = vec4(1.0);
        return;
    }
    float hw = 0.2 * Soft;
    float cover;
    if (Block > 0.0) {
        vec2 q = p + Drift * Scale;
        vec2 fc = q / Block - 0.5;
        vec2 i0 = floor(fc);
        vec2 f = fc - i0;
        float a = smoothstep(Thresh - hw, Thresh + hw, density((i0 + 0.5) * Block / Scale));
        float b = smoothstep(Thresh - hw, Thresh + hw,
                             density((i0 + vec2(1.0, 0.0) + 0.5) * Block / Scale));
        float c = smoothstep(Thresh - hw, Thresh + hw,
                             density((i0 + vec2(0.0, 1.0) + 0.5) * Block / Scale));
        float d = smoothstep(Thresh - hw, Thresh + hw,
                             density((i0 + vec2(1.0, 1.0) + 0.5) * Block / Scale));
        cover = mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
    } else {
        cover = smoothstep(Thresh - hw, Thresh + hw, density(p / Scale + Drift));
    }
    cover *= vis;
    vec3 shade = mix(vec3(1.0), vec3(1.08, 1.0, 0.9), Tint);
    gl_FragColor = vec4(vec3(1.0) - cover * Dark * shade, 1.0);
}
)";

}  // namespace

// The fallbacks repeat the initialisers of Tuning, so that a default Tuning equals the result with
// no variable set; change both together. The lower bound of scale keeps the divisions by it away
// from zero, while block may be 0 because the shader then takes its smooth branch.
Tuning tuning_from() {
    Tuning t;
    t.dark = tuned("MORVEK_CLOUD_DARK", 0.25f, 0.0f, 0.5f);
    t.tint = tuned("MORVEK_CLOUD_TINT", 0.0f, 0.0f, 1.0f);
    t.scale = tuned("MORVEK_CLOUD_SCALE", 5.0f, 2.0f, 64.0f);
    t.cover = tuned("MORVEK_CLOUD_COVER", 0.28f, 0.05f, 0.95f);
    t.soft = tuned("MORVEK_CLOUD_SOFT", 0.15f, 0.02f, 0.5f);
    t.block = tuned("MORVEK_CLOUD_BLOCK", 1.0f, 0.0f, 4.0f);
    t.speed = tuned("MORVEK_CLOUD_SPEED", 30.0f, 0.0f, 600.0f);
    t.run_factor = tuned("MORVEK_CLOUD_RUN_FACTOR", 3.0f, 0.0f, 10.0f);
    t.ease = tuned("MORVEK_CLOUD_EASE", 0.12f, 0.01f, 5.0f);
    t.run_window = tuned("MORVEK_CLOUD_RUN_WINDOW", 0.45f, 0.05f, 5.0f);
    return t;
}

// The static is filled on the first call, so later changes to the environment have no effect in
// this process.
const Tuning& tuning::Cell::get() const {
    static const Tuning t = tuning_from();
    return t;
}

std::vector<float> samples_of(std::span<const std::uint8_t> noise) {
    std::vector<float> out;
    out.reserve(noise.size() / 16 + 1);
    // A step of 16 bytes is four RGBA texels, and the test on i + 1 makes sure the green byte
    // exists: 64 bytes give samples at 0, 16, 32 and 48. The weights must match the shader's
    // density(), or the threshold no longer yields the wanted cover.
    for (std::size_t i = 0; i + 1 < noise.size(); i += 16)
        out.push_back(0.65f * float(noise[i]) / 255.0f + 0.35f * float(noise[i + 1]) / 255.0f);
    return out;
}

float threshold_for_cover(std::vector<float> densities, float cover) {
    if (densities.empty()) return 0.5f;
    std::sort(densities.begin(), densities.end());
    const float c = std::isnan(cover) ? 0.0f : std::clamp(cover, 0.0f, 1.0f);
    const std::size_t n = densities.size();
    // After sorting, the index skips the share left in light: 8 densities with cover 0.25 give
    // index 6, so entries 6 and 7 lie at or above the threshold. Cover 0 would give index 8, one
    // past the end, hence the min below.
    const auto at = static_cast<std::size_t>(std::floor(double(n) * (1.0 - double(c))));
    return densities[std::min(at, n - 1)];
}

float calibrated::Cell::get() const {
    // Baking and sorting happen on the first call, which bears the whole cost; later calls just
    // read the value.
    static const float threshold =
        threshold_for_cover(samples_of(mist::bake_noise()), tuning::TUNING.get().cover);
    return threshold;
}

void Motion::step(double time, double game_hours, const Tuning& tuning) {
    const double base = std::max(double{tuning.speed}, 0.0);
    // The first step has no earlier time to measure from, so it records the clocks and starts at
    // the base speed without moving.
    if (!last_time) {
        last_time = time;
        last_game = game_hours;
        speed = base;
        return;
    }
    const double e = time - *last_time;
    const double g = game_hours - last_game.value_or(game_hours);
    // Stored even when the step below is rejected, so that a jump of either clock costs one frame
    // and the next is measured from the new time.
    last_time = time;
    last_game = game_hours;
    double s = 0.0;
    // Time running backwards, or a game clock that goes back or leaps more than 12 hours, leaves s
    // at 0: the clouds stay put for that frame. The cap of 0.1 s keeps a long stall from throwing
    // them across the map.
    if (e >= 0.0 && std::isfinite(g) && g >= 0.0 && g <= 12.0) {
        if (g > 0.0) last_run = time;
        s = std::min(e, 0.1);
    }
    double target = base;
    // The window bridges frames in which the game clock did not advance, so that the target does
    // not flicker between the two speeds.
    if (last_run && time - *last_run <= double{tuning.run_window})
        target *= std::max(double{tuning.run_factor}, 0.0);
    // An exponential approach, so the result hardly depends on how time is cut into frames, and s
    // = 0 changes nothing. With ease 0.12 and s 0.1 about 0.565 of the gap closes: from 30 towards
    // 90 gives about 64.
    speed += (1.0 - std::exp(-s / std::max(double{tuning.ease}, 0.001))) * (target - speed);
    const double d = speed / 60.0 * s;
    // 0.8 and 0.6 form a direction of length 1, so the distance travelled is exactly d.
    travel[0] += d * 0.8;
    travel[1] += d * 0.6;
}

gfx::Vec2 Motion::drift(float scale) const {
    auto wrap = [&](double t) {
        // Negative because the shader adds the offset to the sampling point, which moves the
        // pattern the opposite way. fmod keeps the sign, so 64 is added: travel 10 at scale 5
        // gives -2, then 62. A tiny negative value can round up to 64 itself, which the last test
        // turns into 0.
        double v = std::fmod(-t / double{scale}, 64.0);
        if (!std::isfinite(v)) return 0.0f;
        if (v < 0.0) v += 64.0;
        if (v >= 64.0) v = 0.0;
        return static_cast<float>(v);
    };
    return {wrap(travel[0]), wrap(travel[1])};
}

bool on() {
    return display::map_switches().cloud_shadows;
}

sharp::MaterialResult load() {
    gfx::MaterialParams params;
    using gfx::UniformType;
    // The names must match the shader's declarations and those that draw sets; a new uniform has
    // to be added in each place.
    params.uniforms = {
        {"MapSize", UniformType::Vec2},    {"HomRow0", UniformType::Vec3},
        {"HomRow1", UniformType::Vec3},    {"HomRow2", UniformType::Vec3},
        {"RowHeight", UniformType::Float}, {"Drift", UniformType::Vec2},
        {"Scale", UniformType::Float},     {"Dark", UniformType::Float},
        {"Thresh", UniformType::Float},    {"Soft", UniformType::Float},
        {"Tint", UniformType::Float},      {"Block", UniformType::Float},
    };
    params.textures = {"Noise", "Fog"};
    // The frame times the shader's colour, alpha alike.
    const gfx::BlendState multiply{gfx::Equation::Add, gfx::BlendFactor::DestinationColor,
                                   gfx::BlendFactor::Zero};
    params.pipeline.color_blend = multiply;
    params.pipeline.alpha_blend = multiply;
    std::string fragment(CLOUD_FRAGMENT);
    if (detail::BREAK_SOURCE.load()) fragment += "this does not compile\n";
    return gfx::load_material(weather::PASS_VERTEX, fragment, params);
}

std::optional<gfx::Material> material() {
    return sharp::get_or_compile<MATERIAL>("cloud shadows: the shader does not compile: ", load);
}

void draw(const CloudShadowParams& p) {
    draw(p, tuning::TUNING.get());
}

void draw(const CloudShadowParams& p, const Tuning& t) {
    if (!on()) return;
    Motion& motion = MOTION.slot();
    // Stepped before the strength test, so the clouds drift on through the night. While the pass
    // is off nothing steps, and the gap then counts as 0.1 s at most.
    motion.step(p.time, p.game_hours, t);
    // Written as a negation so that a NaN strength also ends here.
    if (!(p.strength > 0.0f)) return;
    const gfx::Vec2 drift = motion.drift(t.scale);
    std::optional<gfx::Material> m = material();
    if (!m) return;
    m->set_texture("Noise", mist::noise());
    // Without a fog texture a texel of alpha 0 stands in, which the shader reads as fully visible
    // ground.
    m->set_texture("Fog", p.fog ? *p.fog : weather::texel(weather::NO_FOG, {0, 0, 0, 0}));
    m->set_uniform("MapSize", p.map_size);
    weather::set_rows(*m, p.projection);
    m->set_uniform("RowHeight", p.row_height);
    m->set_uniform("Drift", drift);
    m->set_uniform("Scale", t.scale);
    // Strength can weaken the shadow but not push it past the tuned darkness: 0.25 at strength 0.5
    // gives 0.125.
    m->set_uniform("Dark", t.dark * std::clamp(p.strength, 0.0f, 1.0f));
    m->set_uniform("Thresh", calibrated::CALIBRATED.get());
    m->set_uniform("Soft", t.soft);
    m->set_uniform("Tint", t.tint);
    m->set_uniform("Block", t.block);
    weather::cover(*m, weather::ONE, p.dest);
}

}  // namespace ui::cloud_shadow
