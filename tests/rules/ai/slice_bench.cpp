// One game day of the world AI (48 half-hour slices with the midnight) on a
// 256 by 256 map with a hundred armies and forty places, at planner requests
// of 0 (inline, the yardstick), 1, 2 and 4 workers.
#include <benchmark/benchmark.h>

#include <vector>

#include "day_world.h"
#include "rules/ai/flood_pool.h"
#include "rules/game/wait.h"
#include "rules/map/flood.h"

namespace {

using namespace ai_test;

void BM_AiDay(benchmark::State& state) {
    const rules::game::Game start = day_world();
    rules::ai::flood_pool::fix_slice_request(static_cast<std::uint32_t>(state.range(0)));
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
    // The descents of this thread that the guided search left to a flood.
    const auto per_day = [&](std::uint32_t now, std::uint32_t was) {
        return benchmark::Counter(static_cast<double>(now - was),
                                  benchmark::Counter::kAvgIterations);
    };
    state.counters["unguided"] = per_day(here.unguided, unguided);
    state.counters["replays"] = per_day(here.replays, replays);
}
BENCHMARK(BM_AiDay)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
