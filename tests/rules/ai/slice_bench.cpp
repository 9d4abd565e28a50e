// One game day of the world AI (48 half-hour slices with the midnight) on a
// 256 by 256 map with a hundred armies and forty places, at planner requests
// of 0 (inline, the yardstick), 1, 2 and 4 workers; and the same day with
// armies that walk without planning, where the workers have nothing to do
// and should use no processor time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "day_world.h"
#include "rules/ai/pool/flood_pool.h"
#include "rules/day/wait.h"
#include "rules/map/flood.h"
#include "thread_time.h"

namespace {

using namespace ai_test;

// The workers' processor time per day, in milliseconds.
benchmark::Counter planners_ms(std::chrono::nanoseconds used) {
    return benchmark::Counter(std::chrono::duration<double, std::milli>(used).count(),
                              benchmark::Counter::kAvgIterations);
}

void BM_AiDay(benchmark::State& state) {
    const rules::game::Game start = day_world();
    rules::ai::flood_pool::fix_slice_request(static_cast<std::uint32_t>(state.range(0)));
    const auto planners_before = planners_time();
    const rules::map::FloodScratch& here = rules::map::SCRATCH.slot();
    const std::uint32_t replays = here.replays;
    const std::uint32_t unguided = here.unguided;
    for (auto _ : state) {
        rules::game::Game g = start;
        std::vector<rules::game::Event> events;
        rules::game::pass_time(g, 1440, events);
        benchmark::DoNotOptimize(g.world.armies.data());
    }
    rules::ai::flood_pool::fix_slice_request(std::nullopt);
    state.counters["slices"] = 48;
    state.counters["planners_ms"] = planners_ms(planners_time() - planners_before);
    // The descents of this thread that the guided search left to a flood.
    const auto per_day = [&](std::uint32_t now, std::uint32_t was) {
        return benchmark::Counter(static_cast<double>(now - was),
                                  benchmark::Counter::kAvgIterations);
    };
    state.counters["unguided"] = per_day(here.unguided, unguided);
    state.counters["replays"] = per_day(here.replays, replays);
}
BENCHMARK(BM_AiDay)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);

// The day world's armies walk to and fro along long paths with no need to
// plan: the day's AI runs with the pool active but handed nothing.
void BM_AiDayWithoutPlans(benchmark::State& state) {
    rules::game::Game start = day_world();
    for (rules::world::Army& a : start.world.armies) {
        const rules::map::Tile t = a.tile(start.world.map);
        a.path.clear();
        for (int k = 0; k < 4000; ++k) a.path.emplace_back(t.x + (k % 2 == 0 ? 1 : 0), t.y);
        a.mind.countdown = 1 << 30;
    }
    rules::ai::flood_pool::fix_slice_request(static_cast<std::uint32_t>(state.range(0)));
    // The pool started, as a day with plans would leave it.
    rules::ai::flood_pool::set_threads(static_cast<std::uint32_t>(state.range(0)));
    {
        rules::ai::flood_pool::PlanInput in;
        in.map = rules::ai::MapShape{rules::map::Grid::Square, 256, 256};
        in.costs.assign(in.map.tile_count(), 1);
        in.mask.assign(in.map.tile_count(), 1);
        in.seeds = {{9, 9, 1}};
        benchmark::DoNotOptimize(rules::ai::flood_pool::dispatch(std::move(in)).wait());
    }
    const auto planners_before = planners_time();
    std::uint64_t plans = 0;
    for (auto _ : state) {
        rules::game::Game g = start;
        std::vector<rules::game::Event> events;
        rules::game::pass_time(g, 1440, events);
        plans += g.ai_stats.paths - start.ai_stats.paths;
        benchmark::DoNotOptimize(g.world.armies.data());
    }
    rules::ai::flood_pool::fix_slice_request(std::nullopt);
    rules::ai::flood_pool::set_threads(0);
    state.counters["plans"] =
        benchmark::Counter(static_cast<double>(plans), benchmark::Counter::kAvgIterations);
    state.counters["planners_ms"] = planners_ms(planners_time() - planners_before);
}
BENCHMARK(BM_AiDayWithoutPlans)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
