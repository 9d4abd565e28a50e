// The flow field of a generated 1024 x 1024 map of rivers and lakes against
// one plain 8-neighbour breadth-first search of the same map (the
// yardstick), in the same run; the goal is within five times the search.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "rules/map/flow.h"

namespace {

constexpr std::int32_t SIDE = 1024;

const rules::map::TileMap& river_map() {
    static const rules::map::TileMap map = [] {
        std::vector<std::uint8_t> codes(static_cast<std::size_t>(SIDE) * SIDE, 5);
        const auto wet = [&](std::int32_t x, std::int32_t y) {
            if (x >= 0 && y >= 0 && x < SIDE && y < SIDE) codes[x + y * SIDE] = 1;
        };
        // Lakes on a grid, rivers winding between them, some closed off.
        for (std::int32_t cy = 40; cy < SIDE; cy += 128)
            for (std::int32_t cx = 40; cx < SIDE; cx += 128)
                for (std::int32_t y = -20; y <= 20; ++y)
                    for (std::int32_t x = -20; x <= 20; ++x)
                        if (x * x + y * y <= 400) wet(cx + x, cy + y);
        std::uint32_t seed = 12345;
        for (std::int32_t r = 0; r < 200; ++r) {
            seed = seed * 1664525u + 1013904223u;
            std::int32_t x = static_cast<std::int32_t>(seed >> 22);
            seed = seed * 1664525u + 1013904223u;
            std::int32_t y = static_cast<std::int32_t>(seed >> 22);
            for (std::int32_t step = 0; step < 300; ++step) {
                wet(x, y);
                seed = seed * 1664525u + 1013904223u;
                x += static_cast<std::int32_t>(seed >> 31) == 0 ? 1 : 0;
                y += static_cast<std::int32_t>((seed >> 29) & 3u) - 1;
            }
        }
        return rules::map::TileMap::from_codes(rules::map::Grid::Square, SIDE, SIDE,
                                               std::move(codes), {});
    }();
    return map;
}

void BM_PlainSearch(benchmark::State& state) {
    const auto& map = river_map();
    std::vector<std::uint8_t> wet(map.codes.size());
    std::vector<std::uint32_t> sources;
    for (std::size_t i = 0; i < wet.size(); ++i) {
        wet[i] = map.codes[i] <= 2 ? 1 : 0;
        if (wet[i] && i < SIDE) sources.push_back(static_cast<std::uint32_t>(i));
    }
    sources.push_back(0);
    const std::vector<std::uint8_t> everywhere(wet.size(), 1);
    for (auto _ : state) {
        auto d = rules::flow::distances(SIDE, SIDE, sources, everywhere);
        benchmark::DoNotOptimize(d);
    }
}

void BM_FlowField(benchmark::State& state) {
    const auto& map = river_map();
    for (auto _ : state) {
        auto f = rules::flow::flow_field(map);
        benchmark::DoNotOptimize(f);
    }
}

BENCHMARK(BM_PlainSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowField)->Unit(benchmark::kMillisecond);

}  // namespace
