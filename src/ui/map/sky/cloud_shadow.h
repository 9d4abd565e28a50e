// Cloud shadows: soft dark patches drifting over the explored ground by day,
// one full-view pass that multiplies the picture drawn. They drift slowly
// while the game clock stands and faster while game time runs; the share of
// ground in shadow is calibrated once from the mist's noise itself.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/material.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/draw/sharp.h"
#include "ui/map/sky/weather.h"

namespace ui::cloud_shadow {

// The environment's tuning (MORVEK_CLOUD_*), each clamped to its range.
struct Tuning {
    float dark = 0.25f;        // darkening at full cover
    float tint = 0.0f;         // from neutral towards a cool shadow
    float scale = 5.0f;        // cells per noise lattice unit
    float cover = 0.28f;       // share of the ground in shadow
    float soft = 0.15f;        // edge width in density units
    float block = 1.0f;        // block size in cells; 0 smooth
    float speed = 30.0f;       // cells a minute with the game clock still
    float run_factor = 3.0f;   // speed factor while game time runs
    float ease = 0.12f;        // time constant of the speed's change, seconds
    float run_window = 0.45f;  // seconds after game time last ran that count as running
    bool operator==(const Tuning&) const = default;
};

// Reads the ten variables now: unset, unparsable or non-finite values take
// the default.
Tuning tuning_from();

namespace tuning {
// The tuning of the process, read on first use.
struct Cell {
    const Tuning& get() const;
};
inline constexpr Cell TUNING{};
}  // namespace tuning

// The density of every fourth texel of the noise bytes (RGBA): 0.65 red +
// 0.35 green, each over 255.
std::vector<float> samples_of(std::span<const std::uint8_t> noise);
// The threshold at or above which a share `cover` of the densities lies;
// 0.5 with none.
float threshold_for_cover(std::vector<float> densities, float cover);

namespace calibrated {
// The threshold of the tuning's cover over the mist's noise, baked once.
struct Cell {
    float get() const;
};
inline constexpr Cell CALIBRATED{};
}  // namespace calibrated

// The drift of this thread's clouds.
struct Motion {
    std::optional<double> last_time;  // seconds
    std::optional<double> last_game;  // game hours
    std::optional<double> last_run;   // seconds: when game time last advanced
    double speed = 0.0;               // cells a minute
    std::array<double, 2> travel{};   // cells moved

    // One frame at map animation time `time` and game clock `game_hours`.
    void step(double time, double game_hours, const Tuning& tuning);
    // The noise offset of the travel: -travel / scale, kept in 0..64.
    gfx::Vec2 drift(float scale) const;
};

// What one pass draws.
struct CloudShadowParams {
    weather::Projection projection = weather::FlatView{};
    std::optional<gfx::Texture> fog;  // alpha: shown darkness; none: weather's NO_FOG
    gfx::Vec2 map_size;
    gfx::Rect dest;
    double time = 0.0;        // map animation seconds
    double game_hours = 0.0;  // game minutes / 60
    float row_height = 1.0f;
    float strength = 1.0f;  // daylight 0..1
};

// The pass is on (the display's `cloud_shadows` switch).
bool on();

inline constinit local::Local<sharp::MaterialCell> MATERIAL{[] { return sharp::MaterialCell{}; }};
inline constinit local::Local<Motion> MOTION{[] { return Motion{}; }};

sharp::MaterialResult load();
// MATERIAL's material, loaded once a thread; a failure is logged once.
std::optional<gfx::Material> material();

// Advances the drift and draws the pass with the process's tuning; nothing
// while the pass is off.
void draw(const CloudShadowParams& params);
// The same with a tuning of the caller's (the threshold stays the
// calibrated one).
void draw(const CloudShadowParams& params, const Tuning& tuning);

namespace detail {
// Tests only: a material loaded while set gets a fragment stage that fails.
inline constinit std::atomic<bool> BREAK_SOURCE{false};
}  // namespace detail

}  // namespace ui::cloud_shadow
