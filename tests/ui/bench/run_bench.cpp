// The performance test's own cost: the step after a measured frame against
// what it must at least do (one clock reading and one sample appended), in
// one run; and the statistics of a 7,200-frame cell.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "ui/bench/run.h"
#include "ui/core/game_slot.h"

namespace run_bench {

namespace bench = ui::bench;

// An app the measuring step never reaches into.
struct QuietApp : bench::Port {
    bool install() const override { return true; }
    const std::vector<ui::ScenarioEntry>& scenarios() const override { return list; }
    // An empty pointer will do, because the measuring step never asks for the content.
    std::shared_ptr<const rules::content::Content> content() const override { return {}; }
    // The port hands out references, so the objects behind them are members that live as long as
    // the app.
    ui::audio::Settings& settings() override { return settings_; }
    ui::GameSlot& game() override { return game_; }
    std::deque<ui::dialog::Dialog>& dialogs() override { return dialogs_; }
    std::optional<std::string>& notice() override { return notice_; }
    ui::Screen& screen() override { return screen_; }
    void open_map_view() override {}
    std::optional<bench::PanPath> pan_path() override { return std::nullopt; }
    void pan_look(float, float) override {}
    std::string gpu() const override { return "bench"; }
    std::array<float, 2> window_size() const override { return {1280, 800}; }
    std::vector<std::string> header_lines(const ui::audio::Settings&) const override { return {}; }
    void from_file_finished(const ui::bench_autorun::Outcome&) override {}
    std::vector<ui::ScenarioEntry> list;
    ui::audio::Settings settings_;
    ui::GameSlot game_;
    std::deque<ui::dialog::Dialog> dialogs_;
    std::optional<std::string> notice_;
    ui::Screen screen_;
};

// Puts a run straight into its measuring stage, so neither opening a map nor settling is part of
// the timed loop.
void BM_AfterFrameMeasuring(benchmark::State& state) {
    QuietApp app;
    auto run = std::make_unique<bench::Run>();
    run->cells = bench::cells(false, false);
    run->stage = bench::StageMeasuring{};
    // Measuring time counts from here, on the real clock.
    run->stage_since = bench::Clock::now();
    // Ownership moves to the global state, so the run must be filled in before this call and not
    // touched through the local pointer after it.
    bench::put_run(std::move(run));
    // Fixed durations stand for a frame; nothing is drawn, so the loop times the bookkeeping
    // alone.
    const auto cpu = std::chrono::microseconds(8200);
    const auto frame = std::chrono::microseconds(16700);
    for (auto _ : state) bench::after_frame(app, cpu, frame);
    // Drops the global run, which would otherwise outlive the app and stay in place for the next
    // benchmark.
    bench::put_state(bench::State{bench::Idle{}});
}
BENCHMARK(BM_AfterFrameMeasuring);

// The vector grows throughout the loop, so the cost of its occasional reallocation is spread over
// the iterations.
void BM_ClockAndPushYardstick(benchmark::State& state) {
    std::vector<bench::Sample> samples;
    float x = 0.0f;
    for (auto _ : state) {
        const auto t = bench::Clock::now();
        // Without this the unused clock reading could be optimized away.
        benchmark::DoNotOptimize(t);
        samples.push_back({x, x + 1.0f});
        x += 1.0f;
    }
    // Makes the stored samples count as used, so the appends cannot be dropped.
    benchmark::DoNotOptimize(samples.data());
}
BENCHMARK(BM_ClockAndPushYardstick);

void BM_Stats7200(benchmark::State& state) {
    std::vector<bench::Sample> samples;
    for (std::size_t k = 0; k < 7200; ++k) {
        // 7 and 13 share no factor, so the values step through all 13 remainders out of order:
        // 14.0, 16.8, 14.4 and so on up to 18.8 ms. The statistics therefore get unsorted input
        // with many equal values.
        const float f = float((7 * k) % 13) * 0.4f + 14.0f;
        samples.push_back({0.4f * f, f});
    }
    // The samples are built before the loop, so their making is not timed.
    for (auto _ : state) {
        auto s = bench::stats(samples, samples.size(), 12.0, 1200.0f, 540.0f);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Stats7200);

}  // namespace run_bench
