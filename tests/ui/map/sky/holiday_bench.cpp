// The garlands' light show over 10,000 bulbs a frame against 10,000
// `std::sin` calls of the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ui/map/sky/holiday.h"

namespace holiday_bench {

constexpr int BULBS = 10'000;

struct Bulb {
    std::uint8_t colour;
    std::uint8_t parity;
    float seed;
    float x;
};

// The same bulbs for both benchmarks, built outside the timed loops: four colours, two parities
// and x from 0 to 1279.
std::vector<Bulb> bulbs() {
    std::vector<Bulb> out;
    out.reserve(BULBS);
    for (int i = 0; i < BULBS; ++i) {
        // A large multiple of a sine, cut to its fraction below, scatters the seeds over 0 to 1
        // without a random generator, so each run gets the same ones.
        const float v = std::sin(static_cast<float>(i) * 12.9898f) * 43758.547f;
        out.push_back({static_cast<std::uint8_t>(i % 4), static_cast<std::uint8_t>(i % 2),
                       v - std::floor(v), static_cast<float>(i % 1280)});
    }
    return out;
}

void BM_GarlandShow(benchmark::State& state) {
    const auto all = bulbs();
    double t = 0.0;
    for (auto _ : state) {
        float sum = 0.0f;
        for (const Bulb& b : all) {
            const auto show = ui::holiday::garland_show(t, b.colour, b.parity, b.seed, b.x);
            sum += show->brightness + show->colour;
        }
        // The sum is handed over so that the compiler cannot drop the loop whose result is
        // otherwise unused.
        benchmark::DoNotOptimize(sum);
        // At 60 frames a second, 2,400 iterations pass through one 40 s programme.
        t += 1.0 / 60.0;  // through every mode over the run
    }
    state.SetItemsProcessed(state.iterations() * BULBS);
}
BENCHMARK(BM_GarlandShow);

// Does one sine per bulb over the same list, so the two items-per-second figures can be compared
// directly.
void BM_SinYardstick(benchmark::State& state) {
    const auto all = bulbs();
    double t = 0.0;
    for (auto _ : state) {
        double sum = 0.0;
        for (const Bulb& b : all) sum += std::sin(t + b.x);
        benchmark::DoNotOptimize(sum);
        t += 1.0 / 60.0;
    }
    state.SetItemsProcessed(state.iterations() * BULBS);
}
BENCHMARK(BM_SinYardstick);

}  // namespace holiday_bench
