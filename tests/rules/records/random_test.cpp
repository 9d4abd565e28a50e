/*
 * Pins the story generator to exact numbers, so a change in its step or its scaling shows at once.
 * A draw takes the 32-bit state by reference, steps it once and scales the new state to the wanted
 * range. The state is all that links one draw to the next, so an expected value depends on how
 * many draws came before it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "rules/records/trigger_state.h"

namespace story_random_test {

using rules::triggers::attached_rng;
using rules::triggers::chance_holds;
using rules::triggers::percent_roll;
using rules::triggers::range_draw;
using rules::triggers::story_draw;

constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();

TEST(StoryGenerator, DrawsTheFixedSequence) {
    // state * 1103515245 + 12345 mod 2^32, from 1 and from 7.
    std::uint32_t rng = 1;
    std::vector<std::uint32_t> got;
    for (int i = 0; i < 5; ++i) got.push_back(story_draw(rng));
    EXPECT_EQ(got, (std::vector<std::uint32_t>{1103527590u, 2524885223u, 662824084u, 3295386429u,
                                               4182499122u}));
    EXPECT_EQ(rng, 4182499122u);

    // From 7 the state steps to 3429651764, about 0.7985 of 2^32, hence the first roll of 79.
    rng = 7;
    got.clear();
    for (int i = 0; i < 3; ++i) got.push_back(percent_roll(rng));
    EXPECT_EQ(got, (std::vector<std::uint32_t>{79, 14, 16}));
    EXPECT_EQ(rng, 712265938u);
}

TEST(StoryGenerator, PercentRollsFromStateOne) {
    std::uint32_t rng = 1;
    std::vector<std::uint32_t> rolls;
    for (int i = 0; i < 5; ++i) rolls.push_back(percent_roll(rng));
    EXPECT_EQ(rolls, (std::vector<std::uint32_t>{25, 58, 15, 76, 97}));

    struct Case {
        std::uint32_t percent;
        bool holds;
    };
    // The roll from state 1 is 25 and the chance holds when the roll is below the percent, so 25
    // fails and 26 passes. The draw is made even for 0 and 100, where the answer is certain;
    // skipping it would shift every later draw.
    for (const Case c : {Case{0, false}, Case{25, false}, Case{26, true}, Case{100, true}}) {
        std::uint32_t state = 1;
        EXPECT_EQ(chance_holds(state, c.percent), c.holds) << c.percent;
        EXPECT_EQ(state, 1103527590u) << "one draw for " << c.percent;
    }
}

TEST(StoryGenerator, RangeDraws) {
    struct Case {
        std::int64_t min;
        std::int64_t max;
        std::int64_t value;  // from state 1
    };
    // The value is min + (state * n >> 32) with n = max - min + 1. State 1 steps to about 0.257 of
    // 2^32, so 1..6 gives 1 + floor(1.54) = 2.
    const Case cases[] = {
        {1, 6, 2},
        {4, 4, 4},                                 // one value: still a draw
        {9, 3, 9},                                 // max below min gives min
        {I64_MIN, I64_MAX, -4483757127571079168},  // n = 2^64
        {I64_MAX - 1, I64_MAX, I64_MAX - 1},
        {I64_MIN, I64_MIN + 1, I64_MIN},
        {I64_MAX, I64_MIN, I64_MAX},
    };
    for (const Case& c : cases) {
        std::uint32_t rng = 1;
        EXPECT_EQ(range_draw(rng, c.min, c.max), c.value) << c.min << ".." << c.max;
        EXPECT_EQ(rng, 1103527590u) << c.min << ".." << c.max;
    }

    std::uint32_t rng = 1;
    std::vector<std::int64_t> got;
    for (int i = 0; i < 5; ++i) got.push_back(range_draw(rng, -10, 10));
    EXPECT_EQ(got, (std::vector<std::int64_t>{-5, 2, -7, 6, 10}));
}

TEST(StoryGenerator, ExtremeBoundsStayInRange) {
    // These spans hold 2^63 values or more, so their size does not fit a signed 64-bit number.
    const std::int64_t bounds[][2] = {
        {I64_MIN, I64_MAX}, {I64_MIN, 0}, {-1, I64_MAX}, {0, I64_MAX}, {I64_MIN, -1}};
    for (const auto& b : bounds) {
        std::uint32_t rng = 123456789;
        for (int i = 0; i < 1000; ++i) {
            const std::int64_t v = range_draw(rng, b[0], b[1]);
            ASSERT_GE(v, b[0]);
            ASSERT_LE(v, b[1]);
        }
    }
    // The largest state maps to the top of the full range without reaching past it.
    std::uint32_t rng = (0xffffffffu - 12345u) * 0xeeb9eb65u;  // the inverse step of 0xffffffff
    ASSERT_EQ(story_draw(rng), 0xffffffffu);
    // The draw above moved the state on, so it has to be set back before the next one.
    rng = (0xffffffffu - 12345u) * 0xeeb9eb65u;
    // 0xffffffff * 2^32 is 2^64 - 2^32, which added to I64_MIN lands 2^32 - 1 below I64_MAX.
    EXPECT_EQ(range_draw(rng, I64_MIN, I64_MAX), I64_MAX - 0xffffffffLL);
}

// The first argument wins unless it is zero, then the second; 1 is used when both are zero.
TEST(StoryGenerator, Seeding) {
    EXPECT_EQ(attached_rng(0, 0), 1u);
    EXPECT_EQ(attached_rng(0, 7), 7u);
    EXPECT_EQ(attached_rng(42, 7), 42u);
    EXPECT_EQ(attached_rng(42, 0), 42u);
}

TEST(StoryGenerator, SameStateSameDraws) {
    std::uint32_t a = 99;
    std::uint32_t b = 99;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(range_draw(a, -7, 1000), range_draw(b, -7, 1000));
        ASSERT_EQ(percent_roll(a), percent_roll(b));
    }
}

}  // namespace story_random_test
