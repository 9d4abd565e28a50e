/*
 * Checks two kinds of waiting: begin_wait and begin_endless_wait only set a count of steps that
 * tick_within plays later, while wait and pass_time run the world time before they return. Results
 * are read from the clock, the stretches and wait_ticks. A wait step is half an hour of world time
 * and 0.15 seconds of ticking.
 */
#include "rules/day/wait.h"

#include "rules/day/step.h"
#include "rules/game/timeflow_fixture.h"
#include "rules/recording/tape.h"

#include <gtest/gtest.h>

#include <limits>

namespace rules::game {
namespace {

using namespace timeflow_test;

TEST(BeginWait, HalfHourStepsAndASaturatedCount) {
    // Twice the largest hour count does not fit in 32 bits, so the step count stays at the maximum
    // and does not wrap round.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0}, {4, 8}, {std::numeric_limits<std::uint32_t>::max(), 4294967295u}};
    for (const auto& [hours, ticks] : cases) {
        Game g = small_game();
        // Route, goal and endless wait are filled in first so that their clearing shows.
        g.path = {{2, 1}};
        g.goal = map::Tile{2, 1};
        g.endless_wait = 3;
        begin_wait(g, hours);
        EXPECT_EQ(g.wait_ticks, ticks) << hours;
        EXPECT_TRUE(g.path.empty());
        EXPECT_FALSE(g.goal.has_value());
        EXPECT_FALSE(g.endless_wait.has_value());
    }
}

TEST(BeginWait, RecordedEvenWithABattleDue) {
    Game g = small_game();
    const rules_test::TapeLog tape;
    // While a foe is set, both calls reach the tape but leave the wait and the route alone. After
    // the reset the same call takes effect, which makes four recorded actions.
    g.foe = Garrison{0};
    g.path = {{2, 1}};
    begin_wait(g, 2);
    begin_endless_wait(g);
    EXPECT_EQ(g.wait_ticks, 0u);
    EXPECT_EQ(g.path.size(), 1u);
    g.foe.reset();
    begin_endless_wait(g);
    end_endless_wait(g);
    namespace act = recording::actions;
    EXPECT_EQ(tape.actions(),
              (std::vector<act::PlayerAction>{act::BeginWait{2}, act::BeginEndlessWait{},
                                              act::BeginEndlessWait{}, act::EndEndlessWait{}}));
}

TEST(EndlessWait, EndedBeforeItsFirstStepStillRunsOne) {
    Game g = small_game();
    begin_endless_wait(g);
    EXPECT_EQ(g.wait_ticks, 1u);
    EXPECT_EQ(g.endless_wait, std::optional<std::uint32_t>(0));
    // A count of 0 means no step has finished yet, so ending the wait leaves its one due step for
    // the next tick to play.
    end_endless_wait(g);
    EXPECT_EQ(g.wait_ticks, 1u);
    tick_within(g, 0.15f, [] { return true; });
    EXPECT_EQ(g.clock.minutes, 30.0);
    EXPECT_EQ(g.wait_ticks, 0u);

    // After a step the end is at once.
    begin_endless_wait(g);
    tick_within(g, 0.15f, [] { return true; });
    end_endless_wait(g);
    EXPECT_EQ(g.wait_ticks, 0u);
    EXPECT_TRUE(g.snap_due);
}

TEST(CutWait, LeavesOneMoreStep) {
    Game g = small_game();
    begin_wait(g, 4);
    // Four hours are eight steps and 0.3 seconds play two of them, leaving six. After the cut a
    // full second could pay for six steps, but one runs and the clock stops at 3 × 30 = 90.
    tick_within(g, 0.3f, [] { return true; });
    EXPECT_EQ(g.wait_ticks, 6u);
    cut_wait(g);
    EXPECT_EQ(g.wait_ticks, 1u);
    tick_within(g, 1.0f, [] { return true; });
    EXPECT_EQ(g.clock.minutes, 90.0);
    // Nothing to cut while a spell is read.
    g.wait_ticks = 5;
    g.reading = magic::Reading{};
    cut_wait(g);
    EXPECT_EQ(g.wait_ticks, 5u);
}

TEST(Wait, RunsItsHoursAtOnceAndNeverMoreThanAMonth) {
    Game g = small_game();
    g.path = {{2, 1}};
    const auto before = g.stretches;
    wait(g, 2);
    EXPECT_EQ(g.clock.minutes, 120.0);
    EXPECT_EQ(g.stretches, before + 4);
    EXPECT_TRUE(g.path.empty());
    EXPECT_FALSE(g.snap_due);  // set, then taken by the armies' snapshot

    Game big = small_game();
    // wait plays its steps within the call, so the cap also bounds the work done here; begin_wait
    // merely stores a count.
    wait(big, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(big.clock.minutes, MAX_WAIT_HOURS * 60.0);

    // A hostile army that reaches the hero ends the wait after that step.
    Game met = small_game();
    // Three cells away at speed 1, it reaches the hero in the first of the four steps, and the
    // other three are dropped.
    world::Army a = army_at(met, {4, 1}, 9);
    a.attitude = -1;
    a.speed = 1;
    met.world.armies.push_back(a);
    const auto events = wait(met, 2);
    EXPECT_EQ(met.clock.minutes, 30.0);
    EXPECT_EQ(met.foe, std::optional<Foe>(Army{0}));
    EXPECT_EQ(events, std::vector<Event>{Event(Encounter{0})});

    Game foe = small_game();
    foe.foe = Army{0};
    EXPECT_TRUE(wait(foe, 3).empty());
    EXPECT_EQ(foe.clock.minutes, 0.0);
}

TEST(PassTime, SlicesOfAtMostHalfAnHour) {
    // An AI army busy until minute 59 banks budget only in the slices that
    // end after it: 30 + 15 for slices of 30, 30 and 15.
    struct Case {
        float minutes;
        double clock;
        float budget;
    };
    // 75 minutes run as slices ending at 30, 60 and 75, and only the first ends before 59. Zero
    // and negative amounts leave the clock alone, and an infinite one stops at MAX_PASS_MINUTES.
    const Case cases[] = {{75, 75, 45},
                          {0, 0, 0},
                          {-5, 0, 0},
                          {60, 60, 30},
                          {std::numeric_limits<float>::infinity(), MAX_PASS_MINUTES, 200}};
    for (const auto& c : cases) {
        Game g = small_game();
        world::Army a = army_at(g, {6, 4}, 9);
        a.ai.enabled = true;
        a.mind.busy_until = 59;
        a.speed = 1000000;  // too slow to pay a step: it decides once and keeps its budget
        g.world.armies.push_back(a);
        std::vector<Event> events;
        pass_time(g, c.minutes, events);
        EXPECT_EQ(g.clock.minutes, c.clock) << c.minutes;
        EXPECT_EQ(g.world.armies[0].budget, c.budget) << c.minutes;
        // The call counts as one stretch however many slices it runs, even when no time passes.
        EXPECT_EQ(g.stretches, 1u);
    }
}

}  // namespace
}  // namespace rules::game
