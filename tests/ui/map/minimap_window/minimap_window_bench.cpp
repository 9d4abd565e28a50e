// One minimap window frame on a 256 x 256 map with 300 places and 100 armies,
// nothing changing (no rebuild and no upload): the window's own work until
// its drawing is queued, the queue's flush left out of the time; beside the
// yardstick of copying the map's surface codes. Goal: under 0.5 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "ui/core/frame_state.h"
#include "ui/draw/render_cache.h"
#include "ui/map/minimap_window/window.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/object_frame.h"

namespace {
namespace minimap_window_bench {

bool open_window() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (gfx::window_open()) return true;
    gfx::WindowConfig config;
    config.width = 1280;
    config.height = 800;
    config.hidden = true;
    if (!gfx::open_window(config)) return false;
    ui::render_cache::COPY.slot().reset();
    return true;
}

rules::game::Game busy_map() {
    rules::game::Game g = object_frame::square_256();
    const rules::game::Game demo = object_frame::demo();
    for (int i = 0; i < 300; ++i) {
        rules::world::Location l;
        l.kind = i % 3 == 0   ? rules::world::LocationKind::Village
                 : i % 3 == 1 ? rules::world::LocationKind::Castle
                              : rules::world::LocationKind::Tavern;
        l.anchor = {(i * 37) % 250 + 2, (i * 53) % 250 + 2};
        l.tile = l.anchor;
        l.size = {2, 1};
        g.world.locations.push_back(l);
    }
    for (int i = 0; i < 100 && !demo.world.armies.empty(); ++i) {
        rules::world::Army a = demo.world.armies.front();
        const auto [x, y] = g.world.map.center((i * 41) % 256, (i * 29) % 256);
        a.pos = {x, y};
        g.world.armies.push_back(a);
    }
    return g;
}

void BM_MinimapWindowFrame(benchmark::State& state) {
    if (!open_window()) return state.SkipWithError("no window");
    ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
    const rules::game::Game game = busy_map();
    const gfx::Rect area{0, 0, 1280, 720};
    ui::minimap::ViewShown view;
    view.rect = {100, 100, 40, 22};
    view.screen = area;
    // The first frame builds the ground and the fog.
    ui::minimap::window(game, nullptr, area, view, ui::world_view::surface_color);
    gfx::batcher().flush();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ui::minimap::window(game, nullptr, area, view, ui::world_view::surface_color));
        state.PauseTiming();
        gfx::batcher().flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MinimapWindowFrame)->Unit(benchmark::kMicrosecond);

void BM_MinimapWindowYardstick(benchmark::State& state) {
    const rules::game::Game game = busy_map();
    std::vector<std::uint8_t> copy(game.world.map.codes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), game.world.map.codes.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MinimapWindowYardstick)->Unit(benchmark::kMicrosecond);

}  // namespace minimap_window_bench
}  // namespace
