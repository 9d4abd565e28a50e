// The daylight: the light and sky of an hour, the steady luminance, the hour
// of the frame in each mode (with the game clock's easing), the painted
// shadows' strength, the casts and the environment's overrides.
#include "ui/map/sky/daylight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/display/display_follow.h"

namespace {
namespace daylight_tests {

namespace dl = ui::daylight;
using dl::LightMode;
using dl::Rgb;
using dl::ShadowMode;
using R = ui::env::Raw;

double luminance(Rgb c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

void expect_rgb(Rgb got, Rgb want, const std::string& what, float tol = 1e-6f) {
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
}

// This thread's switches and statics at their defaults, the light steady off;
// the environment's overrides must be unset.
class Daylight : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* v : {"MORVEK_LIGHT_HOUR", "MORVEK_STEADY", "MORVEK_SHADOWS"})
            if (std::getenv(v)) GTEST_SKIP() << v << " is set";
        reset();
        switches().steady = false;
    }
    void TearDown() override { reset(); }
    static void reset() {
        ui::display::map_switches() = {};
        dl::HOLD.slot().reset();
        dl::SWEEP.slot() = false;
        dl::SHOWN_HOUR.slot().reset();
        dl::LAST_HOUR.slot().reset();
    }
    static ui::display::MapSwitches& switches() { return ui::display::map_switches(); }
    // The frame's hour in game-clock mode after one frame of `step` seconds.
    static float clock_frame(float game_hour, float step = 0.05f) {
        (void)dl::frame_light(game_hour, 0.0, step);
        return dl::LAST_HOUR.slot().value_or(-1.0f);
    }
};

TEST_F(Daylight, LightAndSkyOfAnHour) {
    const dl::Light noon = dl::lit(12.0f);
    expect_rgb(noon.colour, {1.0f, 1.0f, 1.0f}, "noon");
    EXPECT_EQ(noon.night, 0.0f);
    const dl::Light midnight = dl::lit(0.0f);
    expect_rgb(midnight.colour, {0.5f, 0.58f, 0.82f}, "midnight");
    EXPECT_EQ(midnight.night, 1.0f);

    expect_rgb(dl::sky_rgb(), {0.55f, 0.7f, 0.85f}, "light off");
    switches().light_mode = LightMode::Fixed;
    switches().light_hour = 12;
    (void)dl::frame_light(0.0f, 0.0, 0.0f);
    expect_rgb(dl::sky_rgb(), {0.55f, 0.7f, 0.85f}, "day sky");
    switches().light_hour = 24;  // a whole day later: midnight
    (void)dl::frame_light(0.0f, 0.0, 0.0f);
    expect_rgb(dl::sky_rgb(), {0.45f, 0.52f, 0.7f}, "night sky");
}

TEST_F(Daylight, SteadyLightKeepsTheLuminance) {
    switches().steady = true;
    for (int quarter = 0; quarter < 96; ++quarter) {
        const float hour = static_cast<float>(quarter) / 4.0f;
        const Rgb c = dl::lit(hour).colour;
        EXPECT_NEAR(luminance(c), 0.85, 1e-7) << hour;
    }
    // Saturated colours take the rest on the channels that can still move;
    // black stays black.
    for (const Rgb c : {Rgb{1.0f, 0.0f, 0.0f}, Rgb{0.0f, 0.0f, 1.0f}, Rgb{0.9f, 0.95f, 0.1f},
                        Rgb{0.01f, 0.02f, 0.0f}})
        EXPECT_NEAR(luminance(dl::steady_rgb(c, 0.85f)), 0.85, 1e-7) << c.r << c.g << c.b;
    expect_rgb(dl::steady_rgb({0.0f, 0.0f, 0.0f}, 0.85f), {0.0f, 0.0f, 0.0f}, "black", 0.0f);
    // The sky keeps its own luminance.
    switches().light_mode = LightMode::Fixed;
    (void)dl::frame_light(0.0f, 0.0, 0.0f);
    EXPECT_NEAR(luminance(dl::sky_rgb()), 0.67894, 1e-6);
}

TEST_F(Daylight, GameClockEasing) {
    switches().light_mode = LightMode::GameClock;
    EXPECT_FLOAT_EQ(clock_frame(10.0f), 10.0f) << "the first frame takes the hour";
    // Three hours ahead: 1.2 hours a frame of 0.05 s until within one hour.
    EXPECT_NEAR(clock_frame(13.0f), 11.2f, 1e-5f);
    EXPECT_NEAR(clock_frame(13.0f), 12.4f, 1e-5f);
    EXPECT_FLOAT_EQ(clock_frame(13.0f), 13.0f);
    EXPECT_FLOAT_EQ(clock_frame(21.0f), 21.0f) << "eight hours at once";
    EXPECT_FLOAT_EQ(clock_frame(22.0f), 22.0f) << "one hour at once";
    EXPECT_NEAR(clock_frame(19.0f), 20.8f, 1e-5f) << "back three hours";
    EXPECT_NEAR(clock_frame(19.0f, 0.0f), 20.8f, 1e-5f) << "no time, no move";
    EXPECT_NEAR(clock_frame(19.0f, -1.0f), 20.8f, 1e-5f) << "time going back";
    // 23:00 to 01:00 is two hours forward across midnight.
    dl::SHOWN_HOUR.slot().reset();
    EXPECT_FLOAT_EQ(clock_frame(23.0f), 23.0f);
    EXPECT_NEAR(clock_frame(1.0f), 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(clock_frame(1.0f), 1.0f);
    // The trailer's held hour: eased, or exact while it sweeps.
    dl::HOLD.slot() = 4.0f;
    EXPECT_NEAR(clock_frame(12.0f), 2.2f, 1e-5f);
    dl::SWEEP.slot() = true;
    dl::HOLD.slot() = 15.3f;
    EXPECT_FLOAT_EQ(clock_frame(12.0f), 15.3f);
    EXPECT_FLOAT_EQ(dl::SHOWN_HOUR.slot().value_or(-1.0f), 15.3f);
}

TEST_F(Daylight, CycleFixedAndOff) {
    struct Case {
        LightMode mode;
        std::uint32_t cycle, hour;
        double real_time;
        std::optional<float> want;
    };
    const Case cases[] = {
        {LightMode::Cycle, 24, 18, 360.0, 6.0f}, {LightMode::Cycle, 24, 18, 1440.0 + 720.0, 12.0f},
        {LightMode::Cycle, 0, 18, 30.0, 12.0f},  // a 0-minute cycle counts as 1
        {LightMode::Fixed, 24, 18, 0.0, 18.0f},  {LightMode::Fixed, 24, 30, 0.0, 6.0f},
        {LightMode::Off, 24, 18, 0.0, {}},
    };
    for (const Case& c : cases) {
        switches().light_mode = c.mode;
        switches().light_cycle = c.cycle;
        switches().light_hour = c.hour;
        dl::LAST_HOUR.slot() = 3.0f;
        const auto light = dl::frame_light(9.0f, c.real_time, 0.0f);
        const std::string what =
            std::to_string(static_cast<int>(c.mode)) + " at " + std::to_string(c.real_time);
        ASSERT_EQ(light.has_value(), c.want.has_value()) << what;
        ASSERT_EQ(dl::LAST_HOUR.slot().has_value(), c.want.has_value()) << what;
        if (!c.want) continue;
        EXPECT_NEAR(*dl::LAST_HOUR.slot(), *c.want, 1e-4f) << what;
        EXPECT_EQ(*light, dl::lit(*dl::LAST_HOUR.slot())) << what;
    }
}

TEST_F(Daylight, ShadowsAndCasts) {
    // No light: no strength and no casts, whatever the shadows.
    switches().shadows = ShadowMode::Sun;
    EXPECT_FALSE(dl::frame_light(12.0f, 0.0, 0.0f));
    EXPECT_FALSE(dl::frame_shadow_k());
    EXPECT_FALSE(dl::frame_casts());

    switches().light_mode = LightMode::Fixed;
    switches().shadows = ShadowMode::Painted;
    for (const auto& [hour, k] : {std::pair{0u, 0.55f}, std::pair{6u, 1.15f}, std::pair{12u, 1.0f},
                                  std::pair{18u, 1.15f}}) {
        switches().light_hour = hour;
        (void)dl::frame_light(0.0f, 0.0, 0.0f);
        EXPECT_NEAR(dl::frame_shadow_k().value_or(-1.0f), k, 1e-5f) << hour;
        EXPECT_FALSE(dl::frame_casts()) << "painted at " << hour;
    }

    // The sun at 12:30 casts as at 12:00 unless the trailer sweeps.
    switches().shadows = ShadowMode::Sun;
    switches().light_mode = LightMode::GameClock;
    (void)dl::frame_light(12.5f, 0.0, 0.0f);
    EXPECT_EQ(dl::frame_shadow_k(), 0.0f);
    const auto half = dl::frame_casts();
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->sun_dir.x, 0.0f, 1e-6f);
    EXPECT_NEAR(half->sun_dir.y, -1.0f, 1e-6f);
    EXPECT_NEAR(half->sun_length, 1.0f / std::tan(40.0f * 3.14159265f / 180.0f), 1e-5f);
    EXPECT_NEAR(half->sun_strength, 0.9f, 1e-6f);
    EXPECT_EQ(half->moon_strength, 0.0f);
    EXPECT_EQ(half->moon_dir, (gfx::Vec2{0.7071068f, -0.7071068f}));
    EXPECT_EQ(half->moon_length, 1.4616958f);
    dl::SWEEP.slot() = true;
    const auto swept = dl::frame_casts();
    ASSERT_TRUE(swept);
    EXPECT_GT(swept->sun_dir.x, 0.1f) << "past noon the shadow turns";

    // The moon's shadows fade in from 19:00 and out towards 06:00; the sun's
    // are gone at night and the length stays within its bounds.
    dl::SWEEP.slot() = false;
    struct Night {
        float hour, moon;
    };
    for (const Night n : {Night{19.5f, 0.075f}, Night{22.0f, 0.15f}, Night{2.0f, 0.15f},
                          Night{5.5f, 0.075f}, Night{7.0f, 0.0f}}) {
        dl::SHOWN_HOUR.slot().reset();
        (void)dl::frame_light(n.hour, 0.0, 0.0f);
        const auto c = dl::frame_casts();
        ASSERT_TRUE(c) << n.hour;
        EXPECT_NEAR(c->moon_strength, n.moon, 1e-6f) << n.hour;
        EXPECT_GE(c->sun_length, 0.25f);
        EXPECT_LE(c->sun_length, 2.6f);
        if (n.hour > 19.0f || n.hour < 5.0f) {
            EXPECT_EQ(c->sun_strength, 0.0f) << n.hour;
        }
    }
}

TEST(DaylightEnv, Parsing) {
    for (const auto& [raw, want] : std::vector<std::pair<R, std::optional<float>>>{
             {R{" 30 "}, 30.0f}, {R{"-2.5"}, -2.5f}, {R{"noon"}, {}}, {R{"inf"}, {}}, {R{}, {}}})
        EXPECT_EQ(dl::parse_hour(raw), want) << raw.value_or("unset");
    for (const auto& [raw, want] : std::vector<std::pair<R, std::uint8_t>>{
             {R{" 1 "}, 1}, {R{"0"}, 0}, {R{"yes"}, dl::UNSET}, {R{}, dl::UNSET}})
        EXPECT_EQ(dl::parse_steady(raw), want) << raw.value_or("unset");
    for (const auto& [raw, want] : std::vector<std::pair<R, std::uint8_t>>{
             {R{" sun"}, 1}, {R{"painted "}, 0}, {R{"Sun"}, dl::UNSET}, {R{}, dl::UNSET}})
        EXPECT_EQ(dl::parse_shadows(raw), want) << raw.value_or("unset");
    using Q = ui::lights::Quality;
    for (const auto& [raw, want] :
         std::vector<std::pair<R, std::optional<Q>>>{{R{" High "}, Q::High},
                                                     {R{"MEDIUM"}, Q::Medium},
                                                     {R{"low"}, Q::Low},
                                                     {R{"best"}, {}},
                                                     {R{""}, {}},
                                                     {R{}, {}}})
        EXPECT_EQ(dl::parse_quality(raw), want) << raw.value_or("unset");
}

// In a child: MORVEK_LIGHT_HOUR=30 lights the map at 06:00 with the mode
// off; MORVEK_SHADOWS=sun and MORVEK_STEADY=1 win over the settings.
int hour_child() {
    ::setenv("MORVEK_LIGHT_HOUR", "30", 1);
    ::setenv("MORVEK_SHADOWS", "sun", 1);
    ::setenv("MORVEK_STEADY", "1", 1);
    auto& m = ui::display::map_switches();
    m.light_mode = LightMode::Off;
    m.shadows = ShadowMode::Painted;
    m.steady = false;
    const auto light = dl::frame_light(12.0f, 0.0, 0.0f);
    if (!light) return 3;
    if (std::fabs(dl::LAST_HOUR.slot().value_or(-1.0f) - 6.0f) > 1e-5f) return 4;
    if (std::fabs(luminance(light->colour) - 0.85) > 1e-7) return 5;
    if (dl::frame_shadow_k() != 0.0f || !dl::frame_casts()) return 6;
    return 0;
}

TEST(DaylightEnv, HourOverridesTheMode) {
    // A fresh process: this one may have read the variables already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(hour_child()), ::testing::ExitedWithCode(0), "");
}

}  // namespace daylight_tests
}  // namespace
