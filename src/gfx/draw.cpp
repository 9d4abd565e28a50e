/*
 * Turns shapes, textured quads and meshes into vertices and 16-bit indices and appends them to the
 * batcher of the open window. Filled shapes go to the batcher directly, while outlines are put
 * together from draw_rectangle or draw_line calls. Texture id 0 marks untextured geometry. The
 * functions at the end pass recording, replay and model matrices on to the same batcher, so they
 * act on one shared stream of draws, in call order.
 */
#include "gfx/draw.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "gfx/context.h"

namespace gfx {

namespace {

// The way to the batcher for the whole file; without a window need_context ends in no_window,
// which does not return.
Batcher& window_batcher() {
    return detail::need_context().batcher;
}

Vertex plain(float x, float y, const std::array<std::uint8_t, 4>& color) {
    Vertex v;
    v.position = {x, y, 0.0f};
    v.color = color;
    return v;
}

}  // namespace

// Truncates rather than rounds: 0.5 gives 127.5 and so 127, and components outside 0 to 1 end at 0
// or 255.
std::array<std::uint8_t, 4> color_bytes(Color color) {
    return {detail::byte_of(color.r), detail::byte_of(color.g), detail::byte_of(color.b),
            detail::byte_of(color.a)};
}

void draw_texture(const Texture& texture, float x, float y, Color color) {
    draw_texture_ex(texture, x, y, color, {});
}

namespace {

// Under a CPU model matrix the quad goes through the transforming path.
[[gnu::noinline]] void transformed_quad(Batcher& b, const Texture& texture, float x, float y,
                                        Color color, const DrawTextureParams& params) {
    // The corners are built in a local array first, because geometry() has to see finished
    // positions to transform them.
    Vertex v[4];
    quad_vertices(v, texture.size(), x, y, color, params);
    const auto indices = quad_indices(0);
    b.geometry(v, indices, texture.id());
}

}  // namespace

void draw_texture_ex(const Texture& texture, float x, float y, Color color,
                     const DrawTextureParams& params) {
    Batcher& b = window_batcher();
    if (!b.cpu_identity()) [[unlikely]] {
        transformed_quad(b, texture, x, y, color, params);
        return;
    }
    // The fast path: the batcher hands out room for four vertices and quad_vertices fills it in
    // place, with no copy. No matrix is applied to what is written here, hence the identity check
    // above.
    Vertex* v = b.quad(texture.id());
    quad_vertices(std::span<Vertex, 4>(v, 4), texture.size(), x, y, color, params);
}

void draw_mesh(const Mesh& mesh) {
    draw_mesh(mesh.vertices, mesh.indices, mesh.texture ? &*mesh.texture : nullptr);
}

void draw_mesh(std::span<const Vertex> vertices, std::span<const std::uint16_t> indices,
               const Texture* texture) {
    window_batcher().geometry(vertices, indices, texture ? texture->id() : 0);
}

void draw_rectangle(float x, float y, float w, float h, Color color) {
    const auto c = color_bytes(color);
    const Vertex v[4] = {plain(x, y, c), plain(x + w, y, c), plain(x + w, y + h, c),
                         plain(x, y + h, c)};
    const auto indices = quad_indices(0);
    window_batcher().geometry(v, indices, 0);
}

// The border lies inside the rectangle. The top and bottom bars take the full width and the side
// bars only the height between them, so that a translucent colour is not blended twice at the
// corners. A 100 by 50 rectangle with thickness 5 gets sides 40 high. This needs h to be at least
// twice the thickness.
void draw_rectangle_lines(float x, float y, float w, float h, float thickness, Color color) {
    const float t = thickness;
    draw_rectangle(x, y, w, t, color);
    draw_rectangle(x, y + h - t, w, t, color);
    draw_rectangle(x, y + t, t, h - 2.0f * t, color);
    draw_rectangle(x + w - t, y + t, t, h - 2.0f * t, color);
}

void draw_line(float x1, float y1, float x2, float y2, float thickness, Color color) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a NaN length is turned away along with a zero one; either
    // would spoil the divisions below.
    if (!(length > 0.0f)) return;
    // (nx, ny) is the line's perpendicular, half the thickness long. From (0, 0) to (10, 0) with
    // thickness 2 it is (0, 1), which gives the corners (0, 1), (10, 1), (10, -1) and (0, -1). The
    // ends are cut square at the end points.
    const float nx = -dy / length * thickness / 2.0f;
    const float ny = dx / length * thickness / 2.0f;
    const auto c = color_bytes(color);
    const Vertex v[4] = {plain(x1 + nx, y1 + ny, c), plain(x2 + nx, y2 + ny, c),
                         plain(x2 - nx, y2 - ny, c), plain(x1 - nx, y1 - ny, c)};
    const auto indices = quad_indices(0);
    window_batcher().geometry(v, indices, 0);
}

namespace {

// One side for every two units of radius, within bounds: radius 100 gives 50 sides, radius 30
// gives 20 instead of 15, and from radius 400 on it stays at 200. The upper bound also keeps the
// index into circle_fan's array valid, so the two must change together.
int circle_sides(float radius) {
    return std::clamp(static_cast<int>(std::abs(radius) / 2.0f), 20, 200);
}

// A fan of `sides` triangles round the unit circle: the corners' cosines and
// sines and the indices, worked out once per side count.
struct CircleFan {
    std::vector<std::array<float, 2>> unit;
    std::vector<std::uint16_t> indices;
};

const CircleFan& circle_fan(int sides) {
    // One slot per side count, 0 to 200, filled on first use. Each thread has its own cache, so no
    // lock is needed, and a returned reference stays good until its thread ends.
    thread_local std::array<std::unique_ptr<CircleFan>, 201> fans;
    std::unique_ptr<CircleFan>& fan = fans[static_cast<std::size_t>(sides)];
    if (!fan) {
        fan = std::make_unique<CircleFan>();
        fan->unit.reserve(static_cast<std::size_t>(sides));
        fan->indices.reserve(static_cast<std::size_t>(sides) * 3);
        for (int i = 0; i < sides; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) /
                            static_cast<float>(sides);
            fan->unit.push_back({std::cos(a), std::sin(a)});
            fan->indices.push_back(0);
            fan->indices.push_back(static_cast<std::uint16_t>(i + 1));
            // Vertex 0 is the centre and corner i is vertex i + 1. The modulo closes the fan: with
            // 20 sides the last triangle is 0, 20, 1.
            fan->indices.push_back(static_cast<std::uint16_t>((i + 1) % sides + 1));
        }
    }
    return *fan;
}

}  // namespace

void draw_circle(float x, float y, float radius, Color color) {
    const CircleFan& fan = circle_fan(circle_sides(radius));
    const auto c = color_bytes(color);
    // Kept between calls so that its storage is reused; clear() leaves the capacity in place.
    thread_local std::vector<Vertex> v;
    v.clear();
    const Vertex centre = plain(x, y, c);
    v.push_back(centre);
    for (const auto& [cos_a, sin_a] : fan.unit) {
        // Starting from a copy of the centre carries over the colour and depth, leaving x and y to
        // set. The centre has to come first, then the corners in the order of fan.unit, as the
        // cached indices count on it.
        Vertex& corner = v.emplace_back(centre);
        corner.position.x = x + radius * cos_a;
        corner.position.y = y + radius * sin_a;
    }
    window_batcher().geometry(v, fan.indices, 0);
}

// Each side is a separate draw_line, so the stroke is centred on the radius, half of it inside and
// half outside, unlike the border of draw_rectangle_lines.
void draw_circle_lines(float x, float y, float radius, float thickness, Color color) {
    const int sides = circle_sides(radius);
    for (int i = 0; i < sides; ++i) {
        const float a0 =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i + 1) /
                         static_cast<float>(sides);
        draw_line(x + radius * std::cos(a0), y + radius * std::sin(a0), x + radius * std::cos(a1),
                  y + radius * std::sin(a1), thickness, color);
    }
}

void draw_triangle(Vec2 a, Vec2 b, Vec2 c, Color color) {
    const auto bytes = color_bytes(color);
    const Vertex v[3] = {plain(a.x, a.y, bytes), plain(b.x, b.y, bytes), plain(c.x, c.y, bytes)};
    const std::uint16_t indices[3] = {0, 1, 2};
    window_batcher().geometry(v, indices, 0);
}

void draw_triangle_lines(Vec2 a, Vec2 b, Vec2 c, float thickness, Color color) {
    draw_line(a.x, a.y, b.x, b.y, thickness, color);
    draw_line(b.x, b.y, c.x, c.y, thickness, color);
    draw_line(c.x, c.y, a.x, a.y, thickness, color);
}

BatchMark batch_mark() {
    return window_batcher().mark();
}

std::optional<std::pair<std::span<const Vertex>, std::span<const std::uint16_t>>> batch_span(
    const BatchMark& start, const BatchMark& end) {
    return window_batcher().batch_span(start, end);
}

std::optional<DrawState> draw_state(std::size_t call) {
    return window_batcher().draw_state(call);
}

void draw_static(const StaticGeometry& geometry, std::uint32_t first, std::uint32_t end,
                 const Texture* texture) {
    window_batcher().draw_static(geometry, first, end, texture ? texture->id() : 0);
}

std::optional<BatchSave> batch_save(const BatchMark& start) {
    return window_batcher().batch_save(start);
}

void batch_replay(const BatchSave& saved) {
    window_batcher().batch_replay(saved);
}

void batch_break() {
    window_batcher().set_break();
}

void set_opaque(bool opaque) {
    window_batcher().set_opaque(opaque);
}

void push_model_matrix(const Mat4& matrix) {
    window_batcher().push_model_matrix(matrix);
}
void pop_model_matrix() {
    window_batcher().pop_model_matrix();
}
// While this stack's matrix is not the identity, draw_texture_ex leaves its in-place path and
// sends quads through geometry().
void push_cpu_model_matrix(const Mat4& matrix) {
    window_batcher().push_cpu_model_matrix(matrix);
}
void pop_cpu_model_matrix() {
    window_batcher().pop_cpu_model_matrix();
}

}  // namespace gfx
