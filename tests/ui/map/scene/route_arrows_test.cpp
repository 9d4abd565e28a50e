// The route on the ground: the step directions, the ring on a free target,
// the arrows left out inside a town, the pulse running along the route, and
// the arrow pictures used only with eight frames.
#include "ui/map/scene/route_arrows.h"

#include <gtest/gtest.h>

#include <vector>

#include "rules/world/world.h"
#include "ui/map/scene/scene_fixture.h"

namespace {
namespace route_arrows_tests {

using namespace scene_test;
using rules::map::Tile;

TEST(RouteArrows, StepDirections) {
    const Tile c{5, 5};
    struct Case {
        Tile to;
        std::uint8_t dir;
    };
    const Case cases[] = {{{4, 4}, 0}, {{5, 4}, 1}, {{6, 4}, 2}, {{6, 5}, 3}, {{6, 6}, 4},
                          {{5, 6}, 5}, {{4, 6}, 6}, {{4, 5}, 7}, {{5, 5}, 7}};
    for (const Case& k : cases) EXPECT_EQ(wv::step_dir(c, k.to), k.dir) << k.to.x << "," << k.to.y;
}

TEST(RouteArrows, PulseRunsAlongAndShiftsEveryTenSteps) {
    // 18 hundredths a step: the arrow one step nearer the hero is 18 ahead.
    EXPECT_EQ(wv::pulse(0, 0), 150.0f / 255.0f);
    EXPECT_EQ(wv::pulse(0, 1), 168.0f / 255.0f);
    EXPECT_EQ(wv::pulse(90, 0), 240.0f / 255.0f);  // the brightest
    EXPECT_EQ(wv::pulse(91, 0), 239.0f / 255.0f);
    EXPECT_EQ(wv::pulse(181, 0), wv::pulse(0, 0));  // the period
    // With ten steps left 180 hundredths are taken off, one more than the
    // plain spacing of 18 x 10 (180 is -1 modulo 181).
    EXPECT_EQ(wv::pulse(5, 10), wv::pulse(5, 0));
    EXPECT_NE(wv::pulse(5, 10), wv::pulse(5 + 180, 0));
    EXPECT_EQ(wv::pulse(5, 9), wv::pulse(5 + 162, 0));
    EXPECT_GE(wv::pulse(-5, 0), 150.0f / 255.0f);  // never negative
}

class Route : public ::testing::Test {
  protected:
    void SetUp() override {
        game = game_of(20, 20);
        game.pos = {2.0f, 2.0f * 0.6875f};  // the hero on (2, 2)
    }
    rules::game::Game game;
};

TEST_F(Route, OneTileRouteHasTheRingAndNoArrow) {
    const std::vector<Tile> path{{3, 2}};
    const wv::RouteLook look = wv::route_look(game, path, flat(320, 200), 0.0);
    ASSERT_TRUE(look.ring);
    EXPECT_FLOAT_EQ(look.ring->x, 3.0f);
    EXPECT_FLOAT_EQ(look.ring->y, 2.0f * 0.6875f);
    EXPECT_TRUE(look.arrows.empty());
    EXPECT_TRUE(wv::route_look(game, {}, flat(320, 200), 0.0).arrows.empty());
}

TEST_F(Route, ArrowsFromTheHeroNoneInsideATownNoRingOnAnArmy) {
    rules::world::Location town;
    town.kind = rules::world::LocationKind::Town;
    town.anchor = {6, 2};
    town.size = {2, 1};
    town.tile = {5, 2};
    game.world.locations.push_back(town);
    game.world.covering[{5, 2}] = 0;
    game.world.covering[{6, 2}] = 0;
    rules::world::Army army;
    army.pos = {8.0f, 2.0f * 0.6875f};
    game.world.armies.push_back(army);
    const std::vector<Tile> path{{3, 2}, {4, 2}, {5, 3}, {5, 2}, {6, 2}, {7, 2}, {8, 2}};
    const wv::RouteLook look = wv::route_look(game, path, flat(320, 200, {16, 0}), 0.0);
    EXPECT_FALSE(look.ring);  // the army stands on the target
    ASSERT_TRUE(game.world.location_covering({6, 2}) && game.world.location_covering({5, 2}));
    // (5, 2) and (6, 2) both lie in the town: no arrow on (5, 2).
    std::vector<std::uint8_t> dirs;
    std::vector<float> xs;
    for (const wv::RouteArrow& a : look.arrows) {
        dirs.push_back(a.dir);
        xs.push_back(a.at.x);
    }
    std::vector<std::uint8_t> want_dirs;
    std::vector<float> want_xs;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        if (game.world.location_covering(path[i]) && game.world.location_covering(path[i + 1]))
            continue;
        want_xs.push_back(path[i].x * 32.0f - 16.0f);
        want_dirs.push_back(wv::step_dir(i == 0 ? Tile{2, 2} : path[i - 1], path[i]));
    }
    EXPECT_LT(want_xs.size(), path.size() - 1);  // the town cut at least one
    EXPECT_EQ(dirs, want_dirs);
    EXPECT_EQ(xs, want_xs);
    EXPECT_EQ(dirs.front(), 3);  // right from the hero
}

TEST(RouteArrows, PicturesOnlyWithEightFrames) {
    const auto frames = [](std::size_t n) {
        return std::optional<std::vector<gfx::Texture>>(std::vector<gfx::Texture>(n));
    };
    EXPECT_FALSE(wv::arrow_pictures(std::nullopt));
    EXPECT_FALSE(wv::arrow_pictures(frames(7)));
    EXPECT_TRUE(wv::arrow_pictures(frames(8)));
    EXPECT_FALSE(wv::arrow_pictures(frames(9)));
}

}  // namespace route_arrows_tests
}  // namespace
