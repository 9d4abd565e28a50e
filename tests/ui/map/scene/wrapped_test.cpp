// A texture tiled into a rectangle from any offset: the pieces, their
// sources, places and sizes.
#include <gtest/gtest.h>

#include <vector>

#include "ui/map/scene/ground_draw.h"

namespace {

using ui::world_view::wrapped_pieces;
using ui::world_view::WrappedPiece;

TEST(Wrapped, PiecesFromAnyOffset) {
    const struct {
        float ax, ay;
        gfx::Rect dest;
        std::vector<WrappedPiece> want;
    } cases[] = {
        // A negative offset starts at its remainder: -10 on 64 is 54.
        {-10,
         0,
         {0, 0, 32, 22},
         {{{54, 0, 10, 22}, {0, 0}, {10.6f, 22.6f}}, {{0, 0, 22, 22}, {10, 0}, {22.6f, 22.6f}}}},
        // A row wrapped at the texture's bottom, drawn twice as large.
        {64 + 5,
         50,
         {100, 200, 64, 44},
         {{{5, 50, 32, 14}, {100, 200}, {64.6f, 28.6f}},
          {{5, 0, 32, 8}, {100, 228}, {64.6f, 16.6f}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrapped_pieces(64, 64, c.dest, c.ax, c.ay, 32, 22), c.want) << c.ax;
    }
}

TEST(Wrapped, ASpanLongerThanTheTextureRepeatsIt) {
    const std::vector<WrappedPiece> pieces = wrapped_pieces(16, 16, {0, 0, 40, 10}, 8, 0, 40, 10);
    std::vector<float> starts;
    float covered = 0;
    for (const WrappedPiece& p : pieces) {
        starts.push_back(p.source.x);
        covered += p.source.w;
    }
    EXPECT_EQ(starts, (std::vector<float>{8, 0, 0}));
    EXPECT_FLOAT_EQ(covered, 40);
}

TEST(Wrapped, NothingForAnEmptySpanOrTexture) {
    EXPECT_TRUE(wrapped_pieces(64, 64, {0, 0, 32, 22}, 0, 0, 0, 22).empty());
    EXPECT_TRUE(wrapped_pieces(64, 64, {0, 0, 32, 22}, 0, 0, 32, 0.005f).empty());
    EXPECT_TRUE(wrapped_pieces(0, 64, {0, 0, 32, 22}, 0, 0, 32, 22).empty());
    // A tiny negative offset that rounds up to the width starts at 0.
    const auto pieces = wrapped_pieces(64, 64, {0, 0, 32, 22}, -1e-9f, 0, 32, 22);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].source.x, 0.0f);
}

}  // namespace
