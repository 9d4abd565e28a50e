// Drawing verbs over the window's batcher: textured quads, meshes and
// plain shapes, in the units of the camera in use.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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

namespace detail {
// trunc(clamp(c * 255, 0, 255)), NaN giving 0, without branches.
inline std::uint8_t byte_of(float c) {
    float v = c * 255.0f;
    v = v > 0.0f ? v : 0.0f;
    v = v < 255.0f ? v : 255.0f;
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(v));
}
}  // namespace detail

// The one quad builder of the textured-quad draw: writes the four corners
// (x, y), (x + w, y), (x + w, y + h), (x, y + h) of a texture of tex_size
// drawn at (x, y) with the parameters, rotated about the pivot, with their
// texture coordinates, colour bytes and the given normal.
[[gnu::always_inline]] inline void quad_vertices(std::span<Vertex, 4> out, Vec2 tex_size, float x,
                                                 float y, Color color,
                                                 const DrawTextureParams& params,
                                                 Vec4 normal = {}) {
    const float tw = tex_size.x;
    const float th = tex_size.y;
    const Rect source = params.source ? *params.source : Rect{0.0f, 0.0f, tw, th};
    float w = params.dest_size ? params.dest_size->x : source.w;
    float h = params.dest_size ? params.dest_size->y : source.h;
    if (params.flip_x) {
        x = x + w;
        w = -w;
    }
    if (params.flip_y) {
        y = y + h;
        h = -h;
    }
    const Vec2 p = params.pivot ? *params.pivot : Vec2{x + w / 2.0f, y + h / 2.0f};
    // cos 0 = 1 and sin 0 = 0 exactly, so the unrotated case skips the calls
    // without changing a bit of the result.
    float c = 1.0f;
    float s = 0.0f;
    if (params.rotation != 0.0f) [[unlikely]] {
        c = std::cos(params.rotation);
        s = std::sin(params.rotation);
    }
    const float x0 = x - p.x;
    const float x1 = x + w - p.x;
    const float y0 = y - p.y;
    const float y1 = y + h - p.y;
    // Four divisions at once; each lane is the same IEEE quotient. Without
    // a source rectangle the quotients are 0/W, 0/H, W/W, H/H: exactly 0 and
    // 1 for a texture with pixels, so they need no division.
    using F4 = float __attribute__((vector_size(16)));
    F4 uv;
    if (!params.source && tw > 0.0f && th > 0.0f) [[likely]] {
        uv = F4{0.0f, 0.0f, 1.0f, 1.0f};
    } else {
        uv = F4{source.x, source.y, source.x + source.w, source.y + source.h} / F4{tw, th, tw, th};
    }
    const float u0 = uv[0];
    const float v0 = uv[1];
    const float u1 = uv[2];
    const float v1 = uv[3];
    const std::array<std::uint8_t, 4> bytes{detail::byte_of(color.r), detail::byte_of(color.g),
                                            detail::byte_of(color.b), detail::byte_of(color.a)};
    // Each vertex goes out as 16 + 16 + 8 bytes built in registers.
    float color_bits;
    std::memcpy(&color_bits, bytes.data(), 4);
    const F4 tail{normal.x, normal.y, normal.z, normal.w};
    const auto corner = [&](Vertex& v, float dx, float dy, float u, float t) {
        const F4 head{dx * c - dy * s + p.x, dx * s + dy * c + p.y, 0.0f, u};
        const F4 middle{t, color_bits, tail[0], tail[1]};
        auto* at = reinterpret_cast<unsigned char*>(&v);
        std::memcpy(at, &head, 16);
        std::memcpy(at + 16, &middle, 16);
        std::memcpy(at + 32, reinterpret_cast<const float*>(&tail) + 2, 8);
    };
    corner(out[0], x0, y0, u0, v0);
    corner(out[1], x1, y0, u1, v0);
    corner(out[2], x1, y1, u1, v1);
    corner(out[3], x0, y1, u0, v1);
}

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

// The record and replay operations on the window batcher (see Batcher).
BatchMark batch_mark();
std::optional<std::pair<std::span<const Vertex>, std::span<const std::uint16_t>>> batch_span(
    const BatchMark& start, const BatchMark& end);
std::optional<DrawState> draw_state(std::size_t call);
void draw_static(const StaticGeometry& geometry, std::uint32_t first, std::uint32_t end,
                 const Texture* texture = nullptr);
std::optional<BatchSave> batch_save(const BatchMark& start);
void batch_replay(const BatchSave& saved);
// The next geometry opens a new draw call.
void batch_break();
// Marks the geometry that follows as opaque (see Batcher::set_opaque).
void set_opaque(bool opaque);

// The window batcher's model stacks (see Batcher).
void push_model_matrix(const Mat4& matrix);
void pop_model_matrix();
void push_cpu_model_matrix(const Mat4& matrix);
void pop_cpu_model_matrix();

}  // namespace gfx
