/*
 * rotate picks a track other than the current one and then a play length, both from the same
 * generator. One test pins exact numbers, and the other traces the draws over many seeds to check
 * their bounds and order.
 */
#include "rules/world/music.h"

#include <gtest/gtest.h>

#include <set>

namespace rules::music {
namespace {

TEST(MusicRotate, FromAFreshGenerator) {
    // State 1 steps to 2745024: track (41 & 7) = 1, then 90000 plus the
    // next draw, 18467.
    rng::Rng r{1};
    EXPECT_EQ(rotate(0, r), (std::pair<std::uint64_t, std::uint32_t>{1, 108467}));
    EXPECT_EQ(r.state, 3357800067u);
    // With track 1 playing, the first draw is passed over.
    rng::Rng again{1};
    // State 1 yields track 1 first, which is already playing, so rotate must draw again.
    EXPECT_NE(rotate(1, again).first, 1u);
}

TEST(MusicRotate, TracksLengthsAndTracedDraws) {
    std::set<std::uint64_t> seen;
    bool saw_five = false;
    for (std::uint32_t seed = 0; seed < 3000; ++seed) {
        const std::uint64_t current = seed % 8;
        // The product wraps at 32 bits; as the factor is odd, the 3000 seeds give 3000 different
        // states.
        rng::Rng r{seed * 2654435761u};
        rng::trace::start();
        const auto [track, length] = rotate(current, r);
        const auto draws = rng::trace::take();
        rng::trace::stop();
        ASSERT_NE(track, current);
        ASSERT_LT(track, MAP_TRACKS);
        seen.insert(track);
        ASSERT_FALSE(draws.empty());
        // Every draw but a length draw is a track draw of bound 8.
        const bool five = track == 5;
        // Track 5 has a fixed length and needs no length draw; for the others the last draw is the
        // length.
        const std::size_t track_draws = five ? draws.size() : draws.size() - 1;
        for (std::size_t i = 0; i < track_draws; ++i) ASSERT_EQ(draws[i].n, 8);
        switch (track) {
            case 5:
                saw_five = true;
                EXPECT_EQ(length, 80000u);
                break;
            case 1:
            case 3:
            case 4:
                EXPECT_EQ(draws.back().n, 90000);
                EXPECT_GE(length, 90000u);
                // A draw is at most 32767, below the bound of 90000, so that bound never shortens
                // it.
                EXPECT_LE(length, 90000u + 32767);
                break;
            case 6:
                EXPECT_EQ(draws.back().n, 60000);
                EXPECT_GE(length, 60000u);
                EXPECT_LE(length, 60000u + 32767);
                break;
            // Tracks 0, 2 and 7 draw with bound 50000 but start from 40000.
            default:
                EXPECT_EQ(draws.back().n, 50000);
                EXPECT_GE(length, 40000u);
                EXPECT_LE(length, 40000u + 32767);
                break;
        }
    }
    EXPECT_TRUE(saw_five);
    EXPECT_EQ(seen.size(), MAP_TRACKS);
}

}  // namespace
}  // namespace rules::music
