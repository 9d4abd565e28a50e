// The UI clock on the fixed step and without a window.
#include "ui/core/clock.h"

#include <gtest/gtest.h>

#include "gfx/window.h"

namespace {

// With SHOT on, time is counted frames times the step, so 90 frames of 1/30 s read as 3.0 s. The
// three shared values are saved first and put back last, so other tests see them unchanged.
TEST(UiClock, FixedStepCountsFrames) {
    const bool shot = ui::clock::SHOT.load();
    const std::uint64_t frames = ui::clock::FRAMES.load();
    const double step = ui::clock::STEP.load();
    ui::clock::SHOT.store(true);
    ui::clock::FRAMES.store(90);
    ui::clock::STEP.store(1.0 / 30.0);
    EXPECT_DOUBLE_EQ(ui::clock::now(), 3.0);
    EXPECT_FLOAT_EQ(ui::clock::frame_dt(), 1.0f / 30.0f);
    ui::clock::SHOT.store(false);
    // The zero readings are expected only with no window open and FIXED off.
    if (!gfx::window_open() && !ui::clock::fixed::FIXED.load()) {
        EXPECT_EQ(ui::clock::now(), 0.0);
        EXPECT_EQ(ui::clock::frame_dt(), 0.0f);
    }
    ui::clock::SHOT.store(shot);
    ui::clock::FRAMES.store(frames);
    ui::clock::STEP.store(step);
}

}  // namespace
