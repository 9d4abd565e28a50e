// A small window on the offscreen video driver (a GL ES context on Mesa's
// software renderer, no display needed) for the tests that draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/gfx.h"
#include "gfx/image.h"
#include "support/support.h"

namespace gfx_test {

// Opens a hidden, fixed-size window of w × h on the offscreen driver.
::testing::AssertionResult open_test_window(int w, int h);

// Every pixel within 3 of the reviewed picture `relative` (under the tests'
// data folder), bar one in 200; this run's picture is left in the temporary
// folder for a look.
void same_as_reviewed(const gfx::Image& shot, const std::filesystem::path& relative);

// The top-left w × h of the window's picture: a window may come out a pixel
// larger than asked.
gfx::Image screen_top_left(std::uint32_t w, std::uint32_t h);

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
