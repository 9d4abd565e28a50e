// Game controllers: opened as they are connected, read one at a time.
#pragma once

#include <cstdint>
#include <optional>

namespace gfx {

// One pad's sticks and buttons. Axes in [-1, 1], x to the right, y downwards.
// Buttons: bit 0 South, 1 East, 2 West, 3 North, 4 left shoulder, 5 right
// shoulder, 6 Start, 7 to 10 d-pad up, down, left, right.
struct PadState {
    float left_x = 0.0f;
    float left_y = 0.0f;
    float right_x = 0.0f;
    float right_y = 0.0f;
    std::uint16_t buttons = 0;
};

// The pad that sent the latest event, else the first connected one; none
// without a window or a pad. The first call opens the controller subsystem
// (its connections arrive with the next frame's events); when that fails it
// logs "gamepads: " and the error once and no pad is read for the run.
std::optional<PadState> poll_gamepad();

}  // namespace gfx
