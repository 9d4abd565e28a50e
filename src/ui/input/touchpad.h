// The screen as a laptop touchpad: one finger moves the pointer relatively,
// taps click, two fingers right-click, scroll or turn the wheel.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/input/input_frame.h"

namespace ui::touchpad {

struct Finger {
    std::uint64_t id = 0;
    gfx::Vec2 position;
    gfx::Vec2 start;
    float start_time = 0.0f;
    float travel = 0.0f;  // path length so far
};

struct Tap {
    float time = 0.0f;
    gfx::Vec2 position;
};

struct TouchMapper {
    std::vector<Finger> fingers;
    std::optional<Tap> last_tap;
    std::uint32_t peak = 0;  // most fingers down at once in this contact
    gfx::Vec2 pair_centre;
    float pair_time = 0.0f;
    bool pair_moved = false;
    bool cancelled = false;  // three fingers: ignored until all are up
    float clock = 0.0f;
    float wheel_rest = 0.0f;
    bool dragging = false;    // a double-tap drag holds the left button
    bool right_held = false;  // a two-finger hold holds the right button
    bool release_left = false;
    bool release_right = false;

    input::InputFrame step(std::span<const input::Touch> touches, float dt, gfx::Vec2 pointer,
                           gfx::Vec2 size, bool map_seen);
    void down(const Finger& finger, input::InputFrame& frame, float h);

  private:
    void lifted(const Finger& finger, gfx::Vec2 last_step, input::InputFrame& frame, float h);
    void reset(input::InputFrame& frame);
};

// The player's "touchpad" option, copied in by the options screen.
inline constinit local::Local<std::optional<bool>> SETTING{[] { return std::optional<bool>{}; }};
// Set by staged snapshot runs when MORVEK_TOUCHPAD is "1".
inline constinit local::Local<bool> OFFSCREEN{[] { return false; }};

// Whether the touchpad mode is on.
bool enabled();

}  // namespace ui::touchpad
