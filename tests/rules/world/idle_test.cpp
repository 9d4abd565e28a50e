/*
 * Checks which animation frame a figure or a ship shows while idle, given the time passed and a
 * phase. Figures go through a table of 20 entries, one per 250 units of time, and ships through 8
 * frames of 200 units each. Times that come out negative show the first step.
 */
#include "rules/world/idle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using rules::idle::hero_ship_idle_frame;
using rules::idle::idle_frame;
using rules::idle::ship_idle_frame;

constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();

TEST(IdleClock, FramesOfTheTable) {
    struct Case {
        std::uint8_t figure;
        std::int64_t elapsed, phase;
        std::uint8_t frame;
    };
    // The phase is subtracted before dividing. 3500 / 250 gives index 14, and three full rounds of
    // 5000 later the index is 14 again. Figures 0, 11, 12 and 255 show frame 0 at a time when
    // figure 5 shows 2.
    const Case cases[] = {
        {5, 0, 0, 1},
        {5, 1750, 0, 2},  // index 7
        {9, 2500, 0, 6},  // index 10
        {9, 2750, 0, 0},  // index 11
        {4, 5000, 0, 0},  // index 20 wraps to 0
        {8, 1749, 0, 4},  // 6.996 steps truncate to 6
        {10, 3500, 0, 7},
        {10, 3500 + 5000 * 3, 0, 7},
        {8, 1500 + 300, 300, 4},  // the phase is taken off the elapsed time
        {5, -1, 0, 1},            // a clock set back shows index 0
        {9, -2750, 0, 0},
        {9, 0, 5000, 0},
        {9, I64_MIN, 0, 0},
        {11, 1750, 0, 0},
        {12, 1750, 0, 0},
        {255, 1750, 0, 0},
        {0, 1750, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idle_frame(c.figure, c.elapsed, c.phase), c.frame)
            << int(c.figure) << " at " << c.elapsed << " phase " << c.phase;
    }
}

TEST(IdleClock, ShipsRowInSteps) {
    struct Case {
        std::int64_t elapsed, phase;
        std::uint8_t frame;
    };
    // Here the phase is added, unlike for figures: 100 + 100 reaches step 1, and 0 - 400 is
    // negative and gives 0. In the last case the sum is one past the 64-bit maximum, and frame 0
    // is expected.
    const Case cases[] = {
        {199, 0, 0},   {200, 0, 1},  {1400, 0, 7}, {1600, 0, 0},  // 8 mod 8
        {100, 100, 1}, {-200, 0, 0}, {0, -400, 0}, {I64_MAX, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ship_idle_frame(c.elapsed, c.phase), c.frame) << c.elapsed << " " << c.phase;
    }
    EXPECT_EQ(hero_ship_idle_frame(199), 0);
    EXPECT_EQ(hero_ship_idle_frame(200), 1);
    // 1800 / 200 is step 9, which wraps to 1.
    EXPECT_EQ(hero_ship_idle_frame(1800), 1);
    EXPECT_EQ(hero_ship_idle_frame(-1000), 0);
}

}  // namespace
