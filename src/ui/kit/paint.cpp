/*
 * Draws plain shapes, textures and meshes for the kit while keeping an optional record of them.
 * Each drawing call first builds a Shape and passes it to `note`, which appends it to this
 * thread's LOG when that is set, and only then asks `drawing` whether a window is open. The record
 * therefore also fills with no window at all, and it holds the arguments as given, even for a
 * shape that ends up drawing nothing. Ellipses and polygons are turned into corner lists and share
 * `fan`; textures go through the sharp or the plain path with the same parameters.
 */
#include "ui/kit/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "gfx/window.h"
#include "ui/draw/sharp.h"

namespace ui::paint {

void note(Shape shape) {
    if (std::optional<std::vector<Shape>>& log = LOG.slot()) log->push_back(std::move(shape));
}

bool drawing() {
    return gfx::window_open();
}

void fill(gfx::Rect r, gfx::Color color) {
    note({.kind = Kind::Fill, .rect = r, .color = color});
    if (drawing()) gfx::draw_rectangle(r.x, r.y, r.w, r.h, color);
}

void outline(gfx::Rect r, float thickness, gfx::Color color) {
    note({.kind = Kind::Outline, .rect = r, .color = color, .thickness = thickness});
    if (drawing()) gfx::draw_rectangle_lines(r.x, r.y, r.w, r.h, thickness, color);
}

void line(float x1, float y1, float x2, float y2, float thickness, gfx::Color color) {
    note({.kind = Kind::Line,
          .color = color,
          .thickness = thickness,
          .points = {{x1, y1}, {x2, y2}}});
    if (drawing()) gfx::draw_line(x1, y1, x2, y2, thickness, color);
}

void triangle(gfx::Vec2 a, gfx::Vec2 b, gfx::Vec2 c, gfx::Color color) {
    note({.kind = Kind::Triangle, .color = color, .points = {a, b, c}});
    if (!drawing()) return;
    // Either winding fills: the batcher draws without culling.
    gfx::draw_triangle(a, b, c, color);
}

void circle(float x, float y, float radius, gfx::Color color) {
    note({.kind = Kind::Circle, .rect = {x, y, radius, radius}, .color = color});
    if (drawing()) gfx::draw_circle(x, y, radius, color);
}

namespace {

// A fan of triangles from the centre through the corners, in order.
void fan(gfx::Vec2 centre, std::span<const gfx::Vec2> corners, gfx::Color color) {
    // The modulo joins the last corner back to the first, so n corners give n triangles and a
    // closed shape; with no corners the loop never runs. The fan only fills correctly when the
    // centre sees every corner, as it does in the regular shapes built here.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        gfx::draw_triangle(centre, corners[i], corners[(i + 1) % corners.size()], color);
    }
}

}  // namespace

void ellipse(float x, float y, float rx, float ry, gfx::Color color) {
    note({.kind = Kind::Ellipse, .rect = {x, y, rx, ry}, .color = color});
    if (!drawing()) return;
    const float r = std::max(std::abs(rx), std::abs(ry));
    // About one side per pixel of the larger radius, within limits: radius 5 gives 12 sides, 40
    // gives 40 and 200 gives 64. The absolute values keep a negative radius from deciding the
    // count.
    const int sides = std::clamp(static_cast<int>(r), 12, 64);
    std::vector<gfx::Vec2> corners;
    corners.reserve(static_cast<std::size_t>(sides));
    for (int i = 0; i < sides; ++i) {
        const float a =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
        corners.push_back({x + rx * std::cos(a), y + ry * std::sin(a)});
    }
    fan({x, y}, corners, color);
}

void circle_outline(float x, float y, float radius, float thickness, gfx::Color color) {
    note({.kind = Kind::CircleOutline,
          .rect = {x, y, radius, radius},
          .color = color,
          .thickness = thickness});
    if (drawing()) gfx::draw_circle_lines(x, y, radius, thickness, color);
}

void polygon(float x, float y, std::uint32_t sides, float radius, float degrees, gfx::Color color) {
    note({.kind = Kind::Polygon,
          .rect = {x, y, radius, static_cast<float>(sides)},
          .color = color,
          .thickness = degrees});
    // Fewer than three sides enclose no area, so nothing is drawn, though the call has already
    // been logged.
    if (!drawing() || sides < 3) return;
    // With 4 sides and 45 degrees the first corner lies at about 0.71 of the radius both right and
    // down, which makes an upright square; with 0 degrees it lies straight to the right and the
    // square stands on its tip.
    const float turn = degrees * std::numbers::pi_v<float> / 180.0f;
    std::vector<gfx::Vec2> corners;
    corners.reserve(sides);
    for (std::uint32_t i = 0; i < sides; ++i) {
        const float a = turn + 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) /
                                   static_cast<float>(sides);
        corners.push_back({x + radius * std::cos(a), y + radius * std::sin(a)});
    }
    fan({x, y}, corners, color);
}

void polyline(std::span<const gfx::Vec2> points, float thickness, gfx::Color color) {
    note({.kind = Kind::Polyline,
          .color = color,
          .thickness = thickness,
          .points = {points.begin(), points.end()}});
    if (!drawing()) return;
    // Starting at 1 pairs each point with the one before it, so an empty or single-point list
    // draws nothing and the path is not closed.
    for (std::size_t i = 1; i < points.size(); ++i) {
        gfx::draw_line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, thickness,
                       color);
    }
}

namespace {

gfx::DrawTextureParams params_of(gfx::Rect source, gfx::Rect dest, bool flip_x, bool flip_y) {
    gfx::DrawTextureParams p;
    p.dest_size = gfx::Vec2{dest.w, dest.h};
    p.source = source;
    p.flip_x = flip_x;
    p.flip_y = flip_y;
    return p;
}

}  // namespace

void image(const gfx::Texture& texture, gfx::Rect source, gfx::Rect dest, gfx::Color color,
           bool flip_x, bool flip_y) {
    note({.kind = Kind::Image,
          .rect = dest,
          .color = color,
          .texture = texture.id(),
          .source = source,
          .flip_x = flip_x,
          .flip_y = flip_y});
    if (drawing()) {
        sharp::draw(texture, dest.x, dest.y, color, params_of(source, dest, flip_x, flip_y));
    }
}

void image(const gfx::Texture& texture, gfx::Rect dest, gfx::Color color) {
    // Logging is left to the overload called here, so one call leaves one entry.
    image(texture, {0.0f, 0.0f, texture.size().x, texture.size().y}, dest, color);
}

void image_plain(const gfx::Texture& texture, gfx::Rect source, gfx::Rect dest, gfx::Color color,
                 bool flip_x, bool flip_y) {
    // Logged under the same kind as `image`; only the `plain` flag tells the two apart in the log.
    note({.kind = Kind::Image,
          .rect = dest,
          .color = color,
          .texture = texture.id(),
          .source = source,
          .flip_x = flip_x,
          .flip_y = flip_y,
          .plain = true});
    if (drawing()) {
        sharp::plain_draw();
        gfx::draw_texture_ex(texture, dest.x, dest.y, color,
                             params_of(source, dest, flip_x, flip_y));
    }
}

void mesh(const gfx::Mesh& m, float sx, float sy) {
    Shape shape{.kind = Kind::Mesh, .texture = m.texture ? m.texture->id() : 0};
    // `note` tests the log too, but testing it here avoids copying every vertex position when
    // nobody records.
    if (LOG.slot()) {
        for (const gfx::Vertex& v : m.vertices)
            shape.points.push_back({v.position.x, v.position.y});
        if (!m.vertices.empty()) {
            // The first vertex's colour stands for the whole mesh in the log. Channels are scaled
            // from 0-255 to 0-1, so 51 becomes 0.2; a mesh without vertices keeps the default
            // colour.
            const auto& c = m.vertices.front().color;
            shape.color = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
        }
        note(std::move(shape));
    }
    if (drawing()) sharp::draw_mesh_sharp(m, sx, sy);
}

}  // namespace ui::paint
