// Cutting a 200 × 200 sprite of 40 regions into cards (32 merges down to
// eight, each recomputing the statistics and the adjacency), beside one
// such recomputation alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "depth/cut.h"
#include "ka/gfx.h"

namespace {

constexpr std::uint32_t CUT_SIDE = 200;

struct Sprite {
    ka::gfx::Image img;
    std::vector<float> depth;
};

// 8 × 5 tiles of 25 × 40 pixels on five depth levels, no two neighbours on
// the same level, each tile gently sloped; a transparent notch in every tile.
const Sprite& sprite() {
    static const Sprite s = [] {
        Sprite out;
        out.img.width = CUT_SIDE;
        out.img.height = CUT_SIDE;
        out.img.rgba.assign(CUT_SIDE * CUT_SIDE * 4, 200);
        out.depth.resize(CUT_SIDE * CUT_SIDE);
        for (std::uint32_t y = 0; y < CUT_SIDE; ++y) {
            for (std::uint32_t x = 0; x < CUT_SIDE; ++x) {
                const std::uint32_t i = x / 25;
                const std::uint32_t j = y / 40;
                const std::uint32_t level = (i + 2 * j) % 5;
                const std::size_t p = std::size_t{y} * CUT_SIDE + x;
                out.depth[p] =
                    0.25f * static_cast<float>(level) + 0.001f * static_cast<float>(y % 40);
                out.img.rgba[4 * p + 3] = (x % 25 < 4 && y % 40 < 4) ? 0 : 255;
            }
        }
        return out;
    }();
    return s;
}

void BM_CutSprite(benchmark::State& state) {
    const Sprite& s = sprite();
    std::size_t made = 0;
    for (auto _ : state) {
        auto cards = depth::cut::cut(s.img, s.depth);
        made = cards.size();
        benchmark::DoNotOptimize(cards);
    }
    state.counters["cards"] = static_cast<double>(made);
}
BENCHMARK(BM_CutSprite)->Unit(benchmark::kMillisecond);

// Yardstick: the statistics and adjacency of the 40 regions, once.
void BM_RegionStatsYardstick(benchmark::State& state) {
    const Sprite& s = sprite();
    std::vector<std::int32_t> labels(CUT_SIDE * CUT_SIDE);
    for (std::uint32_t p = 0; p < CUT_SIDE * CUT_SIDE; ++p) {
        labels[p] = s.img.rgba[4 * p + 3] == 0
                        ? -1
                        : static_cast<std::int32_t>((p % CUT_SIDE) / 25 + 8 * (p / CUT_SIDE / 40));
    }
    for (auto _ : state) {
        auto stats = depth::cut::stats(labels, s.depth, CUT_SIDE, 40);
        auto pairs = depth::cut::adjacency(labels, CUT_SIDE, CUT_SIDE);
        benchmark::DoNotOptimize(stats);
        benchmark::DoNotOptimize(pairs);
    }
}
BENCHMARK(BM_RegionStatsYardstick)->Unit(benchmark::kMillisecond);

}  // namespace
