// Story goals: targets, arrivals reported once per stay, patrol legs, and
// the paths kept or found to the target.
#include "rules/ai/goals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "ai_world.h"
#include "rules/triggers/story.h"

namespace {

using namespace ai_test;
using rules::ai::ArmyGoal;
using rules::ai::HeroGuard;
using rules::game::Game;
using rules::map::Tile;
namespace goals = rules::ai::goals;

// Shared by all steering calls here. Its tile {1, 1} is also where the Follow test expects the
// path to the hero to end.
const HeroGuard GUARD{std::nullopt, std::nullopt, {1, 1}, true};

// One army on tile {6, 6} in a fresh game. Members are initialised in the order declared, so `g`
// must stay above `a`, whose initialiser adds the army to it.
struct GoalWorld {
    Game g = ai_game();
    std::size_t a = add_army(g, troops(SOLDIER, 1), 7, 3, {6, 6});

    // Looks the army up by index at each call, so no reference is held while a test changes the
    // world.
    Army& army() { return g.world.armies[a]; }
    // Replaces the whole goal with one not yet done. Path and countdown stay as they were, so a
    // test can plant old values there and see what steering does to them.
    void aim(rules::ai::Goal goal, std::uint64_t leg = 0) {
        army().mind.goal = ArmyGoal{std::move(goal), leg, false};
    }
    void move_to(Tile t) { army().pos = g.world.map.center(t.x, t.y); }
    void steer() { goals::steer(g, a, GUARD); }
    // An empty story is enough: arrivals are queued only while the game has one.
    void attach_story() { g.story = std::make_shared<const rules::triggers::Story>(); }
};

TEST(AiGoals, UnfollowableGoalsAreDropped) {
    // Two tiles expected to be out of reach at -1 and 12, a building and an army that this world
    // lacks, and a patrol. Leg 5 matters for the patrol, whose three points only allow legs 0 to
    // 2.
    const std::vector<rules::ai::Goal> cases{
        rules::ai::GoTo{{-1, 4}}, rules::ai::GoTo{{12, 4}}, rules::ai::GoToBuilding{12},
        rules::ai::Follow{rules::ai::ArmyTarget{9}}, rules::ai::Patrol{{{1, 1}, {2, 2}, {3, 3}}}};
    for (const auto& goal : cases) {
        GoalWorld w;
        w.aim(goal, 5);
        // The planted path and countdown show that dropping a goal clears both, so the army does
        // not walk on toward it.
        w.army().path = {{7, 6}};
        w.army().mind.countdown = 9;
        w.steer();
        EXPECT_FALSE(w.army().mind.goal.has_value());
        EXPECT_EQ(w.army().mind.countdown, 0);
        EXPECT_TRUE(w.army().path.empty());
    }
}

// The `done` flag makes a stay count once: the second steer on {8, 6} queues nothing. Stepping to
// {9, 6} clears the flag, and coming back queues the second arrival.
TEST(AiGoals, GoToReportsOneArrivalPerStay) {
    GoalWorld w;
    w.attach_story();
    w.aim(rules::ai::GoTo{{8, 6}});
    w.steer();
    ASSERT_FALSE(w.army().path.empty());
    EXPECT_EQ(w.army().path.back(), (std::pair{8, 6}));
    w.move_to({8, 6});
    w.steer();
    w.steer();
    ASSERT_EQ(w.g.triggers.arrivals.size(), 1u);
    EXPECT_EQ(w.g.triggers.arrivals[0].x, 8);
    // The arrival names the army by the 3 given to add_army, not by the 7 or by its index.
    EXPECT_EQ(w.g.triggers.arrivals[0].army, 3);
    EXPECT_FALSE(w.g.triggers.arrivals[0].building.has_value());
    EXPECT_TRUE(w.army().mind.goal->done);
    EXPECT_TRUE(w.army().path.empty());
    w.move_to({9, 6});
    w.steer();
    EXPECT_FALSE(w.army().mind.goal->done);
    w.move_to({8, 6});
    w.steer();
    EXPECT_EQ(w.g.triggers.arrivals.size(), 2u);
}

// The army already stands on its target, so a single steer marks the goal done even though no
// arrival is queued.
TEST(AiGoals, WithoutAStoryNothingIsQueued) {
    GoalWorld w;
    w.aim(rules::ai::GoTo{{6, 6}});
    w.steer();
    EXPECT_TRUE(w.g.triggers.arrivals.empty());
    EXPECT_TRUE(w.army().mind.goal->done);
}

// The town is placed at {9, 9} with size 2 by 2, and {8, 8} counts as inside, so the footprint
// reaches toward lower coordinates. The arrival reports the army's own tile, x = 8, not the town's
// 9.
TEST(AiGoals, ABuildingIsReachedOnAnyFootprintTile) {
    GoalWorld w;
    w.attach_story();
    auto l = place(LocationKind::Town, {9, 9}, 12);
    l.size = {2, 2};
    w.g.world.locations.push_back(l);
    w.g.world.place_buildings();
    w.aim(rules::ai::GoToBuilding{12});
    w.move_to({8, 8});
    w.army().path = {{9, 9}};
    w.steer();
    ASSERT_EQ(w.g.triggers.arrivals.size(), 1u);
    EXPECT_EQ(w.g.triggers.arrivals[0].building, std::optional<std::uint16_t>(12));
    EXPECT_EQ(w.g.triggers.arrivals[0].x, 8);
    EXPECT_TRUE(w.army().path.empty());
}

TEST(AiGoals, FollowStaysNextToItsTarget) {
    GoalWorld w;
    w.aim(rules::ai::Follow{rules::ai::HeroTarget{}});
    // Diagonally next to {1, 1}, which is near enough: the planted path is cleared. From {1, 3},
    // two rows away, a path is needed again.
    w.move_to({2, 2});
    w.army().path = {{1, 1}};
    w.steer();
    EXPECT_TRUE(w.army().path.empty());
    w.move_to({1, 3});
    w.steer();
    ASSERT_FALSE(w.army().path.empty());
    EXPECT_EQ(w.army().path.back(), (std::pair{1, 1}));
    // A path whose first tile is two columns off is found anew.
    w.army().path = {{4, 3}, {1, 1}};
    w.steer();
    EXPECT_LE(std::abs(w.army().path.front().first - 1), 1);
}

// Reaching the first point reports it, moves on to leg 1 and finds the path to {9, 6}, all in one
// steer.
TEST(AiGoals, PatrolLegs) {
    GoalWorld w;
    w.attach_story();
    w.aim(rules::ai::Patrol{{{6, 6}, {9, 6}}});
    w.steer();
    ASSERT_EQ(w.g.triggers.arrivals.size(), 1u);
    EXPECT_EQ(w.army().mind.goal->leg, 1u);
    ASSERT_FALSE(w.army().path.empty());
    EXPECT_EQ(w.army().path.back(), (std::pair{9, 6}));

    // With a single point the next leg is the same point again. Unlike GoTo, both steers report an
    // arrival, and the goal stays.
    GoalWorld alone;
    alone.attach_story();
    alone.aim(rules::ai::Patrol{{{6, 6}}});
    alone.steer();
    alone.steer();
    EXPECT_EQ(alone.g.triggers.arrivals.size(), 2u);
    EXPECT_TRUE(alone.army().path.empty());
    EXPECT_TRUE(alone.army().mind.goal.has_value());
}

TEST(AiGoals, SailingRoutes) {
    GoalWorld w;
    // PatrolLegs finds a path on foot between these same tiles, so the ship is what makes the
    // difference.
    w.army().ship = 2;
    // Grass cannot be sailed: no route, the goal is dropped.
    w.aim(rules::ai::GoTo{{9, 6}});
    w.steer();
    EXPECT_FALSE(w.army().mind.goal.has_value());
}

}  // namespace
