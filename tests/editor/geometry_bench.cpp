// The flood fill over a uniform 800 × 800 map (the largest the editor
// makes), beside a plain breadth-first walk of the same grid that lists the
// cells in the order it meets them.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/geometry.h"

namespace {

constexpr std::uint32_t SIDE = 800;

const std::vector<std::uint8_t>& uniform_map() {
    static const std::vector<std::uint8_t> terrain(std::size_t{SIDE} * SIDE, 6);
    return terrain;
}

void BM_FloodRegionUniform800(benchmark::State& state) {
    const auto& terrain = uniform_map();
    std::size_t cells = 0;
    for (auto _ : state) {
        auto region = editor::geometry::flood_region(terrain, SIDE, SIDE, SIDE / 2, SIDE / 2);
        cells = region.size();
        benchmark::DoNotOptimize(region);
    }
    state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_FloodRegionUniform800)->Unit(benchmark::kMillisecond);

// Yardstick: a breadth-first walk from the same cell with a queue and a
// visited mark per cell.
void BM_PlainBfsYardstick(benchmark::State& state) {
    const auto& terrain = uniform_map();
    const std::size_t w = SIDE;
    const std::size_t n = terrain.size();
    std::size_t cells = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> seen(n, 0);
        std::vector<std::size_t> order;
        order.reserve(n);
        const std::size_t start = SIDE / 2 + std::size_t{SIDE / 2} * w;
        const std::uint8_t code = terrain[start];
        seen[start] = 1;
        order.push_back(start);
        for (std::size_t head = 0; head < order.size(); ++head) {
            const std::size_t i = order[head];
            const std::size_t x = i % w;
            auto visit = [&](std::size_t j) {
                if (!seen[j] && terrain[j] == code) {
                    seen[j] = 1;
                    order.push_back(j);
                }
            };
            if (x > 0) visit(i - 1);
            if (x + 1 < w) visit(i + 1);
            if (i >= w) visit(i - w);
            if (i + w < n) visit(i + w);
        }
        cells = order.size();
        benchmark::DoNotOptimize(order);
    }
    state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_PlainBfsYardstick)->Unit(benchmark::kMillisecond);

}  // namespace
