// The bank distance with the wide water of the generated 1024 x 1024 map of
// rivers and lakes that the flow field is measured on, against one plain
// 8-neighbour breadth-first search of the same map (the yardstick), in the
// same run; the goal is within three times the search.
#include <benchmark/benchmark.h>

#include "rules/map/river_map.h"
#include "ui/map/ground/water.h"

namespace {

void BM_WaterPlainSearch(benchmark::State& state) {
    const river_map::PlainSearch search;
    for (auto _ : state) {
        auto d = search.run();
        benchmark::DoNotOptimize(d);
    }
}

void BM_BankDistanceWideWater(benchmark::State& state) {
    const auto& map = river_map::river_map();
    for (auto _ : state) {
        auto bank = ui::water::bank_distance(map.codes, river_map::SIDE, river_map::SIDE);
        auto wide = ui::water::wide_water(bank, river_map::SIDE, river_map::SIDE);
        benchmark::DoNotOptimize(bank);
        benchmark::DoNotOptimize(wide);
    }
}

BENCHMARK(BM_WaterPlainSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankDistanceWideWater)->Unit(benchmark::kMillisecond);

}  // namespace
