// The rules by which the world map frame moves its view each frame: the
// fitted zoom and the zoom steps, the tilted view's yaw easing, turns and
// pitch, the centring glide, the right-button drag and the compass's place.
// Pure functions over plain values; the frame feeds them its input.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "gfx/types.h"

namespace ui::world_view {
struct Drag;
struct Glide;
}  // namespace ui::world_view

namespace ui::world_view::camera_control {

inline constexpr float FIT_MIN = 0.01f;
inline constexpr float FIT_MAX = 0.4f;
inline constexpr float ZOOM_MAX = 4.0f;
inline constexpr float ZOOM_BASE = 1.1f;
inline constexpr float PITCH_MIN = 35.0f;
inline constexpr float PITCH_MAX = 75.0f;
inline constexpr float PITCH_START = 55.0f;
inline constexpr double GLIDE_MS = 900.0;
inline constexpr float DRAG_SLACK = 4.0f;

// The zoom at which the whole map fits `screen` (pixels): `k` the chrome's
// scale (0.9375 is applied here), `row` the map's row height factor.
float fitted_zoom(gfx::Vec2 screen, float k, std::int32_t map_w, std::int32_t map_h, float row);

// This frame's zoom input: wheel notches (and pinch), key presses of zoom
// in (+) and out (-) summed, "0".
struct ZoomInput {
    float wheel = 0.0f;
    std::int32_t keys = 0;
    bool home = false;
};

// The zoom step after this frame's input: clamped to the steps between the
// fitted zoom and ZOOM_MAX, one wheel step, up to two steps a key press.
std::int32_t step_zoom(std::int32_t step, float fit, float home, const ZoomInput& in);
// The zoom of a step, kept within fit .. ZOOM_MAX.
float zoom_of(std::int32_t step, float fit, float home);

// Degrees wrapped into (-180, 180].
float wrap_deg(float deg);
// The shown yaw one frame of `elapsed_ms` nearer the target, at `rate`.
float ease_yaw(float target, float shown, double elapsed_ms, float rate);
// The yaw turned by `turns` steps of 45 degrees from `from`, wrapped.
float turned_yaw(float from, std::int32_t turns);
// The pitch moved by `notches` steps of 5 degrees, clamped; NaN starts at
// `start`.
float moved_pitch(float pitch, std::int32_t notches, float start);
// The yaw that faces along (dx, dy) in map units, or none when too short.
std::optional<float> heading_yaw(gfx::Vec2 delta);

// The view centre of a running centring glide at `now` (seconds), and
// whether the glide has ended.
struct GlidePoint {
    gfx::Vec2 centre;
    bool done = false;
};
GlidePoint centring_at(const Glide& glide, double now, gfx::Vec2 hero);

// One frame of the right-button drag.
struct DragInput {
    bool press = false;  // a right press that may start a drag
    bool down = false;   // the right button is still down
    bool held = false;   // a widget holds the input
    gfx::Vec2 pointer;
    gfx::Vec2 centre;  // the current view centre, kept at a press
};
struct DragStep {
    bool stop = false;               // a press and release that never moved
    std::optional<gfx::Vec2> moved;  // the pointer's move since the press
};
DragStep drag_step(Drag& drag, const DragInput& in);

// The compass button's rectangle: the first free place beside or above the
// game bar, else the top right corner; none when all are taken.
struct CompassFrame {
    gfx::Vec2 screen;
    float bar_scale = 1.0f;
    float inset_left = 0.0f;
    float inset_right = 0.0f;
    float size = 40.0f;
};
std::optional<gfx::Rect> compass_place(const CompassFrame& frame, std::span<const gfx::Rect> taken);

}  // namespace ui::world_view::camera_control
