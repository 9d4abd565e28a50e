// The figures' idle clocks: which frame of its sheet a standing army, an
// idle ship or the hero's ship at rest shows at a given time. Pure
// functions of time, phase and the idle table.
#pragma once

#include <cstdint>

namespace rules::idle {

// The idle frame of a land figure 0 to 10 at `elapsed_ms` with its phase: one
// of 20 frames per 250 ms step, the step truncated toward 0 and held at 0
// before the phase; 0 for any other figure.
std::uint8_t idle_frame(std::uint8_t figure, std::int64_t elapsed_ms, std::int64_t phase_ms);

// An idle ship's rowing frame: 0 before its first 200 ms step, then the
// step's low three bits.
std::uint8_t ship_idle_frame(std::int64_t elapsed_ms, std::int64_t phase_ms);

// The hero's ship at rest, as an idle ship without a phase.
std::uint8_t hero_ship_idle_frame(std::int64_t elapsed_ms);

}  // namespace rules::idle
