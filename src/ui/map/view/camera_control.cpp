/*
 * Computes the next view values from the current ones and one frame's input, keeping no state of
 * its own; only drag_step writes to its argument, the caller's Drag. Zoom is held as a whole step
 * around a home zoom: step_zoom moves the step within the limits, and zoom_of turns it into a
 * factor. Angles pass through wrap_deg, so turning and easing take the short way round.
 */
#include "ui/map/view/camera_control.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "ui/map/view/map_view.h"

namespace ui::world_view::camera_control {

namespace {

float raw_zoom(std::int32_t step, float home) {
    return std::pow(ZOOM_BASE, static_cast<float>(step)) * home;
}

bool overlaps(const gfx::Rect& a, const gfx::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

float fitted_zoom(gfx::Vec2 screen, float k, std::int32_t map_w, std::int32_t map_h, float row) {
    const float kk = k * 0.9375f;
    const float mw = static_cast<float>(map_w) * 32.0f * kk;
    const float mh = static_cast<float>(map_h) * row * 32.0f * kk;
    // A zero, negative or non-finite size would spoil the divisions below, so it yields FIT_MAX.
    const auto good = [](float v) { return std::isfinite(v) && v > 0.0f; };
    if (!good(screen.x) || !good(screen.y) || !good(mw) || !good(mh)) return FIT_MAX;
    const float fit = std::min(screen.x / mw, screen.y / mh);
    if (!std::isfinite(fit)) return FIT_MAX;
    return std::clamp(fit, FIT_MIN, FIT_MAX);
}

std::int32_t step_zoom(std::int32_t step, float fit, float home, const ZoomInput& in) {
    // The steps whose zoom lies within fit .. ZOOM_MAX; a float test on each
    // end keeps rounding from taking one too many.
    const float base = std::log(ZOOM_BASE);
    // The guess starts one step outside and walks in. With home 1 and fit 0.4 it starts at -10
    // (0.386) and stops at -9 (0.424); the upper end goes from 15 (4.18) to 14 (3.80).
    auto lo = static_cast<std::int32_t>(std::ceil(std::log(fit / home) / base)) - 1;
    while (raw_zoom(lo, home) < fit) ++lo;
    auto hi = static_cast<std::int32_t>(std::floor(std::log(ZOOM_MAX / home) / base)) + 1;
    while (raw_zoom(hi, home) > ZOOM_MAX) --hi;
    // When no step lies between the limits, lo exceeds hi and std::clamp would be undefined, so
    // the step stays.
    if (lo <= hi) step = std::clamp(step, lo, hi);

    const auto take = [&](std::int32_t dir) {
        const float next = raw_zoom(step + dir, home);
        // Only the limit ahead is tested, so a step beyond one limit can still move back.
        if (dir > 0 ? next <= ZOOM_MAX : next >= fit) step += dir;
    };
    if (in.wheel != 0.0f) take(in.wheel > 0.0f ? 1 : -1);
    for (std::int32_t i = 0; i < std::abs(in.keys) * 2; ++i) take(in.keys > 0 ? 1 : -1);
    // Home wins over wheel and keys, and step 0 may lie outside the limits; zoom_of still bounds
    // the zoom shown.
    if (in.home) step = 0;
    return step;
}

float zoom_of(std::int32_t step, float fit, float home) {
    return std::min(ZOOM_MAX, std::max(fit, raw_zoom(step, home)));
}

float wrap_deg(float deg) {
    if (!std::isfinite(deg)) return deg;
    float r = std::fmod(deg, 360.0f);
    if (r > 180.0f) r -= 360.0f;
    if (r <= -180.0f) r += 360.0f;
    return r;
}

float ease_yaw(float target, float shown, double elapsed_ms, float rate) {
    // From 170 to -170 the raw difference is -340, which wraps to 20, so the view turns through
    // 180.
    const float diff = wrap_deg(target - shown);
    if (std::abs(diff) < 0.05f) return target;
    // The exponential makes the easing independent of frame rate: two 8 ms frames cover as much as
    // one of 16 ms.
    const auto part = static_cast<float>(1.0 - std::exp(-elapsed_ms / 1000.0 * rate));
    return wrap_deg(shown + part * diff);
}

float turned_yaw(float from, std::int32_t turns) {
    return wrap_deg(from + static_cast<float>(turns) * 45.0f);
}

float moved_pitch(float pitch, std::int32_t notches, float start) {
    // std::clamp would let NaN through, so it is replaced first.
    if (!std::isfinite(pitch)) pitch = start;
    return std::clamp(pitch + static_cast<float>(notches) * 5.0f, PITCH_MIN, PITCH_MAX);
}

std::optional<float> heading_yaw(gfx::Vec2 delta) {
    if (std::hypot(delta.x, delta.y) < 0.001f) return std::nullopt;
    // Yaw 0 faces falling y: (0, -1) gives 0, (1, 0) gives -90 and (0, 1) gives 180.
    return wrap_deg(std::atan2(-delta.x, -delta.y) * 180.0f / std::numbers::pi_v<float>);
}

GlidePoint centring_at(const Glide& glide, double now, gfx::Vec2 hero) {
    const double ms = (now - glide.start) * 1000.0;
    const double t = std::clamp(ms, 0.0, GLIDE_MS);
    // A cosine ease in steps of 1/900: 450 ms gives 0.5. Rounding already gives 1 at 899 ms, so a
    // glide reported done has reached the hero.
    const double e =
        std::round((1.0 - std::cos(t * std::numbers::pi / GLIDE_MS)) * GLIDE_MS * 0.5) / GLIDE_MS;
    const auto ef = static_cast<float>(e);
    return {
        {glide.from.x + ef * (hero.x - glide.from.x), glide.from.y + ef * (hero.y - glide.from.y)},
        ms > GLIDE_MS - 1.0};
}

DragStep drag_step(Drag& drag, const DragInput& in) {
    DragStep out;
    if (drag.state == Drag::IDLE) {
        if (!in.press) return out;
        drag = Drag{Drag::PRESSED, in.pointer, in.centre};
    }
    if (!in.down || in.held) {
        // A release before any drag counts as a stop; a widget taking the input cancels silently.
        out.stop = drag.state == Drag::PRESSED && !in.held;
        drag.state = Drag::IDLE;
        return out;
    }
    const gfx::Vec2 delta{in.pointer.x - drag.pointer.x, in.pointer.y - drag.pointer.y};
    // Once dragging, the slack no longer applies, so the pointer can return to its start without
    // the view sticking.
    if (drag.state == Drag::DRAGGING || std::hypot(delta.x, delta.y) > DRAG_SLACK) {
        drag.state = Drag::DRAGGING;
        out.moved = delta;
    }
    return out;
}

std::optional<gfx::Rect> compass_place(const CompassFrame& f, std::span<const gfx::Rect> taken) {
    const float w = f.screen.x;
    const float h = f.screen.y;
    const float s = f.size;
    const float insets = f.inset_left + f.inset_right;
    const float b = std::round(f.bar_scale * 80.0f);
    const float bw = std::round(std::min(f.bar_scale * 960.0f, w - insets));
    const float bx = std::round((w - insets - bw) / 2.0f + f.inset_left);
    const float g = 0.2f * s;
    const std::array<gfx::Vec2, 5> places{{
        {bx + bw + g, h - b + (b - s) / 2.0f},
        {bx - g - s, h - b + (b - s) / 2.0f},
        {bx + bw - s, h - b - g - s},
        {bx, h - b - g - s},
        {w - g - s, g},
    }};
    // The order is the preference. On a 1280 x 720 screen with bar scale 1, size 40 and no insets,
    // the bar spans 160 to 1120 and the first place is (1128, 660).
    for (const gfx::Vec2 p : places) {
        const gfx::Rect r{p.x, p.y, s, s};
        if (r.x < 0.0f || r.y < 0.0f || r.x + s > w || r.y + s > h) continue;
        if (std::none_of(taken.begin(), taken.end(),
                         [&](const gfx::Rect& t) { return overlaps(r, t); }))
            return r;
    }
    return std::nullopt;
}

}  // namespace ui::world_view::camera_control
