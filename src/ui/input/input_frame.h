// One frame of synthetic input, as the gamepad, touchpad and gesture mappers
// produce it, and the touches they read.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/input.h"
#include "gfx/types.h"

namespace ui::input {

// The framework's key codes: X11 key symbol values for named keys,
// upper-case ASCII for letters.
using KeyCode = std::uint16_t;

// The code of no key; differs from every real key.
inline constexpr KeyCode NO_KEY = 0x200;

using Phase = gfx::TouchPhase;
using Touch = gfx::Touch;

struct KeyEvent {
    KeyCode key = NO_KEY;
    bool pressed = false;   // went down this frame
    bool down = false;      // held now
    bool released = false;  // went up this frame
    bool operator==(const KeyEvent&) const = default;
};

struct InputFrame {
    std::vector<KeyEvent> keys;
    gfx::Vec2 scroll;  // map-scroll velocity, each component in [-1, 1]
    gfx::Vec2 pan;     // one-finger map drag, pixels this frame
    gfx::Vec2 drag2;   // two-finger drag, pixels this frame
    std::optional<gfx::Vec2> pointer;
    float wheel = 0.0f;  // notches, positive = up
    std::int32_t rotate_steps = 0;
    float twist = 0.0f;  // radians this frame
    bool left_pressed = false;
    bool left_down = false;
    bool left_released = false;
    bool right_pressed = false;
    bool right_down = false;
    bool right_released = false;
};

// The touch or gesture frame `a` over the pad frame `p`.
InputFrame merge(InputFrame a, InputFrame p);

// Clamps v into [0, max(size - 1, 0)] per axis; a NaN bound counts as 0.
gfx::Vec2 clamp_to_window(gfx::Vec2 v, gfx::Vec2 size);

}  // namespace ui::input
