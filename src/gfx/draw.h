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

// byte_of of the four components at once, as the colour's four bytes lie
// in a vertex.
[[gnu::always_inline]] inline float color_bits(Color color) {
#if defined(__SSE2__)
    // maxps(v, 0) is v > 0 ? v : 0 and minps(v, 255) is v < 255 ? v : 255,
    // lane by lane, as byte_of; the packs then keep the low bytes.
    using F4 = float __attribute__((vector_size(16)));
    using H8 = short __attribute__((vector_size(16)));
    const F4 top{255.0f, 255.0f, 255.0f, 255.0f};
    // A colour comes in two registers of two floats, joined in registers.
    const F4 rg{color.r, color.g, 0.0f, 0.0f};
    const F4 ba{color.b, color.a, 0.0f, 0.0f};
#if defined(__clang__)
    F4 v = __builtin_shufflevector(rg, ba, 0, 1, 4, 5) * top;
#else
    F4 v = __builtin_ia32_movlhps(rg, ba) * top;
#endif
    v = __builtin_ia32_minps(__builtin_ia32_maxps(v, F4{}), top);
    const auto n = __builtin_ia32_cvttps2dq(v);
    const H8 h = __builtin_ia32_packssdw128(n, n);
    return reinterpret_cast<F4>(__builtin_ia32_packuswb128(h, h))[0];
#else
    const std::array<std::uint8_t, 4> bytes{byte_of(color.r), byte_of(color.g), byte_of(color.b),
                                            byte_of(color.a)};
    float bits;
    std::memcpy(&bits, bytes.data(), 4);
    return bits;
#endif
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
    // The corners' offsets from the pivot, x0, x1, y0, y1, in one subtraction.
    using F4 = float __attribute__((vector_size(16)));
    const F4 d = F4{x, x + w, y, y + h} - F4{p.x, p.x, p.y, p.y};
    // Four divisions at once; each lane is the same IEEE quotient. Without
    // a source rectangle the quotients are 0/W, 0/H, W/W, H/H: exactly 0 and
    // 1 for a texture with pixels, so they need no division.
    F4 uv;
    if (!params.source && tw > 0.0f && th > 0.0f) [[likely]] {
        uv = F4{0.0f, 0.0f, 1.0f, 1.0f};
    } else {
        uv = F4{source.x, source.y, source.x + source.w, source.y + source.h} / F4{tw, th, tw, th};
    }
    const float color_bits = detail::color_bits(color);
    // The four corners at once, lane i the corner i; each lane is the same
    // IEEE arithmetic as the rotation formula on one corner. Unrotated,
    // c = cos 0 = 1 and s = sin 0 = 0 exactly: passed as constants, the
    // products by 1 fold away and every bit of the formula's result stays.
    const auto corners = [&](float c, float s) __attribute__((always_inline)) {
        const F4 dx{d[0], d[1], d[1], d[0]};
        const F4 dy{d[2], d[2], d[3], d[3]};
        const F4 vc{c, c, c, c};
        const F4 vs{s, s, s, s};
        const F4 px{p.x, p.x, p.x, p.x};
        const F4 py{p.y, p.y, p.y, p.y};
        const F4 cx = dx * vc - dy * vs + px;
        const F4 cy = dx * vs + dy * vc + py;
        // Each vertex goes out as 16 + 16 + 8 bytes built in registers.
        const float tail[2] = {normal.z, normal.w};
        const auto corner = [&](Vertex & v, float vx, float vy, float vu, float vt)
            __attribute__((always_inline)) {
            const F4 head{vx, vy, 0.0f, vu};
            const F4 middle{vt, color_bits, normal.x, normal.y};
            auto* at = reinterpret_cast<unsigned char*>(&v);
            std::memcpy(at, &head, 16);
            std::memcpy(at + 16, &middle, 16);
            std::memcpy(at + 32, tail, 8);
        };
        corner(out[0], cx[0], cy[0], uv[0], uv[1]);
        corner(out[1], cx[1], cy[1], uv[2], uv[1]);
        corner(out[2], cx[2], cy[2], uv[2], uv[3]);
        corner(out[3], cx[3], cy[3], uv[0], uv[3]);
    };
    if (params.rotation != 0.0f) [[unlikely]] {
        corners(std::cos(params.rotation), std::sin(params.rotation));
    } else {
        corners(1.0f, 0.0f);
    }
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
