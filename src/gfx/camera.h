// Cameras: where the following draws land and how their coordinates map.
#pragma once

#include <optional>

#include "gfx/texture.h"
#include "gfx/types.h"

namespace gfx {

// A 2D camera. Clip = offset + zoom * rotate(rotation) * (point - target),
// except that on the window (no render target) the clip y is negated: a
// pixel camera is zoom (2/w, -2/h) into a target and (2/w, +2/h) on the
// window, y growing downwards in both.
struct Camera2D {
    float rotation = 0.0f;  // degrees
    Vec2 zoom{1.0f, 1.0f};
    Vec2 target{0.0f, 0.0f};
    Vec2 offset{0.0f, 0.0f};
    std::optional<RenderTarget> render_target;
    // Physical pixels of the pass, origin top-left; none: the whole pass.
    std::optional<IRect> viewport;

    // The pixel camera of a display rectangle into a render target: zoom
    // (2/w, -2/h), target at the rectangle's centre.
    static Camera2D from_display_rect(Rect rect);
    // The projection matrix this camera sets.
    Mat4 matrix() const;
};

// A camera given by its matrix; never flipped.
struct MatrixCamera {
    Mat4 matrix = IDENTITY;
    std::optional<RenderTarget> render_target;
    std::optional<IRect> viewport;
    bool depth = false;  // the caller draws with depth (a target made with depth); informational
};

// Sets the camera for the following draws.
void set_camera(const Camera2D& camera);
void set_camera(const MatrixCamera& camera);
// The window in logical pixels: (0, 0) top-left, (screen_width, screen_height)
// bottom-right, the whole drawable as viewport.
void set_default_camera();

// The projection and render target in use.
Mat4 current_projection();
std::optional<RenderTarget> current_render_target();

// Scissor in physical pixels of the pass, origin top-left; none removes it.
void set_scissor(std::optional<IRect> clip);
std::optional<IRect> scissor();

// Clears the whole pass in use (window or target) to the colour, ignoring
// the scissor. Pending draws are flushed first so the order holds.
void clear_background(Color color);

}  // namespace gfx
