// The gamepad as a mouse with a few keys: the left stick or the d-pad moves
// the pointer, South and East are the left and right buttons, the shoulders
// and the right stick turn the wheel (or the right stick scrolls a shown map),
// Start, West and North type Escape, Enter and Space.
#pragma once

#include <cstdint>
#include <optional>

#include "gfx/types.h"
#include "ui/input/input_frame.h"

namespace ui::gamepad {

// Bits of PadReading::buttons.
enum Button : std::uint16_t {
    SOUTH = 1u << 0,
    EAST = 1u << 1,
    WEST = 1u << 2,
    NORTH = 1u << 3,
    LEFT_SHOULDER = 1u << 4,
    RIGHT_SHOULDER = 1u << 5,
    START = 1u << 6,
    DPAD_UP = 1u << 7,
    DPAD_DOWN = 1u << 8,
    DPAD_LEFT = 1u << 9,
    DPAD_RIGHT = 1u << 10,
};

// One pad's state: axes in [-1, 1], x to the right, y downwards.
struct PadReading {
    float left_x = 0.0f;
    float left_y = 0.0f;
    float right_x = 0.0f;
    float right_y = 0.0f;
    std::uint16_t buttons = 0;
    bool operator==(const PadReading&) const = default;
};

struct Mapper {
    float hold = 0.0f;        // seconds the pointer has moved without a stop
    float wheel_rest = 0.0f;  // the part of a notch carried from the right stick
    float repeat = 0.0f;      // seconds a shoulder has been held
    PadReading last;

    // One frame: the reading (all zero without a pad), the time step, the
    // pointer, the window size and whether a map was shown last frame.
    input::InputFrame step(const PadReading& reading, float dt, gfx::Vec2 pointer, gfx::Vec2 size,
                           bool map_seen);
};

// The active pad's reading, none without one (see gfx::gamepad).
std::optional<PadReading> poll();

}  // namespace ui::gamepad
