// The mist's costs beside the ground passes: each look drawn over the whole
// 1280 x 800 offscreen window (the billows with 3 sheets) from the demo map's
// size of fog, flushed and finished after the pass, against a screen blit of
// the same size in the same run; and the noise texture's bake on the
// processor. The counters give the median and the 90th percentile in ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gfx/gfx.h"
#include "rules/map/map.h"
#include "rules/world/world.h"
#include "ui/core/clock.h"
#include "ui/display/display_follow.h"
#include "ui/draw/render_cache.h"
#include "ui/map/ground/ground_bench_scene.h"
#include "ui/map/sky/mist.h"

namespace mist_bench {

constexpr int W = 1280;
constexpr int H = 800;
constexpr int FRAMES = 300;

bool window() {
    if (gfx::window_open()) return true;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gfx::WindowConfig config;
    config.width = W;
    config.height = H;
    config.hidden = true;
    config.resizable = false;
    return static_cast<bool>(gfx::open_window(config));
}

// The demo map's fog: explored in wandering patches, unexplored around.
gfx::Texture demo_fog() {
    const auto map = rules::map::TileMap::parse(rules::world::DEMO_MAP);
    const auto w = static_cast<std::uint32_t>(map.width);
    const auto h = static_cast<std::uint32_t>(map.height);
    std::vector<std::uint8_t> fog(std::size_t{w} * h * 4, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const float v = 0.5f + 0.5f * std::sin(0.21f * x) * std::cos(0.17f * y + 0.3f * x);
            fog[(std::size_t{y} * w + x) * 4 + 3] =
                static_cast<std::uint8_t>(std::clamp((v - 0.3f) * 2.0f, 0.0f, 1.0f) * 255.0f);
        }
    return gfx::Texture::make(w, h, fog, gfx::Filter::Linear);
}

enum class Look { Flat, Clouds, Billows, Blit };

void mist_pass(benchmark::State& state) {
    if (!window()) {
        state.SkipWithError("no window");
        return;
    }
    const auto look = static_cast<Look>(state.range(0));
    auto& sw = ui::display::map_switches();
    const auto saved = sw;
    sw.mist = look == Look::Flat     ? ui::mist::MistMode::Flat
              : look == Look::Clouds ? ui::mist::MistMode::Clouds
                                     : ui::mist::MistMode::Billows;
    const gfx::Texture fog = demo_fog();
    const gfx::Texture blit_source = gfx::Texture::make(W, H, {}, gfx::Filter::Nearest);
    // A view of 40 x 25 cells of the map's fog.
    const gfx::Rect source{10, 6, 40, 25};
    ground_bench::FrameTimes times;
    int i = 0;
    for (auto _ : state) {
        ui::clock::FRAMES = static_cast<std::uint64_t>(i);
        ++i;
        const auto start = std::chrono::steady_clock::now();
        if (look == Look::Blit) {
            ui::render_cache::blit_screen(blit_source);
        } else if (look == Look::Billows) {
            ui::mist::draw_billows(fog, {0, 0, float(W), float(H)}, source, 3.0f, {1, 1, 1});
        } else {
            ui::mist::draw(fog, {0, 0, float(W), float(H)}, source, {1, 1, 1});
        }
        gfx::flush();
        gfx::finish();
        const double spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        times.add(spent, i, false);
        state.SetIterationTime(spent / 1000.0);
        if (i % 30 == 0) gfx::next_frame();
    }
    sw = saved;
    ui::clock::FRAMES = 0;
    times.report(state, false);
}

// The mist clock follows the fixed step here, so that every run draws the
// same 300 frames.
void BM_MistPass(benchmark::State& state) {
    const bool shot = ui::clock::SHOT.load();
    const double step = ui::clock::STEP.load();
    ui::clock::SHOT = true;
    ui::clock::STEP = 1.0 / 60.0;
    mist_pass(state);
    ui::clock::SHOT = shot;
    ui::clock::STEP = step;
}

BENCHMARK(BM_MistPass)
    ->ArgName("look")
    ->DenseRange(0, 3)
    ->Iterations(FRAMES)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_BakeNoise(benchmark::State& state) {
    for (auto _ : state) {
        auto bytes = ui::mist::bake_noise();
        benchmark::DoNotOptimize(bytes.data());
    }
}

BENCHMARK(BM_BakeNoise)->Unit(benchmark::kMillisecond);

}  // namespace mist_bench
