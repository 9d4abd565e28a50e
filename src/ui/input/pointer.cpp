/*
 * Answers the widgets' pointer queries and clips their drawing. The position comes from the
 * POINTER override or else the mouse; while BLOCKED is set, the click, wheel and rectangle queries
 * all come back negative. Rectangles are given without the pan, so both the hit test and the clip
 * add it before comparing with the bottom bar.
 */
#include "ui/input/pointer.h"

#include <cmath>
#include <limits>
#include <utility>

#include "gfx/camera.h"
#include "gfx/window.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/pan.h"
#include "ui/input/input.h"
#include "ui/input/touch_targets.h"
#include "ui/text/text_probe.h"

namespace ui::widgets {

namespace {

bool inside(gfx::Vec2 p, const gfx::Rect& r) {
    // The right and bottom edges are outside, so two rectangles that share an edge do not both
    // contain a pointer on it.
    return r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h;
}

bool reachable(gfx::Rect rect) {
    const gfx::Vec2 p = pointer();
    if (BLOCKED.slot()) return false;
    if (pan::COVER.slot()) {
        const float pan_y = pan::ON.slot() ? pan::offset().y : 0.0f;
        // With a screen 1080 high, a bar of 80 and a pan of 30, a pointer at y 970 is already on
        // the bar.
        if (p.y + pan_y >= frame_state::screen_h() - chrome::bar_height()) return false;
    }
    return inside(p, rect);
}

// Saturating conversion: NaN gives 0, values past the range its ends.
std::int32_t saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}

}  // namespace

gfx::Vec2 pointer() {
    if (const std::optional<gfx::Vec2>& p = POINTER.slot()) return *p;
    return input::mouse_position();
}

bool clicked() {
    if (BLOCKED.slot() || SWALLOWED.slot() || input::HELD.slot()) return false;
    return input::is_mouse_button_pressed(input::Button::Left);
}

bool right_clicked() {
    if (BLOCKED.slot() || SWALLOWED.slot() || input::HELD.slot()) return false;
    return input::is_mouse_button_pressed(input::Button::Right);
}

float wheel() {
    // SWALLOWED is not asked here: the wheel still works after the frame's click has been used.
    if (BLOCKED.slot() || input::HELD.slot()) return 0.0f;
    return input::mouse_wheel().y;
}

bool mouse_in(gfx::Rect rect) {
    // Registered before the reachability test, so a target under a modal layer still counts as a
    // neighbour when finger areas are worked out.
    if (display::DP.load() > 0.0f) FINGER_NOW.slot().push_back(rect);
    return reachable(rect);
}

bool pointer_in_rect(gfx::Rect rect) {
    return reachable(rect);
}

gfx::IRect clip_rect(gfx::Rect r, gfx::Vec2 pan, bool cover, float screen_h, float bar, float s) {
    const float top = r.y + pan.y;
    float h = r.h;
    if (cover) {
        const float bar_top = screen_h - bar;
        float bottom = top + h;
        // std::min would pass a NaN bottom straight through.
        if (std::isnan(bottom)) bottom = bar_top;
        h = std::max(0.0f, std::min(bottom, bar_top) - top);
    }
    // The origin is cut toward zero and the size rounded up: at scale 1.5, x 10.5 becomes 15 and
    // width 20.2 becomes 31.
    return {saturate(std::trunc((pan.x + r.x) * s)), saturate(std::trunc(top * s)),
            saturate(std::ceil(r.w * s)), saturate(std::ceil(h * s))};
}

Clip::Clip(gfx::Rect rect) {
    const gfx::Vec2 pan = pan::ON.slot() ? pan::offset() : gfx::Vec2{};
    const float scale = gfx::window_open() ? gfx::dpi_scale() : 1.0f;
    rect_ = clip_rect(rect, pan, pan::COVER.slot(), frame_state::screen_h(), chrome::bar_height(),
                      scale);
    if (gfx::window_open()) gfx::set_scissor(rect_);
    probed_ = std::exchange(text_probe::CLIP.slot(), rect);
}

Clip::~Clip() {
    // This brings back the default scissor, not that of an enclosing Clip; the text probe does get
    // its earlier rectangle back.
    pan::restore_scissor();
    text_probe::CLIP.slot() = probed_;
}

}  // namespace ui::widgets
