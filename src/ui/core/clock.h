// The UI clock's process-wide counters and its fixed step.
//
// A trailer shot run sets the fixed step once, before the window opens; the
// clock then advances by STEP a drawn frame instead of by wall time.
#pragma once

#include <atomic>
#include <cstdint>

namespace ui::clock {

// Seconds a frame while the fixed step is on.
inline constinit std::atomic<double> STEP{1.0 / 60.0};
// Frames drawn while the fixed step is on.
inline constinit std::atomic<std::uint64_t> FRAMES{0};
// True: the clock advances by STEP a drawn frame.
inline constinit std::atomic<bool> SHOT{false};
// Every frame drawn.
inline constinit std::atomic<std::uint64_t> DRAW_FRAME{0};

namespace fixed {
// The clock's fixed mode of snapshot runs, switched by the app shell.
inline constinit std::atomic<bool> FIXED{false};
}  // namespace fixed

// Whether the frame loop advances FRAMES: a shot run or the fixed mode.
inline bool fixed_step() {
    return SHOT.load() || fixed::FIXED.load();
}

// UI time in seconds: FRAMES x STEP on the fixed step, else the window's
// time since it opened (0 without a window).
double now();
// The last frame's length in seconds: STEP on the fixed step, else the
// window's frame time (0 without a window).
float frame_dt();

}  // namespace ui::clock
