/*
 * Checks how a slice of game time is opened, played and closed. begin_slice moves the clock to the
 * end of the slice at once and stores in g.pause what is still to be done: the midnights crossed,
 * the events, and the budgets and queue of the armies. run_pause then plays that queue, may stop
 * in between, and clears g.pause when it is done, so it needs a begin_slice before it. The
 * remaining tests cover the hero's footing, the number of planner threads and the reset of the
 * armies' walks.
 */
#include "rules/day/slice.h"

#include "rules/game/timeflow_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace rules::game {
namespace {

using namespace timeflow_test;
using map::Tile;

// Answers to the question run_pause asks before it goes on: YES lets it play to the end, NO stops
// it as soon as it asks.
const auto YES = [](std::uint32_t) { return true; };
const auto NO = [](std::uint32_t) { return false; };

TEST(BeginSlice, ClockAndTheHalfDaysCrossed) {
    struct Case {
        double start;
        float minutes;
        double end;
        std::vector<HalfDay> half_days;
        std::vector<double> midnights;
    };
    // A half day is written as {half, day}: 700 + 750 = 1450 passes noon of day 0 at 720, {1, 0},
    // and the midnight that opens day 1 at 1440, {0, 1}. Zero or negative minutes leave the clock
    // where it is.
    const Case cases[] = {
        {700, 750, 1450, {{1, 0}, {0, 1}}, {1440}},
        {700, 0, 700, {}, {}},
        {700, -30, 700, {}, {}},
        {719.5, 0.6f, 720.1, {{1, 0}}, {}},
        {0, 1440 * 2, 2880, {{1, 0}, {0, 1}, {1, 1}, {0, 2}}, {1440, 2880}},
    };
    for (const auto& c : cases) {
        Game g = small_game({1, 1}, c.start);
        std::vector<Event> events{Event(Arrived{4})};
        EXPECT_EQ(begin_slice(g, MODE_WORLD, c.minutes, events), MODE_WORLD);
        // The caller's events are moved into the pause, not copied, so they cannot be reported
        // twice.
        EXPECT_TRUE(events.empty());
        ASSERT_TRUE(g.pause.has_value());
        EXPECT_NEAR(g.clock.minutes, c.end, 1e-4) << c.start << " + " << c.minutes;
        EXPECT_EQ(g.pause->half_days, c.half_days) << c.start << " + " << c.minutes;
        EXPECT_EQ(g.pause->midnights, c.midnights) << c.start << " + " << c.minutes;
        EXPECT_EQ(g.pause->events, std::vector<Event>{Event(Arrived{4})});
    }
}

TEST(BeginSlice, SpellsRunOutAtTheSliceEnd) {
    Game g = small_game({1, 1}, 100);
    // The slice ends at 100 + 30 = 130. A spell that lasts until exactly 130 is gone, one until
    // 131 stays. For troops, too, just the spell cell is emptied; wounds are left alone.
    g.squad[0].spells[0] = units::SpellSlot{3, 130};
    g.squad[0].spells[1] = units::SpellSlot{3, 131};
    world::Army a = army_at(g, {5, 5}, 9);
    world::Troop t;
    t.unit = MERCENARY;
    t.spells[2] = units::SpellSlot{3, 120};
    t.hurt = 5;
    a.troops = {t};
    g.world.armies.push_back(a);
    std::vector<Event> events;
    begin_slice(g, MODE_WORLD, 30, events);
    EXPECT_FALSE(g.squad[0].spells[0].has_value());
    EXPECT_TRUE(g.squad[0].spells[1].has_value());
    const world::Troop& after = g.world.armies[0].troops[0];
    EXPECT_FALSE(after.spells[2].has_value());
    EXPECT_EQ(after.hurt, 5);
    EXPECT_FALSE(after.died_at.has_value());
}

TEST(BeginSlice, BudgetsAndTheQueueOfTheWorldAi) {
    Game g = small_game();
    const auto add = [&](std::uint32_t uid, auto&& set) {
        world::Army a = army_at(g, {5, 5}, uid);
        a.ai.enabled = true;
        set(a);
        g.world.armies.push_back(a);
    };
    add(1, [](world::Army&) {});  // queued
    add(2, [](world::Army& a) {
        a.mind.pace = 1000;
        a.budget = 15;
    });                                                      // cap 20
    add(3, [](world::Army& a) { a.patrols = true; });        // no radius, no goal
    add(4, [](world::Army& a) { a.mind.busy_until = 30; });  // busy to the end
    add(5, [](world::Army& a) { a.budget = 190; });          // the foe
    add(6, [](world::Army& a) {
        a.mind.pace = 0;
        a.budget = 1000;
    });
    world::Army quiet = army_at(g, {5, 5}, 7);
    g.world.armies.push_back(quiet);  // not driven by the world AI
    // An index, so this is the fifth army, uid 5. The foe gets a budget but is kept out of the
    // queue.
    g.foe = Army{4};
    std::vector<Event> events;
    begin_slice(g, MODE_WORLD, 30, events);
    const Pause& p = *g.pause;
    // Budgets are hundredths of a minute: army 1 gets 30 * 100 = 3000. Army 2 would have 15 + 30 =
    // 45 but is held at its cap of 20, and army 5 with 190 + 30 = 220 is held at 200. Armies 3, 4
    // and 7 have nothing to do and are absent.
    EXPECT_EQ(p.budgets, (std::map<std::uint32_t, std::int64_t>{
                             {1, 3000}, {2, 2000}, {5, 20000}, {6, 20000}}));
    std::vector<std::uint32_t> queued;
    for (const auto& k : p.queue) queued.push_back(k.uid);
    EXPECT_EQ(queued, (std::vector<std::uint32_t>{1, 2, 6}));
    EXPECT_EQ(p.span, 3000);
}

TEST(BeginSlice, AFeudalArmyWithoutASeatNeverComesBack) {
    Game g = small_game();
    world::Location town;
    town.kind = world::LocationKind::Town;
    town.anchor = {6, 4};
    town.owner = world::PlayerOwner{};
    g.world.locations = {town};
    g.world.place_buildings();
    ai::Respawn r;
    r.due = 10;
    r.army = army_at(g, {0, 0}, 30);
    // An index into the locations, here the town, which the player owns. The army therefore has no
    // seat to return to; it stays in the respawn list with a due time that is never reached.
    r.army.home = 0;
    r.army.ai.enabled = true;
    g.world.respawns = {r};
    std::vector<Event> events;
    begin_slice(g, MODE_WORLD, 30, events);
    ASSERT_EQ(g.world.respawns.size(), 1u);
    EXPECT_EQ(g.world.respawns[0].due, std::numeric_limits<double>::max());
    EXPECT_TRUE(g.world.armies.empty());

    // Holding its home it comes back there, whole again.
    g.world.locations[0].owner = world::ArmyOwner{30};
    // The first slice has pushed the due time out to the maximum, so it must be set back or the
    // army would go on waiting.
    g.world.respawns[0].due = 10;
    world::Troop t;
    t.unit = MERCENARY;
    t.hurt = 7;
    t.died_at = 3;
    g.world.respawns[0].army.troops = {t};
    // Returning also takes the army off this list, so that it no longer counts as beaten.
    g.beaten_armies = {30};
    begin_slice(g, MODE_WORLD, 30, events);
    EXPECT_TRUE(g.world.respawns.empty());
    ASSERT_EQ(g.world.armies.size(), 1u);
    EXPECT_EQ(g.world.armies[0].pos, g.world.map.center(6, 4));
    EXPECT_EQ(g.world.armies[0].troops[0].hurt, 0);
    EXPECT_FALSE(g.world.armies[0].troops[0].died_at.has_value());
    EXPECT_TRUE(g.beaten_armies.empty());
    EXPECT_EQ(g.ai_stats.respawns, 1u);
}

TEST(RunPause, AStoppedSliceGoesOnWithTheNextKey) {
    Game g = small_game();
    for (std::uint32_t uid : {1u, 2u, 3u}) {
        world::Army a = army_at(g, {5, 5}, uid);
        a.ai.enabled = true;
        a.speed = 1000000;  // too slow to pay a step: it decides once and keeps its budget
        g.world.armies.push_back(a);
    }
    std::vector<Event> events;
    begin_slice(g, MODE_WORLD, 30, events);
    // The first key of a call moves without asking.
    EXPECT_EQ(run_pause(g, NO, events).first, STILL_OPEN);
    EXPECT_EQ(g.pause->queue.size(), 2u);
    EXPECT_EQ(run_pause(g, NO, events).first, STILL_OPEN);
    EXPECT_EQ(g.pause->queue.size(), 1u);
    EXPECT_EQ(run_pause(g, NO, events), (std::pair<std::uint8_t, bool>{WAIT_DONE, true}));
    EXPECT_FALSE(g.pause.has_value());
}

TEST(RunPause, MidnightsRunAtTheirOwnTimeAndTheLoadIsAveraged) {
    Game g = small_game({1, 1}, 1430);
    world::Location shop_place;
    shop_place.kind = world::LocationKind::Smithy;
    shop_place.anchor = {7, 5};
    shop_place.shop = world::Shop{};
    // Due exactly at the midnight inside the slice, which runs from 1430 to 1460. The next time is
    // counted from 1440 and not from the end of the slice, although the clock already stands at
    // 1460.
    shop_place.shop->timer = 1440;
    shop_place.shop->random = 1;
    shop_place.shop->places.resize(2);
    g.world.locations = {shop_place};
    g.world.place_buildings();
    g.ai_load = 8;
    std::vector<Event> events;
    begin_slice(g, MODE_WORLD, 30, events);
    run_to_end(g, events);
    // The midnight restocked the market at minute 1440.
    EXPECT_EQ(g.world.locations[0].shop->timer, 1440u + 720u);
    EXPECT_EQ(g.clock.minutes, 1460.0);
    // There are no armies to drive, so this slice adds a load of 0 and the average is (8 + 0) / 2
    // = 4.
    EXPECT_EQ(g.ai_load, 4.0);
}

TEST(RunPause, FaultsOfAnUnboundedRun) {
    Game g = small_game();
    std::vector<Event> events;
    // panic_of gives the message of the panic, or nothing if none came. Playing on without a
    // paused slice is a fault, and so is an unbounded run that is still open at its end.
    EXPECT_EQ(rules_test::panic_of([&] { run_pause(g, YES, events); }),
              std::optional<std::string>("a paused slice to play on"));
    EXPECT_EQ(rules_test::panic_of([] { check_ended(STILL_OPEN); }),
              std::optional<std::string>("an unbounded run ends"));
    EXPECT_EQ(rules_test::panic_of([] { check_ended(WAIT_DONE); }), std::nullopt);
}

TEST(Footings, WhileAStepIsUnderWayAndAtRest) {
    Game g = small_game({3, 3});
    g.facing = std::pair{1, 0};
    g.step_flag = true;
    EXPECT_EQ(tail_footing(g), (HeroFooting{{3, 3}, Tile{4, 3}, {3, 3}, 1}));
    EXPECT_EQ(ai_footing(g), (HeroFooting{{3, 3}, Tile{4, 3}, {3, 3}, 1}));
    // With step_from set the two differ: tail_footing starts there and leads from (2, 3) to (3, 3)
    // with the cleared flag, while ai_footing goes on from the hero's own cell (3, 3) to (4, 3)
    // and keeps its 1.
    g.step_from = Tile{2, 3};
    g.step_flag = false;
    EXPECT_EQ(tail_footing(g), (HeroFooting{{2, 3}, Tile{3, 3}, {2, 3}, 0}));
    EXPECT_EQ(ai_footing(g), (HeroFooting{{3, 3}, Tile{4, 3}, {3, 3}, 1}));
}

TEST(PlannerThreads, ByMapSizeLoadAndCores) {
    struct Case {
        std::int32_t w, h;
        double load;
        bool fast;
        std::optional<std::uint32_t> set;
        std::uint32_t cores, threads;
    };
    // The map size is checked first, so 199 * 200 = 39800 cells give 0 threads even with an
    // override, while 40000 are enough. Otherwise the load sets the number, limited by the cores
    // and by 7. In fast mode a longer map side lowers the limit, and 7 / 3 rounds to 2. A negative
    // width makes the product negative and also gives 0.
    const Case cases[] = {
        {199, 200, 50, false, 3, 8, 0},                                       // below 40000 cells
        {200, 200, 50, false, 3, 8, 3},                                       // the override
        {200, 200, 50, false, {}, 1, 0},                                      // one core
        {200, 200, 0, false, {}, 8, 0},                                       // no load yet
        {200, 200, 10, false, {}, 8, 2},                                      // round(log2(4)) = 2
        {200, 200, 0.5, false, {}, 8, 0},                                     // log2 below 0
        {200, 200, 1000, false, {}, 4, 3},                                    // cores - 1
        {200, 200, 1000, false, {}, 16, 7}, {200, 200, 30, true, {}, 16, 6},  // fast: by map side
        {300, 300, 30, true, {}, 16, 4},    {500, 100, 30, true, {}, 16, 2},
        {200, 200, 7, true, {}, 16, 2},  // fast: a third of the load
        {-5, 100000, 50, false, {}, 8, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(planner_threads(c.w, c.h, c.load, c.fast, c.set, c.cores), c.threads)
            << c.w << "x" << c.h << " load " << c.load << " cores " << c.cores;
    }
}

TEST(RestartWalks, EveryArmyStartsTheSliceAfresh) {
    Game g = small_game();
    world::Army a = army_at(g, {4, 4}, 9);
    a.budget = 190;
    // Leftovers of an earlier slice. The restart has to drop them and begin the walk at the
    // present position, or the army would be shown walking its old way again.
    a.walk.minutes = {3, 4};
    a.walk.points = {{0, 0}, {1, 1}};
    a.stepped = true;
    a.contact = 0;
    g.world.armies.push_back(a);
    restart_walks(g, 30);
    const world::Army& r = g.world.armies[0];
    EXPECT_EQ(r.walk.points, std::vector<world::Point>{a.pos});
    EXPECT_TRUE(r.walk.minutes.empty());
    // 190 + 30 = 220 minutes are held at the cap of 200.
    EXPECT_EQ(r.walk.banked, 200.0f);
    EXPECT_FALSE(r.stepped);
    EXPECT_EQ(r.contact, 2);
}

}  // namespace
}  // namespace rules::game
