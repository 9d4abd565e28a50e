// The screen's size and DPI scale as the frame loop saw them this frame.
#pragma once

#include "runtime/local.h"

namespace ui::frame_state {

struct Screen {
    float width = 0;   // logical pixels
    float height = 0;  // logical pixels
    float dpi = 1;
};

inline constinit local::Local<Screen> SCREEN{[] { return Screen{}; }};

// This frame's width and height: SCREEN when both are above 0, else the
// window's current size (0 without a window).
float screen_w();
float screen_h();

}  // namespace ui::frame_state
