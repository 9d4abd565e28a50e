// Plain value types of the platform layer: vectors, rectangles, colours and
// matrices. No SDL or GL type ever appears in a gfx header.
#pragma once

#include <array>
#include <cstdint>

namespace gfx {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const Vec3&) const = default;
};

struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    bool operator==(const Vec4&) const = default;
};

// A rectangle in drawing units: origin top-left, y growing downwards.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    bool operator==(const Rect&) const = default;
};

// A rectangle in physical pixels of a pass (window or render target), origin
// at the pass's top-left corner, y growing downwards.
struct IRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    bool operator==(const IRect&) const = default;
};

// Colour components 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    bool operator==(const Color&) const = default;
};

inline constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color BLANK{0.0f, 0.0f, 0.0f, 0.0f};

// A 4 x 4 matrix of 32-bit floats in column-major order (the layout of GL
// and glm): element (row r, column c) is m[c * 4 + r].
using Mat4 = std::array<float, 16>;

inline constexpr Mat4 IDENTITY{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Matrix helpers (column-major, applied to column vectors).
Mat4 mul(const Mat4& a, const Mat4& b);
Vec4 mul(const Mat4& m, Vec4 v);
Mat4 translation(float x, float y, float z);
Mat4 scaling(float x, float y, float z);
Mat4 rotation_z(float radians);
Mat4 ortho(float left, float right, float bottom, float top, float near, float far);

}  // namespace gfx
