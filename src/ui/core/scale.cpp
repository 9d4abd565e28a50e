/*
 * Derives the UI scales in a chain: the fit from the frame size, the strip scale capping it, and
 * k, where a window override wins. The bar and canvas measures build on these but also read the
 * window's own size, which may differ from a fixed frame size. The functions without arguments
 * take new inputs on each call; values that must agree can be had by passing one ScaleInputs to
 * the `_of` forms.
 */
#include "ui/core/scale.h"

#include <cmath>

#include "gfx/window.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"

namespace ui::chrome {

ScaleInputs ScaleInputs::now() {
    ScaleInputs in;
    in.frame_w = frame_state::screen_w();
    in.frame_h = frame_state::screen_h();
    if (gfx::window_open()) {
        in.window_w = gfx::screen_width();
        in.window_h = gfx::screen_height();
    }
    in.scale = display::SCALE.load(std::memory_order_relaxed);
    in.window_k = display::WINDOW_K.load(std::memory_order_relaxed);
    in.dp = display::DP.load(std::memory_order_relaxed);
    in.bar = display::BAR_SIZE.load(std::memory_order_relaxed);
    const display::Insets insets = display::safe_insets();
    in.inset_left = insets.left;
    in.inset_right = insets.right;
    return in;
}

float fit_k_of(const ScaleInputs& in) {
    const float a = in.frame_w * 0.0009765625f;
    const float b = in.frame_h / 768.0f;
    const float m = std::isnan(a) ? b : std::fmin(a, b);
    // A 1024 x 768 frame gives 1 / 0.9375, about 1.067; a zero size ends at the 0.5 floor.
    return std::fmax(m / 0.9375f, 0.5f);
}

float strip_k_of(const ScaleInputs& in) {
    const float fit = fit_k_of(in);
    return in.scale > 0.0f ? std::fmin(fit, in.scale) : fit;
}

float k_of(const ScaleInputs& in) {
    return in.window_k > 0.0f ? in.window_k : strip_k_of(in);
}

float opx_of(const ScaleInputs& in) {
    return k_of(in) * 0.9375f;
}

float bar_k_of(const ScaleInputs& in) {
    const float screen = strip_k_of(in);
    if (in.dp > 0.0f && in.window_h > in.window_w) return screen;
    if (in.bar == display::BarSize::Normal) return screen;
    const float k0 = fit_k_of(in);
    const float a = (in.window_w - in.inset_left - in.inset_right - 90.0f * in.dp) / 693.75f;
    const float c = std::fmax(in.dp * 9.8f / 9.0f, k0);
    // The width left for the bar limits its growth, but never below the fit scale. With dp 0, c
    // equals k0 and so does t: at fit 1.5 and cap 1, Large gives 1.5 and the remaining size 1.25.
    const float t = std::fmax(std::fmin(a, c), k0);
    if (in.bar == display::BarSize::Large) return t;
    return (t + screen) * 0.5f;
}

float bar_height_of(const ScaleInputs& in) {
    // On touch devices the height keeps to the strip scale even where bar_k_of is larger.
    const float scale = in.dp > 0.0f ? strip_k_of(in) : bar_k_of(in);
    return std::round(scale * 80.0f);
}

float fit_bar_height_of(const ScaleInputs& in) {
    return std::round(strip_k_of(in) * 80.0f);
}

float canvas_top_of(const ScaleInputs& in) {
    const float s = k_of(in);
    // Also catches a window of size 0, where both sides are 0. A 1000 x 1000 window at k 1 goes on
    // to a margin of 140.
    if (in.window_w * 3.0f >= 4.0f * in.window_h) return 0.0f;
    if (s * 720.0f >= in.window_h) return 0.0f;
    return std::round((in.window_h - s * 720.0f) * 0.5f);
}

float fit_k() {
    return fit_k_of(ScaleInputs::now());
}
float strip_k() {
    return strip_k_of(ScaleInputs::now());
}
float k() {
    return k_of(ScaleInputs::now());
}
float opx() {
    return opx_of(ScaleInputs::now());
}
float bar_k() {
    return bar_k_of(ScaleInputs::now());
}
float bar_height() {
    return bar_height_of(ScaleInputs::now());
}
float fit_bar_height() {
    return fit_bar_height_of(ScaleInputs::now());
}
float canvas_top() {
    return canvas_top_of(ScaleInputs::now());
}

}  // namespace ui::chrome
