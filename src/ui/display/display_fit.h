// Text size fitting: the text sizes are tried from the largest allowed down
// and the first at which the caller's content fits is kept; sizes prefer
// whole pixels, which the bitmap faces need to look right.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ui::display {

// Whole-pixel rounding: the nearest whole size when it is at least 1 and
// within 0.85 .. 1.12 of x, else x.
float snap(float x);

// The fitting loop: steps 1.5, 1.25, 1.0 not above limit + 0.001, the size
// of each laid out and tested by `fits`; the base size when none fits.
float fit_size(float limit, float base, const std::function<bool(float size)>& fits);

// Up to TEXT_SIZE; the content and the fit test are the caller's.
float text_o_fitting(float base, const std::function<bool(float size)>& fits);

// The description box: `lines_at` gives the line count of the text laid out
// at the size; it fits when max(box_h - 28 s, 0) >= 19 s lines.
float text_o_fitting_at(float largest, float base, float box_h,
                        const std::function<std::size_t(float size)>& lines_at);

// The screen, bar and density the sizes grow with.
struct Screen {
    float width = 0;
    float height = 0;
    float bar_height = 0;
};

// A size from the screen and the handheld density (content cw x ch a unit).
float text_for(float b, float cw, float ch, const Screen& screen);
float text_for(float b, float cw, float ch);
float spell_tip_text_for(float a, float b, float cw, float ch, const Screen& screen);
float spell_tip_text_for(float a, float b, float cw, float ch);

struct ScaledLines {
    std::vector<std::string> lines;
    float line_height = 0;
};
// Lays out in face 3 at round(13 k) under window scale `w` (when on and
// positive, else none); WINDOW_K is restored, also when `layout` throws.
ScaledLines with_window_scale(bool on, float w, float k,
                              const std::function<std::vector<std::string>(float size)>& layout);

}  // namespace ui::display
