// What the map's water needs besides its shader: the switches that put live
// water on and set how often and how large its pictures are redrawn, the
// per-cell analyses behind the `Bank` and `Flow` textures (distance from the
// bank, wide water, river speed), the hash table behind the `Noise` texture
// and the wake trails of moving ships. The analyses are pure functions, run
// once per map.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "rules/map/flow.h"
#include "settings/choices.h"
#include "ui/core/switches.h"

namespace ui::water {

// MORVEK_LIVE_WATER: exactly "1" after trimming puts live water on even when
// the setting is off.
bool parse_on(env::Raw raw);
inline constinit const env::Once<bool> ENV_ON{"MORVEK_LIVE_WATER", parse_on};

// MORVEK_WATER_EVERY: a whole number 1 to 3 after trimming (one optional
// "+", digits only), the pictures' redraw interval in frames.
std::optional<std::uint32_t> parse_every(env::Raw raw);
inline constinit const env::Once<std::optional<std::uint32_t>> ENV_EVERY{"MORVEK_WATER_EVERY",
                                                                         parse_every};

// MORVEK_WATER_SCALE: a decimal number from 0.25 to 1.0 inclusive after
// trimming, the pictures' size as a share of the screen's.
std::optional<float> parse_scale(env::Raw raw);
inline constinit const env::Once<std::optional<float>> ENV_SCALE{"MORVEK_WATER_SCALE", parse_scale};

// The redraw interval of a rate (1, 2 or 3 frames) and the picture scale of
// a quality (1.0, 0.75 or 0.5).
std::uint32_t frame_interval(FrameRate rate);
float picture_scale(Quality quality);

// This thread's settings as the display follower mirrors them
// (`display::MapSwitches`), with the environment's overrides.
bool live();
std::uint32_t interval();
float scale();
// Whether the water goes through its pictures: only when they are redrawn
// less often than every frame or smaller than the screen; otherwise live
// water is drawn straight over the ground.
bool pictures_used();

// The largest bank distance: water that no bank reaches.
inline constexpr std::uint32_t FAR = 0xffffffffu;

// Per cell of a map's terrain codes (one byte a cell, row-major): 0 on land,
// on water (codes 0, 1 and 2; codes above 15 are land) the smallest number of
// king's-move steps to land or to just outside the map. Empty when the bytes
// are not w x h.
std::vector<std::uint32_t> bank_distance(std::span<const std::uint8_t> codes, std::int32_t w,
                                         std::int32_t h);

// Per cell, 1 for wide water: water within six steps, through water, of a
// cell more than five steps from any bank (lakes and the sea with their
// shores, not narrow rivers). Empty when the distances are not w x h.
std::vector<std::uint8_t> wide_water(std::span<const std::uint32_t> bank, std::int32_t w,
                                     std::int32_t h);

// Per cell, the drift speed of a river, 0 to 1: 0 without flow (a zero
// direction, or a cell beyond the field) or on wide water; faster by the
// bank. Empty when the bytes are not w x h.
std::vector<float> river_speed(std::span<const std::uint8_t> codes, std::int32_t w, std::int32_t h,
                               std::span<const rules::flow::Dir> flow);

// A repeating picture of w x h RGBA texels, stretched by whole texels to
// the next powers of two for a device that repeats only those sizes: texel
// (x, y) of the W x H answer is the picture's (x·w / W, y·h / H), so one
// period still spans the texture and its edges meet as the picture's do.
// Empty rgba when the bytes are not w x h or a side is 0 or above 4096.
struct Stretched {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};
Stretched stretched_to_powers_of_two(std::span<const std::uint8_t> rgba, std::uint32_t w,
                                     std::uint32_t h);

// The 64 x 64 lattice hash the shader's border fog computes, row-major.
inline constexpr std::int32_t NOISE_SIDE = 64;
std::array<std::uint8_t, 4096> noise_texels();

// One point of a wake: where the ship was (map units) and when (seconds).
struct WakePoint {
    float x = 0.0f;
    float y = 0.0f;
    double t = 0.0;
    bool operator==(const WakePoint&) const = default;
};

// The wake trails of the ships, by the ship's identity: the last points of
// each, oldest first.
struct Wakes {
    static constexpr std::size_t MOST = 12;
    static constexpr double SPACING = 0.12;  // seconds between two points

    std::unordered_map<std::uint64_t, std::deque<WakePoint>> trails;

    // Appends where the ship is now, when due; a time before the newest
    // point's (a replay or a reload went back) starts the trail afresh.
    void record(std::uint64_t ship, float x, float y, double now);
};

}  // namespace ui::water
