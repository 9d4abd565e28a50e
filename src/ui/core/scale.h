// The UI scale. Widget and chrome measures are units of a 960 x 720 canvas
// (the older game's 1024 x 768 screen at 0.9375 units a pixel); pixels are
// units x k(), and one older-game art pixel is opx() screen pixels. All are
// pure functions of the frame size and the display values, evaluated afresh
// on every call.
#pragma once

#include "settings/choices.h"

namespace ui::chrome {

// Everything the scale functions read, for evaluating them on given values.
struct ScaleInputs {
    float frame_w = 0.0f;  // the fixed frame size, else the window's
    float frame_h = 0.0f;
    float window_w = 0.0f;  // the window's own size
    float window_h = 0.0f;
    float scale = 0.0f;     // the ui_scale cap; 0: none
    float window_k = 0.0f;  // the window override; 0: none
    float dp = 0.0f;        // the touch device pixel; 0: a desktop
    display::BarSize bar = display::BarSize::Large;
    float inset_left = 0.0f;
    float inset_right = 0.0f;

    // This frame's values.
    static ScaleInputs now();
};

float fit_k_of(const ScaleInputs& in);
float strip_k_of(const ScaleInputs& in);
float k_of(const ScaleInputs& in);
float opx_of(const ScaleInputs& in);
float bar_k_of(const ScaleInputs& in);
float bar_height_of(const ScaleInputs& in);
float fit_bar_height_of(const ScaleInputs& in);
float canvas_top_of(const ScaleInputs& in);

// The frame's scale with no setting applied (never below 0.5).
float fit_k();
// The fit scale capped by the ui_scale setting.
float strip_k();
// The window override when set, else the screen scale.
float k();
// One older-game pixel on screen: k() x 0.9375.
float opx();
// The bottom bar's scale (bar size setting, touch device pixel).
float bar_k();
// The bottom bar's height in pixels, rounded.
float bar_height();
// The bottom bar's height at the screen scale, rounded.
float fit_bar_height();
// The top margin centring the 720-unit canvas in windows narrower than 4:3.
float canvas_top();

}  // namespace ui::chrome
