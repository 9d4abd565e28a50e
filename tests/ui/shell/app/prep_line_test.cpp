// The start-up panel's geometry and its progress.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/shell/app/prep_line.h"

namespace {

namespace pl = ui::prep_line;

TEST(PrepLine, DesktopAndHandheldLayouts) {
    // Desktop at chrome scale 1: an 18 px line over a 360 x 14 bar.
    const pl::Layout d = pl::layout(1280, 800, std::nullopt, 1.0f, 200.0f);
    EXPECT_EQ(d.font, 18.0f);
    EXPECT_EQ(d.bar_w, 360.0f);
    EXPECT_EQ(d.bar_h, 14.0f);
    EXPECT_EQ(d.bar_x, 640.0f - 180.0f);
    EXPECT_EQ(d.panel_w, 378.0f);
    EXPECT_FLOAT_EQ(d.text_y, 400.0f - 5.4f);
    EXPECT_FLOAT_EQ(d.bar_y, 400.0f + 6.3f);
    EXPECT_FLOAT_EQ(d.panel_y, 400.0f - 5.4f - 14.4f - 9.0f);
    EXPECT_FLOAT_EQ(d.panel_y + d.panel_h, 400.0f + 6.3f + 14.0f + 9.0f);
    // A density known at start-up: the bar spans 60% of the width.
    const pl::Layout h = pl::layout(1080, 1920, 2.75f, 1.0f, 100.0f);
    EXPECT_FLOAT_EQ(h.font, 38.5f);
    EXPECT_FLOAT_EQ(h.bar_w, 648.0f);
    EXPECT_FLOAT_EQ(h.bar_h, 22.0f);
    // A text wider than the bar widens the panel; an unknown width does not.
    EXPECT_EQ(pl::layout(1280, 800, std::nullopt, 1.0f, 500.0f).panel_w, 518.0f);
    EXPECT_EQ(pl::layout(1280, 800, std::nullopt, 1.0f, NAN).panel_w, 378.0f);
}

TEST(PrepLine, Progress) {
    EXPECT_EQ(pl::progress(std::nullopt), 0.0f);
    EXPECT_EQ(pl::progress(std::pair{3u, 0u}), 0.0f);
    EXPECT_EQ(pl::progress(std::pair{1u, 4u}), 0.25f);
    EXPECT_GT(pl::progress(std::pair{5u, 4u}), 1.0f) << "the drawing clamps it";
}

}  // namespace
