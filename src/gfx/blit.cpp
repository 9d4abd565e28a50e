/*
 * Copies textures to the window or to a render target with framebuffer blits, turning the rows
 * over where the two sides store them in opposite order. Each copy flushes the batch first, so
 * that drawing already queued reaches GL before it, and reports success only if the blit ran and
 * GL raised no error.
 */
#include "gfx/blit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gfx/context.h"
#include "gfx/window.h"

namespace gfx {

bool blit_parts_to_window(const Texture& texture, std::span<const IRect> parts, bool rows_down) {
    const std::optional<detail::PassGL> window = detail::window_blit_pass(texture);
    if (!window) return false;
    const detail::PassGL p = *window;
    flush();
    // Reads out errors left by earlier calls, so the check at the end sees only this copy's.
    gl_errors();
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.gl_name(),
                           0);
    bool done = false;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, p.fbo);
        // A scissor left on by earlier drawing would cut the blit.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        for (const IRect& r : parts) {
            const std::int32_t x0 = std::clamp(r.x, 0, p.width);
            const std::int32_t x1 = std::clamp(r.x + std::max(r.w, 0), 0, p.width);
            // Parts count rows from the top, GL from the bottom. In a window 600 high, a part at y
            // 50 with height 100 covers GL rows 450 to 550. Parts clamped to nothing are skipped.
            const std::int32_t y0 = std::clamp(p.height - r.y - std::max(r.h, 0), 0, p.height);
            const std::int32_t y1 = std::clamp(p.height - r.y, 0, p.height);
            if (x0 >= x1 || y0 >= y1) continue;
            if (rows_down) {
                // The source's y runs backwards: for that same part it goes from 150 down to 50,
                // which flips the rows.
                glBlitFramebuffer(x0, p.height - y0, x1, p.height - y1, x0, y0, x1, y1,
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
            } else {
                glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
        }
        done = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return gl_errors().empty() && done;
}

// Respecifies the texture's storage under the same GL name. The old pixels are lost and the new
// ones undefined until something is drawn or copied in.
bool window_channel_order(const RenderTarget& target) {
    detail::Context* c = detail::context();
    const Texture& texture = target.texture();
    if (!c || !texture || !epoxy_has_gl_extension("GL_EXT_texture_format_BGRA8888")) return false;
    flush();
    gl_errors();
    glBindTexture(GL_TEXTURE_2D, texture.gl_name());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, static_cast<GLsizei>(texture.width()),
                 static_cast<GLsizei>(texture.height()), 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return gl_errors().empty();
}

bool copy_rows_down(const Texture& source, const RenderTarget& target) {
    detail::Context* c = detail::context();
    const Texture& texture = target.texture();
    if (!c || !source || !texture || epoxy_gl_version() < 30 || source.width() != texture.width() ||
        source.height() != texture.height())
        return false;
    (void)window_channel_order(target);
    flush();
    gl_errors();
    const auto w = static_cast<GLint>(source.width());
    const auto h = static_cast<GLint>(source.height());
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           source.gl_name(), 0);
    const detail::PassGL to = detail::pass(target.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.fbo);
    bool done = false;
    // Framebuffer 0 is the window's own, so it is refused as a destination here.
    if (to.fbo != 0 && glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
        glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The destination runs from h to 0, so source row 0 lands in row h - 1.
        glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        done = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return gl_errors().empty() && done;
}

bool refresh_rows_down(std::optional<RenderTarget>& copy, const Texture& source) {
    if (!copy || copy->texture().size() != source.size() || !copy->texture().current())
        copy = RenderTarget::make(source.width(), source.height(), Filter::Nearest);
    if (copy_rows_down(source, *copy)) return true;
    // Drops the copy on failure, so the caller is not left holding outdated pixels.
    copy.reset();
    return false;
}

Mat4 rows_down_projection() {
    return ortho(0.0f, screen_width(), 0.0f, screen_height(), -1.0f, 1.0f);
}

}  // namespace gfx
