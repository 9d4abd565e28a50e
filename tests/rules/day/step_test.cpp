/*
 * Checks how tick_within turns seconds into steps and steps into world minutes, along with the
 * cost functions the steps rest on. The tests build a game, set its fields by hand (route, wait
 * count, armies, cheats) and read fields back after ticking. A step costs 0.15 seconds here; a
 * straight step in the small game takes 25 world minutes and a wait step takes 30. A callback that
 * returns false leaves the slice open in `pause`, and a later call or action has to close it.
 */
#include "rules/day/step.h"

#include "rules/day/slice.h"
#include "rules/day/wait.h"
#include "rules/game/routes.h"
#include "rules/game/timeflow_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rules::game {
namespace {

using namespace timeflow_test;
using map::Grid;
using map::Tile;

// Answers the question put between armies of whether the slice may go on. A yes each time plays
// the slice to its end in one call, unless ask_limit cuts it short.
const auto ALWAYS = [] { return true; };

TEST(WalkPace, FromTheWalkSpeedSetting) {
    // Speeds outside 0 to 200 take the pace of the nearer end. From 100 upwards the pace is speed
    // / 100. Below that it is not linear: 50 gives 150 / 275, about 0.545 and not 0.5.
    const std::pair<std::int32_t, float> cases[] = {
        {-5, 0.375f}, {0, 0.375f}, {50, 150.0f / 275.0f}, {100, 1.0f},
        {101, 1.01f}, {150, 1.5f}, {200, 2.0f},           {250, 2.0f},
    };
    for (const auto& [speed, pace] : cases) EXPECT_FLOAT_EQ(walk_pace(speed), pace) << speed;
}

TEST(StepMinutes, PaceDiagonalsAndTheCheatDivisor) {
    struct Case {
        Grid grid;
        std::uint8_t archetype;
        std::optional<std::uint32_t> speed_set;
        std::uint32_t cheat_speed;
        float straight, diagonal;
    };
    // The first row is the base: 10 minutes straight and half as much again on a diagonal. Against
    // it, archetype 3 takes a fifth off, a set speed of 7 gives 2 × 7 = 14, a cheat speed of 40
    // divides by 20, a cheat speed of 1 changes nothing, and the hex grid adds nothing for {3, 3}.
    const Case cases[] = {
        {Grid::Square, 1, std::nullopt, 0, 10, 15},
        {Grid::Square, 3, std::nullopt, 0, 8, 12},
        {Grid::Square, 1, 7, 0, 14, 21},
        {Grid::Square, 1, std::nullopt, 40, 0.5f, 0.75f},
        {Grid::Square, 1, std::nullopt, 1, 10, 15},
        {Grid::Hex, 1, std::nullopt, 0, 10, 10},
    };
    for (const auto& c : cases) {
        Game g = game_in(grass(c.grid, 6, 6), {2, 2});
        // One cost for the whole map, so the result does not depend on which of the step's two
        // cells is read.
        std::fill(g.world.map.costs.begin(), g.world.map.costs.end(), 2);
        g.archetype = c.archetype;
        g.speed_set = c.speed_set;
        g.cheats.speed = c.cheat_speed;
        EXPECT_FLOAT_EQ(step_minutes(g, {2, 2}, {3, 2}, false), c.straight);
        EXPECT_FLOAT_EQ(step_minutes(g, {2, 2}, {3, 3}, false), c.diagonal);
    }
}

// The estimate for one straight and one diagonal step is 25 + 37.5 = 62.5, which is expected as
// 63.
TEST(StepMinutes, TheFixedCostOfTheCellOnlyForTheStepItself) {
    Game g = small_game();
    g.step_base = 7;
    EXPECT_FLOAT_EQ(step_minutes(g, {1, 1}, {2, 1}, true), 7);
    EXPECT_FLOAT_EQ(step_minutes(g, {1, 1}, {2, 1}, false), 25);
    // The estimates never use it.
    EXPECT_FLOAT_EQ(travel_minutes(g, {{2, 1}, {3, 2}}), 25 + 37.5f + 0.5f);
}

TEST(TravelMinutes, EmptyAndOffTheMap) {
    Game g = small_game({0, 0});
    EXPECT_EQ(travel_minutes(g, {}), 0.0f);
    EXPECT_EQ(minutes_left(g), 0.0f);
    // Leaving a cell outside the map adds nothing.
    EXPECT_EQ(travel_minutes(g, {{-1, 0}, {0, 0}}), 25.0f);
    g.path = {{1, 0}, {2, 0}};
    EXPECT_EQ(minutes_left(g), 50.0f);
}

TEST(Tick, AnIntakeOfTwoStepsAndABitTakesTwoSteps) {
    Game g = small_game();
    g.path = {{2, 1}, {3, 1}, {4, 1}, {5, 1}};
    // The 0.16 carried over and the new 0.15 make 0.31: two steps of 0.15, with 0.01 kept for the
    // next call.
    g.step_elapsed = 0.16f;
    tick_within(g, 0.15f, ALWAYS);
    EXPECT_EQ(g.stretches, 2u);
    EXPECT_EQ(tile(g), (Tile{3, 1}));
    EXPECT_NEAR(g.step_elapsed, 0.01f, 1e-6);
    EXPECT_EQ(g.clock.minutes, 50.0);
}

TEST(Tick, AOneCellRouteOntoAnArmyRunsNoSlice) {
    Game g = small_game();
    world::Army a = army_at(g, {2, 1}, 9);
    // Foes and encounters name an army by its index in this list, here 0, not by its uid 9.
    g.world.armies.push_back(a);
    g.path = {{2, 1}};
    g.goal = Tile{2, 1};
    const auto events = tick_within(g, 0.2f, ALWAYS);
    // The army is met from the cell where the hero stands, so no world time is spent and back_to
    // is the cell the hero is still on.
    EXPECT_EQ(g.clock.minutes, 0.0);
    EXPECT_EQ(g.stretches, 0u);
    EXPECT_EQ(g.foe, std::optional<Foe>(Army{0}));
    EXPECT_TRUE(g.path.empty());
    EXPECT_FALSE(g.goal.has_value());
    EXPECT_EQ(g.back_to, std::optional<Tile>(Tile{1, 1}));
    EXPECT_TRUE(g.snapped);
    EXPECT_TRUE(g.point_zeroed);
    EXPECT_FALSE(g.snap_due);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], Event(Encounter{0}));
    // With a battle due the next call returns at once and spends nothing.
    g.step_elapsed = 0.4f;
    EXPECT_TRUE(tick_within(g, 0.2f, ALWAYS).empty());
    EXPECT_EQ(g.step_elapsed, 0.0f);
}

TEST(Tick, AStoppingEventQueuedByAnActionComesOutWithoutAStep) {
    Game g = small_game();
    g.path = {{2, 1}};
    // The second passed below would pay for the step, but the queued event ends the call first and
    // the route is kept.
    g.finished_events = {{0, Event(events::EventOutcome(events::Question{3}))}};
    const auto events = tick_within(g, 1.0f, ALWAYS);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(g.stretches, 0u);
    EXPECT_EQ(g.path.size(), 1u);
}

TEST(Tick, ATimedWaitRunsItsStepsAndEndsOnANewDay) {
    // Four half-hour steps over 0.6 paced seconds; the last sets snap_due.
    Game g = small_game();
    g.wait_ticks = 4;
    for (int i = 0; i < 4; ++i) {
        // Checked before each of the four calls, so only the last step can have set it.
        EXPECT_FALSE(g.snap_due) << i;
        tick_within(g, 0.15f, ALWAYS);
    }
    EXPECT_EQ(g.clock.minutes, 120.0);
    EXPECT_EQ(g.stretches, 4u);
    EXPECT_EQ(g.wait_ticks, 0u);
    EXPECT_TRUE(g.snap_due);

    // A day with wages: the noon of day 1 falls in the second step.
    Game d = small_game({1, 1}, 2110);
    // The steps end at 2140 and 2170, and noon is at 2160. The payday report drops the two steps
    // still due.
    d.noon_from = 1;
    d.squad.push_back(member(d, MERCENARY, content::WageKind::Mercenary, 1));
    d.gold = 500;
    d.wait_ticks = 4;
    const auto events = tick_within(d, 0.6f, ALWAYS);
    EXPECT_EQ(d.stretches, 2u);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<DayReport>(events[0]));
    EXPECT_EQ(d.wait_ticks, 0u);

    // An endless wait goes on through new days.
    Game e = small_game({1, 1}, 2110);
    e.noon_from = 1;
    e.squad.push_back(member(e, MERCENARY, content::WageKind::Mercenary, 1));
    begin_endless_wait(e);
    tick_within(e, 0.6f, ALWAYS);
    EXPECT_EQ(e.stretches, 4u);
    // The endless wait counts its finished steps here and keeps one step due in wait_ticks, so
    // there is always a next one.
    EXPECT_EQ(e.endless_wait, std::optional<std::uint32_t>(4));
    EXPECT_EQ(e.wait_ticks, 1u);
}

TEST(Tick, SailingAshoreMoorsTheShip) {
    // Both runs sail the same step. A shipyard on the cell left behind takes the ship away;
    // without one the ship stays on that cell with its flag off.
    for (const bool from_yard : {false, true}) {
        std::vector<std::uint8_t> codes(36, 5);
        for (int y = 0; y < 6; ++y) codes[static_cast<std::size_t>(y * 6)] = 1;  // a coast
        world::World w =
            world::World::empty("t", map::TileMap::from_codes(Grid::Square, 6, 6, codes, {}), 0);
        if (from_yard) {
            world::Location yard;
            yard.kind = world::LocationKind::Shipyard;
            yard.anchor = {0, 2};
            w.locations = {yard};
            w.place_buildings();
        }
        Game g = game_in(std::move(w), {0, 2});
        g.script.emplace();
        (*g.script)->set_engine_flag("Sea", true);
        g.ship = ships::Ship{{0, 2}, true};
        world::Army land = army_at(g, {4, 4}, 9);
        // Starts above zero so that the reset on landing shows.
        land.mind.countdown = 5;
        g.world.armies.push_back(land);
        // The second cell is not walked: landing drops the rest of the route.
        g.path = {{1, 2}, {2, 2}};
        tick_within(g, 0.15f, ALWAYS);
        EXPECT_EQ(tile(g), (Tile{1, 2})) << from_yard;
        EXPECT_TRUE(g.path.empty()) << from_yard;
        if (from_yard) {
            EXPECT_FALSE(g.ship.has_value());
        } else {
            EXPECT_EQ(g.ship, std::optional<ships::Ship>(ships::Ship{{0, 2}, false}));
        }
        EXPECT_FALSE(events::EventEngine::flag_test((*g.script)->saved.flags, "Sea"));
        EXPECT_EQ(g.world.armies[0].mind.countdown, 0);
    }
}

TEST(Tick, NoclipSkipsTheChecksWhileTwoCellsRemain) {
    Game g = small_game();
    g.cheats.noclip = true;
    // A neutral army stands on every cell of the route.
    for (std::int32_t x = 2; x <= 4; ++x) g.world.armies.push_back(army_at(g, {x, 1}, 10 + x));
    g.path = {{2, 1}, {3, 1}, {4, 1}};
    // Pays two steps, taken with three and then two cells left, so the armies on {2, 1} and {3, 1}
    // are passed.
    tick_within(g, 0.3f, ALWAYS);
    EXPECT_EQ(tile(g), (Tile{3, 1}));
    EXPECT_FALSE(g.step_base.has_value());
    EXPECT_FALSE(g.foe.has_value());
    // The last cell is tested and meets the army.
    tick_within(g, 0.15f, ALWAYS);
    EXPECT_EQ(tile(g), (Tile{3, 1}));
    EXPECT_EQ(g.foe, std::optional<Foe>(Army{2}));
}

TEST(Tick, StopAtStretchLetsOnlyAStepWithoutTimeRun) {
    Game g = small_game();
    g.path = {{2, 1}, {3, 1}};
    // No slice has run, so the next one would reach the limit. The half second below would
    // otherwise pay for the whole route.
    g.stop_at_stretch = 1;
    tick_within(g, 0.5f, ALWAYS);
    EXPECT_EQ(g.stretches, 0u);
    EXPECT_EQ(tile(g), (Tile{1, 1}));
    // A contact on the next cell still runs.
    g.world.armies.push_back(army_at(g, {2, 1}, 9));
    // Meeting an army adds no stretch, so the limit does not hold it back and a call with 0.0
    // seconds is enough.
    EXPECT_TRUE(zero_time_next(g));
    tick_within(g, 0.0f, ALWAYS);
    EXPECT_EQ(g.foe, std::optional<Foe>(Army{0}));
}

TEST(Tick, AStoppedSliceStaysOpenAndTheNextCallPlaysItOn) {
    Game g = small_game();
    // It takes two armies to leave a slice open: the no comes with one of them still in the queue.
    for (std::uint32_t uid : {20u, 21u}) {
        world::Army a = army_at(g, {6, 4}, uid);
        a.ai.enabled = true;
        a.speed = 1000000;  // too slow to pay a step: it decides once and keeps its budget
        g.world.armies.push_back(a);
    }
    g.path = {{2, 1}};
    const auto first = tick_within(g, 0.15f, [] { return false; });
    EXPECT_TRUE(first.empty());
    ASSERT_TRUE(g.pause.has_value());
    EXPECT_EQ(g.pause->queue.size(), 1u);
    EXPECT_EQ(g.asks, 0u);
    // The open slice is played on; yes answers count in `asks`.
    tick_within(g, 0.0f, ALWAYS);
    EXPECT_FALSE(g.pause.has_value());
    EXPECT_TRUE(g.step_flag);
    EXPECT_TRUE(g.snap_due);
    // An action settles an open slice before it is recorded.
    g.path = {{3, 1}};
    tick_within(g, 0.15f, [] { return false; });
    ASSERT_TRUE(g.pause.has_value());
    begin_wait(g, 1);
    EXPECT_FALSE(g.pause.has_value());
    EXPECT_EQ(g.wait_ticks, 2u);
    // Choosing a destination settles it once more even inside another action.
    g.wait_ticks = 0;
    g.path = {{4, 1}};
    tick_within(g, 0.15f, [] { return false; });
    ASSERT_TRUE(g.pause.has_value());
    // Stands in for an outer action in progress. The slot outlives this test, so the depth must
    // return to 0. The check in between is an EXPECT because a failed ASSERT would return early
    // and leave it at 1.
    recording::hook::HOOK.slot().action_depth = 1;
    EXPECT_TRUE(set_destination(g, {6, 1}));
    recording::hook::HOOK.slot().action_depth = 0;
    EXPECT_FALSE(g.pause.has_value());
}

TEST(Tick, AskLimitStopsTheSliceAtTheRecordedPosition) {
    Game g = small_game();
    for (std::uint32_t uid : {20u, 21u, 22u}) {
        world::Army a = army_at(g, {6, 4}, uid);
        a.ai.enabled = true;
        a.speed = 1000000;  // too slow to pay a step: it decides once and keeps its budget
        g.world.armies.push_back(a);
    }
    g.path = {{2, 1}};
    // The callback would say yes every time, but only one yes is allowed: two of the three armies
    // leave the queue and one stays.
    g.ask_limit = 1;
    tick_within(g, 0.15f, ALWAYS);
    ASSERT_TRUE(g.pause.has_value());
    EXPECT_EQ(g.asks, 1u);
    EXPECT_EQ(g.pause->queue.size(), 1u);
}

TEST(TickShown, EventsWaitForTheirStepToBeDrawn) {
    Game g = small_game({1, 1}, 2150);
    g.noon_from = 1;
    g.squad.push_back(member(g, MERCENARY, content::WageKind::Mercenary, 1));
    // This single step runs from 2150 to 2180, over the noon at 2160, and so brings one payday
    // report.
    g.wait_ticks = 1;
    g.reveals.push_back(Shown{});
    const auto events = tick_shown_within(g, 0.15f, ALWAYS);
    // Nothing is being drawn (the stand-in draws nothing): all released.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(g.held.empty());
    EXPECT_EQ(g.reveals.size(), 1u);
}

}  // namespace
}  // namespace rules::game
