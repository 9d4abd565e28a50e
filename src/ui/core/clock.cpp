/*
 * On the fixed step both functions ignore the window, so equal frame counts and STEP give equal
 * times.
 */
#include "ui/core/clock.h"

#include "gfx/window.h"

namespace ui::clock {

double now() {
    if (fixed_step()) return static_cast<double>(FRAMES.load()) * STEP.load();
    return gfx::window_open() ? gfx::get_time() : 0.0;
}

float frame_dt() {
    if (fixed_step()) return static_cast<float>(STEP.load());
    return gfx::window_open() ? static_cast<float>(gfx::frame_time()) : 0.0f;
}

}  // namespace ui::clock
