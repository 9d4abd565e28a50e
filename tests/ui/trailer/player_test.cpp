/*
 * Checks the helpers that turn a shot's script into game terms: target positions, hero classes,
 * look settings, frame times and keyframe reports. The position tests place things on a small
 * uniform map and compare against the map's own tile centres, so they hold for whatever layout a
 * grid uses. No window or encoder is involved; each helper is called directly on a game or
 * settings object built in the test.
 */
#include "ui/trailer/player.h"

#include <gtest/gtest.h>

#include "rules/game/routes.h"
#include "rules/map/map.h"

namespace ui::trailer {
namespace {

// The 144 codes fill the 12 x 12 map with one terrain, and no army is added, so a lookup by army
// id finds nothing until a test sets the list.
rules::game::Game game_on(rules::map::Grid grid) {
    rules::game::Game game;
    game.world.map =
        rules::map::TileMap::from_codes(grid, 12, 12, std::vector<std::uint8_t>(144, 5), {});
    return game;
}

std::array<float, 2> centre(const rules::game::Game& g, std::int32_t x, std::int32_t y) {
    const auto [cx, cy] = g.world.map.center(x, y);
    return {cx, cy};
}

TEST(TrailerResolveTest, CellsBlendTileCentresAndOffsetsStepWholeTiles) {
    for (rules::map::Grid grid :
         {rules::map::Grid(rules::map::Grid::Square), rules::map::Grid(rules::map::Grid::Hex)}) {
        rules::game::Game game = game_on(grid);
        // Column 2.5 lies halfway between tiles 2 and 3, so the answer is the mean of their
        // centres.
        const auto half = resolve(game, {::trailer::Target::Cell{2.5f, 3.0f}});
        ASSERT_TRUE(half);
        const auto a = centre(game, 2, 3), b = centre(game, 3, 3);
        EXPECT_FLOAT_EQ(half->at(0), (a[0] + b[0]) / 2);
        EXPECT_FLOAT_EQ(half->at(1), (a[1] + b[1]) / 2);
        // The hero at (4, 5), offset (0.4, -0.6): one tile up.
        const auto c = centre(game, 4, 5);
        game.pos = {c[0], c[1]};
        // Guards the next step: the offset is counted from the tile the hero stands on, so a wrong
        // tile here would make its result meaningless.
        ASSERT_EQ(rules::game::tile(game), (rules::map::Tile{4, 5}));
        // Unlike a cell, an offset is not blended: 0.4 rounds to 0 and -0.6 to -1, giving the
        // exact centre of (4, 4).
        const auto up = resolve(game, {::trailer::Target::Hero{0.4f, -0.6f}});
        ASSERT_TRUE(up);
        const auto d = centre(game, 4, 4);
        EXPECT_FLOAT_EQ(up->at(0), d[0]);
        EXPECT_FLOAT_EQ(up->at(1), d[1]);
        // No army 7: no position.
        EXPECT_FALSE(resolve(game, {::trailer::Target::Army{7, 0, 0}}));
    }
}

TEST(TrailerPlayerTest, HeroClassesLookPairsAndDebugForms) {
    EXPECT_EQ(hero_class("ranger"), 2);
    EXPECT_EQ(hero_class("archmage"), 1);
    // Names are matched by case, and an unknown name gives the same 0 as the knight.
    EXPECT_EQ(hero_class("Ranger"), 0);
    EXPECT_EQ(hero_class("knight"), 0);
    EXPECT_EQ(cells_text({{3, 4}, {5, 6}}), "[(3, 4), (5, 6)]");
    EXPECT_EQ(pairs_text({{"lighting", "on"}}), "[(\"lighting\", \"on\")]");
    EXPECT_EQ(pairs_text({}), "[]");

    audio::Settings s;
    // Both starting values differ from what a wrong result would leave, so switching off and
    // leaving alone can be told apart.
    s.map_live_water = true;
    s.map_mist = mist::MistMode::Flat;
    apply_look(s, {{"water", "yes"},
                   {"mist", "thick"},
                   {"lighting", "cycle"},
                   {"shadows", "sun"},
                   {"water_rate", "third"},
                   {"anim", "near"}});
    EXPECT_FALSE(s.map_live_water);               // not "on": off
    EXPECT_EQ(s.map_mist, mist::MistMode::Flat);  // not listed: unchanged
    EXPECT_EQ(s.map_light, daylight::LightMode::Cycle);
    EXPECT_EQ(s.map_shadows, daylight::ShadowMode::Sun);
    EXPECT_EQ(s.map_water_rate, water::FrameRate::EveryThird);
    EXPECT_EQ(s.map_anim, map_anim::Mode::Near);
}

TEST(TrailerPlayerTest, ShotTimeAndActionTolerance) {
    EXPECT_DOUBLE_EQ(shot_time(0, 30), 0.0);
    EXPECT_DOUBLE_EQ(shot_time(30, 30), 1.0);
    // An action 1e-11 s late still belongs to frame 30 thanks to the 1e-9 tolerance, while frame
    // 29, at about 0.967 s, is too early.
    EXPECT_LE(1.00000000001, shot_time(30, 30) + 1e-9);  // fires in frame 30
    EXPECT_GT(1.0, shot_time(29, 30) + 1e-9);
    EXPECT_DOUBLE_EQ(shot_time(5, 0), 5.0);  // a rate of 0 counts as 1
}

TEST(TrailerPlayerTest, KeyframeReportsNameEveryArmyAndItsSide) {
    rules::game::Game game = game_on(rules::map::Grid::Square);
    const auto c = centre(game, 2, 3);
    game.pos = {c[0], c[1]};
    rules::world::Army friend_army, enemy;
    friend_army.id = 1;
    friend_army.attitude = 0;
    friend_army.post = {5, 6};
    enemy.id = 9;
    enemy.attitude = -1;
    enemy.post = {7, 1};
    game.world.armies = {friend_army, enemy};
    ::trailer::Keyframe key;
    key.time = 1.5;
    const std::string report = keyframe_report(game, key, 12.34f);
    // The match stops before the date, whose text depends on the game's starting clock.
    EXPECT_TRUE(report.starts_with("keyframe 1.50s: hero at (2, 3), date ")) << report;
    EXPECT_TRUE(report.find(", fitted distance 12.3\n    army A1 friend at (") != std::string::npos)
        << report;
    EXPECT_TRUE(report.find("\n    army A9 enemy at (") != std::string::npos) << report;
}

}  // namespace
}  // namespace ui::trailer
