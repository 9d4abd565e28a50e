// Panels, parchments, dividers and the bottom-bar ornament from a fixture
// install of BMP pictures, read from the paint log.
#include "ui/kit/chrome/panels.h"

#include <gtest/gtest.h>

#include "ui/kit/chrome/piece_fixture.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/window_art.h"

namespace {

namespace chrome = ui::chrome;
using Painted = piece_test::Kind;
using piece_test::Px;

class Panels : public piece_test::Pieces {};

TEST_F(Panels, PaperPanelMirrorsTilesAtTheCappedScale) {
    art("Win-paper", chrome_test::bmp(10, 10, {128, 128, 128, 255}));
    use_install();
    // The old scale is destroyed first. A plain assignment would build the new one while the old
    // still lives and run the old one's destructor last.
    scale.reset();
    scale = std::make_unique<ui::display::WindowScale>(2.0f);
    chrome::paper_panel({0, 0, 30, 20});
    const auto tiles = of(Painted::Image);
    // Tiles of 14 (scale 1.4, not 2): columns 0, 14, 28 and rows 0, 14.
    ASSERT_EQ(tiles.size(), 6u);
    // The tiles are logged row by row, so 0 to 2 are the top row and 3 to 5 the bottom one.
    EXPECT_EQ(tiles[0].rect, (gfx::Rect{0, 0, 14, 14}));
    EXPECT_FALSE(tiles[0].flip_x || tiles[0].flip_y);
    EXPECT_TRUE(tiles[1].flip_x);  // odd column, from the right end
    EXPECT_EQ(tiles[1].source, (gfx::Rect{0, 0, 10, 10}));
    EXPECT_FLOAT_EQ(tiles[2].rect.w, 2.0f);
    // The last column has 30 - 28 = 2 left to cover, which at scale 1.4 takes 2 / 1.4 picture
    // columns. Cutting the source together with the tile keeps the paper from being squeezed.
    EXPECT_FLOAT_EQ(tiles[2].source.w, 2.0f / 1.4f);
    EXPECT_FLOAT_EQ(tiles[2].source.x, 0.0f);  // even column
    EXPECT_TRUE(tiles[3].flip_y);              // odd row, from the bottom
    // The second row is 20 - 14 = 6 high and flipped, so it takes the last 6 / 1.4 picture rows.
    // Only then does it meet the row above at the same edge of the picture.
    EXPECT_FLOAT_EQ(tiles[3].source.y, 10.0f - 6.0f / 1.4f);
    EXPECT_TRUE(tiles[4].flip_x && tiles[4].flip_y);
    EXPECT_FLOAT_EQ(tiles[4].source.x, 0.0f);
    // Without the art: the light-paper surface.
    chrome_test::reset_chrome();
    clear_log();
    chrome::paper_panel({0, 0, 30, 20});
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].kind, Painted::Surface);
    EXPECT_EQ(log()[0].texture, static_cast<gfx::TextureId>(chrome::SurfaceKind::LightPaper));
}

TEST_F(Panels, PaperMinusStartsAtTheWrappedOffset) {
    art("Win-paper", chrome_test::bmp(64, 32, {200, 200, 200, 255}));
    use_install();
    // A negative offset wraps from the far end: -5 on a picture 64 wide starts at column 59, which
    // leaves 5 columns for the first tile. The rows start at 40 - 32 = 8 and leave 24.
    chrome::paper_minus({10, 10, 100, 40}, -5, 40, {10, 20, 30});
    const auto tiles = of(Painted::Image);
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_EQ(tiles[0].source, (gfx::Rect{59, 8, 5, 24}));  // column 59, row 40 mod 32
    EXPECT_EQ(tiles[0].rect, (gfx::Rect{10, 10, 5, 24}));
    EXPECT_EQ(tiles[1].source, (gfx::Rect{0, 8, 64, 24}));
    // The widths add up to the panel: 5 + 64 + 31 = 100. The heights do the same: 24 + 16 = 40.
    EXPECT_EQ(tiles[2].rect, (gfx::Rect{79, 10, 31, 24}));  // cut at the right
    EXPECT_EQ(tiles[3].rect, (gfx::Rect{10, 34, 5, 16}));   // the next row from 0
    EXPECT_EQ(tiles[3].source, (gfx::Rect{59, 0, 5, 16}));
    // The picture darkened by the caller's colour.
    const auto dark = chrome::win_scaled("Win-paper", {1024, 1024, 1024}, {-10, -20, -30});
    ASSERT_TRUE(dark);
    EXPECT_EQ(tiles[0].texture, dark->id());
    EXPECT_EQ(chrome_test::texel(*dark, 0, 0), (Px{190, 180, 170, 255}));
    clear_log();
    // A panel without width draws nothing at all, not even an empty tile.
    chrome::paper_minus({10, 10, 0, 40}, 0, 0, {0, 0, 0});
    EXPECT_TRUE(log().empty());
}

TEST_F(Panels, ParchmentBordersAndShades) {
    art("Big_Frame_2", chrome_test::bmp(30, 50, {255, 255, 255, 255}));
    use_install();
    chrome::parchment({0, 0, 100, 80}, true);
    const auto strips = of(Painted::Image);
    // 22% of 100 is narrower than the picture's 30: strips of 22.
    ASSERT_EQ(strips.size(), 4u);
    // The narrower of the two widths wins. The left strip is the mirrored one, and the right strip
    // starts at 100 - 22 = 78.
    EXPECT_FLOAT_EQ(strips[0].rect.w, 22.0f);
    EXPECT_TRUE(strips[0].flip_x);
    EXPECT_FLOAT_EQ(strips[1].rect.x, 78.0f);
    EXPECT_FALSE(strips[1].flip_x);
    // The picture is 50 high and the panel 80, so a second pair of strips covers the remaining 30
    // rows, cut and not stretched.
    EXPECT_EQ(strips[2].rect, (gfx::Rect{0, 50, 22, 30}));
    EXPECT_EQ(strips[0].color, (gfx::Color{1.0f, 0.78f, 0.05f, 0.576f}));
    const auto fills = of(Painted::Fill);
    ASSERT_EQ(fills.size(), 4u);
    EXPECT_FLOAT_EQ(fills[0].rect.h, 3.724f);
    EXPECT_EQ(of(Painted::Outline).back().color, (gfx::Color{0.75f, 0.6f, 0.3f, 1.0f}));
}

TEST_F(Panels, ArmyBandAndOrnaments) {
    art("Win-paper", chrome_test::bmp(64, 200, {255, 255, 255, 255}));
    art("Corner-Left", chrome_test::bmp(80, 30, {255, 255, 255, 255}));
    art("Corner-Right", chrome_test::bmp(60, 30, {255, 255, 255, 255}));
    use_install();
    chrome::army_divider_fill({0, 0, 40, 20});
    // Paper no taller than 200 rows: no band, only the ornaments.
    auto images = of(Painted::Image);
    ASSERT_EQ(images.size(), 2u);
    // At most half the band (20) and the picture less 51 (29 and 9).
    EXPECT_EQ(images[0].source, (gfx::Rect{80 - 20, 0, 20, 20}));
    EXPECT_EQ(images[0].rect, (gfx::Rect{0, 0, 20, 20}));
    EXPECT_EQ(images[1].source, (gfx::Rect{0, 0, 9, 20}));
    EXPECT_EQ(images[1].rect, (gfx::Rect{31, 0, 9, 20}));
}

TEST_F(Panels, ArmyBandShowsThePaperFromRow200) {
    art("Win-paper", chrome_test::bmp(64, 210, {255, 255, 255, 255}));
    art("Corner-Left", chrome_test::bmp(80, 30, {255, 255, 255, 255}));
    use_install();
    chrome::army_divider_fill({0, 0, 100, 40});
    const auto images = of(Painted::Image);
    ASSERT_GE(images.size(), 2u);
    // A paper of 210 rows has 10 below row 200. They are stretched over the full height of 40,
    // while across the band the paper repeats at its own width: 64 and then 36.
    EXPECT_EQ(images[0].source, (gfx::Rect{0, 200, 64, 10}));
    EXPECT_EQ(images[0].rect, (gfx::Rect{0, 0, 64, 40}));
    EXPECT_EQ(images[1].rect, (gfx::Rect{64, 0, 36, 40}));
    EXPECT_FLOAT_EQ(images[2].rect.h, 23.0f);
    // The ornament is 23 high and centred in the band: (40 - 23) / 2 = 8.5.
    EXPECT_FLOAT_EQ(images[2].rect.y, 8.5f);
}

TEST_F(Panels, DividerFallsBackToLines) {
    chrome::divider({5, 10, 100, 12});
    ASSERT_EQ(log().size(), 3u);
    EXPECT_EQ(log()[0].color, (gfx::Color{0.06f, 0.04f, 0.03f, 0.75f}));
    // With no install a dark fill is drawn first and the lines go over it, each 2 inside the band:
    // 10 + 2 = 12 and 22 - 2 = 20.
    EXPECT_EQ(log()[1].points, (std::vector<gfx::Vec2>{{5, 12}, {105, 12}}));
    EXPECT_EQ(log()[2].points, (std::vector<gfx::Vec2>{{5, 20}, {105, 20}}));
}

TEST_F(Panels, BottomBarOrnament) {
    ka::gfx::Image px = ka::gfx::Image::blank(3, 1);
    // One pixel for each outcome: near black, bright, and dark but still partly visible.
    px.rgba = {5, 5, 5, 255, 200, 180, 120, 255, 12, 9, 3, 200};
    chrome::ornament_pixels(px);
    EXPECT_EQ(px.rgba[3], 0);  // near black turns transparent
    // By the formula given further down, 200 would reach about 390, so 255 is the upper limit at
    // work.
    EXPECT_EQ(px.rgba[4], 255);
    EXPECT_GT(px.rgba[5], 180);
    EXPECT_GT(px.rgba[6], 120);
    EXPECT_EQ(px.rgba[7], 255);
    // m = 2 x 255 x (12 / 255)^(1 / 0.904) = 17: alpha 16 x 7 = 112.
    EXPECT_EQ(px.rgba[8], 17);
    // The alpha is worked out from the brightness and replaces the 200 the pixel came with.
    EXPECT_EQ(px.rgba[11], 112);
    // Asked for before there is an install, the ornament is empty. That answer must not stick,
    // since the same call has to succeed once the install is set.
    EXPECT_FALSE(chrome::bottom_bar_ornament());  // no install
    put(install.path(), "Windows/DownCorner.lit", chrome_test::bmp(4, 2, {200, 180, 120, 255}));
    use_install();
    const auto tex = chrome::bottom_bar_ornament();
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->filter(), gfx::Filter::Linear);
    EXPECT_EQ(chrome::bottom_bar_ornament()->id(), tex->id());
    EXPECT_EQ(seam->decodes("DownCorner.lit"), 1);
}

}  // namespace
