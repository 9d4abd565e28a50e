// The start-up's first stretch, from the opened window to the presented black
// frame, and the whole start to the first frame of the main menu with none
// and with a hundred hub maps at the picture bound, against presenting one
// cleared frame on its own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "gfx/window.h"
#include "rules/save/writers.h"
#include "support/bench_dir.h"
#include "support/hostile_maps.h"
#include "support/support.h"
#include "ui/install/game_import.h"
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

// From the task's start to its first frame of the main menu, without an
// install, the mock hub's folder holding `range(0)` maps of under a
// kilobyte whose 4096 × 4096 pictures are 64 MiB each once unpacked. Goal:
// with a hundred maps, within a few frames of the time with none.
void BM_FirstFrameWithHubMaps(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = bench_support::own_dir() / ("maps-" + std::to_string(state.range(0)));
    testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
    testing_support::write_file(dir / "saves" / "audio.json", "{}");
    const auto map = hostile_maps::opaque_largest_picture_map();
    for (std::int64_t i = 0; i < state.range(0); ++i)
        testing_support::write_file(
            dir / "hub" / "maps" / ("Pictured" + std::to_string(i) + ".KAm"),
            std::string(map.begin(), map.end()));
    setenv("MORVEK_SAVE_DIR", (dir / "saves").c_str(), 1);
    setenv("MORVEK_KA_DIR", (dir / "none").c_str(), 1);
    setenv("MORVEK_CONFIG_DIR", (dir / "config").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
    setenv("MORVEK_HUB", "mock", 1);
    setenv("MORVEK_HUB_DIR", (dir / "hub").c_str(), 1);
    setenv("MORVEK_TELEMETRY", "off", 1);
    ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
    if (!open_small_window()) return state.SkipWithError("no window");
    ui::GfxHost host;
    for (auto _ : state) {
        ui::Task task(host, {"morvek"}, quiet_hooks());
        task.startup();
        if (!task.frame()) return state.SkipWithError("the task ended");
    }
    rules::save::finish_pending_writes();
    gfx::close_window();
    ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
    for (const char* name : {"MORVEK_SAVE_DIR", "MORVEK_KA_DIR", "MORVEK_CONFIG_DIR",
                             "XDG_CONFIG_HOME", "MORVEK_HUB", "MORVEK_HUB_DIR", "MORVEK_TELEMETRY"})
        unsetenv(name);
}
BENCHMARK(BM_FirstFrameWithHubMaps)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
