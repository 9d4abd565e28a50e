// The tilted view's geometry: picking, the turns between screen and ground,
// the hero camera behind the back, the bends and their horizons, the ground
// homography and the billboards.
#include "ui/map/camera/tilt_camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace tilt_camera_tests {

using namespace ui::view25;

constexpr Viewport PORT{0.0f, 0.0f, 800.0f, 600.0f};

TiltCamera orbit(gfx::Vec2 target, float distance, float pitch, float yaw, float fov = 35.0f) {
    TiltCamera c;
    c.target = target;
    c.distance = distance;
    c.pitch = pitch;
    c.yaw = yaw;
    c.fov = fov;
    return c;
}

gfx::Vec2 project(const TiltCamera& cam, const Viewport& v, gfx::Vec3 p) {
    const gfx::Mat4 m = cam.view_proj(v);
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return {v.x + v.w * (x / w + 1.0f) / 2.0f, v.y + v.h * (1.0f - y / w) / 2.0f};
}

Bend bend_of(float angle, float flat, float radius, bool globe = false) {
    Bend b;
    b.center = {10.0f, 20.0f};
    b.yaw = 30.0f;
    b.flat = flat;
    b.radius = radius;
    b.angle = angle;
    b.globe = globe;
    return b;
}

TEST(TiltCamera, PicksAndTurns) {
    // Straight down, the screen's centre picks the target.
    const TiltCamera down = orbit({10.0f, 20.0f}, 10.0f, 90.0f, 0.0f);
    const auto centre = down.pick({400.0f, 300.0f}, PORT);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 10.0f, 1e-3f);
    EXPECT_NEAR(centre->y, 20.0f, 1e-3f);

    // Above a flat ground's horizon nothing is picked; the footprint takes
    // the 240-unit point in that direction instead.
    const TiltCamera low = orbit({0.0f, 0.0f}, 10.0f, 10.0f, 0.0f, 55.0f);
    EXPECT_FALSE(low.pick({400.0f, 0.0f}, PORT));
    const gfx::Rect box = low.ground_footprint(PORT, PORT);
    EXPECT_NEAR(std::hypot(box.x, box.y), REACH, 1e-2f);  // the top-left corner
    EXPECT_NEAR(box.x + box.w, -box.x, 1e-2f);

    // A ray that is not a number picks nothing.
    EXPECT_FALSE(orbit({0.0f, 0.0f}, NAN, 55.0f, 0.0f).pick({400.0f, 300.0f}, PORT));

    for (const float yaw : {0.0f, 37.0f, -120.0f, 180.0f, 271.5f}) {
        const TiltCamera c = orbit({0.0f, 0.0f}, 10.0f, 55.0f, yaw);
        const gfx::Vec2 g = c.screen_of_ground(3.0f, -4.0f);
        const gfx::Vec2 back = c.ground_of_screen(g.x, g.y);
        EXPECT_NEAR(back.x, 3.0f, 1e-5f) << yaw;
        EXPECT_NEAR(back.y, -4.0f, 1e-5f) << yaw;
    }
    // Yaw 0 sits the orbit's eye south of the target.
    const gfx::Vec3 eye = orbit({5.0f, 5.0f}, 10.0f, 0.0f, 0.0f).eye();
    EXPECT_NEAR(eye.z, 15.0f, 1e-5f);
    EXPECT_NEAR(eye.y, 0.0f, 1e-5f);
}

TEST(TiltCamera, BehindTheBackShowsTheHeroOneThirdDown) {
    const CameraTune tune{3.0f, 1.0f, 1.0f, 12.0f, 55.0f};
    for (const std::uint8_t far : {0, 1, 2}) {
        for (const float yaw : {0.0f, 30.0f, -135.0f}) {
            const gfx::Vec2 p{50.0f, 40.0f};
            const TiltCamera c = TiltCamera::first_person(p, 32.0f, 600.0f, yaw, far, tune);
            const gfx::Vec2 s = project(c, PORT, {p.x, 0.0f, p.y});
            EXPECT_NEAR(s.x, 400.0f, 0.01f) << int(far) << " " << yaw;
            EXPECT_NEAR(s.y, 400.0f, 0.01f) << int(far) << " " << yaw;
            ASSERT_TRUE(c.bend);
            EXPECT_EQ(c.bend->globe, far == 2);
            EXPECT_EQ(std::isfinite(c.bend->horizon), far != 0);
            EXPECT_EQ(c.bend->eye.has_value(), far == 2);
            EXPECT_EQ(c.kind, TiltKind::Orbit);
        }
    }
}

TEST(TiltCamera, NoGlobePickPastTheHorizon) {
    // A globe whose horizon is measured from a low eye, seen from high above.
    const Bend globe = bend_of(-89.0f, 2.0f, 40.0f, true);
    const Bend low = globe.with_horizon({globe.center.x, 0.7f, globe.center.y});
    TiltCamera c = orbit(globe.center, 60.0f, 80.0f, 0.0f, 55.0f);
    c.bend = low;
    const auto near = c.pick({400.0f, 300.0f}, PORT);
    ASSERT_TRUE(near);
    EXPECT_NEAR(near->x, globe.center.x, 0.05f);
    EXPECT_NEAR(near->y, globe.center.y, 0.05f);
    EXPECT_FALSE(c.pick({400.0f, 120.0f}, PORT));
    c.bend = globe;  // without an eye the same ray lands
    EXPECT_TRUE(c.pick({400.0f, 120.0f}, PORT));
    // The globe's footprint is the square of its farthest horizon.
    c.bend = low;
    const gfx::Rect box = c.ground_footprint(PORT, PORT);
    EXPECT_NEAR(box.w, 2.0f * low.horizon, 1e-3f);
    EXPECT_NEAR(box.x, globe.center.x - low.horizon, 1e-3f);
}

TEST(TiltCamera, AlongViewBendsPickWhatTheyBend) {
    // A picked point, bent, projects back to the pixel it was picked at.
    for (const float angle : {78.0f, -60.0f}) {
        Bend b = bend_of(angle, 3.0f, angle > 0 ? 24.0f : 60.0f);
        TiltCamera c = orbit(b.center, 20.0f, 30.0f, b.yaw, 55.0f);
        b = b.with_horizon(c.eye());
        c.bend = b;
        for (const float y : {300.0f, 150.0f, 60.0f}) {
            const auto hit = c.pick({500.0f, y}, PORT);
            if (!hit) {
                EXPECT_LT(angle, 0.0f) << y;  // only the horizon bend hides ground
                continue;
            }
            const gfx::Vec2 s = project(c, PORT, b.point(*hit));
            EXPECT_NEAR(s.x, 500.0f, 0.5f) << angle << " " << y;
            EXPECT_NEAR(s.y, y, 0.5f) << angle << " " << y;
        }
        const gfx::Rect box = c.ground_footprint(PORT, PORT);
        EXPECT_GT(box.w, 0.0f) << angle;
        EXPECT_LE(box.h, 2.0f * REACH) << angle;
    }
}

TEST(Bend, ShapesAndHorizons) {
    // Within `flat` every kind keeps the ground where it is.
    for (const Bend& b : {bend_of(78.0f, 3.0f, 24.0f), bend_of(-60.0f, 3.0f, 60.0f),
                          bend_of(-89.0f, 3.0f, 40.0f, true)}) {
        const gfx::Vec3 p = b.point({b.center.x + 1.5f, b.center.y - 2.0f});
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_NEAR(p.x, b.center.x + 1.5f, 1e-5f);
        EXPECT_NEAR(p.z, b.center.y - 2.0f, 1e-5f);
    }
    const gfx::Vec3 eye{10.0f, 0.7f, 20.0f};
    EXPECT_TRUE(std::isinf(bend_of(78.0f, 3.0f, 24.0f).with_horizon(eye).horizon));
    const float h = bend_of(-60.0f, 3.0f, 60.0f).with_horizon(eye).horizon;
    EXPECT_TRUE(std::isfinite(h));
    EXPECT_GT(h, 3.0f);
    const Bend globe = bend_of(-89.0f, 3.0f, 40.0f, true);
    EXPECT_TRUE(std::isinf(globe.horizon_at({0.0f, 0.0f})));
    EXPECT_TRUE(std::isfinite(globe.with_horizon(eye).horizon_at({0.0f, 0.0f})));

    // Past the arc the ground runs straight on along its 60 degree tangent.
    Bend down = bend_of(-60.0f, 0.0f, 8.0f);
    down.yaw = 0.0f;  // forward is -y
    const gfx::Vec3 a = down.point({down.center.x, down.center.y - 50.0f});
    const gfx::Vec3 b = down.point({down.center.x, down.center.y - 100.0f});
    EXPECT_NEAR((b.y - a.y) / (a.z - b.z), -std::tan(60.0f * 0.017453292f), 1e-4f);

    // Equality is field by field: the horizon alone tells two bends apart.
    Bend other = down;
    EXPECT_EQ(other, down);
    other.horizon = 50.0f;
    EXPECT_NE(other, down);
}

TEST(GroundHomography, MapsScreenToGround) {
    const TiltCamera down = orbit({10.0f, 20.0f}, 10.0f, 90.0f, 0.0f);
    const auto h = ground_homography(down, PORT);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->h[8], 1.0f);
    const auto c = h->apply({400.0f, 300.0f});
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->x, 10.0f, 1e-3f);
    EXPECT_NEAR(c->y, 20.0f, 1e-3f);
    // A tilted view: the homography agrees with the picks in between.
    const TiltCamera tilted = orbit({10.0f, 20.0f}, 15.0f, 50.0f, 20.0f);
    const auto t = ground_homography(tilted, PORT);
    ASSERT_TRUE(t);
    const auto picked = tilted.pick({200.0f, 450.0f}, PORT);
    const auto mapped = t->apply({200.0f, 450.0f});
    ASSERT_TRUE(picked && mapped);
    EXPECT_NEAR(mapped->x, picked->x, 1e-2f);
    EXPECT_NEAR(mapped->y, picked->y, 1e-2f);
    // A corner above the horizon, or screen points in a line, give none.
    EXPECT_FALSE(ground_homography(orbit({0.0f, 0.0f}, 10.0f, 10.0f, 0.0f, 55.0f), PORT));
    EXPECT_FALSE(solve_homography({gfx::Vec2{0, 0}, {1, 0}, {2, 0}, {3, 0}},
                                  {gfx::Vec2{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
}

TEST(NorthOnScreen, PointsUpTheScreenAtYawZero) {
    const auto n = north_on_screen(orbit({10.0f, 20.0f}, 15.0f, 50.0f, 0.0f), PORT);
    ASSERT_TRUE(n);
    EXPECT_NEAR(n->x, 0.0f, 1e-4f);
    EXPECT_NEAR(n->y, -1.0f, 1e-4f);
    const auto turned = north_on_screen(orbit({10.0f, 20.0f}, 15.0f, 60.0f, 90.0f), PORT);
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->x, 1.0f, 1e-3f);  // looking west, north is to the right
}

TEST(Billboard, StandsTheSpriteUpFacingTheView) {
    const auto apply = [](const gfx::Mat4& m, float x, float y) {
        return gfx::Vec3{m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13],
                         m[2] * x + m[6] * y + m[14]};
    };
    const gfx::Vec2 anchor{16.0f, 40.0f};
    const gfx::Vec3 at{3.0f, 0.0f, 7.0f};
    const gfx::Mat4 m = billboard_model_about_at(anchor, {0.0f, 0.0f}, 32.0f, 0.0f, 0.0f, 1.0f, at);
    const gfx::Vec3 a = apply(m, anchor.x, anchor.y);
    EXPECT_NEAR(a.x, 3.0f, 1e-6f);
    EXPECT_NEAR(a.y, 0.0f, 1e-6f);
    EXPECT_NEAR(a.z, 7.0f, 1e-6f);
    const gfx::Vec3 right = apply(m, anchor.x + 1.0f, anchor.y);
    const gfx::Vec3 below = apply(m, anchor.x, anchor.y + 1.0f);
    EXPECT_NEAR(right.x - a.x, 1.0f / 32.0f, 1e-6f);
    EXPECT_NEAR(right.z - a.z, 0.0f, 1e-6f);
    EXPECT_NEAR(below.y - a.y, -1.0f / 32.0f, 1e-6f);
    EXPECT_NEAR(below.z - a.z, 0.0f, 1e-6f);
    EXPECT_EQ(m[2 * 4 + 0], 0.0f);  // the sprite's own z is dropped

    // k scales about the pivot, which stays where it is at k = 1.
    const gfx::Vec2 pivot{16.0f, 10.0f};
    const gfx::Mat4 one =
        billboard_model_about(80.0f, 200.0f, anchor, pivot, 32.0f, 40.0f, 25.0f, 1.0f);
    const gfx::Mat4 two =
        billboard_model_about(80.0f, 200.0f, anchor, pivot, 32.0f, 40.0f, 25.0f, 2.0f);
    const gfx::Vec3 p1 = apply(one, pivot.x, pivot.y);
    const gfx::Vec3 p2 = apply(two, pivot.x, pivot.y);
    EXPECT_NEAR(p1.x, p2.x, 1e-5f);
    EXPECT_NEAR(p1.y, p2.y, 1e-5f);
    EXPECT_NEAR(p1.z, p2.z, 1e-5f);
    const gfx::Vec3 foot = apply(one, anchor.x, anchor.y);
    EXPECT_NEAR(foot.x, (80.0f + 16.0f) / 32.0f, 1e-5f);
    EXPECT_NEAR(foot.z, (200.0f + 40.0f) / 32.0f, 1e-5f);
}

}  // namespace tilt_camera_tests
}  // namespace
