/*
 * Builds and multiplies column-major 4 x 4 matrices. They act on column vectors, so mul(a, b) is
 * the transform that applies b first and a after it. A translation therefore sits in elements 12
 * to 14.
 */
#include "gfx/types.h"

#include <cmath>

namespace gfx {

Mat4 mul(const Mat4& a, const Mat4& b) {
    Mat4 out{};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
    }
    return out;
}

Vec4 mul(const Mat4& m, Vec4 v) {
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    for (int r = 0; r < 4; ++r) {
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
    }
    return {out[0], out[1], out[2], out[3]};
}

Mat4 translation(float x, float y, float z) {
    Mat4 m = IDENTITY;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Mat4 scaling(float x, float y, float z) {
    Mat4 m = IDENTITY;
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

Mat4 rotation_z(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Mat4 m = IDENTITY;
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    return m;
}

// Maps left..right and bottom..top to -1..1: with left 0 and right 800, x = 800 gives 2 / 800 *
// 800 - 1 = 1. Each pair must differ, being a divisor.
Mat4 ortho(float left, float right, float bottom, float top, float near, float far) {
    Mat4 m = IDENTITY;
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (far - near);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(far + near) / (far - near);
    return m;
}

}  // namespace gfx
