// One game day of the world AI (48 half-hour slices with the midnight) on a
// 256 by 256 map with a hundred armies and forty places, at planner requests
// of 0 (inline, the yardstick), 1, 2 and 4 workers.
#include <benchmark/benchmark.h>

#include <vector>

#include "day_world.h"
#include "rules/ai/flood_pool.h"
#include "rules/game/wait.h"

namespace {

using namespace ai_test;

void BM_AiDay(benchmark::State& state) {
    const rules::game::Game start = day_world();
    rules::ai::flood_pool::fix_slice_request(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        rules::game::Game g = start;
        std::vector<rules::game::Event> events;
        rules::game::pass_time(g, 1440, events);
        benchmark::DoNotOptimize(g.world.armies.data());
    }
    rules::ai::flood_pool::fix_slice_request(std::nullopt);
    state.counters["slices"] = 48;
}
BENCHMARK(BM_AiDay)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
