// The rules' random generator: the older game's C runtime rand, so that the
// same state gives the same decisions. Every draw can be recorded on its
// thread together with the place in the source that asked for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <span>
#include <vector>

#include "runtime/local.h"

namespace ka::kam {
struct Object;
}

namespace rules::rng {

namespace trace {

// One recorded draw.
struct Draw {
    std::source_location at;  // the call site that asked for the draw
    std::uint32_t state = 0;  // the state before the draw
    std::int32_t n = 0;       // the bound (for a range, its span)
};

// This thread's draw log: none while recording is off (the start value).
inline constinit local::Local<std::optional<std::vector<Draw>>> DRAWS{
    [] { return std::optional<std::vector<Draw>>{}; }};

// Recording on with an empty log (an earlier log is dropped).
void start();
// The draws since the last start or take; recording stays on. Empty while
// recording is off.
std::vector<Draw> take();
// Recording off, the log dropped.
void stop();

}  // namespace trace

// What a save load spends: the armies' idle offsets, the generator after
// the last draw and the music draw's value.
struct SaveLoad;

struct Rng {
    // A new game starts at 1.
    std::uint32_t state = 1;

    // Records the draw, steps, and gives the value modulo n (the remainder
    // of truncated division); 0 for n = 0, still stepping and recording.
    std::int32_t random(std::int32_t n, std::source_location at = std::source_location::current());
    // A number from lo to hi, both included; lo when hi < lo. A span wider
    // than 32768 reaches only its first 32768 numbers.
    std::int32_t range(std::int32_t lo, std::int32_t hi,
                       std::source_location at = std::source_location::current());

    // The per-plant draws of a map load over a plant layer (see plant_layer):
    // each plant re-seeds the generator from its place and code and draws
    // three numbers, recorded when `record` is set. Gives whether the layer
    // held a plant; without one the generator is unchanged.
    bool jitter(std::int32_t width, std::span<const std::uint16_t> layer, bool record);

    // The idle offsets of a new game's armies (values 0 to 2999); records
    // nothing.
    static std::vector<std::int32_t> map_load_idle_offsets(std::int32_t width,
                                                           std::span<const std::uint16_t> layer,
                                                           std::size_t count);
    // The draws of a save load, recorded.
    static SaveLoad save_load_draws(std::int32_t width, std::span<const std::uint16_t> layer,
                                    std::size_t count);

    friend bool operator==(const Rng&, const Rng&) = default;

  private:
    // One unrecorded step: the new state's bits 16 to 30, 0 to 32767.
    std::int32_t next();
};

struct SaveLoad {
    std::vector<std::int32_t> offsets;
    Rng rng;
    std::int32_t music = 0;
};

// A tree's sideways sway at time_ms with its phase, in art pixels: a
// triangle wave from -2.5 to 2.5 over 51 steps of 70 ms. Times before 0
// step down (floor), never toward 0.
float tree_sway(std::int64_t time_ms, std::int32_t phase);

// The plant layer of a map: (width + 8) × (height + 2) cells in row order,
// kind × 256 + number where an object other than kinds 1 to 8 stands (the
// later of two on one cell), else 0. Cell y × (width + 8) + x; an index past
// the end is skipped. A map without cells, or with more than a map file may
// have (ka::kam::MAX_CELLS), gets an empty layer.
std::vector<std::uint16_t> plant_layer(std::int32_t width, std::int32_t height,
                                       std::span<const ka::kam::Object> objects);

}  // namespace rules::rng
