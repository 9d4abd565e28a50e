// The contiguous magic wand on a uniform 800 x 800 map against a plain
// breadth-first search of the same grid in the same run. Goal: the wand
// within 2x the plain search.
#include <benchmark/benchmark.h>

#include <deque>

#include "studio/select.h"

namespace {

constexpr std::uint32_t SIDE = 800;

const std::vector<std::uint8_t>& uniform() {
    static const std::vector<std::uint8_t> codes(std::size_t{SIDE} * SIDE, 6);
    return codes;
}

void BM_PlainBfs(benchmark::State& state) {
    const auto& codes = uniform();
    for (auto _ : state) {
        std::vector<bool> seen(codes.size(), false);
        std::deque<std::uint32_t> queue{0};
        seen[0] = true;
        std::size_t reached = 0;
        while (!queue.empty()) {
            const std::uint32_t i = queue.front();
            queue.pop_front();
            ++reached;
            const std::uint32_t x = i % SIDE, y = i / SIDE;
            const auto offer = [&](std::uint32_t j) {
                if (!seen[j] && codes[j] == codes[i]) {
                    seen[j] = true;
                    queue.push_back(j);
                }
            };
            if (x > 0) offer(i - 1);
            if (x + 1 < SIDE) offer(i + 1);
            if (y > 0) offer(i - SIDE);
            if (y + 1 < SIDE) offer(i + SIDE);
        }
        benchmark::DoNotOptimize(reached);
    }
}
BENCHMARK(BM_PlainBfs)->Unit(benchmark::kMillisecond);

void BM_Wand(benchmark::State& state) {
    const auto& codes = uniform();
    for (auto _ : state) {
        auto mask = studio::select::Mask::of_wand(codes, SIDE, SIDE, 400, 400, true);
        benchmark::DoNotOptimize(mask.cells.data());
    }
}
BENCHMARK(BM_Wand)->Unit(benchmark::kMillisecond);

}  // namespace
