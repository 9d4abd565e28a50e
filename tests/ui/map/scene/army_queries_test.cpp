// The armies the map asks about: those staying at a place, and those a tap
// may select with the box of their figure.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rules/game/game.h"
#include "ui/map/scene/army_queries.h"
#include "ui/map/scene/scene_fixture.h"

namespace {
namespace army_queries_tests {

using namespace scene_test;

rules::world::Army army_at(const rules::game::Game& game, std::int32_t x, std::int32_t y,
                           std::uint8_t id) {
    rules::world::Army a;
    a.id = id;
    a.uid = id;
    a.pos = game.world.map.center(x, y);
    a.figure = 1;
    return a;
}

TEST(StayingArmyMarks, ArmiesStayingThereWhereverTheyStand) {
    auto game = game_of(12, 12);
    rules::world::Location place;
    place.anchor = {5, 5};
    game.world.locations.push_back(place);
    auto on_cell = army_at(game, 5, 5, 1);  // on the place's cell, staying nowhere
    auto away = army_at(game, 9, 9, 2);     // far off, staying at the place
    away.mind.standing = 0;
    away.ai.relations[0] = static_cast<std::uint8_t>(std::int8_t{-3});
    auto friendly = army_at(game, 1, 8, 3);
    friendly.mind.standing = 0;
    friendly.ai.relations[0] = 2;
    auto elsewhere = army_at(game, 2, 2, 4);
    elsewhere.mind.standing = 1;
    game.world.armies = {on_cell, away, friendly, elsewhere};
    game.meeting_marks = std::vector<std::uint8_t>{3};
    EXPECT_EQ(wv::staying_army_marks(game, 0),
              (std::vector<std::pair<std::int8_t, bool>>{{-3, false}, {2, true}}));
    EXPECT_TRUE(wv::staying_army_marks(game, 7).empty());
}

TEST(ArmyTapTargets, ShownTargetableArmiesWithAFigureInArmyOrder) {
    std::vector<std::uint8_t> codes(12 * 12, 5);
    codes[3 * 12 + 9] = 0;  // deep water at (9, 3): no destination
    auto game = game_of(12, 12);
    game.world.map = rules::map::TileMap::from_codes(rules::map::Grid::Square, 12, 12, codes, {});
    explore_all(game);
    game.fog.bits[0] &= ~(std::uint64_t{1} << (2 * 12 + 2));  // (2, 2) unexplored
    rules::world::Location house;
    house.anchor = {6, 6};
    house.tile = {6, 6};
    game.world.locations.push_back(house);
    game.world.place_buildings();

    auto plain = army_at(game, 4, 4, 1);
    auto no_figure = army_at(game, 5, 4, 2);
    no_figure.figure = 13;
    auto pirate = army_at(game, 7, 4, 3);
    pirate.figure = 13;
    pirate.ship = 2;  // the ship overrides the figure
    auto unexplored = army_at(game, 2, 2, 4);
    auto inside = army_at(game, 6, 6, 5);
    auto at_sea = army_at(game, 9, 3, 6);
    game.world.armies = {plain, no_figure, pirate, unexplored, inside, at_sea};

    const wv::Camera cam = flat(384, 384, {8, 4});
    const auto targets = wv::army_tap_targets(game, cam, nullptr);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].cell, (rules::map::Tile{4, 4}));
    EXPECT_EQ(targets[1].cell, (rules::map::Tile{7, 4}));
    // Without art the box is a cell wide and 1.6 cells tall on the foot.
    const auto [x, y] = game.world.map.center(4, 4);
    const gfx::Vec2 foot{x * 32 - 8, y * 32 - 4};
    EXPECT_FLOAT_EQ(targets[0].foot.x, foot.x);
    EXPECT_FLOAT_EQ(targets[0].foot.y, foot.y);
    EXPECT_EQ(targets[0].rect, (gfx::Rect{foot.x - 16, foot.y - 1.6f * 32, 32, 1.6f * 32}));
}

}  // namespace army_queries_tests
}  // namespace
