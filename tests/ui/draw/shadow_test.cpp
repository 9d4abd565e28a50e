/*
 * Checks the shadow arithmetic that runs on the CPU, with no window needed. A picture's alpha
 * becomes a soft silhouette, or is blurred in place; cards and picture boxes become meshes laid
 * down along the light, with a strength ramp in the vertex alpha; a batch then packs meshes into
 * chunks of limited size. The expected values are worked out by hand from small inputs, so a
 * change in rounding, in a threshold or in a limit shows up as a changed number.
 */
#include "ui/draw/shadow.h"

#include <gtest/gtest.h>

#include <vector>

namespace ui::shadow {
namespace {

// Writes only each fourth byte, the alpha, and leaves the colour bytes as blank made them.
ka::gfx::Image alpha_picture(std::uint32_t w, std::uint32_t h, std::uint8_t alpha) {
    ka::gfx::Image image = ka::gfx::Image::blank(w, h);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = alpha;
    return image;
}

TEST(ShadowSilhouette, ThresholdAndFiveTapSpot) {
    // A lone pixel over the threshold spreads into a 5 × 5 spot.
    ka::gfx::Image lone = ka::gfx::Image::blank(9, 9);
    // 204 is the lowest alpha that counts as covered; with 203, further down, the whole result is
    // 0.
    lone.rgba[(4 * 9 + 4) * 4 + 3] = 204;
    const std::vector<std::uint8_t> spot = silhouette(lone);
    ASSERT_EQ(spot.size(), 81U);
    // Weights of 1, 2, 3, 2, 1 over 9 in each direction give the centre 255 × 9 / 81 = 28.3, hence
    // 28. The spot reaches two pixels each way, so three pixels off it is already 0.
    EXPECT_EQ(spot[4 * 9 + 4], 28);
    EXPECT_EQ(spot[2 * 9 + 2], 3);  // 255 / 81 rounded
    EXPECT_EQ(spot[1 * 9 + 4], 0);
    EXPECT_EQ(spot[4 * 9 + 7], 0);
    int lit = 0;
    for (std::uint8_t b : spot) lit += b != 0 ? 1 : 0;
    EXPECT_EQ(lit, 25);

    lone.rgba[(4 * 9 + 4) * 4 + 3] = 203;
    for (std::uint8_t b : silhouette(lone)) EXPECT_EQ(b, 0);
    // Full coverage reaches 255 away from the edges.
    EXPECT_EQ(silhouette(alpha_picture(9, 9, 255))[4 * 9 + 4], 255);
    // A side of 0 gives an empty result instead of a failure.
    EXPECT_TRUE(silhouette(ka::gfx::Image::blank(0, 4)).empty());
}

TEST(ShadowBlurAlpha, BlursAlphaOnly) {
    ka::gfx::Image image = ka::gfx::Image::blank(3, 3);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = 77;
    image.rgba[(1 * 3 + 1) * 4 + 3] = 160;
    blur_alpha(image.rgba, 3, 3, 1);
    // One pass weighs 1, 2, 1 over 4 in each direction: the centre keeps 4/16 of 160, a side
    // neighbour gets 2/16 and a corner 1/16.
    EXPECT_EQ(image.rgba[(1 * 3 + 1) * 4 + 3], 40);  // 160 / 4
    EXPECT_EQ(image.rgba[(0 * 3 + 1) * 4 + 3], 20);
    EXPECT_EQ(image.rgba[(0 * 3 + 0) * 4 + 3], 10);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) EXPECT_EQ(image.rgba[i], 77);
}

TEST(ShadowBlurAlpha, ZeroPassesOrShortBuffersChangeNothing) {
    ka::gfx::Image image = alpha_picture(4, 2, 0);
    // Each pixel gets a different alpha, from 3 to 31, so even a slight blur would change the
    // buffer.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = static_cast<std::uint8_t>(i);
    const std::vector<std::uint8_t> before = image.rgba;
    blur_alpha(image.rgba, 4, 2, 0);
    EXPECT_EQ(image.rgba, before);
    // One byte short of the 32 that 4 x 2 pixels need: the call must leave the buffer alone, not
    // blur the part that fits.
    blur_alpha(std::span<std::uint8_t>(image.rgba).first(image.rgba.size() - 1), 4, 2, 3);
    EXPECT_EQ(image.rgba, before);
    blur_alpha(image.rgba, 0, 2, 3);
    EXPECT_EQ(image.rgba, before);
}

Projection projection() {
    Projection p;
    p.origin = {100.0f, 50.0f};
    p.dir = {1.0f, 0.0f};
    p.scale = 2.0f;
    p.base = 10.0f;
    p.length = 0.5f;
    return p;
}

TEST(ShadowCard, PointsLaidDownAlongTheLight) {
    const std::vector<gfx::Vec2> points{{4.0f, 0.0f}, {4.0f, 10.0f}, {4.0f, 14.0f}};
    const std::vector<std::uint16_t> indices{0, 1, 2};
    const Card card{points, indices, 10.0f};
    const Mesh far =
        projection().card_mesh_ramp(card, {8.0f, 0.0f}, 16.0f, 20.0f, 1.0f, 1.0f, Ramp::Far);
    ASSERT_EQ(far.vertices.size(), 3U);
    EXPECT_EQ(far.indices, indices);
    // The top: height 10 pushed by 10 × 0.5 × 2 along x.
    EXPECT_EQ(far.vertices[0].position, (gfx::Vec3{118.0f, 70.0f, 0.0f}));
    EXPECT_EQ(far.vertices[0].texcoord, (gfx::Vec2{0.75f, 0.0f}));
    EXPECT_EQ(far.vertices[0].color, (std::array<std::uint8_t, 4>{122, 127, 158, 255}));
    // Below the ground line: no push and, on the far ramp, weight 0.
    EXPECT_EQ(far.vertices[2].position, (gfx::Vec3{108.0f, 70.0f, 0.0f}));
    EXPECT_EQ(far.vertices[2].color[3], 0);
    const Mesh near = projection().card_mesh_ramp(card, {}, 16.0f, 20.0f, 0.5f, 1.0f, Ramp::Near);
    // The near ramp runs the other way: nothing at the top, full strength at the ground.
    EXPECT_EQ(near.vertices[0].color[3], 0);
    EXPECT_EQ(near.vertices[2].color[3], 127);  // 0.5 × 255 truncated
}

TEST(ShadowPictureBox, RampAndBoxLimits) {
    const Projection p = projection();
    const auto mesh = p.picture_mesh_ramp_box(8.0f, Box{0.0f, 2.0f, 4.0f, 20.0f}, {}, 16.0f, 16.0f,
                                              1.0f, 1.0f, Ramp::Far);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->vertices.size(), 4U);
    EXPECT_EQ(mesh->indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    // The bottom edge stops at the ramp (8, the limit), weight 1 − 8 / 8.
    EXPECT_EQ(mesh->vertices[2].texcoord.y, 0.5f);
    EXPECT_EQ(mesh->vertices[2].color[3], 0);
    EXPECT_EQ(mesh->vertices[0].color[3], 191);  // (1 − 2 / 8) × 255
    // The three-factor form multiplies in the third.
    const auto third = p.picture_mesh_ramp_box(8.0f, Box{0.0f, 2.0f, 4.0f, 20.0f}, {}, 16.0f, 16.0f,
                                               1.0f, 1.0f, 0.5f, Ramp::Far);
    ASSERT_TRUE(third);
    // 0.75 × 0.5 × 255 = 95.6, truncated like the other weights.
    EXPECT_EQ(third->vertices[0].color[3], 95);

    // The box starts at 9, past the ramp's end at 8, so nothing is left to draw. A ramp of length
    // 0 below gives no mesh either.
    EXPECT_FALSE(p.picture_mesh_ramp_box(8.0f, Box{0.0f, 9.0f, 4.0f, 4.0f}, {}, 16.0f, 16.0f, 1.0f,
                                         1.0f, Ramp::Near));
    EXPECT_FALSE(p.picture_mesh_ramp_box(0.0f, Box{0.0f, 0.0f, 4.0f, 4.0f}, {}, 16.0f, 16.0f, 1.0f,
                                         1.0f, Ramp::Far));
}

TEST(ShadowBatch, ChunksStartAtTheirLimits) {
    Batch batch;
    // Vertices without indices draw nothing, so they must not open a chunk.
    batch.push(std::vector<gfx::Vertex>(3), std::vector<std::uint16_t>{});
    EXPECT_TRUE(batch.chunks.empty());
    std::vector<std::uint16_t> tri{0, 1, 2};
    batch.push(std::vector<gfx::Vertex>(9000), tri);
    batch.push(std::vector<gfx::Vertex>(3), tri);
    ASSERT_EQ(batch.chunks.size(), 1U);
    // Indices are shifted by the vertices already in the chunk: 2 + 9000 = 9002. In a fresh chunk
    // they stay as given.
    EXPECT_EQ(batch.chunks[0].indices.back(), 9002);
    batch.push(std::vector<gfx::Vertex>(700), tri);
    ASSERT_EQ(batch.chunks.size(), 2U);
    EXPECT_EQ(batch.chunks[1].indices, tri);
    // The index limit starts a chunk too; a mesh beyond a chunk goes whole.
    batch.push(std::vector<gfx::Vertex>(3), std::vector<std::uint16_t>(4800, 0));
    ASSERT_EQ(batch.chunks.size(), 3U);
    batch.push(std::vector<gfx::Vertex>(12000), tri);
    ASSERT_EQ(batch.chunks.size(), 4U);
    EXPECT_EQ(batch.chunks[3].vertices.size(), 12000U);
}

}  // namespace
}  // namespace ui::shadow
