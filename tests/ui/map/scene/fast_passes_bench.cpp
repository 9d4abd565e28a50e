// The object pass of the generated 256 x 256 map, one frame an iteration
// along a short pan: flat with the flat fast pass on and off (at zoom 1 and
// zoomed out to the quarter copies), tilted with the depth fast pass on and
// off. The time is the pass's own CPU time, the flush excluded; the pass
// with its fast pass off is the yardstick. Goal: fast at most 0.5 x full in
// each view.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <optional>

#include "gfx/gfx.h"
#include "runtime/diag.h"
#include "support/bench_dir.h"
#include "ui/core/display.h"
#include "ui/draw/render_cache.h"
#include "ui/map/scene/object_frame.h"

namespace {
namespace fast_passes_bench {

namespace of = object_frame;
using ui::env::FastMode;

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

struct Map {
    rules::game::Game game = of::square_256();
    of::Art art{{&game}, bench_support::own_dir()};
};
Map& map() {
    static Map m;
    return m;
}

void object_pass(benchmark::State& state, bool tilted, float zoom, bool fast) {
    if (!open_window()) return state.SkipWithError("no window");
    ui::display::SCALE.store(1.0f / 0.9375f);  // 32 pixels a cell at zoom 1
    const Map& m = map();
    const FastMode mode = fast ? FastMode::On : FastMode::Off;
    const auto one = [&](int frame) {
        const float t = static_cast<float>(frame % 60) / 60.0f;
        const auto cam = of::camera(m.game, tilted, zoom, {12.0f * t, 6.0f * t});
        gfx::set_default_camera();
        const double spent = of::draw_objects(m.game, m.art.get(), cam, {mode, mode});
        gfx::set_default_camera();
        gfx::flush();
        gfx::finish();
        return spent;
    };
    for (int i = 0; i < 5; ++i) one(i);
    int frame = 0;
    for (auto _ : state) state.SetIterationTime(one(frame++));
    ui::display::SCALE.store(0.0f);
}

#define OBJECT_PASS(name, tilted, zoom, fast)            \
    void BM_ObjectPass_##name(benchmark::State& state) { \
        object_pass(state, tilted, zoom, fast);          \
    }                                                    \
    BENCHMARK(BM_ObjectPass_##name)                      \
        ->UseManualTime()                                \
        ->Unit(benchmark::kMicrosecond)                  \
        ->Iterations(120);

OBJECT_PASS(Flat_Full, false, 1.0f, false)
OBJECT_PASS(Flat_Fast, false, 1.0f, true)
OBJECT_PASS(FlatOut_Full, false, 0.17f, false)
OBJECT_PASS(FlatOut_Fast, false, 0.17f, true)
OBJECT_PASS(Tilted_Full, true, 1.0f, false)
OBJECT_PASS(Tilted_Fast, true, 1.0f, true)

}  // namespace fast_passes_bench
}  // namespace
