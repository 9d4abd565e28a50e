/*
 * Turns a camera into the projection, render pass and viewport of the following draws. Both
 * set_camera overloads and set_default_camera end in point_at, which records the state in the
 * context and hands the same values to the batcher. The getters here read the context alone, so
 * the two have to be set together.
 */
#include "gfx/camera.h"

#include <numbers>

#include "gfx/context.h"
#include "gfx/window.h"

namespace gfx {

// Width and height are divisors and must not be zero. For {0, 0, 800, 600} the target is (400,
// 300), and once a render target is set, point (0, 0) lands at clip (-1, 1).
Camera2D Camera2D::from_display_rect(Rect rect) {
    Camera2D camera;
    camera.zoom = {2.0f / rect.w, -2.0f / rect.h};
    camera.target = {rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f};
    return camera;
}

Mat4 Camera2D::matrix() const {
    const float flip = render_target && *render_target ? 1.0f : -1.0f;
    const float radians = rotation * std::numbers::pi_v<float> / 180.0f;
    // The rightmost factor acts first: move, rotate, zoom with the flip, then offset. The offset
    // is therefore in clip units, neither rotated, scaled nor flipped.
    return mul(translation(offset.x, offset.y, 0.0f),
               mul(scaling(zoom.x, zoom.y * flip, 1.0f),
                   mul(rotation_z(radians), translation(-target.x, -target.y, 0.0f))));
}

namespace {

void point_at(detail::Context& c, const std::optional<RenderTarget>& target, const Mat4& matrix,
              std::optional<IRect> viewport) {
    if (target && *target) {
        c.target = *target;
    } else {
        c.target.reset();
    }
    c.projection = matrix;
    c.batcher.set_render_pass(c.target ? c.target->id() : 0);
    c.batcher.set_projection(matrix);
    c.batcher.set_viewport(viewport);
}

}  // namespace

void set_camera(const Camera2D& camera) {
    point_at(detail::need_context(), camera.render_target, camera.matrix(), camera.viewport);
}

void set_camera(const MatrixCamera& camera) {
    point_at(detail::need_context(), camera.render_target, camera.matrix, camera.viewport);
}

void set_default_camera() {
    detail::Context& c = detail::need_context();
    point_at(c, std::nullopt, ortho(0.0f, screen_width(), screen_height(), 0.0f, -1.0f, 1.0f),
             std::nullopt);
}

Mat4 current_projection() {
    return detail::need_context().projection;
}

std::optional<RenderTarget> current_render_target() {
    return detail::need_context().target;
}

void set_scissor(std::optional<IRect> clip) {
    detail::Context& c = detail::need_context();
    c.scissor = clip;
    c.batcher.set_clip(clip);
}

std::optional<IRect> scissor() {
    return detail::need_context().scissor;
}

void clear_background(Color color) {
    detail::Context& c = detail::need_context();
    flush();
    const std::uint64_t pass = c.target ? c.target->id() : 0;
    detail::bind_pass(pass);
    // glClear obeys the scissor test and the colour mask; left on, they would keep old pixels or
    // channels.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    // The depth is cleared before the pass's first draw that uses it.
    c.depth_owed.insert(pass);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace gfx
