// The light of the world map from the hour of the frame: the colour that
// multiplies the scene and its night strength, the sky behind a bent
// horizon, how strongly the painted shadows show and, with shadows from the
// sun, the sun's and the moon's casts. The hour comes from the game clock
// (eased), a real-time cycle, a fixed hour or the environment. Pure
// arithmetic on one number plus a few per-thread statics that carry it
// between calls; `frame_light` runs first in each frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gfx/types.h"
#include "runtime/local.h"
#include "settings/choices.h"
#include "ui/core/switches.h"

namespace ui::lights {

// A light quality's text, trimmed and lower-cased: "high", "medium" or "low";
// none for anything else.
std::optional<Quality> parse(std::string_view text);

}  // namespace ui::lights

namespace ui::daylight {

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    bool operator==(const Rgb&) const = default;
};

// The light of an hour: the scene's colour and the night's strength, 0 by
// day, 1 at night.
struct Light {
    Rgb colour;
    float night = 0.0f;
    bool operator==(const Light&) const = default;
};

// The sun's and the moon's shadow casts: a unit direction on the ground, a
// length factor and a strength each.
struct Casts {
    gfx::Vec2 sun_dir;
    float sun_length = 0.0f;
    float sun_strength = 0.0f;
    gfx::Vec2 moon_dir;
    float moon_length = 0.0f;
    float moon_strength = 0.0f;
    bool operator==(const Casts&) const = default;
};

// The light preferences and the steady light are this thread's
// `display::MapSwitches` (`light_cycle`, `light_hour`, `light_mode`,
// `light_quality`, `shadows`, `steady`), which the display follower fills.

// MORVEK_LIGHT_HOUR: a finite number (trimmed); the light is always on at
// that hour, wrapped into 0..24, whatever the mode.
std::optional<float> parse_hour(env::Raw raw);
inline constinit const env::Once<std::optional<float>> ENV_HOUR{"MORVEK_LIGHT_HOUR", parse_hour};

// MORVEK_STEADY: trimmed "1" on, "0" off, anything else unset.
inline constexpr std::uint8_t UNSET = 2;
std::uint8_t parse_steady(env::Raw raw);
inline constinit const env::Once<std::uint8_t> ENV_STEADY{"MORVEK_STEADY", parse_steady};

// MORVEK_SHADOWS: trimmed "painted" (0) or "sun" (1), exact case; anything
// else unset.
std::uint8_t parse_shadows(env::Raw raw);
inline constinit const env::Once<std::uint8_t> ENV_SHADOWS{"MORVEK_SHADOWS", parse_shadows};

// MORVEK_LIGHT_QUALITY through `lights::parse`; unset or anything else leaves
// the setting in force.
std::optional<lights::Quality> parse_quality(env::Raw raw);
inline constinit const env::Once<std::optional<lights::Quality>> ENV_QUALITY{"MORVEK_LIGHT_QUALITY",
                                                                             parse_quality};

// An hour the trailer player holds the light at.
inline constinit local::Local<std::optional<float>> HOLD{[] { return std::optional<float>{}; }};
// Set by the trailer player while the hour runs continuously: the hour
// follows HOLD without easing and the sun turns smoothly.
inline constinit local::Local<bool> SWEEP{[] { return false; }};
// The eased hour of the game-clock mode, kept between frames.
inline constinit local::Local<std::optional<float>> SHOWN_HOUR{
    [] { return std::optional<float>{}; }};
// The hour of this frame's light; none while the light is off.
inline constinit local::Local<std::optional<float>> LAST_HOUR{
    [] { return std::optional<float>{}; }};

// The light of the frame, none while the light is off. `game_hour` is the
// game clock's minute of the day / 60, `real_time` the UI clock in seconds,
// `step` the frame's time step in seconds. Sets LAST_HOUR.
std::optional<Light> frame_light(float game_hour, double real_time, float step);
// The light of an hour.
Light lit(float hour);
// The sky colour for LAST_HOUR.
Rgb sky_rgb();
// The colour with the same hue and the luminance `y`; black stays black.
Rgb steady_rgb(Rgb c, float y);
// The strength of the painted shadows this frame; none while the light is
// off, 0 with shadows from the sun.
std::optional<float> frame_shadow_k();
// The casts of this frame, only while the light is on with shadows from the
// sun.
std::optional<Casts> frame_casts();

}  // namespace ui::daylight
