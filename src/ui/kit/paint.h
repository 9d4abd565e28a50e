// Plain shapes and textured pieces for the widget kit and the chrome:
// filled and outlined rectangles, lines of a width, triangles, circles,
// polylines and texture draws. Each call can also be written to a
// per-thread log of what was drawn, which tests read in place of pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/draw.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::paint {

enum class Kind : std::uint8_t {
    Fill,
    Outline,
    Line,
    Triangle,
    Circle,
    Polyline,
    Image,       // a texture's source rectangle into `rect`
    ThreeSlice,  // `thickness` is the cap in texture pixels
    Tile,        // `thickness` is the scale
    Surface,     // `texture` is the surface kind, colour alpha the opacity
    Text,
    Mesh,           // `points` are the vertex positions
    Ellipse,        // centre in (x, y), radii in (w, h)
    CircleOutline,  // centre in (x, y), radius in w
    Polygon,        // centre in (x, y), radius in w, sides in h, `thickness` the turn in degrees
};

// One drawn piece. Circles keep their centre in (x, y) and radius in w.
struct Shape {
    Kind kind = Kind::Fill;
    gfx::Rect rect;
    gfx::Color color;
    float thickness = 0.0f;
    std::vector<gfx::Vec2> points;
    gfx::TextureId texture = 0;
    gfx::Rect source;
    bool flip_x = false;
    bool flip_y = false;
    bool plain = false;  // drawn with the default material, not the sharp one
    std::string text;
    bool operator==(const Shape&) const = default;
};

// While set, every call appends its shape; shapes are also drawn only while
// a window is open.
inline constinit local::Local<std::optional<std::vector<Shape>>> LOG{
    [] { return std::optional<std::vector<Shape>>{}; }};

// Appends to the log when it is on.
void note(Shape shape);
// A window is there to draw into.
bool drawing();

void fill(gfx::Rect rect, gfx::Color color);
void outline(gfx::Rect rect, float thickness, gfx::Color color);
void line(float x1, float y1, float x2, float y2, float thickness, gfx::Color color);
void triangle(gfx::Vec2 a, gfx::Vec2 b, gfx::Vec2 c, gfx::Color color);
void circle(float x, float y, float radius, gfx::Color color);
// A filled ellipse of radii rx, ry about its centre.
void ellipse(float x, float y, float rx, float ry, gfx::Color color);
// A circle's outline, `thickness` wide.
void circle_outline(float x, float y, float radius, float thickness, gfx::Color color);
// A filled regular polygon of `sides` corners at `radius` from its centre,
// its first corner turned `degrees` clockwise from the right.
void polygon(float x, float y, std::uint32_t sides, float radius, float degrees, gfx::Color color);
// Joined segments through the points, each `thickness` wide.
void polyline(std::span<const gfx::Vec2> points, float thickness, gfx::Color color);

// A source rectangle of the texture (texture pixels) into `dest`, sharp.
void image(const gfx::Texture& texture, gfx::Rect source, gfx::Rect dest, gfx::Color color,
           bool flip_x = false, bool flip_y = false);
// The whole texture into `dest`, sharp.
void image(const gfx::Texture& texture, gfx::Rect dest, gfx::Color color);
// As `image`, with the default material and the texture's own filtering.
void image_plain(const gfx::Texture& texture, gfx::Rect source, gfx::Rect dest, gfx::Color color,
                 bool flip_x = false, bool flip_y = false);

// A prepared mesh through the material in use, at sx, sy pass pixels a texel.
void mesh(const gfx::Mesh& mesh, float sx, float sy);

}  // namespace ui::paint
