// A small window on the offscreen video driver (a GL ES context on Mesa's
// software renderer, no display needed) for the tests that draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx/gfx.h"

namespace gfx_test {

// Opens a hidden, fixed-size window of w × h on the offscreen driver.
inline ::testing::AssertionResult open_test_window(int w, int h) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gfx::WindowConfig config;
    config.width = w;
    config.height = h;
    config.hidden = true;
    config.resizable = false;
    auto opened = gfx::open_window(config);
    if (!opened) return ::testing::AssertionFailure() << opened.error();
    return ::testing::AssertionSuccess();
}

class GlTest : public ::testing::Test {
  protected:
    static constexpr int W = 64;
    static constexpr int H = 48;

    static void SetUpTestSuite() { ASSERT_TRUE(open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }

    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        gfx::clear_background(gfx::BLACK);
    }
};

}  // namespace gfx_test
