/*
 * Moves a layout of DESIGN_W x DESIGN_H, scaled by k, about a window that may be too small for it.
 * begin_frame stores the frame's input, updates the kept offset and sets the camera. During the
 * frame, areas are turned into screen rectangles for the input layer, and cover_bar clips drawing
 * above the bottom bar. end_frame undoes the camera, cover, clip and input pointer. The state
 * lives in thread slots, so the order of these calls matters.
 */
#include "ui/draw/pan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

#include "base/panic.h"
#include "base/utf8.h"
#include "gfx/camera.h"
#include "gfx/window.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp_retain.h"

namespace ui::pan {

namespace {

// The input layer's side handed with this thread's frame; none outside a frame.
constinit local::Local<Input*> INPUT{[] { return static_cast<Input*>(nullptr); }};

// Works only between begin_frame, which sets the pointer, and end_frame, which clears it.
Input& handed() {
    Input* held = INPUT.slot();
    if (!held) base::panic("pan: the input layer's side was asked for outside a frame");
    return *held;
}

// Float to 32-bit integer, saturating; NaN gives 0.
std::int32_t saturate(float v) {
    if (std::isnan(v)) return 0;
    // As a float this constant is 2^31, the first value too large to cast.
    if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Uses the pan and cover in force at the call, so an area registered before cover_bar is not cut
// at the bar.
void register_area(gfx::Rect rect, Kind kind) {
    const FrameInput& f = FRAME.slot();
    const gfx::Rect screen = screen_rect(rect, ON.slot(), offset(), COVER.slot(), f.h, f.bar);
    handed().swipe_area(screen, kind);
}

bool overflows_now() {
    const FrameInput& f = FRAME.slot();
    return overflows(f.w, f.h, f.k);
}

}  // namespace

void apply_clip(std::optional<gfx::IRect> clip) {
    sharp::retain::Clip record;
    if (clip) record = {true, clip->x, clip->y, clip->w, clip->h};
    sharp::retain::Clip& current = sharp::retain::CLIP.slot();
    // Only a changed clip marks a boundary; the scissor is set on each call with a window open.
    if (record != current) {
        current = record;
        sharp::retain::mark_boundary(sharp::retain::SEGMENT_CLIP, record);
    }
    // A headless frame (no window) has no scissor to set.
    if (gfx::window_open()) gfx::set_scissor(clip);
}

bool overflows(float w, float h, float k) {
    return DESIGN_W * k > w || DESIGN_H * k > h;
}

gfx::Vec2 settle(gfx::Vec2 offset, float w, float h, float k, float bar) {
    float x = std::round(offset.x);
    float y = std::round(offset.y);
    const float dw = DESIGN_W * k;
    const float dh = DESIGN_H * k;
    if (w < dw) {
        // The layout is centred across, so half the excess may move either way: 1200 in a window
        // of 1000 allows -100 to 100.
        const float half = (dw - w) / 2.0f;
        x = std::clamp(x, -half, half);
    } else {
        x = 0.0f;
    }
    if (h < dh) {
        // Down the screen the layout hangs from the top and may rise until its end clears the bar:
        // h 600, bar 50 and dh 700 allow -150 to 0.
        const float low = std::min((h - bar) - dh, 0.0f);
        y = std::clamp(y, low, 0.0f);
    } else {
        y = 0.0f;
    }
    return {x, y};
}

void update(Pan& pan, const FrameInput& in) {
    // A new key or an added dialog starts again from zero; closing a dialog keeps the offset.
    const bool keep = pan.set && pan.key == in.key && in.dialogs <= pan.dialogs && in.enabled;
    pan.set = true;
    pan.key = in.key;
    pan.dialogs = in.dialogs;
    gfx::Vec2 at = keep ? pan.offset : gfx::Vec2{0.0f, 0.0f};
    if (!in.enabled) {
        // Ending the drag here keeps the next enabled update from adding the pointer's travel.
        pan.dragging = false;
        pan.last = in.pointer;
        pan.offset = settle(at, in.w, in.h, in.k, in.bar);
        return;
    }
    at.x += in.movement.x;
    at.y += in.movement.y;
    // The first update with the button down only records the pointer; travel counts from the
    // second.
    if (pan.dragging && in.button) {
        at.x += in.pointer.x - pan.last.x;
        at.y += in.pointer.y - pan.last.y;
    }
    pan.dragging = in.button;
    pan.last = in.pointer;
    pan.offset = settle(at, in.w, in.h, in.k, in.bar);
}

void begin_frame(const FrameInput& in, Input& input) {
    INPUT.slot() = &input;
    FRAME.slot() = in;
    {
        // The borrow must end with this block, since sync borrows PAN again through offset.
        auto pan = PAN.slot().borrow();
        update(*pan, in);
        if (in.enabled && FORCED.slot()) {
            pan->offset = settle(*FORCED.slot(), in.w, in.h, in.k, in.bar);
        }
    }
    // Set before sync, which reads it to choose the camera.
    ON.slot() = in.enabled;
    sync();
}

gfx::Vec2 offset() {
    const auto pan = PAN.slot().borrow();
    return pan->set ? pan->offset : gfx::Vec2{0.0f, 0.0f};
}

void sync() {
    const gfx::Vec2 at = offset();
    if (ON.slot() && (at.x != 0.0f || at.y != 0.0f)) {
        const float w = gfx::screen_width();
        const float h = gfx::screen_height();
        gfx::Camera2D camera;
        camera.zoom = {2.0f / w, -2.0f / h};
        // Moving the target back moves the content forward: with w 1000 and at.x 30 the target is
        // 470, so x 470 appears at 500.
        camera.target = {w / 2.0f - at.x, h / 2.0f - at.y};
        camera.render_target = render_cache::screen_target();
        if (!camera.render_target) camera.zoom.y = -camera.zoom.y;
        gfx::set_camera(camera);
        CAMERA.slot() = true;
        return;
    }
    // Only a camera set here is undone, so unpanned frames leave the current one alone.
    if (CAMERA.slot()) render_cache::back_to_2d();
    CAMERA.slot() = false;
}

void end_frame() {
    // Turned off first, so that sync takes its restoring path.
    ON.slot() = false;
    sync();
    COVER.slot() = false;
    apply_clip(std::nullopt);
    INPUT.slot() = nullptr;
}

std::optional<gfx::IRect> clip_for(bool cover, float w, float h, float dpi, float bar) {
    if (!cover) return std::nullopt;
    // Rounded up to take in a partly covered pixel: (300.5 - 20) x 1.5 = 420.75 gives 421.
    return gfx::IRect{0, 0, saturate(std::ceil(w * dpi)), saturate(std::ceil((h - bar) * dpi))};
}

void restore_scissor() {
    const FrameInput& f = FRAME.slot();
    const float dpi = gfx::window_open() ? gfx::dpi_scale() : 1.0f;
    apply_clip(clip_for(COVER.slot(), f.w, f.h, dpi, f.bar));
}

bool on_bar(float pointer_y, bool on, float offset_y, float h, float bar) {
    // A panned pointer is in layout units: 570 with offset -30 is 540 on screen, above a bar
    // starting at 550.
    const float y = on ? pointer_y + offset_y : pointer_y;
    return y >= h - bar;
}

float above_bar(float top, float height) {
    const FrameInput& f = FRAME.slot();
    if (f.h <= 0.0f) return top;
    const float shift = ON.slot() ? offset().y : 0.0f;
    // The shift is taken off to answer in layout units: h 600, bar 50, height 100 and shift -40
    // cap top at 490, which shows at 450 and ends at 550.
    return std::min(top, f.h - f.bar - height - shift);
}

void cover_bar() {
    if (!overflows_now()) return;
    Input& side = handed();
    // Set before restore_scissor, which reads it to build the clip.
    COVER.slot() = true;
    restore_scissor();
    const FrameInput& f = FRAME.slot();
    if (on_bar(side.pointer_y(), ON.slot(), offset().y, f.h, f.bar) && side.pressed())
        side.swallow();
}

gfx::Rect screen_rect(gfx::Rect rect, bool on, gfx::Vec2 offset, bool cover, float h, float bar) {
    if (on) {
        rect.x += offset.x;
        rect.y += offset.y;
    }
    if (cover) {
        const float limit = h - bar;
        float bottom = rect.y + rect.h;
        // std::min would pass a NaN bottom through, so the limit replaces it.
        if (std::isnan(bottom)) bottom = limit;
        // An area wholly below the limit keeps its place with height 0.
        rect.h = std::max(0.0f, std::min(bottom, limit) - rect.y);
    }
    return rect;
}

void drag_source(gfx::Rect rect) {
    if (overflows_now() && handed().drag_controls()) register_area(rect, DRAG_KIND);
}

void window_area(gfx::Rect rect) {
    if (overflows_now()) register_area(rect, WINDOW_KIND);
}

void pull_source(gfx::Rect rect, Kind kind) {
    // No overflow check, so this also registers when the layout fits the window.
    register_area(rect, kind);
}

std::optional<gfx::Rect> grid_union(const Grid& grid) {
    std::optional<gfx::Rect> out;
    float x1 = 0.0f;
    float y1 = 0.0f;
    for (const auto& [row, column] : grid.places) {
        // Without front_first the last row lies at the top: with last_row 3, row 3 gives 0 and row
        // 0 gives 3.
        const float r = static_cast<float>(grid.front_first ? row : grid.last_row - row);
        const float x = std::round(grid.origin.x + static_cast<float>(column) * grid.step.x);
        const float y = std::round(grid.origin.y + r * grid.step.y);
        if (!out) {
            out = gfx::Rect{x, y, 0.0f, 0.0f};
            x1 = x + grid.card.x;
            y1 = y + grid.card.y;
            continue;
        }
        out->x = std::min(out->x, x);
        out->y = std::min(out->y, y);
        x1 = std::max(x1, x + grid.card.x);
        y1 = std::max(y1, y + grid.card.y);
    }
    if (out) {
        // Sizes wait until the end because the left and top edges can still move; no places gives
        // none.
        out->w = x1 - out->x;
        out->h = y1 - out->y;
    }
    return out;
}

void drag_grid(const Grid& grid) {
    if (const auto area = grid_union(grid)) drag_source(*area);
}

std::optional<gfx::Rect> backdrop_source(float tw, float th, float w, float h, bool menu_frame) {
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(tw > 0.0f && th > 0.0f && w > 0.0f && h > 0.0f)) return std::nullopt;
    if (menu_frame) {
        // A relatively wider picture loses its sides: 1600 x 900 for an 800 x 600 window keeps
        // 1200, starting at x 200.
        if (tw / th > w / h) {
            const float width = th * w / h;
            return gfx::Rect{std::round((tw - width) / 2.0f), 0.0f, std::round(width), th};
        }
        const float height = tw * h / w;
        // About 13% of the spare height is cut from the top and the rest from the bottom: a spare
        // of 500 starts at y 67.
        return gfx::Rect{0.0f, std::round((th - height) * 0.13392857f), tw, std::round(height)};
    }
    const float ratio = (w / h) / (tw / th);
    // Only an upright window whose shape differs from the picture's by more than a fifth is
    // cropped; otherwise none is returned.
    if (w < h && (ratio < 0.8f || ratio > 1.2f)) {
        if (tw / th > w / h) {
            const float width = th * w / h;
            return gfx::Rect{std::round((tw - width) / 2.0f), 0.0f, std::round(width), th};
        }
        const float height = tw * h / w;
        return gfx::Rect{0.0f, std::round((th - height) / 2.0f), tw, std::round(height)};
    }
    return std::nullopt;
}

std::optional<float> parse_f32(std::optional<std::string_view> raw) {
    if (!raw) return std::nullopt;
    const std::string_view t = base::unicode::trim(*raw);
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole trimmed text must be a number: "55x" is refused, and so is "+5", as from_chars
    // takes no plus sign.
    if (ec != std::errc{} || end != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

namespace {

// A pitch text read as a number; "nan" reads as no number, since a clamp
// would keep it.
std::optional<float> pitch_of(std::optional<std::string_view> raw) {
    const auto v = parse_f32(raw);
    return v && !std::isnan(*v) ? v : std::nullopt;
}

}  // namespace

float view_pitch(std::optional<std::string_view> raw) {
    return std::clamp(pitch_of(raw).value_or(55.0f), 35.0f, 75.0f);
}

float photo_pitch(std::optional<std::string_view> raw, float view_pitch) {
    // The fallback is clamped too, not just the text's value.
    return std::clamp(pitch_of(raw).value_or(view_pitch), 8.0f, 89.9f);
}

float photo_yaw(std::optional<std::string_view> raw, float shown_yaw) {
    float yaw = parse_f32(raw).value_or(shown_yaw);
    // Text reading "nan" or "inf" gives 0 here, not the shown yaw.
    if (!std::isfinite(yaw)) return 0.0f;
    // fmod leaves less than one turn either way, so one correction reaches (-180, 180]: 270 gives
    // -90, and -180 gives 180.
    yaw = std::fmod(yaw, 360.0f);
    if (yaw > 180.0f) yaw -= 360.0f;
    if (yaw <= -180.0f) yaw += 360.0f;
    return yaw;
}

}  // namespace ui::pan
