// Drawing verbs over the window's batcher: textured quads, meshes and
// plain shapes, in the units of the camera in use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/batch.h"
#include "gfx/texture.h"
#include "gfx/types.h"

namespace gfx {

struct DrawTextureParams {
    std::optional<Vec2> dest_size;
    std::optional<Rect> source;  // in texture pixels
    float rotation = 0.0f;       // radians, about the pivot
    bool flip_x = false;
    bool flip_y = false;
    std::optional<Vec2> pivot;  // default: the quad's centre after flipping
};

// A colour's bytes: each component c becomes trunc(clamp(c * 255, 0, 255)).
std::array<std::uint8_t, 4> color_bytes(Color color);

// The one quad builder of the textured-quad draw: writes the four corners
// (x, y), (x + w, y), (x + w, y + h), (x, y + h) of a texture of tex_size
// drawn at (x, y) with the parameters, rotated about the pivot, with their
// texture coordinates, colour bytes and the given normal.
void quad_vertices(std::span<Vertex, 4> out, Vec2 tex_size, float x, float y, Color color,
                   const DrawTextureParams& params, Vec4 normal = {});
// The six indices of a quad whose first vertex is n.
inline std::array<std::uint16_t, 6> quad_indices(std::uint16_t n) {
    return {n, static_cast<std::uint16_t>(n + 1), static_cast<std::uint16_t>(n + 2),
            n, static_cast<std::uint16_t>(n + 2), static_cast<std::uint16_t>(n + 3)};
}

void draw_texture(const Texture& texture, float x, float y, Color color);
void draw_texture_ex(const Texture& texture, float x, float y, Color color,
                     const DrawTextureParams& params);

// A vertex list with 16-bit indices and an optional texture.
struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    std::optional<Texture> texture;
};

void draw_mesh(const Mesh& mesh);
void draw_mesh(std::span<const Vertex> vertices, std::span<const std::uint16_t> indices,
               const Texture* texture);

void draw_rectangle(float x, float y, float w, float h, Color color);
void draw_rectangle_lines(float x, float y, float w, float h, float thickness, Color color);
void draw_line(float x1, float y1, float x2, float y2, float thickness, Color color);
void draw_circle(float x, float y, float radius, Color color);
void draw_circle_lines(float x, float y, float radius, float thickness, Color color);
void draw_triangle(Vec2 a, Vec2 b, Vec2 c, Color color);
void draw_triangle_lines(Vec2 a, Vec2 b, Vec2 c, float thickness, Color color);

// The window batcher's model stacks (see Batcher).
void push_model_matrix(const Mat4& matrix);
void pop_model_matrix();
void push_cpu_model_matrix(const Mat4& matrix);
void pop_cpu_model_matrix();

}  // namespace gfx
