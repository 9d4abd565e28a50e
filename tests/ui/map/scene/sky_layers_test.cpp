// The scene weather's gates, sun and range, and the flyovers' crossings,
// flocks, sparkles and gates.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/flyovers.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/scene_weather.h"
#include "ui/map/sky/holiday.h"

namespace {

namespace wv = ui::world_view;
namespace fo = ui::world_view::flyover;

// The sun is full at 13:00 and gone at 3:00 and 20:00; 9:00 and 17:30 are halfway up and down,
// compared with a tolerance because they fall on the slopes.
TEST(SceneWeather, TheSunOfTheHour) {
    EXPECT_NEAR(wv::weather_sun(9.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(wv::weather_sun(17.5f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(wv::weather_sun(20.0f), 0.0f);
    EXPECT_FLOAT_EQ(wv::weather_sun(13.0f), 1.0f);
    EXPECT_FLOAT_EQ(wv::weather_sun(3.0f), 0.0f);
}

// The explored box is used only if the flag says that the fog fits the map. With no box the range
// is empty even when the flag is set, and with the flag off the given box is ignored in favour of
// all 30 x 20 cells.
TEST(SceneWeather, TheVisibleRange) {
    EXPECT_EQ(wv::weather_range(std::nullopt, true, 30, 20), (ui::CellBox{}))
        << "nothing explored: nothing drawn";
    EXPECT_EQ(wv::weather_range(ui::CellBox{2, 3, 5, 6}, true, 30, 20), (ui::CellBox{2, 3, 5, 6}));
    EXPECT_EQ(wv::weather_range(ui::CellBox{2, 3, 5, 6}, false, 30, 20),
              (ui::CellBox{0, 0, 30, 20}))
        << "a fog of another size counts the whole map";
}

TEST(SceneWeather, TheGates) {
    // The switches are shared state, so a copy is kept and put back below.
    const ui::display::MapSwitches kept = ui::display::map_switches();
    ui::display::map_switches().weather = true;
    const rules::game::Game hex = scene_test::game_of(8, 8, {}, rules::map::Grid::Hex);
    EXPECT_FALSE(wv::weather_params(hex, nullptr, scene_test::flat(64, 64, {}, false), {}))
        << "no weather on a hex map";
    const rules::game::Game square = scene_test::game_of(8, 8);
    EXPECT_FALSE(wv::weather_params(square, nullptr, scene_test::flat(64, 64), {})) << "no art";
    ui::display::map_switches().weather = false;
    EXPECT_FALSE(wv::weather_params(square, nullptr, scene_test::flat(64, 64), {}));
    // Restored before the fatal check that follows, which would leave the test early on failure.
    ui::display::map_switches() = kept;
    const auto flat = wv::weather_projection(scene_test::flat(64, 64, {32, 16}));
    ASSERT_TRUE(flat);
    // The view counts its scroll in cells: (32, 16) pixels at 32 a cell is (1, 0.5).
    EXPECT_EQ(std::get<ui::weather::FlatView>(*flat), (ui::weather::FlatView{32.0f, {1.0f, 0.5f}}));
}

// Mixing 0 gives 0, so a constant is added to the window's number first; otherwise window 0 would
// have the value 0. The second argument of unit picks the draw, and the tests below pass this same
// one to find a crossing's start.
TEST(Flyovers, TheDrawsAreFixedByTheWindow) {
    EXPECT_EQ(fo::mix(0), 0u);
    EXPECT_EQ(fo::window_value(3), fo::mix(3 + 0x9e3779b97f4a7c15ull));
    const double u = fo::unit(fo::window_value(7), 0x910a2dec382f022cull);
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
}

// The first window whose start draw is at least `least`.
std::uint64_t window_with_start(double least) {
    // The loop has no upper bound and ends at the first window that qualifies; the draws are
    // fixed, so that is the same window on each run.
    for (std::uint64_t n = 0;; ++n)
        if (fo::unit(fo::window_value(n), 0x910a2dec382f022cull) >= least) return n;
}

TEST(Flyovers, ACrossingOf14Seconds) {
    const std::uint64_t n = window_with_start(0.9);
    const double u = fo::unit(fo::window_value(n), 0x910a2dec382f022cull);
    // Windows are 40 s long and a crossing starts within the first 20 s of its window. With 14 s
    // of flight it ends before second 34, so it can't run into the next window.
    const double start = 40.0 * static_cast<double>(n) + 20.0 * u;
    EXPECT_GE(start - 40.0 * static_cast<double>(n), 18.0) << "a draw of 0.9 starts at 18 s";
    const gfx::Vec2 m{10, 10};
    const gfx::Vec2 size{40, 25};
    // The start is included and the end is not: there is a flight at the start with t at 0, still
    // one 13.99 s later, and none at 14 s.
    EXPECT_FALSE(fo::flight_at(start - 0.01, m, size));
    ASSERT_TRUE(fo::flight_at(start, m, size));
    EXPECT_DOUBLE_EQ(fo::flight_at(start, m, size)->t, 0.0);
    ASSERT_TRUE(fo::flight_at(start + 13.99, m, size));
    EXPECT_FALSE(fo::flight_at(start + 14.0, m, size)) << "over 14 s later";
    EXPECT_FALSE(fo::flight_at(40.0 * static_cast<double>(n + 1) - 0.01, m, size))
        << "the window's last seconds are empty";
    // A time before the first window must give no flight rather than a wrapped window number.
    EXPECT_FALSE(fo::flight_at(-1.0, m, size));
}

TEST(Flyovers, FlocksPathsAndSparklesOverManyWindows) {
    // A view may begin left of the map, hence the negative x.
    const gfx::Vec2 m{-3, 4};
    const gfx::Vec2 size{30, 18};
    std::set<std::uint32_t> flocks;
    // Enough windows for each flock size to turn up; the draws are fixed, so the result can't vary
    // between runs.
    for (std::uint64_t n = 0; n < 400; ++n) {
        const double start = 40.0 * static_cast<double>(n) +
                             20.0 * fo::unit(fo::window_value(n), 0x910a2dec382f022cull);
        const auto f = fo::flight_at(start + 1.0, m, size);
        ASSERT_TRUE(f) << n;
        flocks.insert(f->flock);
        EXPECT_GE(f->p1.x, m.x);
        EXPECT_LE(f->p1.x, m.x + size.x);
        EXPECT_GE(f->p1.y, m.y);
        EXPECT_LE(f->p1.y, m.y + size.y) << "the path ends inside the view";
        EXPECT_EQ(fo::birds(*f, start + 1.0).size(), f->flock);
        // A sparkle is recognised by its jitter, which tells it from the others while it is
        // sampled many times; two with equal jitter would count as one.
        std::set<float> seen;
        // Steps of 0.05 s give about 280 samples a crossing, so a sparkle that lived for less than
        // a step could be missed.
        for (double t = start; t < start + 14.0; t += 0.05) {
            const auto at = fo::flight_at(t, m, size);
            ASSERT_TRUE(at);
            for (const fo::Sparkle& s : fo::sparkles(*at, t)) {
                EXPECT_GE(s.alpha, 0.0f);
                EXPECT_LE(s.alpha, 1.0f);
                seen.insert(s.jitter);
            }
        }
        if (n < 3) {
            EXPECT_EQ(seen.size(), 9u) << "nine sparkles a crossing";
        }
    }
    // An exact match: each size from 3 to 7 occurs and no other does.
    EXPECT_EQ(flocks, (std::set<std::uint32_t>{3, 4, 5, 6, 7}));
}

// The fade rises evenly from 8 to 16 pixels a cell, so 12 gives (12 - 8) / 8 = 0.5, and it stays
// at 1 above that.
TEST(Flyovers, TheZoomFade) {
    EXPECT_FLOAT_EQ(fo::zoom_fade(8.0f), 0.0f);
    EXPECT_FLOAT_EQ(fo::zoom_fade(12.0f), 0.5f);
    EXPECT_FLOAT_EQ(fo::zoom_fade(16.0f), 1.0f);
    EXPECT_FLOAT_EQ(fo::zoom_fade(64.0f), 1.0f);
}

// A crossing drawn over a 320 x 200 view of a 20 x 20 map: dark stroke
// pixels, or none where a gate closes.
class FlyoverDraw : public chrome_test::WindowSuite<320, 200> {
  protected:
    // Saves the shared switches and the animation level, which the tests change, and turns the
    // living map on so that each gate can be closed alone.
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        switches = ui::display::map_switches();
        level = ui::map_anim::clock_state().level;
        ui::display::map_switches().living = true;
    }
    void TearDown() override {
        gfx::flush();
        ui::display::map_switches() = switches;
        ui::map_anim::clock_state().level = level;
    }
    // The dark pixels of one frame at the middle of window 0's crossing.
    static int strokes(const rules::game::Game& game, float tile_px) {
        gfx::next_frame();
        gfx::set_default_camera();
        gfx::clear_background(gfx::WHITE);
        wv::Camera camera = scene_test::flat(320, 200);
        camera.tile_px = tile_px;
        // Window 0 begins at 0 s, so its start is the draw's part alone; 7 s later is half of the
        // 14 s flight.
        const double start = 20.0 * fo::unit(fo::window_value(0), 0x910a2dec382f022cull);
        fo::draw(game, camera, start + 7.0);
        // Draws are batched, so they must be flushed before the screen is read.
        gfx::flush();
        const gfx::Image shot = gfx::read_screen();
        int dark = 0;
        // Four bytes a pixel, red first: the white background has 255 there, so a value below 128
        // marks a stroke.
        for (std::size_t i = 0; i + 3 < shot.bytes.size(); i += 4)
            if (shot.bytes[i] < 128) ++dark;
        return dark;
    }
    ui::display::MapSwitches switches;
    float level = 1.0f;
};

TEST_F(FlyoverDraw, TheGates) {
    rules::game::Game game = scene_test::game_of(20, 20);
    EXPECT_EQ(strokes(game, 32.0f), 0) << "nothing over unexplored cells";
    scene_test::explore_all(game);
    EXPECT_GT(strokes(game, 32.0f), 0) << "birds over explored ones";
    // This is the zoom at which the fade reaches 0.
    EXPECT_EQ(strokes(game, 8.0f), 0) << "nothing at 8 pixels a cell";
    ui::map_anim::clock_state().level = 0.0f;
    EXPECT_EQ(strokes(game, 32.0f), 0) << "nothing with the animation off";
    // The level goes back up first, so that the next check depends on the living switch alone.
    ui::map_anim::clock_state().level = 1.0f;
    ui::display::map_switches().living = false;
    EXPECT_EQ(strokes(game, 32.0f), 0) << "nothing without the living map";
    // The living switch is still off here, so these birds show that the holiday look opens that
    // gate by itself.
    ui::holiday::ON.slot() = true;
    ui::holiday::MOD_RUNNING.slot() = true;
    EXPECT_GT(strokes(game, 32.0f), 0) << "the holiday look without sleigh pictures: birds";
    // TearDown restores only the switches and the level, so the holiday slots are cleared by hand.
    ui::holiday::ON.slot() = false;
    ui::holiday::MOD_RUNNING.slot() = false;
}

// The holiday look's sleigh (blue frames) drops red sparkles that fall
// below where they were let go; the cheap look keeps the sleigh alone.
TEST_F(FlyoverDraw, TheSleighsSparkles) {
    // Nearest filtering keeps the texture's colour unblended, as the pixels are later matched
    // exactly.
    const auto solid = [](std::uint32_t side, std::array<std::uint8_t, 4> rgba) {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t i = 0; i < side * side; ++i)
            bytes.insert(bytes.end(), rgba.begin(), rgba.end());
        return gfx::Texture::make(side, side, bytes, gfx::Filter::Nearest);
    };
    const gfx::Texture frame = solid(8, {0, 0, 255, 255});
    // The same picture serves as all four frames, so the blue count doesn't hang on which frame is
    // showing.
    ui::holiday::sleigh::SLEIGH.slot() =
        ui::holiday::sleigh::Sleigh{{frame, frame, frame, frame}, solid(4, {255, 0, 0, 255})};
    ui::holiday::ON.slot() = true;
    ui::holiday::MOD_RUNNING.slot() = true;
    rules::game::Game game = scene_test::game_of(20, 20);
    scene_test::explore_all(game);
    const double start = 20.0 * fo::unit(fo::window_value(0), 0x910a2dec382f022cull);
    struct Seen {
        int sleigh = 0;
        int sparks = 0;
        double spark_y = 0.0;  // the sparkle pixels' mean row
    };
    const auto frame_at = [&](double now) {
        gfx::next_frame();
        gfx::set_default_camera();
        gfx::clear_background(gfx::WHITE);
        fo::draw(game, scene_test::flat(320, 200), now);
        gfx::flush();
        const gfx::Image shot = gfx::read_screen();
        Seen seen;
        for (std::uint32_t y = 0; y < shot.height; ++y)
            for (std::uint32_t x = 0; x < shot.width; ++x) {
                // The pixel is packed with red in the top byte and alpha in the lowest, so opaque
                // blue is 0x0000ffff and opaque red 0xff0000ff. A half-faded sparkle would match
                // neither.
                const std::uint32_t px = shot.pixel(x, y);
                if (px == 0x0000ffffu) ++seen.sleigh;
                if (px == 0xff0000ffu) {
                    ++seen.sparks;
                    seen.spark_y += y;
                }
            }
        // The sum of rows becomes a mean only if there were sparkles, which avoids dividing by
        // zero.
        if (seen.sparks > 0) seen.spark_y /= seen.sparks;
        return seen;
    };
    // One sparkle, let go 6.75 s into the crossing, a quarter and three
    // quarters of a second later.
    const Seen early = frame_at(start + 7.0);
    const Seen late = frame_at(start + 7.5);
    EXPECT_GT(early.sleigh, 0);
    EXPECT_EQ(early.sparks, 16) << "one 4 x 4 sparkle";
    EXPECT_EQ(late.sparks, 16);
    // Rows count downwards, so falling raises the mean: 40 * 0.5 / 0.8 = 25 rows, give or take one
    // for rounding to pixels.
    EXPECT_NEAR(late.spark_y - early.spark_y, 40.0 * (0.75 - 0.25) / 0.8, 1.0) << "falling";
    ui::holiday::CHEAP.slot() = true;
    // The same moment as the early frame, which had a sparkle, so only the cheap look can account
    // for its absence.
    const Seen cheap = frame_at(start + 7.0);
    EXPECT_GT(cheap.sleigh, 0);
    EXPECT_EQ(cheap.sparks, 0) << "the cheap look has no sparkles";
    ui::holiday::CHEAP.slot() = false;
    ui::holiday::ON.slot() = false;
    ui::holiday::MOD_RUNNING.slot() = false;
    ui::holiday::sleigh::SLEIGH.slot().reset();
}

}  // namespace
