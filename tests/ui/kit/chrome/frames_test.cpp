// Steel outlines, silver frames and lines, glow frames and text boxes, read
// from the paint log with and without a fixture install.
#include "ui/kit/chrome/frames.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/core/scale.h"
#include "ui/kit/chrome/piece_fixture.h"
#include "ui/kit/chrome/pieces.h"
#include "ui/kit/chrome/window_art.h"

namespace {

namespace chrome = ui::chrome;
using chrome::SteelRun;
using Painted = piece_test::Kind;
using piece_test::Px;

class Frames : public piece_test::Pieces {};

TEST(SteelRuns, RingAroundARectangleSplitsAtRowEnds) {
    // A 4 x 2 strip around 3 x 2 art pixels: the top uses ring pixels 0..2,
    // the right 3..4 (split at the row end), the bottom 5..7, the left 0..1
    // after the wrap.
    EXPECT_EQ(chrome::steel_runs(0, 3, 4, 2), (std::vector<SteelRun>{{0, 3, 0}}));
    EXPECT_EQ(chrome::steel_runs(3, 2, 4, 2), (std::vector<SteelRun>{{0, 1, 3}, {1, 1, 4}}));
    EXPECT_EQ(chrome::steel_runs(5, 3, 4, 2), (std::vector<SteelRun>{{0, 3, 5}}));
    EXPECT_EQ(chrome::steel_runs(8, 2, 4, 2), (std::vector<SteelRun>{{0, 2, 0}}));
    // Long edges go round the ring; an empty strip draws nothing.
    EXPECT_EQ(chrome::steel_runs(6, 9, 4, 2),
              (std::vector<SteelRun>{{0, 2, 6}, {2, 4, 0}, {6, 3, 4}}));
    EXPECT_TRUE(chrome::steel_runs(0, 5, 0, 2).empty());
    EXPECT_EQ(chrome::steel_runs(3, 2, 4, 0), (std::vector<SteelRun>{{0, 2, 0}}));
}

TEST_F(Frames, SteelOutlineDrawsTheRingFromTheArt) {
    std::vector<Px> px;
    for (std::uint8_t i = 0; i < 8; ++i)
        px.push_back({static_cast<std::uint8_t>(i * 30), 0, 0, 255});
    art("SteelLine", piece_test::bmp_of(4, 2, px));
    use_install();
    chrome::steel_outline({10, 20, 6, 4}, 2.0f, 1, 2.0f);
    const auto line = chrome::win("SteelLine");
    const auto down = chrome::steel_line_transposed();
    ASSERT_TRUE(line && down);
    EXPECT_EQ(down->width(), 2u);
    EXPECT_EQ(down->height(), 4u);
    EXPECT_EQ(chrome_test::texel(*down, 1, 2), (Px{180, 0, 0, 255}));  // ring pixel 6
    EXPECT_EQ(down->filter(), gfx::Filter::Nearest);
    const auto images = of(Painted::Image);
    ASSERT_EQ(images.size(), 5u);
    const auto is = [&](std::size_t i, gfx::TextureId t, gfx::Rect src, gfx::Rect dest, bool fx,
                        bool fy) {
        EXPECT_EQ(images[i].texture, t) << i;
        EXPECT_EQ(images[i].source, src) << i;
        EXPECT_EQ(images[i].rect, dest) << i;
        EXPECT_EQ(images[i].flip_x, fx) << i;
        EXPECT_EQ(images[i].flip_y, fy) << i;
        EXPECT_TRUE(images[i].plain) << i;
        EXPECT_EQ(images[i].color, gfx::WHITE) << i;
    };
    is(0, line->id(), {0, 0, 3, 1}, {10, 20, 6, 2}, false, false);  // top
    is(1, down->id(), {0, 3, 1, 1}, {14, 20, 2, 2}, false, false);  // right, ring 3
    is(2, down->id(), {1, 0, 1, 1}, {14, 22, 2, 2}, false, false);  // right, ring 4
    is(3, line->id(), {1, 1, 3, 1}, {10, 22, 6, 2}, true, false);   // bottom, mirrored
    is(4, down->id(), {0, 0, 1, 2}, {10, 20, 2, 4}, false, true);   // left, mirrored
    // The transposed line is made once.
    EXPECT_EQ(chrome::steel_line_transposed()->id(), down->id());
    EXPECT_EQ(seam->decodes("SteelLine.lit"), 1);
}

TEST_F(Frames, WithoutArtAPlainGreyOutline) {
    chrome::steel_outline({10, 20, 30, 40}, 1.0f, 2, 1.5f);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].kind, Painted::Outline);
    EXPECT_EQ(log()[0].rect, (gfx::Rect{10, 20, 30, 40}));
    EXPECT_EQ(log()[0].thickness, 3.0f);
    EXPECT_EQ(log()[0].color, chrome::STEEL_GREY);
    // Under half an art pixel across: nothing at all.
    clear_log();
    chrome::steel_outline({10, 20, 0.4f, 40}, 1.0f, 1, 1.0f);
    chrome::steel_outline({10, 20, 30, -3}, 1.0f, 1, 1.0f);
    // An art pixel of size 0 would make the edges endless.
    chrome::steel_outline({10, 20, 30, 40}, 0.0f, 1, 1.0f);
    chrome::steel_outline({10, 20, 30, 40}, std::nanf(""), 1, 1.0f);
    EXPECT_TRUE(log().empty());
}

TEST_F(Frames, SilverFrameWeights) {
    chrome::silver_frame({0, 0, 20, 20}, 0.3f);  // at least 1
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].thickness, 1.0f);
    clear_log();
    // Thickness 3 at opx 1.5 (k = 1.6): weight 2, drawn 3 thick.
    scale.reset();
    scale = std::make_unique<ui::display::WindowScale>(1.6f);
    ASSERT_FLOAT_EQ(chrome::opx(), 1.5f);
    chrome::silver_frame({0, 0, 20, 20}, 3.0f);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_FLOAT_EQ(log()[0].thickness, 3.0f);
}

TEST_F(Frames, SilverLines) {
    chrome::silver_line(10, 5, 30, 5, 2.0f);
    chrome::silver_line(10, 30, 10, 5, 2.0f);
    chrome::silver_line(0, 0, 10, 10, 0.5f);
    ASSERT_EQ(log().size(), 3u);
    EXPECT_EQ(log()[0].rect, (gfx::Rect{10, 4, 20, 2}));
    EXPECT_EQ(log()[1].rect, (gfx::Rect{9, 5, 2, 25}));
    EXPECT_EQ(log()[2].kind, Painted::Line);  // slanted: a plain grey line
    EXPECT_EQ(log()[2].thickness, 1.0f);
    EXPECT_EQ(log()[2].color, chrome::STEEL_GREY);
}

TEST_F(Frames, GlowFrameRings) {
    chrome::glow_frame({10, 10, 50, 60}, {1.0f, 0.5f, 0.0f, 1.0f}, true);
    const auto rings = of(Painted::Outline);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_EQ(rings[0].rect, (gfx::Rect{10, 10, 50, 60}));
    EXPECT_FLOAT_EQ(rings[1].rect.x, 10.0f - 2.1f);
    EXPECT_FLOAT_EQ(rings[2].rect.w, 50.0f + 8.4f);
    EXPECT_EQ(rings[0].thickness, 3.0f);
    EXPECT_FLOAT_EQ(rings[0].color.a, 0.95f);
    EXPECT_FLOAT_EQ(rings[1].color.a, 0.45f);
    EXPECT_FLOAT_EQ(rings[2].color.a, 0.2f);
}

TEST_F(Frames, TextBoxes) {
    art("Corner_Frame-LU", chrome_test::bmp(10, 8, {255, 255, 255, 255}));
    art("Corner_Frame-RD", chrome_test::bmp(6, 4, {255, 255, 255, 255}));
    art("Big_Frame_1a", chrome_test::bmp(12, 10, {255, 255, 255, 255}));
    art("Big_Frame_2a", chrome_test::bmp(12, 10, {255, 255, 255, 255}));
    use_install();
    chrome::text_box_frame({100, 100, 80, 60});
    auto images = of(Painted::Image);
    ASSERT_EQ(images.size(), 2u);  // missing corners are skipped
    EXPECT_EQ(images[0].rect, (gfx::Rect{100, 100, 10, 8}));
    EXPECT_EQ(images[1].rect, (gfx::Rect{174, 156, 6, 4}));
    // A shaded box of 30 x 20 draws its corners 10 x 10.
    clear_log();
    chrome::shaded_text_box({0, 0, 30, 20}, 1.5f);
    EXPECT_FLOAT_EQ(log()[0].color.a, 1.0f);
    images = of(Painted::Image);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].rect, (gfx::Rect{0, 0, 10, 10}));
    EXPECT_EQ(images[1].rect, (gfx::Rect{20, 10, 10, 10}));
    // Side bars: none when the box is no wider than twice a bar plus 8.
    clear_log();
    chrome::text_box_sides({0, 0, 32, 25});
    EXPECT_TRUE(log().empty());
    chrome::text_box_sides({0, 0, 33, 25});
    images = of(Painted::Image);
    ASSERT_EQ(images.size(), 6u);  // three pieces down each side
    EXPECT_EQ(images[0].rect, (gfx::Rect{4, 0, 12, 10}));
    EXPECT_EQ(images[2].rect, (gfx::Rect{4, 20, 12, 5}));
    EXPECT_EQ(images[2].source, (gfx::Rect{0, 0, 12, 5}));
    EXPECT_EQ(images[3].rect, (gfx::Rect{33 - 16, 0, 12, 10}));
}

}  // namespace
