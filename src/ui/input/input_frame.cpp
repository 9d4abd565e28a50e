/*
 * Lays a touch or gesture frame over the pad's, and keeps a pointer inside the window even when a
 * size or position is NaN.
 */
#include "ui/input/input_frame.h"

#include <algorithm>
#include <cmath>

namespace ui::input {

InputFrame merge(InputFrame a, InputFrame p) {
    InputFrame out;
    out.keys = std::move(p.keys);
    out.keys.insert(out.keys.end(), a.keys.begin(), a.keys.end());
    // Scroll is chosen, not added, so it stays within [-1, 1]; the drags, wheel and rotation below
    // are sums.
    out.scroll = a.scroll.x != 0.0f || a.scroll.y != 0.0f ? a.scroll : p.scroll;
    out.pointer = a.pointer ? a.pointer : p.pointer;
    out.pan = {a.pan.x + p.pan.x, a.pan.y + p.pan.y};
    out.drag2 = {a.drag2.x + p.drag2.x, a.drag2.y + p.drag2.y};
    out.wheel = a.wheel + p.wheel;
    out.rotate_steps = a.rotate_steps + p.rotate_steps;
    out.twist = a.twist + p.twist;
    out.left_pressed = a.left_pressed || p.left_pressed;
    out.left_down = a.left_down || p.left_down;
    out.left_released = a.left_released || p.left_released;
    out.right_pressed = a.right_pressed || p.right_pressed;
    out.right_down = a.right_down || p.right_down;
    out.right_released = a.right_released || p.right_released;
    return out;
}

namespace {
float clamp_axis(float v, float size) {
    float hi = std::max(size - 1.0f, 0.0f);
    // std::max passes a NaN first argument through, and std::clamp needs a valid upper bound; size
    // 800 gives 799, size 0 gives 0.
    if (std::isnan(hi)) hi = 0.0f;
    if (std::isnan(v)) return 0.0f;
    return std::clamp(v, 0.0f, hi);
}
}  // namespace

gfx::Vec2 clamp_to_window(gfx::Vec2 v, gfx::Vec2 size) {
    return {clamp_axis(v.x, size.x), clamp_axis(v.y, size.y)};
}

}  // namespace ui::input
