/*
 * Checks how a shot script's values and a player's keys become the camera the map is drawn with.
 * Shot values are converted in one call, while free flight keeps its state in a FlyState that
 * fly_step changes in place for each frame's input. That state is then read out either as a camera
 * or as a line of text. Several inputs sit at or beside a limit, so the expected numbers show the
 * clamping.
 */
#include "ui/trailer/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ui::trailer {
namespace {

TEST(TrailerCameraTest, ShotValuesFillTheMapCamera) {
    ::trailer::CameraValues v;
    // 90 lies past the ceiling and must come out as 89.9.
    v.pitch = 90;
    v.fit = 1.5f;
    v.eye = 0.5f;
    v.horizon = 0.4f;
    const view25::TrailerCam cam = shot_camera(v);
    EXPECT_FLOAT_EQ(*cam.pitch, 89.9f);
    EXPECT_FLOAT_EQ(*cam.fov, 35.0f);
    EXPECT_FALSE(cam.dist);
    EXPECT_FALSE(cam.yaw);
    EXPECT_FLOAT_EQ(*cam.zoom, 1.5f);
    EXPECT_TRUE(cam.eyes);
    EXPECT_FALSE(cam.down);
    view25::TrailerCam defaults;
    defaults.pitch = cam.pitch;
    defaults.fov = cam.fov;
    defaults.zoom = cam.zoom;
    defaults.eyes = true;
    EXPECT_EQ(cam, defaults);  // the shape values keep their defaults
}

TEST(TrailerCameraTest, FlatZoomIsClampedAndDefaultsToOne) {
    EXPECT_FLOAT_EQ(flat_zoom(std::nullopt), 1.0f);
    EXPECT_FLOAT_EQ(flat_zoom(0.1f), 0.4f);
    EXPECT_FLOAT_EQ(flat_zoom(3.0f), 2.0f);
    EXPECT_FLOAT_EQ(flat_zoom(1.25f), 1.25f);
    EXPECT_FLOAT_EQ(flat_zoom(std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_FLOAT_EQ(flat_zoom(std::numeric_limits<float>::infinity()), 1.0f);
}

// The cases fit 6 x 4 x dist / 30 cells a second, with the distance factor not falling below 0.2:
// at dist 3 the ratio is 0.1, yet 24 x 0.2 = 4.8 is expected.
TEST(TrailerFlyTest, MovesScaleWithShiftDistanceAndAtMostATenthOfASecond) {
    // A pair of length 1 (0.36 + 0.64), so the factor is the whole distance moved.
    const std::array<float, 2> pair{0.6f, 0.8f};
    struct Case {
        float dist;
        double frame_time;
        int frames;
        float factor;  // cells moved, times the negated pair
    };
    const Case cases[] = {
        {30, 0.1, 10, 24.0f},   // 6 x 4 x 1 for one second
        {30, 0.5, 2, 4.8f},     // two frames, each held to 0.1 s
        {3, 0.1, 10, 4.8f},     // 6 x 4 x 0.2
        {60, 0.05, 20, 48.0f},  // dist 60 doubles it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dist);
        FlyState fly;
        fly.dist = c.dist;
        FlyInput in;
        in.frame_time = c.frame_time;
        in.w = in.shift = true;
        for (int i = 0; i < c.frames; ++i) fly_step(fly, in, pair);
        EXPECT_NEAR(fly.target[0], -0.6f * c.factor, 1e-3);
        EXPECT_NEAR(fly.target[1], -0.8f * c.factor, 1e-3);
        EXPECT_FLOAT_EQ(fly.dist, c.dist);
    }
}

TEST(TrailerFlyTest, DistanceTurnsAndFieldOfView) {
    FlyState fly;
    FlyInput in;
    in.frame_time = 0.1;
    in.q = true;
    // One step from 399 would overshoot, so the result shows the upper stop at 400; 2.1 below does
    // the same for the lower stop at 2.
    fly.dist = 399;
    fly_step(fly, in, {1, 0});
    EXPECT_FLOAT_EQ(fly.dist, 400);
    in = {};
    in.frame_time = 0.1;
    in.e = true;
    fly.dist = 2.1f;
    fly_step(fly, in, {1, 0});
    EXPECT_FLOAT_EQ(fly.dist, 2);
    in = {};
    in.right_drag = true;
    // The drag carries the pitch from its starting 55 into the 89.9 ceiling.
    in.mouse_move = {-0.5f, -1.0f};
    fly_step(fly, in, {1, 0});
    EXPECT_FLOAT_EQ(fly.yaw, 270);
    EXPECT_FLOAT_EQ(fly.pitch, 89.9f);
    in = {};
    in.wheel = 1;
    fly.fov = 6;
    fly_step(fly, in, {1, 0});
    EXPECT_FLOAT_EQ(fly.fov, 5);
    in.wheel = -1;
    fly.fov = 119;
    fly_step(fly, in, {1, 0});
    EXPECT_FLOAT_EQ(fly.fov, 120);
}

TEST(TrailerFlyTest, TheF8LineAndTheCamera) {
    FlyState fly;
    // As a float 12.345 is stored slightly above its decimal value, so two decimals print 12.35.
    fly.target = {12.345f, 6.0f};
    EXPECT_EQ(fly_line(1.5, fly),
              "at 1.50s pitch=55.0 yaw=0.0 dist=30.0 fov=35.0 target=12.35,6.00");
    const view25::TrailerCam cam = fly_camera(fly);
    EXPECT_FLOAT_EQ(*cam.pitch, 55);
    EXPECT_FALSE(cam.zoom);
    EXPECT_FLOAT_EQ(cam.width, 40);
}

}  // namespace
}  // namespace ui::trailer
