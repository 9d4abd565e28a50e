/*
 * Turns one request into textured quads, each ending in ui::sharp::draw with an explicit
 * destination size. tex passes the whole texture and tex_src a part of it; three_slice and tile
 * work out several parts and send them through tex_src. Nothing is kept between calls.
 */
#include "ui/kit/chrome/tiled.h"

#include <algorithm>

#include "gfx/draw.h"
#include "ui/draw/sharp.h"

namespace ui::chrome {

void tex(const gfx::Texture& texture, const gfx::Rect& rect, gfx::Color colour) {
    ui::sharp::draw(texture, rect.x, rect.y, colour,
                    gfx::DrawTextureParams{.dest_size = gfx::Vec2{rect.w, rect.h}});
}

void tex_src(const gfx::Texture& texture, const gfx::Rect& source, const gfx::Rect& rect,
             gfx::Color colour) {
    ui::sharp::draw(
        texture, rect.x, rect.y, colour,
        gfx::DrawTextureParams{.dest_size = gfx::Vec2{rect.w, rect.h}, .source = source});
}

void three_slice(const gfx::Texture& texture, const gfx::Rect& rect, float cap, gfx::Color colour) {
    const float tw = static_cast<float>(texture.width());
    const float th = static_cast<float>(texture.height());
    if (th <= 0.0f || tw <= 0.0f) return;
    const float f = rect.h / th;
    if (!(f > 0.0f)) return;
    // Half the width is the most a cap may take, so the two never overlap. A texture 20 high with
    // cap 10, drawn into 30 x 40, has f 2, e 15 instead of 20, and src 7.5.
    const float e = std::min(cap * f, rect.w / 2.0f);
    const float src = e / f;
    tex_src(texture, {0.0f, 0.0f, src, th}, {rect.x, rect.y, e, rect.h}, colour);
    tex_src(texture, {src, 0.0f, tw - 2.0f * src, th},
            {rect.x + e, rect.y, rect.w - 2.0f * e, rect.h}, colour);
    tex_src(texture, {tw - src, 0.0f, src, th}, {rect.x + rect.w - e, rect.y, e, rect.h}, colour);
}

void tile(const gfx::Texture& texture, const gfx::Rect& rect, float scale, gfx::Color colour) {
    const float tw = static_cast<float>(texture.width()) * scale;
    const float th = static_cast<float>(texture.height()) * scale;
    // This also keeps both loop steps at a pixel or more, so the loops end.
    if (!(tw >= 1.0f) || !(th >= 1.0f)) return;
    const float right = rect.x + rect.w;
    const float bottom = rect.y + rect.h;
    for (float top = rect.y; top < bottom - 0.5f; top += th) {
        const float h = std::min(th, bottom - top);
        for (float left = rect.x; left < right - 0.5f; left += tw) {
            const float w = std::min(tw, right - left);
            // An edge tile reads less of the texture instead of being squeezed: 10 pixels left at
            // scale 2 read 5 texture pixels.
            tex_src(texture, {0.0f, 0.0f, w / scale, h / scale}, {left, top, w, h}, colour);
        }
    }
}

}  // namespace ui::chrome
