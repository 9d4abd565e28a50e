// The weather's schedule, its eased levels, the covered cells and the
// scissor, without drawing.
#include "ui/map/sky/weather.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/display/display_follow.h"
#include "ui/map/sky/holiday.h"

namespace w = ui::weather;

namespace {

class WeatherLevels : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = ui::display::map_switches();
        ui::display::map_switches().weather = true;
        ui::display::map_switches().snowfall = true;
        w::SHOWN.slot().reset();
    }
    void TearDown() override {
        ui::display::map_switches() = saved;
        ui::holiday::ON.slot() = false;
        ui::holiday::MOD_RUNNING.slot() = false;
        w::SHOWN.slot().reset();
    }
    ui::display::MapSwitches saved;
};

// A seed and a day where snow changes at the day's end: snow on day `from`
// differs from day `from` + 1.
struct Change {
    w::Schedule s;
    std::int64_t day = 0;
};
Change snow_change() {
    const w::Schedule s{std::nullopt, 0x1234};
    for (std::int64_t d = 0; d < 100; ++d)
        if (s.day_value(std::uint64_t(d), 0) != s.day_value(std::uint64_t(d + 1), 0)) return {s, d};
    return {s, -1};
}

TEST(WeatherSchedule, SplitMixAndTheDayValue) {
    // SplitMix64's reference output for 0 and 1.
    EXPECT_EQ(w::split_mix(0), 0xe220a8397b1dcdafull);
    EXPECT_EQ(w::split_mix(0x9e3779b97f4a7c15ull), 0x6e789e6aa1b965f4ull);
    // The value by hand for a seed, day 7, ash.
    const w::Schedule s{std::nullopt, 99};
    const std::uint64_t h = w::split_mix(7) ^ w::split_mix(4 + 0x5eed0000ull) ^ 99;
    const std::uint64_t a = w::split_mix(h);
    const double u = double(a >> 40) / 16777216.0;
    float want = 0.0f;
    if (u < 0.7f) want = double(w::split_mix(a ^ 0xbeef) >> 40) / 16777216.0 < 0.4 ? 1.0f : 0.5f;
    EXPECT_EQ(s.day_value(7, 4), want);
    // Only 0, 0.5 and 1, and every kind shows on some day.
    std::array<int, 5> seen{};
    for (std::uint64_t d = 0; d < 200; ++d)
        for (std::uint8_t k = 0; k < 5; ++k) {
            const float v = s.day_value(d, k);
            EXPECT_TRUE(v == 0.0f || v == 0.5f || v == 1.0f);
            if (v > 0) ++seen[k];
        }
    for (int n : seen) EXPECT_GT(n, 10);
    EXPECT_EQ(s.day_value(7, 5), 0.0f);
}

TEST(WeatherSchedule, SameMapSameLevels) {
    const std::vector<std::uint8_t> codes = {14, 8, 6, 10, 3, 0, 5, 15};
    const w::Schedule a{std::nullopt, w::map_seed(4, 2, codes)};
    const w::Schedule b{std::nullopt, w::map_seed(4, 2, codes)};
    for (double days : {0.3, 12.5, 400.25, -3.5})
        for (std::uint8_t k = 0; k < 5; ++k) EXPECT_EQ(a.level(days, k), b.level(days, k));
}

TEST(WeatherSchedule, ChangesFrom2330To0030) {
    const Change c = snow_change();
    ASSERT_GE(c.day, 0);
    const float before = c.s.day_value(std::uint64_t(c.day), 0);
    const float after = c.s.day_value(std::uint64_t(c.day + 1), 0);
    const double midnight = double(c.day + 1);
    EXPECT_NEAR(c.s.level(midnight - 0.5 / 24.0, 0), before, 1e-6);  // 23:30
    EXPECT_FLOAT_EQ(c.s.level(midnight, 0), 0.5f * (before + after));
    EXPECT_NEAR(c.s.level(midnight + 0.5 / 24.0, 0), after, 1e-6);  // 00:30
    EXPECT_EQ(c.s.level(midnight - 0.25, 0), before);
    // On its way between.
    const float quarter = c.s.level(midnight - 0.25 / 24.0, 0);
    EXPECT_GT(std::abs(quarter - before), 0.0f);
    EXPECT_LT(std::abs(quarter - before), std::abs(after - before) / 2);
}

TEST(WeatherSchedule, AFixedDayIsEveryDay) {
    const Change c = snow_change();
    ASSERT_GE(c.day, 0);
    w::Schedule fixed = c.s;
    fixed.fixed_day = c.day;
    const float v = c.s.day_value(std::uint64_t(c.day), 0);
    for (double days : {0.0, double(c.day + 1), double(c.day + 1) - 0.001, 5000.5, -20.0})
        EXPECT_EQ(fixed.level(days, 0), v) << days;
}

TEST(WeatherSchedule, DaysOutOfRangeAndNaN) {
    const w::Schedule s{std::nullopt, 5};
    EXPECT_EQ(s.level(std::nan(""), 3), s.day_value(0, 3));
    // Saturated to the end of the range: no fault, one of the day's values.
    const float big = s.level(1e300, 1);
    EXPECT_TRUE(big == 0.0f || big == 0.5f || big == 1.0f);
    const float small = s.level(-1e300, 1);
    EXPECT_GE(small, 0.0f);
    EXPECT_LE(small, 1.0f);
}

TEST_F(WeatherLevels, EaseTowardsTheTarget) {
    const Change c = snow_change();
    ASSERT_GE(c.day, 0);
    const float a = c.s.day_value(std::uint64_t(c.day), 0);
    const float b = c.s.day_value(std::uint64_t(c.day + 1), 0);
    const double day_a = double(c.day) + 0.5;
    const double day_b = double(c.day) + 1.5;
    // The first frame shows the target at once.
    const auto first = w::frame_levels(c.s, day_a, 100.0);
    ASSERT_TRUE(w::SHOWN.slot());
    EXPECT_EQ(w::SHOWN.slot()->levels[0], a);
    EXPECT_EQ(w::SHOWN.slot()->time, 100.0);
    (void)first;
    // A clock going back holds the levels.
    w::frame_levels(c.s, day_b, 99.0);
    EXPECT_EQ(w::SHOWN.slot()->levels[0], a);
    // 5 s forward eases as 1 s did.
    w::SHOWN.slot() = w::Shown{w::SHOWN.slot()->levels, 100.0};
    w::frame_levels(c.s, day_b, 105.0);
    const float five = w::SHOWN.slot()->levels[0];
    const float want = a + float(1.0 - std::exp(-1.0 / 0.8)) * (b - a);
    EXPECT_NEAR(five, want, 1e-6);
    // Close enough snaps to the target.
    w::SHOWN.slot()->levels[0] = b + 0.0009f;
    w::frame_levels(c.s, day_b, 105.01);
    EXPECT_EQ(w::SHOWN.slot()->levels[0], b);
}

TEST_F(WeatherLevels, OffClearsAndOnComesBackWithoutAFade) {
    // A map whose whole weather is one day of heavy snow.
    const Change c = snow_change();
    ASSERT_GE(c.day, 0);
    const double day = double(c.day) + 0.5;
    w::SHOWN.slot() = w::Shown{{0.3f, 0.3f, 0.3f, 0.3f, 0.3f}, 1.0};
    ui::display::map_switches().weather = false;
    EXPECT_FALSE(w::frame_levels(c.s, day, 2.0));
    EXPECT_FALSE(w::SHOWN.slot());
    ui::display::map_switches().weather = true;
    w::frame_levels(c.s, day, 3.0);
    ASSERT_TRUE(w::SHOWN.slot());
    for (std::uint8_t k = 0; k < 5; ++k)
        EXPECT_EQ(w::SHOWN.slot()->levels[k], c.s.level(day, k)) << int(k);
}

TEST_F(WeatherLevels, NothingToDrawStillAdvancesShown) {
    // Find a day with no weather at all.
    const w::Schedule s{std::nullopt, 77};
    std::int64_t calm = -1;
    for (std::int64_t d = 0; d < 2000 && calm < 0; ++d) {
        bool none = true;
        for (std::uint8_t k = 0; k < 5; ++k) none = none && s.day_value(std::uint64_t(d), k) == 0;
        if (none) calm = d;
    }
    ASSERT_GE(calm, 0);
    EXPECT_FALSE(w::frame_levels(s, double(calm) + 0.5, 10.0));
    ASSERT_TRUE(w::SHOWN.slot());
    EXPECT_EQ(w::SHOWN.slot()->time, 10.0);
    EXPECT_FALSE(w::frame_levels(s, double(calm) + 0.5, 11.0));
    EXPECT_EQ(w::SHOWN.slot()->time, 11.0);
}

TEST_F(WeatherLevels, TheHolidayLook) {
    ui::display::map_switches().weather = false;
    ui::holiday::ON.slot() = true;
    ui::holiday::MOD_RUNNING.slot() = true;
    const w::Schedule s{std::nullopt, 3};
    for (double day = 0.5; day < 30; day += 1.0) {
        w::SHOWN.slot().reset();
        const auto l = w::frame_levels(s, day, 1.0);
        ASSERT_TRUE(l);
        EXPECT_GE((*l)[0], 0.6f);
        for (std::size_t k = 1; k < 5; ++k) EXPECT_EQ((*l)[k], 0.0f);
    }
    // Without snowfall: nothing at all.
    ui::display::map_switches().snowfall = false;
    w::SHOWN.slot().reset();
    EXPECT_FALSE(w::frame_levels(s, 0.5, 1.0));
    EXPECT_FALSE(w::SHOWN.slot());
    // Weather on without snowfall: no snow, the rest as scheduled.
    ui::holiday::ON.slot() = false;
    ui::display::map_switches().weather = true;
    for (double day = 0.5; day < 30; day += 1.0) {
        w::SHOWN.slot().reset();
        if (const auto l = w::frame_levels(s, day, 1.0)) {
            EXPECT_EQ((*l)[0], 0.0f);
        }
    }
}

TEST(WeatherRange, BoxesMetWithTheVisibleCells) {
    w::MaskBoxes boxes{};
    boxes[0] = w::Box{10, 10, 20, 15};  // snow
    boxes[4] = w::Box{40, 0, 50, 5};    // lowland
    const w::Levels snow{0.5f, 0, 0, 0, 0};
    const gfx::Vec2 size{64, 40};
    EXPECT_EQ(w::active_range(snow, boxes, {0, 0, 64, 40}, size), (w::Box{8, 8, 22, 17}));
    EXPECT_EQ(w::active_range(snow, boxes, {15, 0, 64, 12}, size), (w::Box{13, 8, 22, 14}));
    // Lowland rain joins its box; a level of 0.01 does not count.
    const w::Levels both{0.5f, 0, 0.01f, 0, 0};
    EXPECT_EQ(w::active_range(both, boxes, {0, 0, 64, 40}, size), (w::Box{8, 8, 22, 17}));
    const w::Levels rain{0.5f, 0, 1.0f, 0, 0};
    EXPECT_EQ(w::active_range(rain, boxes, {0, 0, 64, 40}, size), (w::Box{8, 0, 52, 17}));
    // Kept on the map.
    EXPECT_EQ(w::active_range(rain, boxes, {0, 0, 64, 40}, {51, 40}), (w::Box{8, 0, 51, 17}));
    // A range missing every box, an empty visible range, no box for the kind.
    EXPECT_FALSE(w::active_range(snow, boxes, {30, 20, 64, 40}, size));
    EXPECT_FALSE(w::active_range(snow, boxes, {12, 12, 12, 14}, size));
    EXPECT_FALSE(w::active_range({0, 0, 0, 1.0f, 1.0f}, boxes, {0, 0, 64, 40}, size));
    EXPECT_FALSE(w::active_range({}, boxes, {0, 0, 64, 40}, size));
}

TEST(WeatherScissor, Cases) {
    const w::Box range{2, 3, 6, 8};
    const gfx::Rect dest{0, 0, 400, 300};
    // Flat, 8 pixels a unit, offset (1, 0), row height 0.5: ground x from
    // 1.5 to 5.5 is screen 4..36, ground y 1.25..3.75 is 10..30; a pixel more
    // on every side.
    const w::Projection flat = w::FlatView{8.0f, {1.0f, 0.0f}};
    EXPECT_EQ(w::scissor_for(flat, range, 0.5f, dest, 1.0f), (gfx::IRect{3, 9, 34, 22}));
    // Pixel ratio 1.5: floor of the low edges, ceiling of the high ones.
    EXPECT_EQ(w::scissor_for(flat, range, 0.5f, dest, 1.5f), (gfx::IRect{4, 13, 52, 34}));
    // Clipped to the destination; wholly outside it, an empty box.
    EXPECT_EQ(w::scissor_for(flat, range, 0.5f, {20, 20, 100, 100}, 1.0f),
              (gfx::IRect{20, 20, 17, 11}));
    const auto off = w::scissor_for(flat, range, 0.5f, {200, 200, 10, 10}, 1.0f);
    ASSERT_TRUE(off);
    EXPECT_EQ(off->w, 0);
    EXPECT_EQ(off->h, 0);
    // A singular projection and a non-finite one: none (the whole dest).
    EXPECT_FALSE(w::scissor_for(w::Homography{{1, 0, 0, 2, 0, 0, 0, 0, 1}}, range, 1, dest, 1));
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(w::scissor_for(w::Homography{{inf, 0, 0, 0, 1, 0, 0, 0, 1}}, range, 1, dest, 1));
    // Corners on both sides of the eye: the inverse of (x, y, x / 4 + 1) has
    // w = 1 - g.x / 4, which changes sign between ground x 1.5 and 5.5.
    EXPECT_FALSE(w::scissor_for(w::Homography{{1, 0, 0, 0, 1, 0, 0.25f, 0, 1}}, range, 1, dest, 1));
    // A corner on the horizon: the inverse of (x, y, 1 - 2x) has w = 1 + 2 g.x,
    // 0 at ground x -0.5 and above 0 at the other corners.
    EXPECT_FALSE(
        w::scissor_for(w::Homography{{1, 0, 0, 0, 1, 0, -2, 0, 1}}, {0, 3, 6, 8}, 1, dest, 1));
    EXPECT_TRUE(
        w::scissor_for(w::Homography{{1, 0, 0, 0, 1, 0, -2, 0, 1}}, {1, 3, 6, 8}, 1, dest, 1));
    // A true perspective with every w of one sign maps the corners exactly.
    const w::Projection tilt = w::Homography{{0.05f, 0, 0, 0, 0.05f, 0, 0, 0.001f, 1}};
    const auto box = w::scissor_for(tilt, {0, 0, 4, 4}, 1, dest, 1);
    ASSERT_TRUE(box);
    EXPECT_GT(box->w, 0);
    EXPECT_GT(box->h, 0);
}

TEST(MenuSnow, ParamsAndSizes) {
    EXPECT_FALSE(w::menu_snow_params(0.5f, 600, false, 1));
    EXPECT_FALSE(w::menu_snow_params(800, 0.9f, false, 1));
    EXPECT_FALSE(w::menu_snow_params(std::nanf(""), 600, false, 1));
    const auto p = w::menu_snow_params(1920, 1080, false, 70.5);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->boxes[0], (w::Box{0, 0, 1920, 1080}));
    for (std::size_t k = 1; k < 5; ++k) EXPECT_FALSE(p->boxes[k]);
    EXPECT_EQ(p->visible, (w::Box{0, 0, 1920, 1080}));
    EXPECT_EQ(p->levels, (w::Levels{0.3f, 0, 0, 0, 0}));
    EXPECT_EQ(p->layers, 2.0f);
    EXPECT_FLOAT_EQ(p->phase, 6.5f);
    EXPECT_TRUE(p->menu);
    EXPECT_EQ(w::active_range(p->levels, p->boxes, p->visible, p->map_size),
              (w::Box{0, 0, 1920, 1080}));
    const auto cheap = w::menu_snow_params(1279.5f, 800, true, -1.0);
    ASSERT_TRUE(cheap);
    EXPECT_EQ(cheap->levels[0], 0.2f);
    EXPECT_EQ(cheap->layers, 1.0f);
    EXPECT_FLOAT_EQ(cheap->phase, 31.0f);
    EXPECT_EQ(cheap->visible, (w::Box{0, 0, 1280, 800}));
    EXPECT_FLOAT_EQ(w::menu_snow_params(10, 10, false, 1e9 + 3.0)->phase,
                    3.0f);  // 1e9 = 32 x 31250000
}

}  // namespace
