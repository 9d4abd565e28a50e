/*
 * Polls the clock, keyboard and pointer for one frame's fly controls; pointer movement is measured
 * from the previous call, so each frame needs a single call.
 */
#include "ui/trailer/screen.h"

#include <algorithm>
#include <utility>

#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/input/input.h"

namespace ui::trailer {

Port::FlyKeys fly_keys() {
    using input::is_key_down;
    Port::FlyKeys keys;
    FlyInput& in = keys.input;
    in.frame_time = clock::frame_dt();
    in.w = is_key_down('W');
    in.a = is_key_down('A');
    in.s = is_key_down('S');
    in.d = is_key_down('D');
    in.q = is_key_down('Q');
    in.e = is_key_down('E');
    in.shift = is_key_down(0xffe1) || is_key_down(0xffe2);
    // The pointer's movement of the frame in the window's normalised units.
    static gfx::Vec2 last = input::mouse_position();
    const gfx::Vec2 now = input::mouse_position();
    // The floor of one keeps the divisions below finite when the window has no size.
    const float w = std::max(frame_state::screen_w(), 1.0f),
                h = std::max(frame_state::screen_h(), 1.0f);
    in.right_drag = input::is_mouse_button_down(input::Button::Right);
    // Stored whether or not the right button is down, so a drag starts without the movement made
    // before it.
    const gfx::Vec2 before = std::exchange(last, now);
    in.mouse_move = {(now.x - before.x) / w, (now.y - before.y) / h};
    in.wheel = input::mouse_wheel().y;
    keys.f8 = input::is_key_pressed(0xffc5);
    return keys;
}

}  // namespace ui::trailer
