/*
 * Turns gamepad readings into the same input frame that mouse and keyboard fill: buttons become
 * keys and clicks, the left stick or d-pad moves the pointer, and the right stick and shoulders
 * scroll. `poll` supplies a reading and `Mapper::step` compares it with the previous one to find
 * presses and releases, so it has to see the readings in order, once a frame.
 */
#include "ui/input/gamepad.h"

#include <algorithm>
#include <cmath>

#include "gfx/gamepad.h"

namespace ui::gamepad {

namespace {

constexpr input::KeyCode ESCAPE = 0xff1b;
constexpr input::KeyCode RETURN = 0xff0d;
constexpr input::KeyCode SPACE = 0x20;
constexpr float DEAD = 0.2f;

float clamp_step(float dt) {
    // Written as a negation so that NaN gives 0 as well. The cap of 0.1 s keeps the pointer from
    // leaping after a stall.
    if (!(dt > 0.0f)) return 0.0f;
    return std::min(dt, 0.1f);
}

struct Stick {
    gfx::Vec2 dir;        // unit length; zero at rest
    float length = 0.0f;  // rescaled past the dead zone, in [0, 1]
    bool moving() const { return length > 0.0f; }
    gfx::Vec2 vector() const { return {dir.x * length, dir.y * length}; }
};

Stick stick(float x, float y) {
    const float s = std::hypot(x, y);
    if (!(s >= DEAD)) return {};
    // Rescaled so that motion starts from zero at the edge of the dead zone: a push of 0.6 gives
    // (0.6 - 0.2) / 0.8 = 0.5.
    const float length = std::min((s - DEAD) / (1.0f - DEAD), 1.0f);
    if (!(length > 0.0f)) return {};
    return {{x / s, y / s}, length};
}

// Shoulder steps due by `x` seconds held: one at 0.4 s, then every 0.1 s.
std::int32_t shoulder_steps(float x) {
    // For example, 0.65 s gives floor(2.5) + 1 = 3 steps: at 0.4, 0.5 and 0.6 s.
    if (x < 0.4f) return 0;
    return static_cast<std::int32_t>(std::floor((x - 0.4f) / 0.1f)) + 1;
}

}  // namespace

input::InputFrame Mapper::step(const PadReading& reading, float dt, gfx::Vec2 pointer,
                               gfx::Vec2 size, bool map_seen) {
    const std::uint16_t before = last.buttons;
    const std::uint16_t now = reading.buttons;
    last = reading;
    const float t = clamp_step(dt);
    input::InputFrame frame;

    for (auto [bit, key] : {std::pair{START, ESCAPE}, {WEST, RETURN}, {NORTH, SPACE}}) {
        const bool held = (now & bit) != 0;
        const bool was = (before & bit) != 0;
        if (held) {
            frame.keys.push_back({key, !was, true, false});
        } else if (was) {
            frame.keys.push_back({key, false, false, true});
        }
    }

    gfx::Vec2 dir;
    float strength = 0.0f;
    bool moving = false;
    // The d-pad wins over the stick. Diagonals are normalised to the same speed, and opposite
    // directions cancel to a zero `dir`.
    if ((now & (DPAD_UP | DPAD_DOWN | DPAD_LEFT | DPAD_RIGHT)) != 0) {
        const float x = ((now & DPAD_RIGHT) ? 1.0f : 0.0f) - ((now & DPAD_LEFT) ? 1.0f : 0.0f);
        const float y = ((now & DPAD_DOWN) ? 1.0f : 0.0f) - ((now & DPAD_UP) ? 1.0f : 0.0f);
        const float len = std::hypot(x, y);
        if (len > 0.0f) dir = {x / len, y / len};
        strength = 1.0f;
        moving = true;
    } else if (const Stick s = stick(reading.left_x, reading.left_y); s.moving()) {
        dir = s.dir;
        // Squared for finer control of small pushes: half length gives a quarter of the speed.
        strength = s.length * s.length;
        moving = true;
    }
    if (moving) {
        hold += t;
        // Ramps from 260 to 1300 pixels a second over 0.7 s of holding, for a window 768 high, and
        // grows with the height.
        const float speed =
            (std::min(hold / 0.7f, 1.0f) * 1040.0f + 260.0f) * strength * size.y / 768.0f;
        frame.pointer = input::clamp_to_window(
            {pointer.x + dir.x * speed * t, pointer.y + dir.y * speed * t}, size);
    } else {
        hold = 0.0f;
    }

    const Stick right = stick(reading.right_x, reading.right_y);
    if (map_seen) {
        wheel_rest = 0.0f;
        frame.scroll = right.vector();
    } else if (right.moving() && right.vector().y != 0.0f) {
        // Wheel steps go out whole and the fraction waits for later frames. A full push at 60
        // frames a second adds about a sixth of a step each frame, so one goes out roughly every
        // six frames.
        wheel_rest += right.vector().y * -10.0f * t;
        const float whole = std::trunc(wheel_rest);
        frame.wheel += whole;
        wheel_rest -= whole;
    } else {
        wheel_rest = 0.0f;
    }

    const int direction = ((now & LEFT_SHOULDER) ? 1 : 0) - ((now & RIGHT_SHOULDER) ? 1 : 0);
    const std::uint16_t went_down = now & ~before;
    // A new press steps at once and restarts the repeat clock. Both shoulders together give
    // direction 0, and while both stay held the clock stands still.
    if ((went_down & (LEFT_SHOULDER | RIGHT_SHOULDER)) != 0) {
        repeat = 0.0f;
        frame.wheel += static_cast<float>(direction);
    } else if (direction != 0) {
        const float old = repeat;
        repeat += t;
        // The difference of the two totals is what fell due in this frame: going from 0.38 to 0.48
        // s gives 1 - 0 = 1 step.
        frame.wheel +=
            static_cast<float>(direction * (shoulder_steps(repeat) - shoulder_steps(old)));
    } else if ((now & (LEFT_SHOULDER | RIGHT_SHOULDER)) == 0) {
        repeat = 0.0f;
    }

    frame.left_pressed = (now & SOUTH) && !(before & SOUTH);
    frame.left_down = (now & SOUTH) != 0;
    frame.left_released = !(now & SOUTH) && (before & SOUTH);
    frame.right_pressed = (now & EAST) && !(before & EAST);
    frame.right_down = (now & EAST) != 0;
    frame.right_released = !(now & EAST) && (before & EAST);
    return frame;
}

std::optional<PadReading> poll() {
    const std::optional<gfx::PadState> pad = gfx::poll_gamepad();
    if (!pad) return std::nullopt;
    return PadReading{pad->left_x, pad->left_y, pad->right_x, pad->right_y, pad->buttons};
}

}  // namespace ui::gamepad
