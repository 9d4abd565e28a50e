// The frame profiler's costs: `time` with profiling off against the bare
// work it wraps, and the per-frame and per-window work with profiling on.
#include <benchmark/benchmark.h>

#include <array>
#include <numeric>

#include "runtime/diag.h"
#include "runtime/frame_probe.h"

namespace {

namespace fp = frame_probe;

std::array<float, 64> values() {
    std::array<float, 64> v{};
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = 0.5f * static_cast<float>(i);
    return v;
}

float sum64(const std::array<float, 64>& v) {
    float s = 0;
    for (float x : v) s += x;
    return s;
}

// The yardstick: the closure alone.
void BM_Sum64Bare(benchmark::State& state) {
    diag::set_debug(false);
    auto v = values();
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        float s = [&] { return sum64(v); }();
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Sum64Bare);

// The same closure through `time` with profiling off.
void BM_Sum64TimedOff(benchmark::State& state) {
    diag::set_debug(false);
    if (diag::profiling()) {
        state.SkipWithError("profiling is on (MORVEK_PROFILE or the marker file)");
        return;
    }
    auto v = values();
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        float s = fp::time(fp::Stage::Tick, [&] { return sum64(v); });
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Sum64TimedOff);

fp::Instant still() {
    return fp::Instant{};
}

// 600 frames of one window with profiling on (the clock stands still, so the
// window stays open); a frame draws, times two stages and ends.
void BM_EndFrame600(benchmark::State& state) {
    diag::set_debug(true);
    fp::testing::set_clock(still);
    for (auto _ : state) {
        for (int i = 0; i < 600; ++i) {
            fp::draw(7, 400);
            fp::add(fp::Stage::ScreenBody, std::chrono::microseconds(800));
            fp::add(fp::Stage::HubPoll, std::chrono::microseconds(30));
            fp::set_screen("main menu");
            fp::end_frame(std::chrono::milliseconds(4), std::chrono::milliseconds(16));
        }
        state.PauseTiming();
        fp::STATE.slot().window_samples.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 600);
    fp::testing::set_clock(nullptr);
    diag::set_debug(false);
}
BENCHMARK(BM_EndFrame600)->Unit(benchmark::kMicrosecond);

// The summary lines of a 600-frame window of map, battle and menu frames.
void BM_SummaryLines600(benchmark::State& state) {
    std::vector<fp::Sample> samples(600);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        fp::Sample& s = samples[i];
        s.kind = static_cast<fp::FrameKind>(i % 6);
        s.view = static_cast<std::uint8_t>((i / 6) % 2);
        s.screen = i % 12 == 5 ? "hub" : "main menu";
        s.gpu_sampled = i % 97 == 0;
        s.work_ms = 4.0f + static_cast<float>(i % 13);
        s.total_ms = s.work_ms + 8.0f;
        for (std::size_t k = 0; k < fp::STAGES; ++k)
            s.stages[k] = static_cast<float>((i * 7 + k * 3) % 11) * 0.1f;
    }
    std::vector<fp::GpuRecord> gpu(100, fp::GpuRecord{fp::FrameKind::Walk, 1, 0.7f});
    for (auto _ : state) {
        auto lines = fp::summary_lines(10.0f, samples, gpu);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_SummaryLines600)->Unit(benchmark::kMicrosecond);

}  // namespace
