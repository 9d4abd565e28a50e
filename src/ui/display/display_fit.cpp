/*
 * Picks text sizes, either by stepping down until the caller's fit test passes or by growing a
 * base size with the screen and the density. Both text_o_fitting forms run on fit_size; text_for
 * and spell_tip_text_for share handheld. DP and TEXT_SIZE are read anew on each call, so a size
 * kept by a caller does not follow them.
 */
#include "ui/display/display_fit.h"

#include <algorithm>
#include <cmath>

#include "gfx/window.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/text/ka_font.h"

namespace ui::display {
namespace {

// min and max passing over a value that is not a number.
float min_n(float a, float b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
}
float max_n(float a, float b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::max(a, b);
}

Screen current_screen() {
    // With no window open the sides are 0, so for a positive content size both fits in handheld
    // turn negative and its result falls back to b.
    return Screen{gfx::window_open() ? gfx::screen_width() : 0.0f,
                  gfx::window_open() ? gfx::screen_height() : 0.0f, chrome::bar_height()};
}

// The handheld step of text_for.
float handheld(float b, float cw, float ch, const Screen& s, float dp) {
    const float fw = (s.width - 12) / cw;
    const float fh = (s.height - s.bar_height - 4) / ch;
    // With b 10, fw 12, fh 17 and dp 11.4 the smallest is 11.4, which snaps to 11. Snapping can
    // round up past the width, so fw caps it again; b wins over every cap.
    float m = min_n(min_n(fw, fh), dp);
    m = max_n(m, b);
    return max_n(b, min_n(fw, snap(m)));
}

}  // namespace

float snap(float x) {
    if (std::isnan(x)) return x;
    const float n = std::round(x);
    // 13.4 becomes 13, but 1.5 stays, as 2 is above 1.12 * 1.5 = 1.68.
    if (n >= 1.0f && 0.85f * x <= n && n <= 1.12f * x) return n;
    return x;
}

float fit_size(float limit, float base, const std::function<bool(float size)>& fits) {
    for (float step : {1.5f, 1.25f, 1.0f}) {
        if (step > limit + 0.001f) continue;
        const float size = step == 1.0f ? base : snap(base * step);
        if (fits(size)) return size;
    }
    return base;
}

float text_o_fitting(float base, const std::function<bool(float size)>& fits) {
    return fit_size(TEXT_SIZE.load(), base, fits);
}

float text_o_fitting_at(float largest, float base, float box_h,
                        const std::function<std::size_t(float size)>& lines_at) {
    return fit_size(largest, base, [&](float size) {
        const float lines = static_cast<float>(lines_at(size));
        // A box 500 high at size 10 leaves 220: one line needs 190 and fits, two need 380 and do
        // not.
        return std::max(box_h - 28 * size, 0.0f) >= 19 * size * lines;
    });
}

float text_for(float b, float cw, float ch, const Screen& screen) {
    float x = b;
    if (const float dp = DP.load(); dp > 0.0f) x = handheld(b, cw, ch, screen, dp);
    if (const float t = TEXT_SIZE.load(); t != 1.0f) x = snap(x * t);
    return x;
}

float text_for(float b, float cw, float ch) {
    return text_for(b, cw, ch, current_screen());
}

float spell_tip_text_for(float a, float b, float cw, float ch, const Screen& screen) {
    const float t = TEXT_SIZE.load();
    const float f = t > 1.001f ? 1.2f : 1.0f;
    if (const float dp = DP.load(); dp > 0.0f) {
        float x = handheld(b, cw, ch, screen, dp);
        if (f != 1.0f) x = snap(x * f);
        return max_n(1.12f * dp, x);
    }
    float x = a;
    if (t != 1.0f) x = snap(a * t);
    // Comes on top of the text size: 10 at 1.25 gives 12.5, snapped to 13, then 15.6, snapped to
    // 16.
    if (f != 1.0f) x = snap(x * f);
    return x;
}

float spell_tip_text_for(float a, float b, float cw, float ch) {
    return spell_tip_text_for(a, b, cw, ch, current_screen());
}

ScaledLines with_window_scale(bool on, float w, float k,
                              const std::function<std::vector<std::string>(float size)>& layout) {
    // Has to live to the end of the function, so that size, layout and line height see the same
    // scale.
    const WindowScale scope(on && w > 0.0f ? w : 0.0f);
    const float size = ka_font::native_size(ka_font::Face::SansBold, std::round(13 * k));
    ScaledLines out;
    out.lines = ka_font::with_face(ka_font::Face::SansBold, [&] { return layout(size); });
    out.line_height = ka_font::native_line_height(ka_font::Face::SansBold, 1.25f * size);
    return out;
}

}  // namespace ui::display
