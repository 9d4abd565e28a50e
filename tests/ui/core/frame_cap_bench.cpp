// The pacer at cap 60 over 120 empty frames on the real clock: the mean
// period against the 16.667 ms target and the worst lateness, beside a plain
// sleep of one period a frame measured the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ui/core/frame_cap.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int FRAMES = 120;
constexpr double TARGET_MS = 1000.0 / 60.0;

template <class Wait>
void frames(benchmark::State& state, Wait&& wait) {
    double mean = 0, worst = 0;
    for (auto _ : state) {
        Clock::time_point previous = wait();
        const Clock::time_point start = previous;
        double late = 0;
        for (int i = 0; i < FRAMES; ++i) {
            const Clock::time_point end = wait();
            const double ms = std::chrono::duration<double, std::milli>(end - previous).count();
            late = std::max(late, ms - TARGET_MS);
            previous = end;
        }
        mean = std::chrono::duration<double, std::milli>(previous - start).count() / FRAMES;
        worst = std::max(worst, late);
    }
    state.counters["mean_ms"] = mean;
    state.counters["target_ms"] = TARGET_MS;
    state.counters["worst_late_ms"] = worst;
}

void BM_PacerCap60(benchmark::State& state) {
    ui::frame_cap::Pacer pacer;
    frames(state, [&] { return pacer.pace(60, true); });
}
BENCHMARK(BM_PacerCap60)->Iterations(3)->Unit(benchmark::kMillisecond);

// Yardstick: sleep one period a frame.
void BM_SleepOnePeriod(benchmark::State& state) {
    frames(state, [] {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(TARGET_MS));
        return Clock::now();
    });
}
BENCHMARK(BM_SleepOnePeriod)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
