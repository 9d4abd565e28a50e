// The textured quad's corners, texture coordinates and colour bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "gfx/draw.h"

namespace {

using gfx::DrawTextureParams;
using gfx::Vec2;
using gfx::Vertex;

// Corners and texture coordinates are listed in vertex order: top left, top right, bottom right,
// bottom left of the upright quad.
struct QuadCase {
    const char* name;
    DrawTextureParams params;
    Vec2 corners[4];
    Vec2 uv[4];
};

TEST(Quad, CornersAndCoordinatesFollowTheParameters) {
    const Vec2 full[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Each case draws a 32 x 16 texture at (10, 20). Flips and turns move the corners and leave
    // the texture coordinates alone; only a source rectangle changes those, as in 8 / 32 = 0.25
    // and (8 + 16) / 32 = 0.75.
    const QuadCase cases[] = {
        {"plain",
         {},
         {{10, 20}, {42, 20}, {42, 36}, {10, 36}},
         {full[0], full[1], full[2], full[3]}},
        {"dest size",
         {.dest_size = Vec2{8, 4}},
         {{10, 20}, {18, 20}, {18, 24}, {10, 24}},
         {full[0], full[1], full[2], full[3]}},
        {"source rect",
         {.source = gfx::Rect{8, 4, 16, 8}},
         {{10, 20}, {26, 20}, {26, 28}, {10, 28}},
         {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}}},
        {"flip x",
         {.flip_x = true},
         {{42, 20}, {10, 20}, {10, 36}, {42, 36}},
         {full[0], full[1], full[2], full[3]}},
        {"flip y",
         {.flip_y = true},
         {{10, 36}, {42, 36}, {42, 20}, {10, 20}},
         {full[0], full[1], full[2], full[3]}},
        {"negative size flips like flip x",
         {.dest_size = Vec2{-32, 16}},
         {{10, 20}, {-22, 20}, {-22, 36}, {10, 36}},
         {full[0], full[1], full[2], full[3]}},
        {"half turn about the centre",
         {.rotation = std::numbers::pi_v<float>},
         {{42, 36}, {10, 36}, {10, 20}, {42, 20}},
         {full[0], full[1], full[2], full[3]}},
        {"quarter turn about a pivot",
         {.rotation = std::numbers::pi_v<float> / 2, .pivot = Vec2{10, 20}},
         {{10, 20}, {10, 52}, {-6, 52}, {-6, 20}},
         {full[0], full[1], full[2], full[3]}},
    };
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Vertex v[4];
        gfx::quad_vertices(v, {32, 16}, 10, 20, gfx::Color{1, 0.5f, 0, 1}, c.params,
                           gfx::Vec4{2, 3, 0.25f, 0.5f});
        for (int i = 0; i < 4; ++i) {
            // Turned corners go through sines and cosines of a rounded pi, hence the tolerance.
            // For the quarter turn about (10, 20), the corner (42, 20) lies 32 to the right of the
            // pivot and lands 32 below it, at (10, 52).
            EXPECT_NEAR(v[i].position.x, c.corners[i].x, 1e-4) << i;
            EXPECT_NEAR(v[i].position.y, c.corners[i].y, 1e-4) << i;
            EXPECT_EQ(v[i].position.z, 0.0f);
            EXPECT_FLOAT_EQ(v[i].texcoord.x, c.uv[i].x) << i;
            EXPECT_FLOAT_EQ(v[i].texcoord.y, c.uv[i].y) << i;
            // 0.5 * 255 is 127.5, which is cut to 127 and not rounded to 128.
            EXPECT_EQ(v[i].color, (std::array<std::uint8_t, 4>{255, 127, 0, 255}));
            EXPECT_EQ(v[i].normal, (gfx::Vec4{2, 3, 0.25f, 0.5f}));
        }
    }
}

TEST(Quad, UnrotatedCornersGoThroughThePivotFormula) {
    // (c - p) * 1 - (d - q) * 0 + p is not always c in floats; the quad keeps
    // the formula's bits so every caller of the shared builder agrees.
    Vertex v[4];
    gfx::quad_vertices(v, {3, 3}, 0.1f, 0.7f, gfx::WHITE, {});
    const float px = 0.1f + 3.0f / 2.0f;
    // Compared with EXPECT_EQ and not with a tolerance, because the exact bits are the point.
    // Simplifying the expression to 0.1f would defeat the test.
    EXPECT_EQ(v[0].position.x, (0.1f - px) * 1.0f - (0.7f - (0.7f + 1.5f)) * 0.0f + px);
}

TEST(Quad, ColourBytesTruncateAndClamp) {
    // 0.999 * 255 is 254.7 and gives 254; values beyond 0 to 1 stop at 255 and 0. A NaN channel,
    // tried below, gives 0.
    EXPECT_EQ(gfx::color_bytes({0.5f, 1.2f, -1.0f, 0.999f}),
              (std::array<std::uint8_t, 4>{127, 255, 0, 254}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(gfx::color_bytes({nan, 1.0f, 0.0f, 1.0f}),
              (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
}

TEST(Quad, VerticesCarryTheColourBytes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The awkward inputs are NaN, infinities, negative zero, huge values and 0.0039, which is just
    // under one byte step (0.0039 * 255 = 0.99). Whatever way quad_vertices() converts a colour,
    // it must agree with color_bytes() on each of them.
    const gfx::Color colours[] = {{0.5f, 1.2f, -1.0f, 0.999f}, {nan, 1.0f, 0.0f, 1.0f},
                                  {-0.0f, inf, -inf, 0.0039f}, {1.0f, 1.0f, 1.0f, 1.0f},
                                  {0.0f, 0.0f, 0.0f, 0.0f},    {0.9999999f, 1e-9f, 254.9f, 2.0f},
                                  {0.25f, 0.5f, 0.75f, nan},   {-1e30f, 1e30f, 0.1f, 0.2f}};
    for (const gfx::Color& c : colours) {
        Vertex v[4];
        gfx::quad_vertices(v, {4, 4}, 0, 0, c, {});
        for (const Vertex& corner : v) EXPECT_EQ(corner.color, gfx::color_bytes(c));
    }
}

TEST(Quad, IndicesOfAQuad) {
    // Two triangles share the diagonal from the first corner to the third, and the argument is the
    // index of the first vertex.
    EXPECT_EQ(gfx::quad_indices(8), (std::array<std::uint16_t, 6>{8, 9, 10, 8, 10, 11}));
}

}  // namespace
