/*
 * Turns one hour of the day into the map's light, sky colour and shadow strengths. `frame_light`
 * picks the hour, stores it in LAST_HOUR and hands it to `lit`; `sky_rgb`, `frame_shadow_k` and
 * `frame_casts` read the stored hour, so they must run after it in a frame. The curves rest on
 * `sun_sine`, the sun's height from -1 to 1. Values from the environment win over the thread's map
 * switches, and an empty LAST_HOUR means the light is off.
 */
#include "ui/map/sky/daylight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "base/text_case.h"
#include "base/utf8.h"
#include "ui/display/display_follow.h"

namespace ui::lights {

std::optional<Quality> parse(std::string_view text) {
    const std::string v = base::ascii::lower(base::unicode::trim(text));
    if (v == "high") return Quality::High;
    if (v == "medium") return Quality::Medium;
    if (v == "low") return Quality::Low;
    return std::nullopt;
}

}  // namespace ui::lights

namespace ui::daylight {
namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;
constexpr float STEADY_Y = 0.85f;
// The luminance of the noon sky 0.55, 0.7, 0.85: 0.11693 + 0.50064 + 0.06137.
constexpr float STEADY_SKY_Y = 0.6789400f;

// Does not clamp, so x must already lie in 0..1; 0.25 gives 0.15625.
float smoothstep(float x) {
    return x * x * (3.0f - 2.0f * x);
}

float clamp01(float x) {
    return std::clamp(x, 0.0f, 1.0f);
}

// Into 0 <= hour < 24.
float wrap_day(float hour) {
    float h = std::fmod(hour, 24.0f);
    if (h < 0.0f) h += 24.0f;
    // A tiny negative hour plus 24 can round to exactly 24 in float, which would leave the range.
    return h >= 24.0f ? 0.0f : h;
}

// Into (-12, 12].
float wrap_half(float diff) {
    // The shorter way round the clock: from 23 to 1 the difference -22 becomes 2.
    float m = std::fmod(diff, 24.0f);
    if (m > 12.0f) m -= 24.0f;
    if (m <= -12.0f) m += 24.0f;
    return m;
}

// The sun's height in the sky: -1 at midnight, 0 at 6 and 18, 1 at noon.
float sun_sine(float hour) {
    return std::sin((hour - 6.0f) * TAU / 24.0f);
}

// A bell curve over the sun's height: 0.7 at s = 0.08, just after sunrise and before sunset, and
// close to 0 at noon and midnight.
float twilight(float s) {
    const float k = (s - 0.08f) / 0.2f;
    return 0.7f * std::exp(-k * k);
}

// 0 up to s = -0.3 and 1 at noon; at 6 and 18 about 0.135.
float daylight_share(float s) {
    return smoothstep(clamp01((0.3f + s) / 1.3f));
}

bool steady_on() {
    const std::uint8_t env = ENV_STEADY.get();
    return env == UNSET ? display::map_switches().steady : env == 1;
}

ShadowMode shadow_mode() {
    const std::uint8_t env = ENV_SHADOWS.get();
    if (env == UNSET) return display::map_switches().shadows;
    return env == 1 ? ShadowMode::Sun : ShadowMode::Painted;
}

float luminance(Rgb c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

}  // namespace

std::optional<float> parse_hour(env::Raw raw) {
    if (!raw) return std::nullopt;
    const auto v = env::parse_f32(base::unicode::trim(*raw));
    // An infinite hour would turn into NaN in the fmod of `wrap_day`.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::uint8_t parse_steady(env::Raw raw) {
    if (!raw) return UNSET;
    const std::string_view v = base::unicode::trim(*raw);
    return v == "1" ? 1 : v == "0" ? 0 : UNSET;
}

std::uint8_t parse_shadows(env::Raw raw) {
    if (!raw) return UNSET;
    const std::string_view v = base::unicode::trim(*raw);
    return v == "sun" ? 1 : v == "painted" ? 0 : UNSET;
}

std::optional<lights::Quality> parse_quality(env::Raw raw) {
    if (!raw) return std::nullopt;
    return lights::parse(*raw);
}

std::optional<Light> frame_light(float game_hour, double real_time, float step) {
    const display::MapSwitches& prefs = display::map_switches();
    std::optional<float>& last = LAST_HOUR.slot();
    float hour = 0.0f;
    if (const auto& env = ENV_HOUR.get()) {
        hour = wrap_day(*env);
    } else if (prefs.light_mode == LightMode::GameClock) {
        const std::optional<float>& hold = HOLD.slot();
        std::optional<float>& shown = SHOWN_HOUR.slot();
        const float target = hold.value_or(game_hour);
        if (hold && SWEEP.slot()) {
            hour = *hold;
        } else if (shown) {
            const float m = wrap_half(target - *shown);
            const float o = std::fabs(m);
            // Gaps of up to one hour are followed at once and gaps over six are jumped; between
            // them the hour eases at 24 hours a second. Shown 22 with target 2 is a gap of 4, so a
            // step of 0.05 s moves it by 1.2, to 23.2.
            if (o > 6.0f || o <= 1.0f) {
                hour = target;
            } else {
                const float move = std::min(o, 24.0f * std::max(step, 0.0f));
                hour = *shown + (m < 0.0f ? -move : move);
            }
        } else {
            hour = target;
        }
        hour = wrap_day(hour);
        shown = hour;
    } else if (prefs.light_mode == LightMode::Cycle) {
        // `light_cycle` is the minutes a whole day takes, raised to at least 1 so the division
        // holds. With 10, second 150 is hour 6.
        const double day =
            static_cast<double>(std::max<std::uint32_t>(prefs.light_cycle, 1)) * 60.0;
        double h = std::fmod(real_time / day * 24.0, 24.0);
        if (h < 0.0) h += 24.0;
        hour = wrap_day(static_cast<float>(h));
    } else if (prefs.light_mode == LightMode::Fixed) {
        hour = static_cast<float>(prefs.light_hour % 24);
    } else {
        // The stored hour goes too, or the sky and the shadows would keep using the last one.
        last.reset();
        return std::nullopt;
    }
    last = hour;
    return lit(hour);
}

// Noon gives white and midnight about 0.5, 0.58, 0.82; twilight lowers green and, more strongly,
// blue, which warms the colour. Night is 1 up to s = -0.15 and 0 from s = 0.2, and the steady
// light leaves it alone.
Light lit(float hour) {
    const float s = sun_sine(hour);
    const float d = daylight_share(s);
    const float g = twilight(s);
    Light light;
    light.colour = {clamp01(0.5f + 0.5f * d), clamp01((1.0f - 0.2f * g) * (0.58f + 0.42f * d)),
                    clamp01((1.0f - 0.42f * g) * (0.82f + 0.18f * d))};
    if (steady_on()) light.colour = steady_rgb(light.colour, STEADY_Y);
    light.night = 1.0f - smoothstep(clamp01((s + 0.15f) / 0.35f));
    return light;
}

Rgb sky_rgb() {
    const std::optional<float>& hour = LAST_HOUR.slot();
    if (!hour) return {0.55f, 0.7f, 0.85f};
    const float s = sun_sine(*hour);
    const float d = daylight_share(s);
    const float e = twilight(s);
    const Rgb base{0.45f + 0.1f * d, 0.52f + 0.18f * d, 0.7f + 0.15f * d};
    Rgb sky{base.r + e * (0.95f - base.r), base.g + e * (0.7f - base.g),
            base.b + e * (0.45f - base.b)};
    if (steady_on()) sky = steady_rgb(sky, STEADY_SKY_Y);
    return sky;
}

// Scales to luminance y, then spreads what clamping lost over the channels that can still move.
// For 1, 0.2, 0 and y = 0.85 the scaled colour is 1, 0.478, 0 with luminance 0.554; the missing
// 0.296 divided by the weights of green and blue, 0.7874, adds 0.375 to both. Another round is
// needed when that step clamps a channel again.
Rgb steady_rgb(Rgb c, float y) {
    constexpr std::array<float, 3> WEIGHT = {0.2126f, 0.7152f, 0.0722f};
    const float l = luminance(c);
    if (l <= 0.000001f) return c;
    const float k = y / l;
    std::array<float, 3> ch = {clamp01(c.r * k), clamp01(c.g * k), clamp01(c.b * k)};
    for (int round = 0; round < 3; ++round) {
        const float delta = y - luminance({ch[0], ch[1], ch[2]});
        if (std::fabs(delta) < 0.0000001f) break;
        float w = 0.0f;
        std::array<bool, 3> moves{};
        for (std::size_t i = 0; i < 3; ++i) {
            moves[i] = delta > 0.0f ? ch[i] < 1.0f : ch[i] > 0.0f;
            if (moves[i]) w += WEIGHT[i];
        }
        // No channel can move, so y is out of reach and the division below would be by zero.
        if (w == 0.0f) break;
        for (std::size_t i = 0; i < 3; ++i)
            if (moves[i]) ch[i] = clamp01(ch[i] + delta / w);
    }
    return {ch[0], ch[1], ch[2]};
}

// 0.55 deep in the night, 1.15 with the sun at the horizon and 1 at noon, so the factor can exceed
// 1.
std::optional<float> frame_shadow_k() {
    const std::optional<float>& hour = LAST_HOUR.slot();
    if (!hour) return std::nullopt;
    if (shadow_mode() == ShadowMode::Sun) return 0.0f;
    const float s = sun_sine(*hour);
    const float l = smoothstep(std::min(std::max((s + 0.5f) * 2.0f, 0.0f), 1.0f));
    const float o = smoothstep(clamp01((std::max(s, 0.0f) - 0.3f) / 0.7f));
    return (0.6f - 0.15f * o) * l + 0.55f;
}

std::optional<Casts> frame_casts() {
    const std::optional<float>& hour = LAST_HOUR.slot();
    if (!hour || shadow_mode() != ShadowMode::Sun) return std::nullopt;
    const float h = *hour;
    const float e = sun_sine(h);
    // Morning hours move past 24 to make the night one run: 2 becomes 26. The moon fades in from
    // 19 to 20 and out from 29 to 30, which is 5 to 6.
    const float hh = h < 12.0f ? h + 24.0f : h;
    // In normal play the sun's shadows turn hour by hour.
    const float angle_hour = SWEEP.slot() ? h : std::floor(h);
    const float theta = (angle_hour - 6.0f) * TAU / 24.0f;
    Casts casts;
    casts.sun_dir = {-std::cos(theta), -std::sin(theta)};
    // 12 degrees at the horizon, 40 at noon; the max holds 12 through the night, so the tangent
    // stays above 0. Noon gives length 1.19, while 12 degrees gives 4.7, cut to 2.6.
    const float elevation =
        (12.0f + 28.0f * std::max(0.0f, std::sin(theta))) * std::numbers::pi_v<float> / 180.0f;
    casts.sun_length = std::clamp(1.0f / std::tan(elevation), 0.25f, 2.6f);
    casts.sun_strength = 0.9f * smoothstep(clamp01((e + 0.12f) / 0.22f));
    casts.moon_dir = {0.7071068f, -0.7071068f};
    casts.moon_length = 1.4616958f;
    casts.moon_strength =
        0.15f * smoothstep(clamp01(hh - 19.0f)) * (1.0f - smoothstep(clamp01(hh - 29.0f)));
    return casts;
}

}  // namespace ui::daylight
