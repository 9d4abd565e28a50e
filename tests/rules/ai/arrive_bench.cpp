// One game day of the world AI as in the day benchmark (256 by 256 map, a
// hundred armies), with towns, villages, markets and castles with barracks
// that the armies stand in, trade at and hire from, and armies of friendly
// and hostile factions; planner requests of 0 (inline, the yardstick), 1, 2
// and 4 workers.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "day_world.h"
#include "rules/ai/pool/flood_pool.h"
#include "rules/day/wait.h"

namespace {

using namespace ai_test;

void BM_AiDayBuilt(benchmark::State& state) {
    const rules::game::Game start = built_world();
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
BENCHMARK(BM_AiDayBuilt)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
