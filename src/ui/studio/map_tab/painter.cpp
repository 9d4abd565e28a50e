/*
 * Implements the map painter by forwarding each shape to the drawing library, the text widgets or
 * the terrain layer. Coordinates pass through in drawing units; the scissor is the exception and
 * is converted to physical pixels first.
 */
#include "ui/studio/map_tab/painter.h"

#include <cmath>

#include "base/num.h"
#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "ui/dialogs/dialog_shapes.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/text/text.h"

namespace ui::studio::map_tab {

// Truncating the corner and rounding up the size are done separately. At dpi 1.5, a rectangle at
// (10.5, 3) sized 5 by 7 gives corner (15, 4) and size 8 by 11.
gfx::IRect scissor_pixels(gfx::Rect r, float dpi) {
    return {base::sat_cast<std::int32_t>(std::trunc(r.x * dpi)),
            base::sat_cast<std::int32_t>(std::trunc(r.y * dpi)),
            base::sat_cast<std::int32_t>(std::ceil(r.w * dpi)),
            base::sat_cast<std::int32_t>(std::ceil(r.h * dpi))};
}

void GfxPainter::quad(const gfx::Texture& texture, gfx::Rect source, gfx::Rect dest,
                      gfx::Color tint) {
    // The destination size is set explicitly, so the source texels are stretched to fill `dest`
    // whatever their own size.
    gfx::DrawTextureParams params;
    params.source = source;
    params.dest_size = gfx::Vec2{dest.w, dest.h};
    gfx::draw_texture_ex(texture, dest.x, dest.y, tint, params);
}

void GfxPainter::fill(gfx::Rect r, gfx::Color colour) {
    gfx::draw_rectangle(r.x, r.y, r.w, r.h, colour);
}

void GfxPainter::outline(gfx::Rect r, float thickness, gfx::Color colour) {
    gfx::draw_rectangle_lines(r.x, r.y, r.w, r.h, thickness, colour);
}

void GfxPainter::line(gfx::Vec2 a, gfx::Vec2 b, float thickness, gfx::Color colour) {
    gfx::draw_line(a.x, a.y, b.x, b.y, thickness, colour);
}

void GfxPainter::circle(gfx::Vec2 c, float radius, gfx::Color colour) {
    gfx::draw_circle(c.x, c.y, radius, colour);
}

void GfxPainter::circle_outline(gfx::Vec2 c, float radius, float thickness, gfx::Color colour) {
    gfx::draw_circle_lines(c.x, c.y, radius, thickness, colour);
}

void GfxPainter::ellipse(gfx::Vec2 c, float rx, float ry, gfx::Color colour) {
    // The helper takes a bounding box, so centre (10, 10) with radii 4 and 2 becomes a box at (6,
    // 8) sized 8 by 4.
    dialog::shapes::ellipse({c.x - rx, c.y - ry, 2.0f * rx, 2.0f * ry}, colour);
}

void GfxPainter::triangle(gfx::Vec2 a, gfx::Vec2 b, gfx::Vec2 c, gfx::Color colour) {
    gfx::draw_triangle(a, b, c, colour);
}

void GfxPainter::text(std::string_view text, gfx::Vec2 at, float size, gfx::Color colour) {
    widgets::text_ttf(text, at.x, at.y, size, colour);
}

gfx::TextSize GfxPainter::measure(std::string_view text, float size) {
    return widgets::measure_ttf(text, size);
}

void GfxPainter::text_centered(std::string_view text, float cx, float y, float size,
                               gfx::Color colour) {
    widgets::text_centered(text, cx, y, size, colour);
}

void GfxPainter::scissor(std::optional<gfx::Rect> rect) {
    if (!rect) {
        gfx::set_scissor(std::nullopt);
        return;
    }
    // The scale is read at each call, so a changed display scale applies from the next scissor on.
    gfx::set_scissor(scissor_pixels(*rect, gfx::dpi_scale()));
}

void GfxPainter::ground(terrain::TerrainLayer& layer, std::span<const std::uint8_t> cells,
                        std::uint32_t w, std::uint32_t h, const terrain::DrawView& view) {
    layer.draw(cells, w, h, view, terrain::TerrainPass::Full, terrain::MapExtras{});
}

}  // namespace ui::studio::map_tab
