// The world AI inside a time slice: step costs, the event order of a run,
// pausing and resuming, and the wander points.
#include "rules/ai/step_run.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ai_world.h"
#include "rules/ai/ai.h"
#include "rules/ai/pool/flood_pool.h"
#include "rules/day/wait.h"
#include "rules/game/pause.h"

namespace {

using namespace ai_test;
using rules::ai::HeroGuard;
using rules::game::Game;
using rules::game::MoveKey;
using rules::game::Pause;
using rules::map::Tile;

// Prices single AI steps, runs prepared queues of army moves through a slice, draws wander points,
// and replays four hours of a large world at several planner requests. RunWorld fills by hand the
// pause state that ai_move_run consumes: a queue of keys, a budget per army uid and the slice's
// span. The callback given to ai_move_run looks at the event at the front of the queue, so tests
// use it to record times and step counts; its answer decides whether the run goes on or pauses.
// Pausing and threading are judged by comparing armies and random state with an undisturbed run.
const HeroGuard FAR_HERO{Tile{1, 1}, std::nullopt, {1, 1}, false};

std::int32_t grass_cost(const Game& g) {
    // Read from the map rather than written as a number, so the expected costs follow the content.
    // The tile must have a cost, since the result is dereferenced unchecked.
    return *g.world.map.cost(6, 6);
}

// One army at (6, 6) walking east along `path`, speed 1, which does not plan
// again while its countdown lasts.
struct RunWorld {
    // Declared before `a`, whose initialiser adds the army to this game.
    Game g = ai_game();
    std::size_t a = add_army(g, troops(SOLDIER, 1), 7, 3, {6, 6});
    Pause p;

    // `budget` is in tile cost and `slice_budget` in hundredths of it. Tests that need the grass
    // cost pass 0 for both and set them afterwards, because the cost can be read once the world
    // exists.
    explicit RunWorld(std::vector<std::pair<std::int32_t, std::int32_t>> path, float budget,
                      std::int64_t slice_budget, std::int64_t span) {
        Army& army = g.world.armies[a];
        army.speed = 1;
        army.path = std::move(path);
        army.budget = budget;
        army.mind.countdown = 100;
        p.span = span;
        p.start = 0;
        p.budgets[army.uid] = slice_budget;
        // The key holds offset, step count, id and uid; offset 0 puts the army's first event at
        // the very start of the slice.
        p.queue.insert(MoveKey{0, 0, army.id, army.uid});
        p.tail_footing.first = {1, 1};
        p.tail_footing.third = {1, 1};
        // Copied last, so that both footings carry the {1, 1} set just above.
        p.ai_footing = p.tail_footing;
    }
    // Looked up by index at each call, so adding armies or returning the fixture by value leaves
    // no stale reference.
    Army& army() { return g.world.armies[a]; }
    Tile tile() { return army().tile(g.world.map); }
};

TEST(AiStepCost, DiagonalPaceAndTiling) {
    struct Case {
        rules::map::Grid grid;
        std::pair<std::int32_t, std::int32_t> next;
        std::uint32_t pace;
        float factor;
    };
    // The factor multiplies speed times grass cost. A diagonal on the square grid costs 1.5, and a
    // pace of 50 doubles that to 3.0; the same move on the hex grid stays at 1.0.
    const std::vector<Case> cases{
        {rules::map::Grid::Square, {7, 6}, 0, 1.0f},
        {rules::map::Grid::Square, {7, 7}, 0, 1.5f},
        {rules::map::Grid::Square, {7, 7}, 50, 3.0f},
        {rules::map::Grid::Hex, {7, 7}, 0, 1.0f},
    };
    for (const Case& c : cases) {
        Game g = ai_game();
        g.world.map =
            rules::map::TileMap::from_codes(c.grid, 12, 12, std::vector<std::uint8_t>(144, 5), {});
        const std::size_t i = add_army(g, troops(SOLDIER, 1));
        Army& a = g.world.armies[i];
        a.speed = 2;
        a.mind.pace = c.pace;
        a.path = {c.next};
        const auto s = rules::ai::step_plan(g, a, FAR_HERO);
        EXPECT_FLOAT_EQ(s.cost, 2.0f * static_cast<float>(grass_cost(g)) * c.factor);
        EXPECT_TRUE(s.free);
        // A pending free step brings the price to exactly zero, whatever the tile and pace would
        // have cost.
        a.mind.free_step = true;
        EXPECT_EQ(rules::ai::step_plan(g, a, FAR_HERO).cost, 0.0f);
    }
}

TEST(AiStepCost, TheHerosTileIsNotFree) {
    Game g = ai_game();
    Army& a = g.world.armies[add_army(g, troops(SOLDIER, 1))];
    a.path = {{7, 6}};
    // The guard's second tile is the one the army is about to enter. With none there, as in
    // FAR_HERO, the same step comes out free.
    const HeroGuard guard{Tile{8, 8}, Tile{7, 6}, {8, 8}, true};
    EXPECT_FALSE(rules::ai::step_plan(g, a, guard).free);
}

TEST(AiMoveRun, StepsTakeTheirShareOfTheSlice) {
    RunWorld w({{7, 6}, {8, 6}, {9, 6}}, 0, 0, 900);
    const float c = static_cast<float>(grass_cost(w.g));
    w.army().budget = 3 * c;
    // Three steps of cost c against a slice budget of 3c take a third of the 900 span each, which
    // gives the landings at 300, 600 and 900.
    w.p.budgets[w.army().uid] = rules::ai::hundredths(3 * c);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> asked;
    std::vector<std::size_t> midnights;
    // Offsets count hundredths, so a midnight at 3.0 falls exactly on the first landing at offset
    // 300.
    w.p.midnights = {3.0};
    const bool done = rules::ai::ai_move_run(w.g, w.p, [&](std::uint32_t) {
        // The callback runs before the event at the front is handled, and is not called for the
        // first event. That is why (0, 0) is missing from the expected list.
        asked.emplace_back(w.p.queue.begin()->offset, w.p.queue.begin()->steps);
        midnights.push_back(w.p.midnights.size());
        return true;
    });
    EXPECT_TRUE(done);
    // The last step cannot pay the estimate of a following one: it lasts to
    // the slice's end, where the army leaves the slice.
    const std::vector<std::pair<std::uint64_t, std::uint32_t>> want{
        {300, 0}, {300, 1}, {600, 0}, {600, 1}, {900, 0}};
    EXPECT_EQ(asked, want);
    // The midnight at an event's exact time runs after that event's step
    // and the decision that follows it at the same instant.
    EXPECT_EQ(midnights, (std::vector<std::size_t>{1, 1, 1, 0, 0}));
    EXPECT_EQ(w.tile(), (Tile{9, 6}));
    EXPECT_EQ(w.army().walk.points.size(), 3u);
    EXPECT_TRUE(w.p.queue.empty());
    EXPECT_TRUE(w.p.moves.empty());
}

TEST(AiMoveRun, EqualTimesRunBySequenceThenIdThenUid) {
    RunWorld w({{7, 6}}, 0, 0, 900);
    const std::size_t b = add_army(w.g, troops(SOLDIER, 1), 5, 2, {3, 9});
    const std::size_t c = add_army(w.g, troops(SOLDIER, 1), 4, 3, {3, 3});
    // The keys go in as uid 7, 5, 4 while the expected order is 5, 4, 7, so a queue that kept
    // insertion order would fail here.
    for (const std::size_t i : {b, c}) {
        Army& a = w.g.world.armies[i];
        a.mind.countdown = 100;
        w.p.queue.insert(MoveKey{0, 0, a.id, a.uid});
    }
    std::vector<std::uint32_t> order;
    rules::ai::ai_move_run(w.g, w.p, [&](std::uint32_t) {
        order.push_back(w.p.queue.begin()->uid);
        return true;
    });
    // uid 5 (id 2) first, then id 3 by uid: 4 before 7 (asked only from the
    // second event on). Each army, budget spent, leaves at once.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{4, 7}));
}

TEST(AiMoveRun, ABudgetBelowAHundredthRunsEveryStepAtOnce) {
    RunWorld w({{7, 6}, {8, 6}, {9, 6}}, 0, 0, 900);
    // The slice budget stays at 0 while the army can pay three steps. With no share to spread over
    // the span, the steps fall at offset 0 and are told apart by their step count.
    w.army().budget = 3 * static_cast<float>(grass_cost(w.g));
    std::vector<std::pair<std::uint64_t, std::uint32_t>> asked;
    rules::ai::ai_move_run(w.g, w.p, [&](std::uint32_t) {
        asked.emplace_back(w.p.queue.begin()->offset, w.p.queue.begin()->steps);
        return true;
    });
    // The last step cannot pay the estimate of a following one: it alone
    // lasts to the slice's end.
    const std::vector<std::pair<std::uint64_t, std::uint32_t>> want{{0, 1}, {0, 2}, {900, 0}};
    EXPECT_EQ(asked, want);
    EXPECT_EQ(w.tile(), (Tile{9, 6}));
}

TEST(AiMoveRun, AFreeStepIsNotQueuedAgain) {
    RunWorld w({{7, 6}, {8, 6}}, 0, 0, 900);
    const float c = static_cast<float>(grass_cost(w.g));
    // The budget could pay for the second tile too, yet the army stops at (7, 6) with its budget
    // untouched: the free step ends its run.
    w.army().budget = c;
    w.army().mind.free_step = true;
    int asked = 0;
    EXPECT_TRUE(rules::ai::ai_move_run(w.g, w.p, [&](std::uint32_t) { return ++asked > 0; }));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(w.tile(), (Tile{7, 6}));
    EXPECT_FALSE(w.army().mind.free_step);
    EXPECT_EQ(w.army().budget, c);
}

TEST(AiMoveRun, PausingAtEveryEventChangesNothing) {
    // Builds the same start twice, so the two runs differ in nothing but the callback's answer.
    const auto world = [] {
        RunWorld w({{7, 6}, {8, 7}, {9, 7}, {10, 7}}, 0, 0, 3000);
        const float c = static_cast<float>(grass_cost(w.g));
        w.army().budget = 4 * c;
        w.p.budgets[w.army().uid] = rules::ai::hundredths(4 * c);
        return w;
    };
    RunWorld straight = world();
    EXPECT_TRUE(rules::ai::ai_move_run(straight.g, straight.p, [](std::uint32_t) { return true; }));
    RunWorld paused = world();
    int calls = 0;
    // A false answer makes ai_move_run return false with its progress kept in the game and the
    // pause; calling it again with the same pair resumes there. The limit of 100 calls stops the
    // test if a resumed run makes no progress.
    while (!rules::ai::ai_move_run(paused.g, paused.p, [](std::uint32_t) { return false; })) {
        ++calls;
        ASSERT_LT(calls, 100);
    }
    EXPECT_GT(calls, 2);
    EXPECT_EQ(paused.g.world.armies, straight.g.world.armies);
    EXPECT_EQ(paused.g.rng, straight.g.rng);
    EXPECT_EQ(paused.g.clock.minutes, straight.g.clock.minutes);
}

TEST(AiWander, PointsOnTheArmysOwnTileAreDropped) {
    Game g = ai_game();
    Army& a = g.world.armies[add_army(g, troops(SOLDIER, 1))];
    a.patrols = true;
    a.post = {6, 6};
    const auto before = g.rng;
    rules::ai::ai_wander(g, 0);
    for (const auto& p : g.world.armies[0].mind.wander) EXPECT_EQ(p, (std::pair{0, 6}));
    // The random numbers are drawn even when the points are then dropped. A dropped point keeps
    // its y and gets x = 0, so (6, 6) becomes (0, 6).
    EXPECT_NE(g.rng, before);

    g.world.armies[0].patrols = false;
    rules::ai::ai_wander(g, 0);
    for (const auto& p : g.world.armies[0].mind.wander) {
        EXPECT_GE(p.first, 0);
        EXPECT_LT(p.first, 12);
        EXPECT_LT(p.second, 12);
    }
}

// A 256 by 256 grass world (pooled plans) with a dozen roaming armies after
// four hours, at a planner request of `threads`.
Game roamed(std::uint32_t threads) {
    auto c = ai_content();
    auto world = rules::world::World::empty(
        "ai",
        rules::map::TileMap::from_codes(rules::map::Grid::Square, 256, 256,
                                        std::vector<std::uint8_t>(256 * 256, 5), {}),
        0);
    // The hero is made from the content before the next statement moves `c` into the game;
    // afterwards `c` is empty.
    rules::units::Unit hero =
        rules::units::Unit::make(*c, ai_test::UnitId(HERO), ai_test::Row::Front, 0);
    Game g = rules::game::with_world(std::move(c), std::move(world), {hero}, 1, 1);
    for (std::uint32_t k = 0; k < 12; ++k) {
        // Four columns at x 20, 80, 140 and 200, and three rows at y 30, 100 and 170; k = 5 stands
        // at (80, 100).
        const std::int32_t x = 20 + static_cast<std::int32_t>(k % 4) * 60;
        const std::int32_t y = 30 + static_cast<std::int32_t>(k / 4) * 70;
        add_army(g, troops(SOLDIER, 1 + k % 3), 100 + k, static_cast<std::uint8_t>(k + 1), {x, y});
    }
    rules::ai::flood_pool::fix_slice_request(threads);
    std::vector<rules::game::Event> events;
    rules::game::pass_time(g, 240, events);
    // The request is global, so it is lifted again before the next run or test.
    rules::ai::flood_pool::fix_slice_request(std::nullopt);
    EXPECT_TRUE(g.pending_plans.empty());
    return g;
}

TEST(AiMoveRun, TheOutcomeDoesNotDependOnThePlannerThreads) {
    const Game inline_run = roamed(0);
    // Equal results would prove little if no army had moved.
    const auto moved = std::count_if(inline_run.world.armies.begin(), inline_run.world.armies.end(),
                                     [](const Army& a) { return a.walk.points.size() > 1; });
    EXPECT_GT(moved, 0);
    for (const std::uint32_t threads : {1u, 4u}) {
        const Game pooled = roamed(threads);
        EXPECT_EQ(pooled.world.armies, inline_run.world.armies) << threads;
        EXPECT_EQ(pooled.rng, inline_run.rng) << threads;
        EXPECT_EQ(pooled.ai_stats, inline_run.ai_stats) << threads;
    }
    // Where the limit is 0 no worker can be expected, so the check is left out.
    if (rules::ai::flood_pool::size_limit() > 0) {
        EXPECT_GT(rules::ai::flood_pool::started_threads(), 0u);
    }
}

}  // namespace
