#include "trailer/sample.h"

#include <gtest/gtest.h>

namespace {

using trailer::Target;

trailer::Shot shot(const std::string& lines) {
    auto s = trailer::parse("map m\nbattles show\nview 25d\n" + lines);
    EXPECT_TRUE(s) << lines << ": " << (s ? "" : s.error().front());
    return s ? *s : trailer::Shot{};
}

TEST(ShotSampling, CameraValuesByEase) {
    struct Case {
        std::string lines;
        const char* key;
        double t;
        float want;
    };
    const Case cases[] = {
        {"at 0 pitch=30\nat 10s pitch=50 ease=in", "pitch", 5, 32.5f},
        {"at 0 pitch=30\nat 10s pitch=50 ease=inout", "pitch", 5, 40.0f},
        {"at 0 pitch=30\nat 10s pitch=50", "pitch", 5, 40.0f},  // inout unless named
        {"at 0 pitch=30\nat 10s pitch=50 ease=out", "pitch", 5, 47.5f},
        {"at 0 pitch=30\nat 10s pitch=50 ease=linear", "pitch", 5, 40.0f},
        // InOut below one half is 4s³, above it 1 − (2 − 2s)³ / 2.
        {"at 0 pitch=0\nat 10s pitch=80", "pitch", 2.5, 5.0f},
        {"at 0 pitch=0\nat 10s pitch=80", "pitch", 7.5, 75.0f},
        // The first key's ease does not shape the first stretch.
        {"at 0 pitch=30 ease=in\nat 10s pitch=50 ease=linear", "pitch", 5, 40.0f},
        // Before the first key and after the last: their values.
        {"at 2s pitch=30\nat 10s pitch=50", "pitch", 0, 30.0f},
        {"at 2s pitch=30\nat 10s pitch=50", "pitch", 2, 30.0f},
        {"at 2s pitch=30\nat 10s pitch=50", "pitch", 10, 50.0f},
        {"at 2s pitch=30\nat 10s pitch=50", "pitch", 99, 50.0f},
        // Yaw turns the short way; the sample itself is not wrapped.
        {"at 0 yaw=350\nat 10s yaw=10 ease=linear", "yaw", 5, 360.0f},
        {"at 0 yaw=10\nat 10s yaw=350 ease=linear", "yaw", 5, 0.0f},
        {"at 0 yaw=0\nat 10s yaw=540 ease=linear", "yaw", 5, 90.0f},
        {"at 0 yaw=0\nat 10s yaw=-900 ease=linear", "yaw", 5, 90.0f},
        {"at 0 yaw=0\nat 10s yaw=180 ease=linear", "yaw", 5, 90.0f},
        {"at 0 yaw=0\nat 10s yaw=-180 ease=linear", "yaw", 5, 90.0f},
        // Pitch is no angle to wrap.
        {"at 0 pitch=10\nat 10s pitch=90 ease=linear", "pitch", 5, 50.0f},
        // Each number has its own keys: pitch runs from 0 s to 10 s past the fov key.
        {"at 0 pitch=20\nat 5s fov=60\nat 10s pitch=40", "pitch", 5, 30.0f},
        {"at 0 pitch=20\nat 5s fov=60\nat 10s pitch=40", "fov", 0, 60.0f},
        {"at 0 pitch=20\nat 5s fov=60\nat 10s pitch=40", "fov", 7, 60.0f},
        {"at 0 pitch=20\nat 5s fov=60\nat 10s pitch=40", "fov", 30, 60.0f},
    };
    for (const Case& c : cases) {
        const trailer::CameraValues v = trailer::sample_values(shot(c.lines).camera_keys, c.t);
        EXPECT_EQ(trailer::slot(v, c.key), c.want) << c.lines << " at " << c.t;
    }
}

TEST(ShotSampling, OnlySlotsSomeKeyframeSetsAreSet) {
    const auto keys = shot("at 0 pitch=20\nat 5s fov=60 target=hero\nat 10s").camera_keys;
    trailer::CameraValues want;
    want.pitch = 20;
    want.fov = 60;
    EXPECT_EQ(trailer::sample_values(keys, 3), want);
    EXPECT_EQ(trailer::sample_values({}, 3), trailer::CameraValues{});
}

TEST(ShotSampling, Targets) {
    const auto keys =
        shot("at 0 pitch=1\nat 2s target=hero\nat 4s pitch=2\nat 6s target=army:3 ease=linear")
            .camera_keys;
    const Target hero{Target::Hero{0, 0}}, army{Target::Army{3, 0, 0}};
    using S = trailer::TargetSample;
    EXPECT_EQ(trailer::sample_target(keys, 1), (S{hero, hero, 0}));
    EXPECT_EQ(trailer::sample_target(keys, 2), (S{hero, hero, 0}));
    EXPECT_EQ(trailer::sample_target(keys, 4), (S{hero, army, 0.5f}));
    EXPECT_EQ(trailer::sample_target(keys, 7), (S{army, army, 0}));
    // The mix follows the ease of the keyframe at the end of the stretch.
    const auto eased = shot("at 0 target=1,1 ease=linear\nat 10s target=2,2 ease=in").camera_keys;
    EXPECT_EQ(trailer::sample_target(eased, 5)->mix, 0.125f);
    EXPECT_EQ(trailer::sample_target(shot("at 0 pitch=3\nat 2s pitch=4").camera_keys, 1),
              std::nullopt);
}

TEST(ShotSampling, Hours) {
    const auto keys = shot("hour 0 6\nhour 10s 18").hour_keys;
    EXPECT_EQ(trailer::sample_hour(keys, -1), 6.0);
    EXPECT_EQ(trailer::sample_hour(keys, 5), 12.0);
    EXPECT_EQ(trailer::sample_hour(keys, 2.5), 6.75);
    EXPECT_EQ(trailer::sample_hour(keys, 20), 18.0);
    // Not wrapped at midnight: from 23 to 1 it runs back through the day.
    EXPECT_EQ(trailer::sample_hour(shot("hour 0 23\nhour 10s 1").hour_keys, 5), 12.0);
    // Three keys: the stretch by search.
    const auto three = shot("hour 0 6\nhour 10s 18\nhour 20s 20").hour_keys;
    EXPECT_EQ(trailer::sample_hour(three, 15), 19.0);
    EXPECT_EQ(trailer::sample_hour(three, 10), 18.0);
    EXPECT_EQ(trailer::sample_hour(shot("hour 7\nduration 2").hour_keys, 1), std::nullopt);
}

TEST(ShotSampling, BattlePace) {
    const trailer::Shot slowing = shot("battle_speed 1\nbattle_speed 4s 0.25\nduration 5");
    EXPECT_EQ(slowing.battle_pace(0), 1.0f);
    EXPECT_EQ(slowing.battle_pace(2), 0.625f);
    EXPECT_EQ(slowing.battle_pace(10), 0.25f);
    // A timed line at the header's time leaves the header out.
    const trailer::Shot shadowed = shot("battle_speed 1\nbattle_speed 0s 2\nduration 5");
    for (double t : {0.0, 1.0, 9.0}) EXPECT_EQ(shadowed.battle_pace(t), 2.0f) << t;
    // Timed lines alone; before the first, its pace.
    const trailer::Shot timed =
        shot("battle_speed 2s 2\nbattle_speed 4s 4\nbattle_speed 6s 1\nduration 5");
    EXPECT_EQ(timed.battle_pace(0), 2.0f);
    EXPECT_EQ(timed.battle_pace(3), 3.0f);
    EXPECT_EQ(timed.battle_pace(5), 2.5f);
    EXPECT_EQ(shot("duration 5").battle_pace(1), std::nullopt);
    EXPECT_EQ(trailer::pace_at({}, 1), std::nullopt);
}

TEST(ShotSampling, EaseCurves) {
    using trailer::Ease;
    EXPECT_EQ(trailer::ease(Ease::Linear, 0.25f), 0.25f);
    EXPECT_EQ(trailer::ease(Ease::In, 0.5f), 0.125f);
    EXPECT_EQ(trailer::ease(Ease::Out, 0.5f), 0.875f);
    EXPECT_EQ(trailer::ease(Ease::InOut, 0.25f), 0.0625f);
    EXPECT_EQ(trailer::ease(Ease::InOut, 0.5f), 0.5f);
    EXPECT_EQ(trailer::ease(Ease::InOut, 0.75f), 0.9375f);
    for (Ease e : {Ease::Linear, Ease::In, Ease::Out, Ease::InOut}) {
        EXPECT_EQ(trailer::ease(e, 0.0f), 0.0f);
        EXPECT_EQ(trailer::ease(e, 1.0f), 1.0f);
    }
}

}  // namespace
