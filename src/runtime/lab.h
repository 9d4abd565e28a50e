// Process-wide switches for rendering experiments and measurements.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lab {

struct Flags {
    std::optional<std::int32_t> swap_interval;  // none: the default, 1
    bool replay_floor = false;
    bool gpu_finish = false;
    bool clear_targets = false;
    bool static_draw = false;

    bool operator==(const Flags&) const = default;

    // MORVEK_REPLAY_FLOOR, MORVEK_GPU_FINISH, MORVEK_CLEAR_TARGETS,
    // MORVEK_STATIC_DRAW (each by `on_from`) and MORVEK_SWAP_INTERVAL.
    static Flags from_env();

    // The names of the switches that are on, joined by ",":
    // "replay-floor,gpu-finish,swap-interval0,clear-targets,static-draw".
    std::string describe() const;
};

// A switch's value: unset or not valid UTF-8 is off; otherwise, trimmed and
// with ASCII letters lower-cased, "", "0", "false" and "off" are off and
// anything else is on.
bool on_from(std::optional<std::string_view> value);

// The swap interval's value: "0" or "1" once trimmed, else none.
std::optional<std::int32_t> swap_from(std::optional<std::string_view> value);

// Installs the switches; a change of the wanted swap interval (none = 1) is
// handed to the next `take_swap`.
void set(const Flags& flags);
Flags current();
// The swap interval once after each change, else none.
std::optional<std::int32_t> take_swap();

bool replay_floor();
bool gpu_finish();
bool clear_targets();
bool static_draw();

}  // namespace lab
