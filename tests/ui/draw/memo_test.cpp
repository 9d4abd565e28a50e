// The memos: the per-thread sines and cosines keyed by an angle's bits.
#include "ui/draw/memo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <thread>

namespace {

using ui::memo::Trig;

TEST(TrigMemo, KeysAreTheAnglesBits) {
    std::thread([] {
        Trig& trig = ui::memo::TRIG.slot();
        // 0.0 and -0.0 land in one entry under two keys: the second replaces the first.
        ASSERT_EQ(Trig::index(0u), Trig::index(std::bit_cast<std::uint32_t>(-0.0f)));
        EXPECT_FALSE(std::signbit(trig.of(0.0f).sin));
        EXPECT_EQ(trig.entries()[0].key, 0u);
        EXPECT_TRUE(std::signbit(trig.of(-0.0f).sin));
        EXPECT_EQ(trig.entries()[0].key, 0x80000000u);
        EXPECT_EQ(trig.entries()[0].filled, 1u);

        // 1 and 2 degrees collide: each look-up computes its own pair again.
        const std::size_t i = Trig::index(std::bit_cast<std::uint32_t>(1.0f));
        ASSERT_EQ(i, Trig::index(std::bit_cast<std::uint32_t>(2.0f)));
        const float s1 = trig.of(1.0f).sin;
        EXPECT_EQ(trig.of(2.0f).sin, std::sin(2.0f * 0.017453292f));
        EXPECT_EQ(trig.entries()[i].key, std::bit_cast<std::uint32_t>(2.0f));
        EXPECT_EQ(trig.of(1.0f).sin, s1);
        EXPECT_EQ(trig.entries()[i].key, std::bit_cast<std::uint32_t>(1.0f));

        // One degree is 0.017453292 as a float, so cos 90 is not 0.
        const float c90 = trig.of(90.0f).cos;
        EXPECT_NE(c90, 0.0f);
        EXPECT_EQ(c90, std::cos(90.0f * 0.017453292f));
        EXPECT_EQ(ui::memo::sin_cos(90.0f).cos, c90);
    }).join();
}

}  // namespace
