// Interface scale steps and labels, the notice's life and the start-up density.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui/core/display.h"
#include "ui/display/display_scale.h"

namespace {

namespace d = ui::display;

// A scale of 0 means automatic. The next step is taken only if it is within the fit: from 1 at fit
// 1.6 it goes to 1.25, but from 1.5 back to 0. A value between steps, such as 1.1, restarts at 1.
// With a fit below 1 only automatic is left.
TEST(DisplayScale, NextScale) {
    struct Row {
        float current, fit, next;
    };
    const std::vector<Row> rows = {
        {0.0f, 1.6f, 1.0f}, {1.0f, 1.6f, 1.25f}, {1.5f, 1.6f, 0.0f}, {2.5f, 1.6f, 0.0f},
        {1.1f, 1.6f, 1.0f}, {0.0f, 0.8f, 0.0f},  {1.0f, 0.8f, 0.0f}, {0.5f, 0.8f, 0.0f},
        {3.5f, 4.0f, 4.0f}, {4.0f, 4.0f, 0.0f},
    };
    for (const Row& r : rows)
        EXPECT_EQ(d::next_scale(r.current, r.fit), r.next) << r.current << " at fit " << r.fit;
}

TEST(DisplayScale, Labels) {
    // The label shows the scale in effect, so 2 at a fit of 1.5 reads as 1.5.
    EXPECT_EQ(d::scale_label(2.0f, 1.5f), "1.5×");
    EXPECT_EQ(d::scale_label(1.5f, 1.5f), "1.5×");
    EXPECT_EQ(d::scale_label(0.0f, 1.0f), "Auto (1.0×)");
    EXPECT_EQ(d::scale_label(0.0f, 1.3333f), "Auto (1.3×)");
    EXPECT_EQ(d::scale_label(1.75f, 4.0f), "1.75×");
    EXPECT_EQ(d::scale_label(2.0f, 4.0f), "2×");
    // 1.2 is below the large step of 1.25 and so still counts as normal.
    EXPECT_EQ(d::text_size_label(1.2f), "Normal");
    EXPECT_EQ(d::text_size_label(1.25f), "Large");
    EXPECT_EQ(d::text_size_label(1.5f), "Largest");
    EXPECT_EQ(d::bar_size_label(d::BarSize::Medium), "Bar medium");
}

TEST(DisplayNotice, FadesInItsLastHalfSecondAndIsReplaced) {
    // Shown at 10, the notice lasts 2 seconds. At 11.75 it has 0.25 of the last 0.5 seconds left,
    // hence an alpha of 0.5.
    const d::Notice n{"Screen: Windowed", 10.0};
    EXPECT_EQ(d::notice_alpha(n, 10.0), 1.0f);
    EXPECT_EQ(d::notice_alpha(n, 11.5), 1.0f);
    EXPECT_FLOAT_EQ(d::notice_alpha(n, 11.75), 0.5f);
    EXPECT_EQ(d::notice_alpha(n, 12.0), 0.0f);
    d::notice(d::DisplayMode::Borderless);
    d::notice(d::DisplayMode::Fullscreen);
    ASSERT_TRUE(d::notice_slot());
    EXPECT_EQ(d::notice_slot()->text, "Screen: Full screen");
    // The slot is global, so it is emptied for the tests that follow.
    d::notice_slot().reset();
}

TEST(DisplayScale, StartupDensity) {
    d::DP.store(0.0f);
    unsetenv("MORVEK_DP");
    EXPECT_FALSE(d::startup_dp_px());
    setenv("MORVEK_DP", "2.5", 1);
    EXPECT_EQ(d::startup_dp_px(), 2.5f);
    setenv("MORVEK_DP", "-1", 1);
    EXPECT_FALSE(d::startup_dp_px());
    // The variable still holds the refused -1, so the 3 can only come from the stored density,
    // which goes first.
    d::DP.store(3.0f);
    EXPECT_EQ(d::startup_dp_px(), 3.0f);
    d::DP.store(0.0f);
    unsetenv("MORVEK_DP");
}

}  // namespace
