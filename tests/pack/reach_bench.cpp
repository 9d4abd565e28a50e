// unreached on a 200 × 200 foot map with 255 army sites walked from 40
// distinct starts, against a plain breadth-first fill of the same cost grid
// from each start (goal: at most 1.3×).
#include <benchmark/benchmark.h>

#include <vector>

#include "pack/reach/reach.h"

namespace {
namespace reach_bench {

constexpr std::int32_t SIDE = 200;

// Land with a few long walls of water, each with a gap.
const rules::map::TileMap& tiles() {
    // Built once, on the first call. Both benchmarks call tiles() before their timed loop, so
    // building the map is not measured.
    static const rules::map::TileMap map = [] {
        std::vector<std::uint8_t> codes(SIDE * SIDE, 6);
        // Walls stand at x = 20, 60, 100, 140 and 180, each one cell thick. The gap shifts from
        // wall to wall (20 * 7 = 140, 60 * 7 % 200 = 20), so a fill must wind up and down to cross
        // the map.
        for (std::int32_t wall = 20; wall < SIDE; wall += 40)
            for (std::int32_t y = 0; y < SIDE; ++y)
                if (y != (wall * 7) % SIDE) codes[static_cast<std::size_t>(y * SIDE + wall)] = 1;
        return rules::map::TileMap::from_codes(rules::map::Grid::Square, SIDE, SIDE,
                                               std::move(codes), {});
    }();
    return map;
}

const std::vector<pack::reach::Site>& sites() {
    static const std::vector<pack::reach::Site> list = [] {
        std::vector<pack::reach::Site> out;
        for (std::int32_t i = 0; i < 255; ++i) {
            pack::reach::Site s;
            s.label = "army";
            // Some places fall inside a wall: i = 60 gives (20, 60), while that wall's gap is at y
            // = 140. Being exact, such sites stay unreached and the result is not empty.
            s.place = pack::reach::Cell{(i * 37) % SIDE, (i * 91) % SIDE};
            // The 40 distinct starts. Their x ends in 1 or 6, so none stands in a wall.
            // BM_PlainFills repeats this formula, and the two must change together.
            s.origin = pack::reach::Cell{(i % 40) * 5 + 1, (i % 40) * 3 + 7};
            s.exact = true;
            out.push_back(std::move(s));
        }
        return out;
    }();
    return list;
}

void BM_Unreached(benchmark::State& state) {
    const auto& map = tiles();
    const auto& list = sites();
    for (auto _ : state) {
        auto out = pack::reach::unreached(map, {1, 1}, list);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Unreached)->Unit(benchmark::kMillisecond);

// The yardstick: one plain fill of the cost grid per distinct start.
void BM_PlainFills(benchmark::State& state) {
    const auto& map = tiles();
    std::vector<std::uint8_t> marks(SIDE * SIDE);
    std::vector<std::int32_t> queue(SIDE * SIDE);
    for (auto _ : state) {
        for (std::int32_t k = 0; k < 40; ++k) {
            std::fill(marks.begin(), marks.end(), 0);
            std::size_t head = 0, tail = 0;
            const std::int32_t start = (k * 3 + 7) * SIDE + k * 5 + 1;
            marks[static_cast<std::size_t>(start)] = 1;
            queue[tail++] = start;
            while (head < tail) {
                const std::int32_t at = queue[head++], x = at % SIDE, y = at / SIDE;
                for (std::int32_t dy = -1; dy <= 1; ++dy)
                    for (std::int32_t dx = -1; dx <= 1; ++dx) {
                        const std::int32_t nx = x + dx, ny = y + dy;
                        // The range test must come before the index: from (0, 5) a step left would
                        // give 999, which is cell (199, 4).
                        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= SIDE || ny >= SIDE)
                            continue;
                        const auto n = static_cast<std::size_t>(ny * SIDE + nx);
                        if (marks[n] || map.costs[n] == 0) continue;
                        // Marking before queueing lets each cell in at most once per fill, so SIDE
                        // * SIDE slots are enough.
                        marks[n] = 1;
                        queue[tail++] = static_cast<std::int32_t>(n);
                    }
            }
            benchmark::DoNotOptimize(marks.data());
        }
    }
}
BENCHMARK(BM_PlainFills)->Unit(benchmark::kMillisecond);

}  // namespace reach_bench
}  // namespace
