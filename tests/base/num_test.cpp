/*
 * Pins the edge results of number conversions, integer arithmetic and rounding. Inputs sit at or
 * just past a type's limits, where plain C++ would overflow, wrap or be undefined.
 */
#include "base/num.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(SatCast, SaturatesAndTakesNanToZero) {
    EXPECT_EQ(base::sat_cast<std::int32_t>(std::nanf("")), 0);
    // The fraction is cut toward zero: -3.99 gives -3, not the floor -4.
    EXPECT_EQ(base::sat_cast<std::int32_t>(3.99f), 3);
    EXPECT_EQ(base::sat_cast<std::int32_t>(-3.99f), -3);
    EXPECT_EQ(base::sat_cast<std::int32_t>(1e20f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(base::sat_cast<std::int32_t>(-1e20f), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(base::sat_cast<std::uint8_t>(-1.0), 0);
    EXPECT_EQ(base::sat_cast<std::uint8_t>(300.0), 255);
    EXPECT_EQ(base::sat_cast<std::int64_t>(std::numeric_limits<double>::infinity()),
              std::numeric_limits<std::int64_t>::max());
    // This double is exactly 2^64, one past the largest uint64, so it has to saturate.
    EXPECT_EQ(base::sat_cast<std::uint64_t>(1.8446744073709552e19),
              std::numeric_limits<std::uint64_t>::max());
}

TEST(Narrowing, SaturatingAndWrapping) {
    EXPECT_EQ(base::sat_narrow<std::int16_t>(70000), 32767);
    EXPECT_EQ(base::sat_narrow<std::int16_t>(-70000), -32768);
    EXPECT_EQ(base::sat_narrow<std::uint16_t>(-1), 0);
    EXPECT_EQ(base::sat_narrow<std::uint32_t>(std::int64_t{5}), 5u);
    // Wrapping keeps the low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(base::wrap_narrow<std::int16_t>(70000), 4464);
    EXPECT_EQ(base::wrap_narrow<std::uint8_t>(-1), 255);
}

TEST(IntegerArithmetic, WrapsAndSaturates) {
    constexpr auto max32 = std::numeric_limits<std::int32_t>::max();
    constexpr auto min32 = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(base::wrapping_add(max32, 1), min32);
    EXPECT_EQ(base::wrapping_sub(min32, 1), max32);
    EXPECT_EQ(base::wrapping_mul(std::uint32_t{214013}, std::uint32_t{0xffffffff}),
              static_cast<std::uint32_t>(-214013));
    // Both operands promote to int, where 65535 * 65535 = 4294836225 would overflow; the low 16
    // bits of the product are 1.
    EXPECT_EQ(base::wrapping_mul(std::uint16_t{0xffff}, std::uint16_t{0xffff}), 1);
    EXPECT_EQ(base::saturating_add(max32, 1), max32);
    EXPECT_EQ(base::saturating_add(min32, -1), min32);
    EXPECT_EQ(base::saturating_sub(min32, 1), min32);
    // 0 - min32 is 2^31, one more than max32.
    EXPECT_EQ(base::saturating_sub(0, min32), max32);
    EXPECT_EQ(base::saturating_sub(std::uint32_t{1}, std::uint32_t{2}), 0u);
    EXPECT_EQ(base::saturating_mul(max32, -2), min32);
    EXPECT_EQ(base::saturating_mul(min32, -1), max32);
    // 46341 is the smallest integer whose square, 2147488281, passes max32.
    EXPECT_EQ(base::saturating_mul(46341, 46341), max32);
}

TEST(Rounding, HalfAwayFromZeroAndHalfToEven) {
    struct Case {
        double v, away, even;
    };
    // Ties separate the two rules: 2.5 goes to 3 away from zero but to the even 2, while 1.5 and
    // 3.5 agree. -0.0 compares equal to 0.0, so either sign of zero passes.
    for (Case c : {Case{0.5, 1, 0}, Case{1.5, 2, 2}, Case{2.5, 3, 2}, Case{-2.5, -3, -2},
                   Case{-0.5, -1, -0.0}, Case{2.4999, 2, 2}, Case{3.5, 4, 4}, Case{7.0, 7, 7}}) {
        EXPECT_EQ(base::round_half_away(c.v), c.away) << c.v;
        EXPECT_EQ(base::round_half_even(c.v), c.even) << c.v;
    }
    EXPECT_EQ(base::round_half_even(2.5f), 2.0f);
    EXPECT_EQ(base::round_half_away(2.5f), 3.0f);
}

}  // namespace
