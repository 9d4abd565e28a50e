// The item windows' bottom button rows in both layouts, and titles fitted
// into two lines.
#include "ui/windows/hero/bottom_row.h"

#include <gtest/gtest.h>

#include "ui/text/text.h"
#include "ui/windows/hero/hero_fixture.h"

namespace hero_test {
namespace {

class BottomRow : public HeroWindow {
  protected:
    void TearDown() override {
        ui::display::DP.store(0.0f);
        ui::display::TEXT_SIZE.store(1.0f);
        HeroWindow::TearDown();
    }
};

TEST_F(BottomRow, LandscapeButtonsStandInTheDiaryColumn) {
    const float k = ui::chrome::k();
    const gfx::Rect w{10, 20, 836 * k, 600 * k};
    struct Case {
        float text_size, dp;
        float h;  // in k
    };
    // DP set on a wide screen is still the landscape row.
    for (const Case c : {Case{1.0f, 0.0f, 64}, Case{0.8f, 0.0f, 64}, Case{1.25f, 0.0f, 80},
                         Case{1.0f, 2.0f, 64}}) {
        ui::display::TEXT_SIZE.store(c.text_size);
        ui::display::DP.store(c.dp);
        const iv::BottomRow row = iv::bottom_row_rects(w, false);
        const float h = c.h * k, g = 8 * k;
        EXPECT_FALSE(row.middle) << c.text_size;
        EXPECT_FLOAT_EQ(row.second.x, 10 + 537.29114f * k);
        EXPECT_FLOAT_EQ(row.second.w, 270.75f * k);
        EXPECT_FLOAT_EQ(row.second.h, h) << c.text_size;
        EXPECT_FLOAT_EQ(row.second.y, w.y + w.h - h - g);
        EXPECT_FLOAT_EQ(row.first.y, w.y + w.h - 2 * h - 2 * g);
        EXPECT_EQ(row.first.x, row.second.x);
        EXPECT_EQ(row.first.w, row.second.w);
    }
}

TEST_F(BottomRow, PortraitRowOfThreeAndNarrowWindowsGiveEmptySides) {
    ui::frame_state::SCREEN.slot() = {1080.0f, 1920.0f, 1.0f};
    ui::display::DP.store(2.0f);
    const float k = ui::chrome::k();
    const float m = 12 * k, g = 8 * k;
    const gfx::Rect w{30, 40, 590 * k, 1100 * k};
    const float inner = w.w - 2 * m;

    iv::BottomRow row = iv::bottom_row_rects(w, false);
    ASSERT_TRUE(row.middle);
    const float side = (inner - 0.36f * inner) / 2 - g;
    EXPECT_FLOAT_EQ(row.first.x, w.x + m);
    EXPECT_FLOAT_EQ(row.first.w, side);
    EXPECT_FLOAT_EQ(row.middle->x, w.x + m + side + g);
    EXPECT_FLOAT_EQ(row.middle->w, 0.36f * inner);
    EXPECT_FLOAT_EQ(row.second.x, row.middle->x + row.middle->w + g);
    EXPECT_FLOAT_EQ(row.second.w, side);
    EXPECT_FLOAT_EQ(row.first.h, 64 * k);
    EXPECT_FLOAT_EQ(row.first.y, w.y + 1086 * k - 64 * k);

    // Large: the middle takes 0.44 and the row is DP x 44 / T high.
    ui::display::TEXT_SIZE.store(1.25f);
    row = iv::bottom_row_rects(w, true);
    ASSERT_TRUE(row.middle);
    EXPECT_FLOAT_EQ(row.middle->w, 0.44f * inner);
    EXPECT_FLOAT_EQ(row.middle->h, 2.0f * 44 / 1.25f);
    EXPECT_FLOAT_EQ(row.second.y, w.y + 1086 * k - 2.0f * 44 / 1.25f);

    // Narrower than 24k: no inner width, the side buttons are 0 wide.
    ui::display::TEXT_SIZE.store(1.0f);
    row = iv::bottom_row_rects({30, 40, 20 * k, 1100 * k}, false);
    ASSERT_TRUE(row.middle);
    EXPECT_EQ(row.first.w, 0.0f);
    EXPECT_EQ(row.second.w, 0.0f);
    EXPECT_EQ(row.middle->w, 0.0f);
}

TEST_F(BottomRow, TwoLinesKeepsTheFirstAndEllipsizesTheRest) {
    const float size = 20;
    const float width = ui::widgets::measure("Ninety nine", size).width + 2;
    // One and two lines come back as wrapped.
    EXPECT_EQ(iv::two_lines("Ninety", width, size), std::vector<std::string>{"Ninety"});
    EXPECT_EQ(iv::two_lines("Ninety nine bottles", width, size),
              (std::vector<std::string>{"Ninety nine", "bottles"}));
    // Three lines: the first, and the rest joined and cut with an ellipsis.
    const auto two = iv::two_lines("Ninety nine bottles of beer on the wall", width, size);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], "Ninety nine");
    ASSERT_GE(two[1].size(), 3u);
    EXPECT_EQ(two[1].substr(two[1].size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(two[1].rfind("bottles", 0), 0u);
    EXPECT_LE(ui::widgets::measure(two[1], size).width, width);
}

}  // namespace
}  // namespace hero_test
