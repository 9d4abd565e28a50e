// Flood plans (direct search, windows, floods) and the planner pool.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/panic.h"
#include "rules/ai/pool/direct.h"
#include "rules/ai/pool/flood_pool.h"
#include "rules/ai/pool/window.h"
#include "rules/ai/thread_time.h"

namespace {

namespace fp = rules::ai::flood_pool;
namespace win = rules::ai::window;
using rules::ai::MapShape;
using rules::ai::Seed;
using rules::map::Grid;
using rules::map::Route;
using rules::map::Tile;

// An open square grid of cost 1 and mask 1.
struct Plan {
    MapShape map;
    std::vector<std::uint16_t> costs;
    std::vector<std::uint16_t> mask;

    Plan(Grid grid, std::int32_t w, std::int32_t h)
        : map{grid, w, h},
          costs(static_cast<std::size_t>(w * h), 1),
          mask(static_cast<std::size_t>(w * h), 1) {}
    std::uint16_t& cost(std::int32_t x, std::int32_t y) {
        return costs[static_cast<std::size_t>(y * map.width + x)];
    }
    std::uint16_t& closed(std::int32_t x, std::int32_t y) {
        return mask[static_cast<std::size_t>(y * map.width + x)];
    }
    fp::PlanOutput run(std::vector<Seed> seeds, Tile start, bool direct,
                       std::vector<Tile> stops = {}) const {
        return fp::compute_with(map, costs, mask, seeds, stops, start, false, 64, direct, 9);
    }
    Route direct_path(Tile goal, Tile start, std::vector<Tile> stops = {}) const {
        return rules::ai::direct::path(map, costs, mask, goal, start, stops);
    }
};

TEST(FloodPlan, DirectSearchTracePinned) {
    // Worked by hand: the dear centre sends the search round the edge, and the
    // tie between (1, 0) and (0, 1) falls to the lower tile index.
    Plan p(Grid::Square, 3, 3);
    p.cost(1, 1) = 5;
    const Route path = p.direct_path({2, 2}, {0, 0});
    EXPECT_EQ(path, (Route{{1, 0}, {2, 1}, {2, 2}}));

    const fp::PlanOutput out = p.run({{2, 2, 40}}, {0, 0}, true);
    EXPECT_EQ(out.path, path);
    EXPECT_EQ(out.step_kinds, (std::vector<std::uint8_t>{2, 3, 2}));
    EXPECT_EQ(out.first, (Tile{1, 0}));
    EXPECT_EQ(out.countdown, 9);
}

TEST(FloodPlan, DirectSearchOnHexAndEdgeCases) {
    Plan p(Grid::Hex, 6, 4);
    const Route path = p.direct_path({5, 3}, {0, 0});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), (Tile{5, 3}));
    EXPECT_EQ(path.size(), 7u);  // the hex distance
    const fp::PlanOutput out = p.run({{5, 3, 1}}, {0, 0}, true);
    EXPECT_EQ(out.step_kinds, std::vector<std::uint8_t>(7, 2));

    EXPECT_TRUE(p.direct_path({0, 0}, {0, 0}).empty());
    EXPECT_TRUE(p.direct_path({6, 0}, {0, 0}).empty());
    EXPECT_TRUE(p.direct_path({1, 0}, {-1, 0}).empty());
}

TEST(FloodPlan, SeedsThatAllowTheDirectSearch) {
    // Tiles so dear that the flood's 16-bit distances run out before the
    // start: only the direct search finds a path.
    Plan p(Grid::Square, 6, 5);
    for (auto& c : p.costs) c = 9000;
    p.cost(3, 3) = 0;
    const Route direct = p.direct_path({4, 2}, {0, 0});
    ASSERT_FALSE(direct.empty());
    ASSERT_FALSE(p.run({{4, 2, 32000}}, {0, 0}, false).path);

    // Two seeds on one tile, or seeds on the start or an impassable tile
    // beside it: the direct search.
    EXPECT_EQ(p.run({{4, 2, 32000}, {4, 2, 32000}}, {0, 0}, true).path, direct);
    EXPECT_EQ(p.run({{0, 0, 1}, {3, 3, 1}, {4, 2, 32000}, {9, 9, 1}}, {0, 0}, true).path, direct);
    // Seeds on two tiles: the flood.
    const std::vector<Seed> two{{4, 2, 32000}, {5, 4, 32000}};
    EXPECT_FALSE(p.run(two, {0, 0}, true).path);
    // The goal or the start among the stops: the flood.
    EXPECT_FALSE(p.run({{4, 2, 32000}}, {0, 0}, true, {{4, 2}}).path);
    EXPECT_FALSE(p.run({{4, 2, 32000}}, {0, 0}, true, {{0, 0}}).path);
    // No seed: no path.
    const fp::PlanOutput none = p.run({}, {0, 0}, true);
    EXPECT_FALSE(none.path);
    EXPECT_FALSE(none.first);
    EXPECT_TRUE(none.step_kinds.empty());
}

TEST(FloodPlan, ClosedStartStillReached) {
    Plan p(Grid::Square, 4, 1);
    p.closed(0, 0) = 0;
    EXPECT_EQ(p.run({{3, 0, 1}}, {0, 0}, true).path, (Route{{1, 0}, {2, 0}, {3, 0}}));
}

TEST(FloodPlan, StopsWallTheDirectSearchAndEndTheFloodedPath) {
    // A corridor with a stop in the middle: the direct search cannot pass
    // it, so the flood runs and its path ends before the stop.
    Plan p(Grid::Square, 6, 1);
    EXPECT_TRUE(p.direct_path({5, 0}, {0, 0}, {{3, 0}}).empty());
    const fp::PlanOutput out = p.run({{5, 0, 1}}, {0, 0}, true, {{3, 0}});
    EXPECT_EQ(out.path, (Route{{1, 0}, {2, 0}}));
    EXPECT_EQ(out.first, (Tile{1, 0}));

    // Walled in by closed cells: the flood fails as well.
    Plan q(Grid::Square, 6, 1);
    q.closed(3, 0) = 0;
    EXPECT_FALSE(q.run({{5, 0, 1}}, {0, 0}, true).path);
}

TEST(FloodPlan, StepEstimateSamples) {
    EXPECT_EQ(win::step_estimate({}), 2);
    EXPECT_EQ(win::step_estimate(std::vector<std::uint16_t>(100, 0)), 2);
    EXPECT_EQ(win::step_estimate(std::vector<std::uint16_t>{5, 0, 3, 9}), 10);
    // 8192 entries sample every second one: the odd entries are never seen.
    std::vector<std::uint16_t> big(8192);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = i % 2 ? 100 : 4;
    EXPECT_EQ(win::step_estimate(big), 8);
}

TEST(FloodPlan, WindowCutAndClosed) {
    const MapShape map{Grid::Square, 10, 8};
    const win::Window w = win::around(map, {2, 6}, 3);
    EXPECT_EQ(w, (win::Window{0, 5, 3, 7}));
    std::vector<std::uint16_t> grid(80, 1);
    win::close_outside(grid, 10, 8, w);
    std::size_t open = 0;
    for (auto v : grid) open += v;
    EXPECT_EQ(open, 6u * 5u);
    EXPECT_EQ(grid[3 * 10 + 5], 1);
    EXPECT_EQ(grid[3 * 10 + 6], 0);
    EXPECT_EQ(grid[2 * 10 + 0], 0);
}

TEST(FloodPlan, SeedsMovedIntoTheWindow) {
    Plan p(Grid::Square, 20, 20);
    const win::Window w = win::around(p.map, {10, 10}, 3);  // 7..13 both ways
    const auto moved = [&](Seed s) { return win::seeds_in(p.map, p.costs, {&s, 1}, w, 4); };

    EXPECT_EQ(moved({13, 10, 5}), (std::vector<Seed>{{13, 10, 5}}));   // on the border
    EXPECT_EQ(moved({18, 10, 5}), (std::vector<Seed>{{13, 10, 25}}));  // clamped, 5 tiles
    EXPECT_TRUE(moved({20, 10, 5}).empty());                           // outside the map

    // The clamped corner is impassable: (12, 13) of the column scan and
    // (13, 12) of the row scan are equally near; the column scan comes first.
    p.cost(13, 13) = 0;
    EXPECT_EQ(moved({18, 18, 5}), (std::vector<Seed>{{12, 13, 5 + 4 * 8}}));
    // Beside the impassable clamped tile the nearest border tile wins.
    p.cost(13, 10) = 0;
    EXPECT_EQ(moved({18, 10, 0}), (std::vector<Seed>{{13, 9, 20}}));

    // No passable border tile: dropped.
    for (auto& c : p.costs) c = 0;
    EXPECT_TRUE(moved({18, 10, 0}).empty());
}

TEST(FloodPlan, WindowedFloodStaysInTheWindow) {
    Plan p(Grid::Square, 200, 50);
    const fp::PlanOutput out =
        fp::compute_with(p.map, p.costs, p.mask, std::vector<Seed>{{190, 10, 1}},
                         std::vector<Tile>{}, {10, 10}, true, 64, false, 0);
    ASSERT_TRUE(out.path);
    EXPECT_EQ(out.path->back(), (Tile{74, 10}));
    for (const Tile& t : *out.path) EXPECT_LE(t.x, 74);
}

TEST(FloodPlan, TileDistance) {
    using rules::ai::tile_distance;
    EXPECT_EQ(tile_distance(Grid::Square, {0, 0}, {5, 3}), 6);
    EXPECT_EQ(tile_distance(Grid::Square, {5, 3}, {0, 0}), 6);
    EXPECT_EQ(tile_distance(Grid::Hex, {0, 0}, {5, 3}), 7);
    EXPECT_EQ(tile_distance(Grid::Hex, {0, 1}, {1, 0}), 1);  // odd row shifted right
    EXPECT_EQ(tile_distance(Grid::Hex, {0, 1}, {0, 0}), 1);
    EXPECT_EQ(tile_distance(Grid::Hex, {1, 0}, {0, 1}), 1);
    EXPECT_EQ(tile_distance(Grid::Hex, {0, 0}, {1, 1}), 2);
    EXPECT_EQ(tile_distance(Grid::Hex, {0, 0}, {-1, 1}), 1);
    EXPECT_EQ(tile_distance(Grid::Hex, {1, 2}, {0, 1}), 1);
    EXPECT_EQ(tile_distance(Grid::Hex, {0, 2}, {1, 1}), 2);
}

TEST(FloodPlan, ScratchGenerationWraps) {
    rules::ai::direct::Scratch s;
    s.begin(4);
    EXPECT_EQ(s.generation, 1u);
    s.stamp = {1, 7, 0, 3};
    s.generation = 0xFFFFFFFFu;
    s.begin(6);
    EXPECT_EQ(s.generation, 1u);
    EXPECT_EQ(s.stamp, std::vector<std::uint32_t>(6, 0));
    // A search after many others on the same thread still finds its path.
    Plan p(Grid::Square, 5, 1);
    rules::ai::direct::SCRATCH.slot().generation = 0xFFFFFFFFu;
    EXPECT_EQ(p.direct_path({4, 0}, {0, 0}).size(), 4u);
    EXPECT_EQ(p.direct_path({4, 0}, {0, 0}).size(), 4u);
}

// --- The pool ---------------------------------------------------------------

TEST(FloodPool, ParsesTheThreadSetting) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    };
    const Case cases[] = {
        {"0", 0u},
        {"12", 12u},
        {" +3 ", 3u},
        {"3x", std::nullopt},
        {"-", std::nullopt},
        {"-3", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"\t7\n", 7u},
    };
    for (const Case& c : cases) EXPECT_EQ(fp::parse_threads(c.text), c.value) << c.text;

    EXPECT_EQ(fp::size_limit_of(0u, 8), 0u);
    EXPECT_EQ(fp::size_limit_of(12u, 8), 7u);
    EXPECT_EQ(fp::size_limit_of(3u, 1), 3u);
    EXPECT_EQ(fp::size_limit_of(std::nullopt, 1), 0u);
    EXPECT_EQ(fp::size_limit_of(std::nullopt, 0), 0u);
    EXPECT_EQ(fp::size_limit_of(std::nullopt, 4), 3u);
    EXPECT_EQ(fp::size_limit_of(std::nullopt, 64), 7u);
}

// A batch of plans over one 200 x 200 map with uneven costs.
std::vector<fp::PlanInput> plan_batch(std::size_t count) {
    fp::PlanInput base;
    base.map = MapShape{Grid::Square, 200, 200};
    base.costs.resize(40000);
    base.mask.assign(40000, 1);
    std::uint32_t r = 12345;
    const auto next = [&r] {
        r = r * 1103515245u + 12345u;
        return (r >> 16) & 0x7FFF;
    };
    for (auto& c : base.costs)
        c = static_cast<std::uint16_t>(next() % 10 == 0 ? 0 : 1 + next() % 6);
    std::vector<fp::PlanInput> out;
    for (std::size_t i = 0; i < count; ++i) {
        fp::PlanInput in = base;
        in.start =
            Tile{static_cast<std::int32_t>(next() % 200), static_cast<std::int32_t>(next() % 200)};
        in.costs[static_cast<std::size_t>(in.start.y * 200 + in.start.x)] = 1;
        for (int s = 0; s < 3; ++s) {
            in.seeds.push_back({static_cast<std::int32_t>(next() % 200),
                                static_cast<std::int32_t>(next() % 200),
                                static_cast<std::int32_t>(next() % 500)});
        }
        if (i % 3 == 0) in.seeds.resize(1);
        in.direct = i % 2 == 0;
        in.windowed = i % 4 == 1;
        in.stops.push_back({in.start.x + 2, in.start.y});
        in.countdown = static_cast<std::int32_t>(i);
        out.push_back(std::move(in));
    }
    return out;
}

std::vector<fp::PlanOutput> pooled(const std::vector<fp::PlanInput>& batch) {
    std::vector<fp::Ticket> tickets;
    for (const auto& in : batch) tickets.push_back(fp::dispatch(in));
    std::vector<fp::PlanOutput> out;
    for (auto& t : tickets) out.push_back(std::move(t).wait());
    return out;
}

TEST(FloodPool, SameOutputsAtEveryThreadCount) {
    const auto batch = plan_batch(24);
    std::vector<fp::PlanOutput> inline_out;
    for (const auto& in : batch) inline_out.push_back(fp::compute(in));
    std::size_t with_path = 0;
    for (const auto& o : inline_out) with_path += o.path ? 1 : 0;
    EXPECT_GT(with_path, batch.size() / 2);

    for (const std::uint32_t n : {0u, 1u, 3u, 7u}) {
        fp::set_threads(n);
        EXPECT_EQ(fp::active_threads(), std::min(n, fp::size_limit()));
        EXPECT_EQ(pooled(batch), inline_out) << n << " threads";
    }
    fp::set_threads(0);
}

TEST(FloodPool, PatchedMasksPlanAsTheirFullMasks) {
    const auto open = plan_batch(12);
    std::vector<fp::PlanInput> full = open;
    std::vector<fp::PlanInput> patched;
    std::uint32_t r = 777;
    const auto next = [&r] {
        r = r * 1103515245u + 12345u;
        return (r >> 16) & 0x7FFF;
    };
    for (fp::PlanInput& in : full) {
        for (int k = 0; k < 3000; ++k) {
            in.mask[next() % 40000] = static_cast<std::uint16_t>(k % 3 == 0 ? 0 : 1 + next() % 40);
        }
        fp::PlanInput p = in;
        p.mask.clear();
        p.mask_patch.emplace();
        for (std::uint32_t i = 0; i < in.mask.size(); ++i) {
            if (in.mask[i] != 1) p.mask_patch->push_back({i, in.mask[i]});
        }
        EXPECT_EQ(p.full_mask(), in.mask);
        EXPECT_EQ(p, in);
        patched.push_back(std::move(p));
    }
    std::vector<fp::PlanOutput> expected;
    std::size_t masked = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        expected.push_back(fp::compute(full[i]));
        masked += expected.back() == fp::compute(open[i]) ? 0 : 1;
    }
    EXPECT_GT(masked, 0u);
    // Twice over on one thread: no plan's tiles stay for the next.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < patched.size(); ++i) {
            EXPECT_EQ(fp::compute(patched[i]), expected[i]) << i;
        }
    }
    fp::set_threads(3);
    EXPECT_EQ(pooled(patched), expected);
    fp::set_threads(0);
}

TEST(FloodPool, WaitersComputeWhatWorkersLeave) {
    const auto batch = plan_batch(12);
    std::vector<fp::PlanOutput> expected;
    for (const auto& in : batch) expected.push_back(fp::compute(in));

    // Waited at once, before a worker may have woken.
    fp::set_threads(7);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        EXPECT_EQ(fp::dispatch(batch[i]).wait(), expected[i]);
    }

    // Parked: the queued jobs are computed by their waiters.
    std::vector<fp::Ticket> tickets;
    for (const auto& in : batch) tickets.push_back(fp::dispatch(in));
    fp::set_threads(0);
    EXPECT_EQ(fp::active_threads(), 0u);
    for (std::size_t i = 0; i < batch.size(); ++i)
        EXPECT_EQ(std::move(tickets[i]).wait(), expected[i]);
    // With no active worker nothing is pooled; small maps never are.
    EXPECT_FALSE(fp::dispatch(batch[0]).pooled());
    fp::set_threads(7);
    fp::PlanInput small;
    small.map = MapShape{Grid::Square, 100, 100};
    small.costs.assign(10000, 1);
    small.mask.assign(10000, 1);
    EXPECT_FALSE(fp::dispatch(small).pooled());
    if (fp::size_limit() > 0) {
        EXPECT_TRUE(fp::dispatch(batch[0]).pooled());
    }
    fp::set_threads(0);
}

// Waits up to ten seconds for `done`.
template <class F>
bool eventually(F&& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(FloodPool, HeldJobsAreTheirWaitersUntilReleased) {
    const auto batch = plan_batch(8);
    std::vector<fp::PlanOutput> expected;
    for (const auto& in : batch) expected.push_back(fp::compute(in));
    fp::set_threads(3);
    // Never released: the waiter computes it rather than waiting on a
    // worker that never sees it.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        fp::Ticket t = fp::dispatch(batch[i], true);
        EXPECT_EQ(t.held_back(), fp::size_limit() > 0);
        EXPECT_EQ(std::move(t).wait(), expected[i]) << i;
    }
    // Released, the workers take them; a release after another is nothing.
    std::vector<fp::Ticket> tickets;
    for (const auto& in : batch) tickets.push_back(fp::dispatch(in, true));
    for (auto& t : tickets) {
        t.release();
        EXPECT_FALSE(t.held_back());
        t.release();
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        EXPECT_EQ(std::move(tickets[i]).wait(), expected[i]) << i;
    }
    fp::set_threads(0);
}

TEST(FloodPool, IdleWorkersSleep) {
    if (fp::size_limit() == 0) GTEST_SKIP() << "no workers on this machine";
    const auto batch = plan_batch(6);
    fp::set_threads(3);
    const std::uint32_t three = fp::active_threads();  // fewer on a small machine
    for (const std::uint32_t active : {three, 1u}) {
        fp::set_threads(active);
        EXPECT_EQ(pooled(batch).size(), batch.size());
        // Out of jobs, every started worker ends asleep: the active ones on
        // the queue, the others on the active count.
        EXPECT_TRUE(eventually([&] {
            return fp::watching_threads() == 0 && fp::sleeping_threads() == active;
        })) << active
            << " active";
        // Asleep, they take no processor time, however long nothing comes.
        const auto before = ai_test::planners_time();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_LT(ai_test::planners_time() - before, std::chrono::milliseconds(5))
            << active << " active";
        // And they wake for the next job.
        EXPECT_EQ(pooled(batch).size(), batch.size());
    }
    fp::set_threads(0);
}

TEST(FloodPool, FailureRethrownOnTheWaiter) {
    auto batch = plan_batch(6);
    fp::PlanInput broken = batch[0];
    broken.costs.resize(10);  // shorter than the map
    fp::set_threads(1);
    std::vector<fp::Ticket> tickets;
    tickets.push_back(fp::dispatch(broken));
    for (const auto& in : batch) tickets.push_back(fp::dispatch(in));
    EXPECT_THROW(std::move(tickets[0]).wait(), base::Panic);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        EXPECT_EQ(std::move(tickets[i + 1]).wait(), fp::compute(batch[i]));
    }
    // The worker goes on after a failure.
    EXPECT_EQ(pooled(batch).size(), batch.size());
    fp::set_threads(0);
}

}  // namespace

namespace {

// The least nonzero combined cost, tile by tile.
std::uint32_t least_by_tiles(const std::vector<std::uint16_t>& costs,
                             const std::vector<std::uint16_t>& mask) {
    std::uint32_t least = 0xFFFF;
    for (std::size_t i = 0; i < costs.size(); ++i) {
        const auto p = static_cast<std::uint16_t>(std::uint32_t{costs[i]} * mask[i]);
        if (p != 0) least = std::min<std::uint32_t>(least, p);
    }
    return least;
}

TEST(FloodPool, LayerFloorsAndPatchedLeastCosts) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> costs;
        std::vector<fp::MaskCell> patch;
        bool told;  // whether the floor and patch tell the least cost
    };
    const std::vector<Case> cases{
        {"a floor tile left open", {0, 5, 3, 5, 3, 7}, {{2, 0}, {1, 9}}, true},
        {"every floor tile closed", {0, 5, 3, 5, 3, 7}, {{2, 0}, {4, 0}}, true},
        {"a patched product wrapping below the floor", {5, 5, 3, 5}, {{0, 13108}}, true},
        {"a patched product wrapping to 0", {4, 5, 3, 5}, {{0, 16384}, {2, 0}}, true},
        {"every tile closed", {0, 2, 0, 2}, {{1, 0}, {3, 0}}, true},
        {"the four least costs closed, a fifth beyond",
         {1, 2, 3, 4, 9},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
         false},
        {"a tile patched twice", {5, 3, 5}, {{1, 0}, {1, 2}}, false},
        {"patch indices beyond the map", {5, 3, 5}, {{1, 0}, {7, 0}}, true},
    };
    for (const Case& c : cases) {
        const fp::LayerFloor floor = fp::floor_of(c.costs);
        EXPECT_EQ(floor.tiles, c.costs.size()) << c.name;
        std::vector<std::uint16_t> mask(c.costs.size(), 1);
        for (const fp::MaskCell& cell : c.patch) {
            if (cell.index < mask.size()) mask[cell.index] = cell.value;
        }
        const auto got = fp::patched_least(floor, c.costs, mask, c.patch);
        if (c.told) {
            EXPECT_EQ(got, std::optional<std::uint32_t>(least_by_tiles(c.costs, mask))) << c.name;
        } else {
            EXPECT_EQ(got, std::nullopt) << c.name;
        }
        // Nothing stays marked for the next patch.
        EXPECT_EQ(
            fp::patched_least(floor, c.costs, std::vector<std::uint16_t>(c.costs.size(), 1), {}),
            std::optional<std::uint32_t>(
                least_by_tiles(c.costs, std::vector<std::uint16_t>(c.costs.size(), 1))))
            << c.name;
    }

    // The floor keeps the four least costs in order with their counts.
    const fp::LayerFloor f =
        fp::floor_of(std::vector<std::uint16_t>{9, 0, 4, 7, 4, 2, 8, 7, 12, 2, 4});
    ASSERT_EQ(f.kinds, 4u);
    const std::vector<std::pair<std::uint16_t, std::size_t>> want{{2, 2}, {4, 3}, {7, 2}, {8, 1}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(f.least[k].cost, want[k].first) << k;
        EXPECT_EQ(f.least[k].tiles, want[k].second) << k;
    }

    // The common cost: the dearest of those at most 48 tiles undercut, with
    // the tiles below it.
    struct Common {
        const char* name;
        std::vector<std::uint16_t> costs;
        std::uint16_t common;
        std::vector<std::uint32_t> below;
    };
    std::vector<std::uint16_t> villages(4000, 5);
    for (std::uint32_t k = 0; k < 40; ++k) villages[k * 97] = 3;
    villages[5] = 0;
    std::vector<std::uint32_t> village_tiles;
    for (std::uint32_t k = 0; k < 40; ++k) village_tiles.push_back(k * 97);
    std::vector<std::uint16_t> crowd(4000, 5);
    for (std::uint32_t k = 0; k < 49; ++k) crowd[k * 7] = 3;
    const std::vector<Common> commons{
        {"four kinds, few tiles", {9, 0, 4, 7, 4, 2, 8, 7, 12, 2, 4}, 8, {2, 3, 4, 5, 7, 9, 10}},
        {"one kind", {0, 6, 6, 0, 6}, 6, {}},
        {"every tile closed", {0, 0}, 0, {}},
        {"forty cheaper tiles", villages, 5, village_tiles},
        {"too many cheaper tiles", crowd, 3, {}},
    };
    for (const Common& c : commons) {
        const fp::LayerFloor floor = fp::floor_of(c.costs);
        EXPECT_EQ(floor.common, c.common) << c.name;
        EXPECT_EQ(floor.below ? *floor.below : std::vector<std::uint32_t>{}, c.below) << c.name;
    }
}

// A plan on a known layer floor with a patched mask plans as without it.
TEST(FloodPool, PlansOnALayerFloorAsWithout) {
    const auto open = plan_batch(8);
    std::uint32_t r = 4242;
    const auto next = [&r] {
        r = r * 1103515245u + 12345u;
        return (r >> 16) & 0x7FFF;
    };
    for (std::size_t i = 0; i < open.size(); ++i) {
        fp::PlanInput in = open[i];
        in.mask_patch.emplace();
        // Every cheapest tile of half the plans closed or dearer.
        for (std::uint32_t t = 0; t < in.costs.size(); ++t) {
            if (i % 2 == 0 && in.costs[t] == 1 &&
                Tile{static_cast<std::int32_t>(t % 200), static_cast<std::int32_t>(t / 200)} !=
                    in.start) {
                in.mask_patch->push_back({t, static_cast<std::uint16_t>(next() % 3)});
            }
        }
        for (int k = 0; k < 200; ++k) {
            const std::uint32_t t = next() % 40000;
            if (in.costs[t] != 1)
                in.mask_patch->push_back({t, static_cast<std::uint16_t>(2 + next() % 9)});
        }
        in.mask.clear();
        const fp::PlanOutput want = fp::compute(in);
        in.floor = fp::floor_of(in.costs);
        EXPECT_EQ(fp::compute(in), want) << i;
    }
}

}  // namespace
