// The passes around the map scene: the order of the light, fog, windows and
// weather over the world, the cloud shadows' day and transform, clash pings
// fading out over their last second and gone after three, the planned
// route's travel time above its last tile, and the compass's needles.
#include "ui/map/view/frame_passes.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "rules/day/step.h"
#include "rules/game/routes.h"
#include "rules/save/load_helpers.h"
#include "rules/world/clock.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/map/camera/camera.h"
#include "ui/map/sky/daylight.h"
#include "ui/map/view/map_view.h"

namespace {

namespace wv = ui::world_view;
using rules::map::Tile;

// A flat camera scrolled right by exactly one tile, so expected x positions are the map's less 32
// pixels while y is unchanged.
wv::Camera flat_camera() {
    wv::Camera c;
    c.size = {640, 400};
    c.area = {0, 0, 640, 400};
    c.scroll = {32, 0};
    c.tile_px = 32.0f;
    c.square = true;
    return c;
}

// The order decides what darkens what: mist laid before the daylight pass is dimmed with the
// world, while the lit windows come after it and keep their glow.
TEST(OverTheWorld, TheLightFollowsAFlatMistAndTheWindowsOnlyBurnAtNight) {
    using S = wv::OverStep;
    wv::Camera tilted = flat_camera();
    tilted.tilt.emplace();
    // The bend is stored inside the tilt, so a bent camera is always a tilted one as well; the
    // copy is taken after the tilt is set.
    wv::Camera bent = tilted;
    bent.tilt->bend.emplace();
    const struct {
        const char* name;
        wv::Camera camera;
        bool mist;
        bool lit;
        std::vector<S> steps;
    } cases[] = {
        {"flat by day", flat_camera(), false, false, {S::Daylight, S::Fog, S::Weather}},
        {"flat mist at night",
         flat_camera(),
         true,
         true,
         {S::Fog, S::Daylight, S::Windows, S::Weather}},
        {"tilted mist: its fog is the scene's", tilted, true, false, {S::Daylight, S::Weather}},
        {"bent at night: no weather", bent, false, true, {S::Daylight, S::Windows}},
    };
    for (const auto& c : cases) {
        // Names the case in a failure, as all four share the same check.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wv::over_steps(c.camera, c.mist, c.lit), c.steps);
    }
}

TEST(CloudShadows, ADayFactorAndTheFlatTransformOnEitherRows) {
    EXPECT_FLOAT_EQ(wv::cloud_day(0.0f), 0.0f);
    // The factor follows the sun's height, s = sin((hour - 6) * 15°). At 6 and 18 s is 0, which
    // gives one half; at noon s is 1, which gives the full strength.
    EXPECT_FLOAT_EQ(wv::cloud_day(6.0f), 0.5f);
    EXPECT_FLOAT_EQ(wv::cloud_day(12.0f), 1.0f);
    // Compared with a tolerance because sin(180°) in floats is not exactly 0.
    EXPECT_NEAR(wv::cloud_day(18.0f), 0.5f, 1e-5f);
    // s = sin(-30°) = -0.5: under -0.3, still night.
    EXPECT_FLOAT_EQ(wv::cloud_day(4.0f), 0.0f);

    rules::game::Game game;
    game.world.map = rules::map::TileMap::from_codes(rules::map::Grid::Square, 30, 20,
                                                     std::vector<std::uint8_t>(600, 5), {});
    // 9 * 60 + 30 = 570 minutes, which is the 9.5 game hours expected below.
    game.clock.minutes = 9 * 60 + 30;
    wv::Camera camera = flat_camera();
    camera.origin = {8, 4};
    const auto p = wv::cloud_params(game, camera);
    ASSERT_TRUE(p);
    const auto* flat = std::get_if<ui::weather::FlatView>(&p->projection);
    ASSERT_NE(flat, nullptr);
    // The flat view holds the tile size and the scroll less the origin in tiles: (32 - 8) / 32 =
    // 0.75 and (0 - 4) / 32 = -0.125.
    EXPECT_EQ(*flat, (ui::weather::FlatView{32.0f, {24.0f / 32.0f, -4.0f / 32.0f}}));
    EXPECT_FALSE(p->fog) << "no fog grid of the map's size";
    EXPECT_FLOAT_EQ(p->row_height, 0.6875f);
    EXPECT_DOUBLE_EQ(p->game_hours, 9.5);
    EXPECT_FLOAT_EQ(p->strength, wv::cloud_day(9.5f));
    // An hour set here wins over the game's clock: at 9:30 the strength becomes that of noon. The
    // slot outlives the test, so it is reset right after.
    ui::daylight::LAST_HOUR.slot() = 12.0f;
    EXPECT_FLOAT_EQ(wv::cloud_params(game, camera)->strength, 1.0f) << "the hour override";
    ui::daylight::LAST_HOUR.slot().reset();

    camera.square = false;
    ASSERT_TRUE(wv::cloud_params(game, camera)) << "hex rows";
    EXPECT_FLOAT_EQ(wv::cloud_params(game, camera)->row_height, rules::map::HEX_ROW);
    // The camera is built anew because the last step switched it to hex rows; here only the bend
    // may be the reason for getting nothing.
    camera = flat_camera();
    camera.tilt.emplace();
    camera.tilt->bend.emplace();
    EXPECT_FALSE(wv::cloud_params(game, camera)) << "a bent ground";
}

TEST(Compass, NeedlesAlongNorthOnTheScreen) {
    // Screen y grows downwards, so north at the top is (0, -1). In a 40 pixel box half is 20, the
    // tips lie 0.74 * 20 = 14.8 from the centre and the base points 0.22 * 20 = 4.4 to either
    // side.
    const wv::CompassLook up = wv::compass_look({100, 100, 40, 40}, {0, -1});
    EXPECT_EQ(up.centre, (gfx::Vec2{120, 120}));
    EXPECT_FLOAT_EQ(up.half, 20.0f);
    EXPECT_FLOAT_EQ(up.north_tip.y, 120.0f - 0.74f * 20.0f);
    EXPECT_FLOAT_EQ(up.south_tip.y, 120.0f + 0.74f * 20.0f);
    EXPECT_FLOAT_EQ(up.north_tip.x, 120.0f);
    EXPECT_FLOAT_EQ(up.base_a.x, 120.0f + 0.22f * 20.0f);
    EXPECT_FLOAT_EQ(up.base_b.x, 120.0f - 0.22f * 20.0f);
    EXPECT_FLOAT_EQ(up.base_a.y, 120.0f);
    // North to the screen's right: the base turns across.
    const wv::CompassLook right = wv::compass_look({0, 0, 40, 40}, {1, 0});
    EXPECT_FLOAT_EQ(right.north_tip.x, 20.0f + 14.8f);
    // The base is north turned a quarter clockwise on the screen: (0, -1) gives (1, 0) above, and
    // (1, 0) gives (0, 1) here, so base_a moves from the right to below the centre.
    EXPECT_FLOAT_EQ(right.base_a.y, 20.0f + 4.4f);
    EXPECT_FLOAT_EQ(right.base_a.x, 20.0f);
}

TEST(ClashPings, FadeOverTheLastSecondAndGoAtThree) {
    // Each ping is a tile and the second it began, newest first. At 10.0 their ages are 0, 2 and
    // 3.1 seconds.
    std::deque<wv::ClashPing> pings{{{2, 4}, 10.0}, {{5, 5}, 8.0}, {{1, 1}, 6.9}};
    wv::age_pings(pings, 10.0);  // 3.1 s old: gone
    ASSERT_EQ(pings.size(), 2u);
    const std::vector<wv::PingLook> looks = wv::ping_looks(pings, 10.5, flat_camera(), 50);
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_FLOAT_EQ(looks[0].alpha, 1.0f);
    // Alpha is the time left, held at 1 until the last second: 3 - 2.5 = 0.5.
    EXPECT_FLOAT_EQ(looks[1].alpha, 0.5f);  // 2.5 s old
    // 30 ms a frame: 2.5 s is frame 83 of the loop of 50, then of the frames.
    EXPECT_EQ(looks[1].frame, 33u);
    // The order of the two remainders matters: 83 wraps to 33 in the loop of 50 and then to 5 of 7
    // frames, while 83 % 7 directly would give 6.
    EXPECT_EQ(wv::ping_looks(pings, 10.5, flat_camera(), 7)[1].frame, 33u % 7);
    EXPECT_EQ(looks[0].frame, 16u);  // 0.5 s
    // A square 1.5 tiles wide centred on the tile.
    EXPECT_FLOAT_EQ(looks[0].rect.w, 48.0f);
    EXPECT_FLOAT_EQ(looks[0].rect.x + 24.0f, 2.0f * 32.0f - 32.0f);
    EXPECT_FLOAT_EQ(looks[0].rect.y + 24.0f, 4.0f * 0.6875f * 32.0f);
    wv::age_pings(pings, 11.0);
    EXPECT_EQ(pings.size(), 2u);  // 3 s old is kept, past it gone
    wv::age_pings(pings, 11.0001);
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(pings[0].at, 10.0);
    // With no frames loaded nothing is drawn, which also avoids a remainder by zero.
    EXPECT_TRUE(wv::ping_looks({{{1, 1}, 0.0}}, 1.0, flat_camera(), 0).empty());
}

TEST(TravelTime, AboveTheLastTileOfThePath) {
    // The label's size and offset depend on the display, so screen and scale are fixed first; 15
    // and 14 pixels below are the values at scale 1.
    ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
    ui::display::SCALE.store(1.0f);
    const rules::game::Game game = load_test::demo_game();
    const wv::Camera camera = flat_camera();
    EXPECT_FALSE(wv::travel_label(game, {}, camera));
    const Tile hero = rules::game::tile(game);
    std::vector<Tile> path;
    // Looks along the hero's row, one to five tiles right and then left, and takes the first route
    // found, so the test does not rely on one particular tile being free.
    for (int d = 1; d < 6 && path.empty(); ++d)
        for (const Tile t : {Tile{hero.x + d, hero.y}, Tile{hero.x - d, hero.y}})
            if (path.empty()) path = rules::game::route_to(game, t);
    ASSERT_FALSE(path.empty());
    // Only the first step is kept, so the path's last tile is also its first and the label's place
    // is easy to work out.
    const std::vector<Tile> one{path.front()};
    const std::optional<wv::TravelLabel> label = wv::travel_label(game, one, camera);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, rules::clock::duration_label(rules::game::travel_minutes(game, one)));
    const auto c = game.world.map.center(one[0].x, one[0].y);
    const gfx::Vec2 p = camera.screen_at({c.first, c.second});
    EXPECT_FLOAT_EQ(label->at.x, p.x);
    EXPECT_FLOAT_EQ(label->at.y, p.y - 14.0f);
    EXPECT_FLOAT_EQ(label->size, 15.0f);
    // The scale is shared by the process, so the value set above must not stay for later tests.
    ui::display::SCALE.store(0.0f);
}

}  // namespace
