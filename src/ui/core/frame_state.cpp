/*
 * Takes the frame's size from this thread's stored screen only when both its sides are above 0, so
 * width and height share one source.
 */
#include "ui/core/frame_state.h"

#include "gfx/window.h"

namespace ui::frame_state {

namespace {
bool fixed() {
    const Screen& s = SCREEN.slot();
    return s.width > 0.0f && s.height > 0.0f;
}
}  // namespace

float screen_w() {
    if (fixed()) return SCREEN.slot().width;
    return gfx::window_open() ? gfx::screen_width() : 0.0f;
}

float screen_h() {
    if (fixed()) return SCREEN.slot().height;
    return gfx::window_open() ? gfx::screen_height() : 0.0f;
}

}  // namespace ui::frame_state
