// The flow field of a generated 1024 x 1024 map of rivers and lakes against
// one plain 8-neighbour breadth-first search of the same map (the
// yardstick), in the same run; the goal is within five times the search.
#include <benchmark/benchmark.h>

#include "rules/map/flow.h"
#include "rules/map/river_map.h"

namespace {

void BM_PlainSearch(benchmark::State& state) {
    const river_map::PlainSearch search;
    for (auto _ : state) {
        auto d = search.run();
        benchmark::DoNotOptimize(d);
    }
}

void BM_FlowField(benchmark::State& state) {
    const auto& map = river_map::river_map();
    for (auto _ : state) {
        auto f = rules::flow::flow_field(map);
        benchmark::DoNotOptimize(f);
    }
}

BENCHMARK(BM_PlainSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowField)->Unit(benchmark::kMillisecond);

}  // namespace
