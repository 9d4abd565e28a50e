// The map's water: bank distance, wide water and river speed on small maps,
// the byte-count check, the noise table's layout, the environment switches
// and the follower's hook, the mirrors and the wake trails.
#include "ui/map/ground/water.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ui/display/display_follow.h"
#include "ui/display/neighbours_fake.h"
#include "ui/shell/app/program_options.h"

namespace {
namespace water_tests {

namespace water = ui::water;
using rules::flow::Dir;

// Codes of a w x h map of land (5) with water (1) where `wet` says.
template <class F>
std::vector<std::uint8_t> map_of(std::int32_t w, std::int32_t h, F wet) {
    std::vector<std::uint8_t> codes(static_cast<std::size_t>(w * h), 5);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            if (wet(x, y)) codes[static_cast<std::size_t>(x + y * w)] = 1;
    return codes;
}

// The bank distance as plain breadth-first search finds it: land seeded in
// cell order, then the water on the map's edge at 1.
std::vector<std::uint32_t> searched(const std::vector<std::uint8_t>& codes, std::int32_t w,
                                    std::int32_t h) {
    std::vector<std::uint32_t> d(codes.size(), water::FAR);
    std::vector<std::int32_t> queue;
    for (std::int32_t i = 0; i < w * h; ++i)
        if (codes[static_cast<std::size_t>(i)] > 2) {
            d[static_cast<std::size_t>(i)] = 0;
            queue.push_back(i);
        }
    for (std::int32_t i = 0; i < w * h; ++i) {
        const std::int32_t x = i % w, y = i / w;
        const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        if (edge && d[static_cast<std::size_t>(i)] == water::FAR) {
            d[static_cast<std::size_t>(i)] = 1;
            queue.push_back(i);
        }
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::int32_t i = queue[head];
        const std::int32_t x = i % w, y = i / w;
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                const std::int32_t nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const auto j = static_cast<std::size_t>(nx + ny * w);
                if (d[j] > d[static_cast<std::size_t>(i)] + 1) {
                    d[j] = d[static_cast<std::size_t>(i)] + 1;
                    queue.push_back(nx + ny * w);
                }
            }
    }
    return d;
}

TEST(WaterBank, OneCellAndSizes) {
    const std::vector<std::uint8_t> one = {2};
    EXPECT_EQ(water::bank_distance(one, 1, 1), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(water::wide_water(std::vector<std::uint32_t>{1}, 1, 1),
              (std::vector<std::uint8_t>{0}));

    // Sizes from a map file that do not match its bytes give nothing, also
    // where w x h only matches in 32 bits.
    struct Case {
        std::int32_t w, h;
        std::size_t bytes;
    };
    for (const Case c : {Case{2, 2, 3}, Case{-2, -2, 4}, Case{65536, 65536, 0}, Case{3, 0, 3}}) {
        const std::vector<std::uint8_t> codes(c.bytes, 1);
        const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h);
        EXPECT_TRUE(water::bank_distance(codes, c.w, c.h).empty()) << what;
        EXPECT_TRUE(water::river_speed(codes, c.w, c.h, {}).empty()) << what;
        EXPECT_TRUE(water::wide_water(std::vector<std::uint32_t>(c.bytes, 1), c.w, c.h).empty())
            << what;
    }
    EXPECT_TRUE(water::bank_distance({}, 0, 0).empty());
}

TEST(WaterBank, MatchesTheBreadthFirstSearch) {
    // Random ponds and rivers, thin maps and all-water ones; codes above 15
    // are land.
    std::mt19937 rng(7);
    struct Size {
        std::int32_t w, h;
        int wet_percent;
    };
    for (const Size s : {Size{40, 30, 70}, Size{40, 30, 95}, Size{1, 9, 80}, Size{9, 2, 90},
                         Size{17, 17, 100}, Size{64, 48, 85}}) {
        std::vector<std::uint8_t> codes(static_cast<std::size_t>(s.w * s.h));
        for (auto& c : codes) {
            const int roll = static_cast<int>(rng() % 100);
            c = roll < s.wet_percent ? static_cast<std::uint8_t>(roll % 3) : (roll % 2 ? 20 : 7);
        }
        const std::string what = std::to_string(s.w) + " x " + std::to_string(s.h);
        EXPECT_EQ(water::bank_distance(codes, s.w, s.h), searched(codes, s.w, s.h)) << what;
    }
}

// A 20 x 20 lake in land with a 3-wide river from the west running into it.
class LakeAndRiver : public testing::Test {
  protected:
    static constexpr std::int32_t W = 60, H = 40;
    static bool lake(std::int32_t x, std::int32_t y) {
        return x >= 30 && x < 50 && y >= 10 && y < 30;
    }
    static bool river(std::int32_t x, std::int32_t y) {
        return x >= 2 && x < 30 && y >= 19 && y <= 21;
    }
    std::vector<std::uint8_t> codes =
        map_of(W, H, [](std::int32_t x, std::int32_t y) { return lake(x, y) || river(x, y); });
    std::size_t at(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(x + y * W);
    }
};

TEST_F(LakeAndRiver, BankAndWideWater) {
    const auto bank = water::bank_distance(codes, W, H);
    const auto wide = water::wide_water(bank, W, H);
    ASSERT_EQ(bank.size(), codes.size());
    EXPECT_EQ(bank[at(40, 20)], 10u) << "the lake's middle";
    EXPECT_EQ(bank[at(30, 10)], 1u) << "the lake's corner";
    for (std::int32_t y = 0; y < H; ++y)
        for (std::int32_t x = 0; x < W; ++x)
            if (lake(x, y)) {
                EXPECT_EQ(wide[at(x, y)], 1) << "lake " << x << "," << y;
            }
    for (std::int32_t x = 2; x < 30; ++x) {
        EXPECT_EQ(bank[at(x, 19)], 1u) << x;
        EXPECT_EQ(bank[at(x, 21)], 1u) << x;
        EXPECT_EQ(bank[at(x, 20)], x == 2 ? 1u : 2u) << x;
        // Deep water begins six cells into the lake, at x = 35.
        for (std::int32_t y = 19; y <= 21; ++y)
            EXPECT_EQ(wide[at(x, y)], x >= 29 ? 1 : 0) << "river " << x << "," << y;
    }
    EXPECT_EQ(wide[at(0, 0)], 0) << "land";
}

TEST_F(LakeAndRiver, RiverSpeed) {
    // With the real flow field the river's banks flow east into the lake at
    // full speed; its middle row is open water and stands still.
    const auto map = rules::map::TileMap::from_codes(rules::map::Grid::Square, W, H, codes, {});
    const auto flow = rules::flow::flow_field(map);
    const auto speed = water::river_speed(codes, W, H, flow);
    ASSERT_EQ(speed.size(), codes.size());
    EXPECT_FLOAT_EQ(speed[at(10, 19)], 1.0f);
    EXPECT_FLOAT_EQ(speed[at(10, 21)], 1.0f);
    EXPECT_FLOAT_EQ(speed[at(10, 20)], 0.0f);
    EXPECT_FLOAT_EQ(speed[at(29, 19)], 0.0f) << "wide water";
    EXPECT_FLOAT_EQ(speed[at(40, 20)], 0.0f);

    // A 9-wide river with every cell flowing: slower towards its middle; a
    // cell without flow, or beyond a short field, stands still.
    const std::int32_t w = 30, h = 11;
    const auto wide_river =
        map_of(w, h, [](std::int32_t, std::int32_t y) { return y >= 1 && y <= 9; });
    std::vector<Dir> east(static_cast<std::size_t>(w * h));
    for (std::size_t i = 0; i < east.size(); ++i)
        if (wide_river[i] == 1) east[i] = Dir{1.0f, 0.0f};
    east[static_cast<std::size_t>(15 + 5 * w)] = Dir{};
    const auto last = static_cast<std::size_t>(29 + 9 * w);  // water on the map's edge
    east.resize(last);
    const auto s = water::river_speed(wide_river, w, h, east);
    const float by_row[] = {0.0f, 1.0f, 1.0f, 0.85f, 0.6f, 0.35f, 0.6f, 0.85f, 1.0f, 1.0f, 0.0f};
    for (std::int32_t y = 0; y < h; ++y)
        EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(12 + y * w)], by_row[y]) << "row " << y;
    EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(15 + 5 * w)], 0.0f) << "no flow";
    EXPECT_FLOAT_EQ(s[last - 1], 1.0f);
    EXPECT_FLOAT_EQ(s[last], 0.0f) << "beyond the field";
    // Land of a byte above 15 drifts where the flow field gives it flow.
    std::vector<std::uint8_t> high = wide_river;
    high[static_cast<std::size_t>(12 + 5 * w)] = 20;
    EXPECT_FLOAT_EQ(water::river_speed(high, w, h, east)[static_cast<std::size_t>(12 + 5 * w)],
                    1.0f);
}

// f32 sine of large arguments differs a little between maths libraries; the
// layout (row by row) is what must hold.
TEST(WaterNoise, RowMajorLatticeHash) {
    const auto t = water::noise_texels();
    EXPECT_EQ(t[0], 0);
    const auto hash = [](int x, int y) {
        const float arg = static_cast<float>(x) * 127.1f + static_cast<float>(y) * 311.7f;
        const float v = static_cast<float>(std::sin(static_cast<double>(arg))) * 43758.547f;
        return std::round((v - std::floor(v)) * 255.0f);
    };
    const auto near = [](float want, std::uint8_t got) {
        const float d = std::fabs(want - static_cast<float>(got));
        return d <= 1.0f || d >= 254.0f;
    };
    for (const auto& [x, y] :
         {std::pair{1, 0}, std::pair{0, 1}, std::pair{63, 2}, std::pair{5, 63}})
        EXPECT_TRUE(near(hash(x, y), t[static_cast<std::size_t>(y * 64 + x)])) << x << "," << y;
}

TEST(WaterEnv, Parsing) {
    using R = ui::env::Raw;
    EXPECT_TRUE(water::parse_on(R{"1"}));
    EXPECT_TRUE(water::parse_on(R{" 1\t"}));
    for (const R r : {R{}, R{"yes"}, R{"true"}, R{"01"}, R{""}}) EXPECT_FALSE(water::parse_on(r));

    struct Every {
        R raw;
        std::optional<std::uint32_t> want;
    };
    for (const Every e : {Every{R{" 3 "}, 3u}, Every{R{"+2"}, 2u}, Every{R{"1"}, 1u},
                          Every{R{"4"}, {}}, Every{R{"0"}, {}}, Every{R{"-1"}, {}},
                          Every{R{"2.0"}, {}}, Every{R{"++2"}, {}}, Every{R{}, {}}})
        EXPECT_EQ(water::parse_every(e.raw), e.want) << e.raw.value_or("unset");

    struct Scale {
        R raw;
        std::optional<float> want;
    };
    for (const Scale s : {Scale{R{"0.25"}, 0.25f}, Scale{R{"1"}, 1.0f}, Scale{R{" 0.5 "}, 0.5f},
                          Scale{R{"0.2"}, {}}, Scale{R{"1.5"}, {}}, Scale{R{"nan"}, {}},
                          Scale{R{"half"}, {}}, Scale{R{}, {}}})
        EXPECT_EQ(water::parse_scale(s.raw), s.want) << s.raw.value_or("unset");
}

// The follower's own switches with the environment left alone.
class WaterMirrors : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* v : {"MORVEK_WATER_EVERY", "MORVEK_WATER_SCALE"})
            if (std::getenv(v)) GTEST_SKIP() << v << " is set";
    }
    void TearDown() override { ui::display::map_switches() = {}; }
};

TEST_F(WaterMirrors, IntervalScaleAndPictures) {
    using ui::water::FrameRate;
    using ui::water::Quality;
    struct Case {
        FrameRate rate;
        Quality quality;
        std::uint32_t interval;
        float scale;
        bool pictures;
    };
    for (const Case c : {Case{FrameRate::EveryFrame, Quality::High, 1, 1.0f, false},
                         Case{FrameRate::EveryOther, Quality::High, 2, 1.0f, true},
                         Case{FrameRate::EveryThird, Quality::Medium, 3, 0.75f, true},
                         Case{FrameRate::EveryFrame, Quality::Low, 1, 0.5f, true}}) {
        auto& m = ui::display::map_switches();
        m.water_rate = c.rate;
        m.water_quality = c.quality;
        EXPECT_EQ(water::interval(), c.interval);
        EXPECT_EQ(water::scale(), c.scale);
        EXPECT_EQ(water::pictures_used(), c.pictures);
    }
}

// In a child: with the program's neighbours the environment puts live water on
// (and the light quality low) although the settings have both otherwise.
int hooked_child() {
    ::setenv("MORVEK_LIVE_WATER", " 1 ", 1);
    ::setenv("MORVEK_LIGHT_QUALITY", "LOW", 1);
    ui::audio::Settings settings;
    settings.map_live_water = false;
    settings.map_light_quality = ui::lights::Quality::High;
    display_test::FakeNeighbours plain;
    ui::display::follow_settings(settings, plain);
    if (ui::display::map_switches().live_water) return 3;  // not the program's
    ui::ProgramNeighbours program;
    ui::display::follow_settings(settings, program);
    if (!ui::display::map_switches().live_water || !water::live()) return 4;
    if (!ui::display::map_switches().holiday_lite) return 5;  // the low light quality
    ::setenv("MORVEK_LIVE_WATER", "yes", 1);
    ui::display::follow_settings(settings, program);
    return ui::display::map_switches().live_water ? 0 : 6;  // read once
}

TEST(WaterEnv, LiveWaterThroughTheHook) {
    // A fresh process: this one may have read the variables already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(hooked_child()), ::testing::ExitedWithCode(0), "");
}

TEST(WaterWakes, Trails) {
    water::Wakes wakes;
    const std::uint64_t hero = std::numeric_limits<std::uint64_t>::max();
    wakes.record(hero, 1.0f, 2.0f, 10.0);
    wakes.record(hero, 1.5f, 2.0f, 10.0625);
    ASSERT_EQ(wakes.trails[hero].size(), 1u) << "within 0.1 s";
    EXPECT_EQ(wakes.trails[hero].front(), (water::WakePoint{1.0f, 2.0f, 10.0}));
    wakes.record(hero, 1.5f, 2.0f, 10.125);
    EXPECT_EQ(wakes.trails[hero].size(), 2u) << "0.125 s later";

    for (int i = 0; i < 13; ++i) wakes.record(7, static_cast<float>(i), 0.0f, 0.2 * i);
    const auto& ship = wakes.trails[7];
    ASSERT_EQ(ship.size(), 12u);
    EXPECT_EQ(ship.front().x, 1.0f) << "the oldest dropped";
    EXPECT_EQ(ship.back().x, 12.0f);
    EXPECT_EQ(wakes.trails[hero].size(), 2u) << "trails apart";

    wakes.record(7, 50.0f, 60.0f, 1.0);
    ASSERT_EQ(ship.size(), 1u) << "time went back";
    EXPECT_EQ(ship.front(), (water::WakePoint{50.0f, 60.0f, 1.0}));
}

}  // namespace water_tests
}  // namespace
