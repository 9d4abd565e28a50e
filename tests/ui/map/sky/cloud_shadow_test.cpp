// Cloud shadows: the environment's tuning, the calibrated threshold, the
// drift's speeds and jumps, and the pass over the synthetic map.
#include "ui/map/sky/cloud_shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "sky_fixture.h"
#include "support/support.h"
#include "ui/display/display_follow.h"
#include "ui/map/sky/mist.h"

namespace cloud_shadow_test {

namespace cs = ui::cloud_shadow;
using namespace sky_test;

// Sets one variable at a time and reads the tuning afresh, so each case shows how a single string
// is taken. Cover is held between 0.05 and 0.95: "2" gives 0.95 and "0" gives 0.05. Text that is
// no number, and inf and nan, leave the default 0.28, while spaces around a number do no harm.
TEST(CloudTuning, ValuesClampedAndNonNumbersIgnored) {
    struct Case {
        const char* value;
        float cover;
    };
    for (const Case& c : {Case{"2", 0.95f}, Case{"abc", 0.28f}, Case{" 0.4 ", 0.4f},
                          Case{"0", 0.05f}, Case{"inf", 0.28f}, Case{"nan", 0.28f}}) {
        SCOPED_TRACE(c.value);
        setenv("MORVEK_CLOUD_COVER", c.value, 1);
        EXPECT_EQ(cs::tuning_from().cover, c.cover);
    }
    // Unset before the next part, which expects the default cover again while block and speed are
    // set.
    unsetenv("MORVEK_CLOUD_COVER");
    setenv("MORVEK_CLOUD_BLOCK", "9", 1);
    setenv("MORVEK_CLOUD_SPEED", "-5", 1);
    // Read while both variables are set; the struct keeps the values, so they can be unset before
    // the checks and a failed check leaves nothing behind.
    const cs::Tuning t = cs::tuning_from();
    unsetenv("MORVEK_CLOUD_BLOCK");
    unsetenv("MORVEK_CLOUD_SPEED");
    EXPECT_EQ(t.block, 4.0f);
    EXPECT_EQ(t.speed, 0.0f);
    EXPECT_EQ(t.cover, 0.28f);
    EXPECT_EQ(cs::tuning_from(), cs::Tuning{});
}

TEST(CloudCalibration, TheCoverOfTheNoise) {
    const std::vector<std::uint8_t> noise = ui::mist::bake_noise();
    const std::vector<float> samples = cs::samples_of(noise);
    ASSERT_EQ(samples.size(), 262144u);
    // Sample 1 blends bytes 16 and 17 of the noise. The weights 0.65 and 0.35 add up to 1, so a
    // sample stays in 0 to 1 like the threshold it is held against.
    EXPECT_FLOAT_EQ(samples[1], 0.65f * noise[16] / 255.0f + 0.35f * noise[17] / 255.0f);
    const float t = cs::threshold_for_cover(samples, 0.28f);
    std::size_t above = 0;
    // A sample equal to the threshold counts as cloud, so the share counted here is the cover
    // asked for, to within 0.01.
    for (float s : samples) above += s >= t;
    EXPECT_NEAR(double(above) / double(samples.size()), 0.28, 0.01);
    // With no samples there is nothing to rank, and the threshold falls back to 0.5.
    EXPECT_EQ(cs::threshold_for_cover({}, 0.3f), 0.5f);
    EXPECT_EQ(cs::threshold_for_cover({0.2f, 0.1f, 0.3f}, 0.0f), 0.3f);  // at most n - 1
    // A cover above 1 ends at the smallest sample, 0.1, so all three count as cloud. The samples
    // come unsorted here, so the function must not rely on their order.
    EXPECT_EQ(cs::threshold_for_cover({0.2f, 0.1f, 0.3f}, 2.0f), 0.1f);
}

TEST(CloudMotion, StillRunningAndJumps) {
    const cs::Tuning t;
    cs::Motion m;
    // A still clock: 30 cells a minute, 0.5 a second along (0.8, 0.6).
    double now = 10.0;
    // The first step has no earlier time to measure from: it sets the baseline and moves nothing.
    // The 120 steps after it make 2 s at 0.5 cells a second, the whole cell checked below.
    m.step(now, 5.0, t);
    for (int i = 0; i < 120; ++i) m.step(now += 1.0 / 60.0, 5.0, t);
    EXPECT_NEAR(m.speed, 30.0, 1e-9);
    EXPECT_NEAR(m.travel[0], 1.0 * 0.8, 1e-9);
    EXPECT_NEAR(m.travel[1], 1.0 * 0.6, 1e-9);
    // Game time running: 90 a minute, eased with 0.12 s.
    double game = 5.0;
    // The step of 0.1 s is just at the longest a frame may count, so the full 0.1 enters the
    // easing. The assignments inside the call also carry both clocks on to the next step.
    m.step(now += 0.1, game += 0.01, t);
    EXPECT_NEAR(m.speed, 30.0 + 60.0 * (1.0 - std::exp(-0.1 / double(t.ease))), 1e-9);
    // One more second makes 1.1 s of easing in all. At 0.12 s that leaves 60 * exp(-9.17), about
    // 0.006, short of 90, which is within the tolerance.
    for (int i = 0; i < 60; ++i) m.step(now += 1.0 / 60.0, game += 0.01, t);
    EXPECT_NEAR(m.speed, 90.0, 0.01);
    // A load that moves the clock back, or on by days: no cloud moves.
    const auto before = m.travel;
    m.step(now += 1.0 / 60.0, game -= 30.0, t);
    EXPECT_EQ(m.travel, before);
    // Compared exactly with the same copy as the jump back: neither jump may add even a small step
    // to the travel.
    m.step(now += 1.0 / 60.0, game += 48.0, t);
    EXPECT_EQ(m.travel, before);
    // A long frame counts as 0.1 s; a frame back in time moves nothing.
    m.step(now += 5.0, game, t);
    const double speed = m.speed;
    EXPECT_LT(speed, 90.0);  // past the run window, easing back down
    // The speed must stay exactly the same, since a negative time put into the easing would push
    // it away from its target.
    m.step(now -= 1.0, game, t);
    EXPECT_EQ(m.speed, speed);
    // The drift: -travel / scale kept in 0..64.
    cs::Motion far;
    far.travel = {1000.0, -3.0};
    const gfx::Vec2 d = far.drift(5.0f);
    // -1000 / 5 is -200, and 200 leaves 8 over 64, so x wraps to 56. For y, 3 / 5 is already in
    // range and stays 0.6.
    EXPECT_NEAR(d.x, 64.0 - std::fmod(200.0, 64.0), 1e-4);
    EXPECT_NEAR(d.y, 0.6, 1e-5);
}

class CloudDraw : public SkyMap {
  protected:
    // The motion starts afresh for each test, so its first draw sets the baseline and the drift
    // does not depend on the tests run before.
    void SetUp() override {
        SkyMap::SetUp();
        saved = ui::display::map_switches();
        ui::display::map_switches().cloud_shadows = true;
        cs::MOTION.slot() = cs::Motion{};
    }
    void TearDown() override {
        ui::display::map_switches() = saved;
        // Cleared together with the material, so a broken shader from one test cannot be kept for
        // the next. The material goes before the base class tears down.
        cs::detail::BREAK_SOURCE.store(false);
        cs::MATERIAL.slot().reset();
        SkyMap::TearDown();
    }
    // The time is the same in each call, so draws repeated with these values leave the clouds
    // where they are. `x0` moves the map sideways under the view.
    cs::CloudShadowParams params(float x0 = 0.0f) const {
        cs::CloudShadowParams p;
        p.projection = flat(x0);
        p.map_size = {float(MW), float(MH)};
        p.dest = {0, 0, float(W), float(H)};
        p.time = 3.0;
        p.game_hours = 10.0;
        p.row_height = ROW;
        p.strength = 1.0f;
        return p;
    }
    ui::display::MapSwitches saved;
};

TEST_F(CloudDraw, ShadowsOverTheMapToReview) {
    ground();
    const gfx::Image bare = gfx::read_screen();
    for (const float block : {0.0f, 4.0f}) {
        cs::Tuning t;
        t.block = block;
        const std::string name = block > 0 ? "cloud_shadows_blocks" : "cloud_shadows_smooth";
        SCOPED_TRACE(name);
        // Drawn anew for each block size, or the second pass would darken the first one's shadows.
        ground();
        cs::draw(params(), t);
        const gfx::Image shot = gfx::read_screen();
        gfx_test::same_as_reviewed(shot, "ui/map/sky/" + name + ".png");
        // Only darker, never lighter; some of the ground in shadow.
        int darker = 0;
        for (std::size_t i = 0; i < shot.bytes.size(); i += 4) {
            for (std::size_t c = 0; c < 3; ++c) EXPECT_LE(shot.bytes[i + c], bare.bytes[i + c]);
            // The green channel must fall by more than 8 levels to count, so slight rounding is
            // not taken for shadow. The bounds below ask for over a twentieth and under three
            // quarters of the pixels.
            darker += shot.bytes[i + 1] + 8 < bare.bytes[i + 1];
        }
        EXPECT_GT(darker, W * H / 20);
        EXPECT_LT(darker, W * H * 3 / 4);
    }
}

// What the pass keeps of a window goes with it: a window opened again shows
// the same shadows.
TEST_F(CloudDraw, AWindowOpenedAgainShowsTheSameShadows) {
    const auto shadows = [&] {
        ground();
        cs::draw(params(), cs::Tuning{});
        return gfx::read_screen();
    };
    const gfx::Image first = shadows();
    // The base class's steps are called by name, so this fixture's own TearDown does not run and
    // the material is not reset by hand. The pass itself has to cope with the closed window.
    SkyMap::TearDown();
    gfx::close_window();
    ASSERT_TRUE(gfx_test::open_test_window(W, H));
    SkyMap::SetUp();
    EXPECT_EQ(shadows().bytes, first.bytes);
}

TEST_F(CloudDraw, OffTheMapAndUnexploredUnchanged) {
    ground(-4.0f);
    const gfx::Image bare = gfx::read_screen();
    std::vector<std::uint8_t> fog(MW * MH * 4, 0);
    // The fog's alpha marks what is unexplored: clear up to column 7, opaque from column 8 on.
    for (std::uint32_t y = 0; y < MH; ++y)
        for (std::uint32_t x = 0; x < MW; ++x)
            if (x >= 8) fog[(y * MW + x) * 4 + 3] = 255;
    cs::CloudShadowParams p = params(-4.0f);
    p.fog = gfx::Texture::make(MW, MH, fog, gfx::Filter::Linear);
    // Smooth and dark shadows.
    cs::Tuning t;
    t.block = 0.0f;
    t.dark = 0.5f;
    // An even grey replaces the ground, so any pixel that differs from it was changed by the pass.
    gfx::clear_background(gfx::Color{0.5f, 0.5f, 0.5f, 1});
    const gfx::Image grey = gfx::read_screen();
    cs::draw(p, t);
    const gfx::Image shot = gfx::read_screen();
    int left = 0, hidden = 0, shaded = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool same = shot.pixel(x, y) == grey.pixel(x, y);
            if (x < 32) left += !same;
            // A cell is 8 pixels wide and the map starts 4 cells in, so the fog begins at pixel
            // 96. Linear filtering blends it over half a cell on each side, so pixels 92 to 99 are
            // left out of both counts.
            if (x >= (4 + 8) * 8 + 4) hidden += !same;
            if (x >= 32 && x < 12 * 8 - 4) shaded += !same;
        }
    EXPECT_EQ(left, 0);
    EXPECT_EQ(hidden, 0);
    EXPECT_GT(shaded, 100);
    (void)bare;
}

TEST_F(CloudDraw, NoGroundPointLeavesThePicture) {
    ground();
    const gfx::Image bare = gfx::read_screen();
    cs::CloudShadowParams p = params();
    // The last row is all zeros, so the divisor is 0 at each pixel and no ground point can be
    // found.
    p.projection = ui::weather::Homography{{1, 0, 0, 0, 1, 0, 0, 0, 0}};
    cs::draw(p);
    EXPECT_EQ(differing(gfx::read_screen(), bare), 0);
}

TEST_F(CloudDraw, StrengthZeroDrawsNothingAndKeepsTheMotion) {
    gfx::clear_background(gfx::Color{0.5f, 0.5f, 0.5f, 1});
    const gfx::Image grey = gfx::read_screen();
    cs::CloudShadowParams p = params();
    p.strength = 0.0f;
    cs::draw(p);
    p.time += 1.0;
    cs::draw(p);
    EXPECT_EQ(differing(gfx::read_screen(), grey), 0);
    // The first draw sets the baseline; the second, a second later, counts as 0.1 s at 0.5 cells a
    // second along 0.8, which is 0.04.
    EXPECT_NEAR(cs::MOTION.slot().travel[0], 0.1 * 0.5 * 0.8, 1e-9);  // one step, at most 0.1 s
    // Off: the drift stands too.
    ui::display::map_switches().cloud_shadows = false;
    p.time += 0.05;
    // Full strength again, so the switch alone accounts for the missing shadows and the standing
    // drift.
    p.strength = 1.0f;
    cs::draw(p);
    EXPECT_NEAR(cs::MOTION.slot().travel[0], 0.1 * 0.5 * 0.8, 1e-9);
    EXPECT_EQ(differing(gfx::read_screen(), grey), 0);
}

TEST_F(CloudDraw, AShaderThatFailsIsLoggedOnceAndDrawsNothing) {
    // Without this a material kept from an earlier draw could be used again and the broken source
    // never compiled.
    cs::MATERIAL.slot().reset();
    cs::detail::BREAK_SOURCE.store(true);
    testing::internal::CaptureStderr();
    gfx::clear_background(gfx::Color{0.5f, 0.5f, 0.5f, 1});
    const gfx::Image grey = gfx::read_screen();
    cs::CloudShadowParams p = params();
    for (int i = 0; i < 3; ++i) {
        p.time += 0.05;
        cs::draw(p);
    }
    gfx::flush();
    const std::string log = testing::internal::GetCapturedStderr();
    std::size_t n = 0;
    const std::string line = "cloud shadows: the shader does not compile: ";
    // Searching on from one past each match counts repeats. Three draws must give one line, so the
    // failure has to be remembered between frames.
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    EXPECT_EQ(n, 1u) << log;
    EXPECT_EQ(differing(gfx::read_screen(), grey), 0);
    // The drift goes on.
    EXPECT_GT(cs::MOTION.slot().travel[0], 0.0);
}

}  // namespace cloud_shadow_test
