// The start-up's first stretch, from the opened window to the presented black
// frame, against presenting one cleared frame on its own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "gfx/window.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"

namespace {

bool open_small_window() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 1280;
    config.height = 800;
    return gfx::open_window(config).has_value();
}

ui::TaskHooks quiet_hooks() {
    ui::TaskHooks h = ui::TaskHooks::real();
    h.log = [](std::string_view) {};
    h.step = [](std::string_view) {};
    return h;
}

// Yardstick: clear and present one frame.
void BM_PresentClearedFrame(benchmark::State& state) {
    if (!open_small_window()) return state.SkipWithError("no window");
    ui::GfxHost host;
    for (auto _ : state) {
        host.clear(ui::Rgba{0, 0, 0, 1});
        host.next_frame();
    }
    gfx::close_window();
}
BENCHMARK(BM_PresentClearedFrame)->Unit(benchmark::kMillisecond);

// Goal: within one frame interval at 60 Hz (16.7 ms).
void BM_FirstBlackFrame(benchmark::State& state) {
    if (!open_small_window()) return state.SkipWithError("no window");
    ui::GfxHost host;
    for (auto _ : state) {
        ui::Task task(host, {"morvek"}, quiet_hooks());
        task.first_black_frame();
    }
    gfx::close_window();
}
BENCHMARK(BM_FirstBlackFrame)->Unit(benchmark::kMillisecond);

}  // namespace
