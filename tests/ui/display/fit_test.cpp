// Text size fitting: whole-pixel rounding, the fitting loop and the sizes
// that grow with a handheld screen.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "ui/core/display.h"
#include "ui/display/display_fit.h"

namespace {

namespace d = ui::display;

// Sets the text size and density for one test.
class Fit : public testing::Test {
  protected:
    // These values are global and outlive the fixture. A density of 0 selects the desktop rules,
    // which the other tests start from.
    void TearDown() override {
        d::TEXT_SIZE.store(1.0f);
        d::DP.store(0.0f);
        d::WINDOW_K.store(0.0f);
    }
};

TEST_F(Fit, Snap) {
    // Sizes go to whole pixels, but 0.5 and 1.5 stay as they are, where rounding would change a
    // small size by a large share. NaN passes through.
    EXPECT_EQ(d::snap(13.4f), 13.0f);
    EXPECT_EQ(d::snap(0.9f), 1.0f);
    EXPECT_EQ(d::snap(0.5f), 0.5f);
    EXPECT_EQ(d::snap(1.5f), 1.5f);
    EXPECT_EQ(d::snap(17.5f), 18.0f);
    EXPECT_TRUE(std::isnan(d::snap(NAN)));
}

TEST_F(Fit, LoopTriesLargestFirstAndFallsBackToTheBase) {
    std::vector<float> tried;
    // Refuses each size and notes it, which shows both the order of the attempts and what is
    // returned when none fits.
    const auto never = [&](float s) {
        tried.push_back(s);
        return false;
    };
    d::TEXT_SIZE.store(1.0f);
    EXPECT_EQ(d::text_o_fitting(14.0f, never), 14.0f);
    EXPECT_EQ(tried, std::vector<float>{14.0f});
    tried.clear();
    d::TEXT_SIZE.store(1.25f);
    EXPECT_EQ(d::text_o_fitting(14.0f, never), 14.0f);
    // 14 x 1.25 = 17.5 snaps to 18, which is tried before the base.
    EXPECT_EQ(tried, (std::vector<float>{18.0f, 14.0f}));
    d::TEXT_SIZE.store(1.5f);
    // 14 x 1.5 = 21 is refused, and the next step down, 17.5 snapped to 18, is accepted.
    EXPECT_EQ(d::text_o_fitting(14.0f, [](float s) { return s < 20.0f; }), 18.0f);
    // The description box: 3 lines of 19 units each with 28 units of margin.
    EXPECT_EQ(d::text_o_fitting_at(1.5f, 1.0f, 140.0f, [](float) { return 3; }), 1.5f);
    // The margin grows with the text: (3 x 19 + 28) x 1.5 = 127.5 fits in 140 but not in 120,
    // where 1.25 needs 106.25. In 80 not even 85 fits, and the base is returned all the same.
    EXPECT_EQ(d::text_o_fitting_at(1.5f, 1.0f, 120.0f, [](float) { return 3; }), 1.25f);
    EXPECT_EQ(d::text_o_fitting_at(1.0f, 1.0f, 140.0f, [](float) { return 3; }), 1.0f);
    EXPECT_EQ(d::text_o_fitting_at(1.5f, 1.0f, 80.0f, [](float) { return 3; }), 1.0f);
}

TEST_F(Fit, TextFor) {
    const d::Screen phone{1080, 1920, 100};
    EXPECT_EQ(d::text_for(14.0f, 100.0f, 50.0f, phone), 14.0f) << "desktop, normal text";
    d::TEXT_SIZE.store(1.25f);
    EXPECT_EQ(d::text_for(14.0f, 100.0f, 50.0f, phone), 18.0f);
    d::TEXT_SIZE.store(1.0f);
    d::DP.store(2.75f);
    // fw = 10.68, fh = 36.32: min with DP 2.75, not below b = 2.
    EXPECT_FLOAT_EQ(d::text_for(2.0f, 100.0f, 50.0f, phone), 3.0f);
    // A content wider than the screen: the base.
    EXPECT_FLOAT_EQ(d::text_for(2.0f, 2000.0f, 50.0f, phone), 2.0f);
}

TEST_F(Fit, SpellTips) {
    const d::Screen phone{1080, 1920, 100};
    EXPECT_EQ(d::spell_tip_text_for(13.0f, 2.0f, 100, 50, phone), 13.0f);
    d::TEXT_SIZE.store(1.25f);
    // snap(16.25) = 16, then snap(19.2) = 19.
    EXPECT_EQ(d::spell_tip_text_for(13.0f, 2.0f, 100, 50, phone), 19.0f);
    d::TEXT_SIZE.store(1.0f);
    d::DP.store(2.75f);
    // Even a tip far larger than the screen keeps a readable minimum on a handheld, here 1.12 x
    // 2.75 = 3.08.
    EXPECT_GE(d::spell_tip_text_for(13.0f, 1.0f, 2000, 5000, phone), 1.12f * 2.75f);
}

TEST_F(Fit, WindowScaleIsRestoredAlsoOnFailure) {
    // Stands for a scale already in force, so that restoring it can be told apart from setting it
    // to 0.
    d::WINDOW_K.store(1.5f);
    float during = -1;
    // With false the layout runs at scale 0, not at the 2 passed in or the outer 1.5.
    d::with_window_scale(false, 2.0f, 1.0f, [&](float) {
        during = d::WINDOW_K.load();
        return std::vector<std::string>{};
    });
    EXPECT_EQ(during, 0.0f);
    EXPECT_EQ(d::WINDOW_K.load(), 1.5f);
    d::with_window_scale(true, 2.0f, 1.0f, [&](float) {
        during = d::WINDOW_K.load();
        return std::vector<std::string>{};
    });
    EXPECT_EQ(during, 2.0f);
    // The old scale must come back when the layout throws as well, or the windows drawn later
    // would keep the scale of 3.
    EXPECT_THROW(d::with_window_scale(
                     true, 3.0f, 1.0f,
                     [](float) -> std::vector<std::string> { throw std::runtime_error("layout"); }),
                 std::runtime_error);
    EXPECT_EQ(d::WINDOW_K.load(), 1.5f);
}

}  // namespace
