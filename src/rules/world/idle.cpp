/*
 * Turns a clock reading into a frame number without keeping state, so equal times give equal
 * frames. Land figures look a 250 ms step up in a table, while both kinds of ship count 200 ms
 * steps through one shared helper.
 */
#include "rules/world/idle.h"

#include <array>
#include <cstddef>

namespace rules::idle {

namespace {

using Row = std::array<std::uint8_t, 20>;

// One row per figure, one column per step. The empty rows are all zeros, so figures 0 to 3 stay on
// frame 0.
constexpr std::array<Row, 11> IDLE = {{
    {},
    {},
    {},
    {},
    {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 2, 2, 1, 1, 0, 0},
    {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2},
    {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 1, 1, 1, 1},
    {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 2, 2, 1, 1, 0, 0},
    {1, 1, 1, 1, 2, 2, 4, 4, 1, 1, 2, 2, 2, 2, 4, 4, 2, 2, 1, 1},
    {0, 0, 1, 1, 2, 2, 3, 4, 5, 5, 6, 0, 1, 1, 2, 2, 3, 4, 5, 5},
    {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 7, 7, 1, 1, 0, 0},
}};

// Sums and differences of clock values wrap rather than overflow.
std::int64_t wrapping_add(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t wrapping_sub(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

std::uint8_t rowing(std::int64_t t_ms) {
    const std::int64_t t = t_ms / 200;
    if (t < 1) return 0;
    // 1600 ms is step 8, and 8 & 7 = 0 starts the cycle again.
    return static_cast<std::uint8_t>(t & 7);
}

}  // namespace

std::uint8_t idle_frame(std::uint8_t figure, std::int64_t elapsed_ms, std::int64_t phase_ms) {
    if (figure >= IDLE.size()) return 0;
    const std::int64_t t = wrapping_sub(elapsed_ms, phase_ms) / 250;
    // Held at 0 before the remainder, which would otherwise be negative. Figure 5 at 2000 ms with
    // phase 250 is at step 7: frame 2.
    const auto index = static_cast<std::size_t>((t > 0 ? t : 0) % 20);
    return IDLE[figure][index];
}

std::uint8_t ship_idle_frame(std::int64_t elapsed_ms, std::int64_t phase_ms) {
    // The phase is added here, while idle_frame subtracts it.
    return rowing(wrapping_add(elapsed_ms, phase_ms));
}

std::uint8_t hero_ship_idle_frame(std::int64_t elapsed_ms) {
    return rowing(elapsed_ms);
}

}  // namespace rules::idle
