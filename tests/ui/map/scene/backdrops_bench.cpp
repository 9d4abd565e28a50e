// The map backdrop behind a window: drawn from the frozen copy against drawn
// live (`backdrop_world`) for the same game and window, each frame waited
// for on the GPU; the goal: frozen at most 0.1 x live. The frozen frames
// are timed once the copy is taken (the frame that takes it draws live);
// the yardstick is one blit of a window-sized texture, the least a frozen
// frame can cost. And the scene with the fog, the raised mist, the weather
// and the flyovers on: each fog look flat and tilted, its frame's 50th and
// 95th percentile, draw calls and vertices.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "gfx/gfx.h"
#include "rules/content/content.h"
#include "rules/game/shown.h"
#include "rules/game/start.h"
#include "runtime/frame_probe.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/display.h"
#include "ui/display/display_follow.h"
#include "ui/draw/map_freeze.h"
#include "ui/draw/render_cache.h"
#include "ui/map/scene/backdrops.h"
#include "ui/map/scene/ground_art.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/sky_layers.h"

namespace {

namespace fs = std::filesystem;
namespace wv = ui::world_view;

// Reuses a window that is already open, so the benchmarks of one run share it, and opens a hidden
// 1280 by 800 one otherwise. On false nothing can be drawn, and the callers skip their benchmark
// with an error.
bool open_window() {
    // The last argument 0 keeps a driver already set in the environment. The variable has to be in
    // place before the window opens, since SDL picks its video driver when it starts.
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

// The demo game on square rows, half its map explored.
rules::game::Game square_demo() {
    // Built once and shared by the games of later calls, so loading the content does not recur for
    // each benchmark.
    static const auto content =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    rules::game::Game g = rules::game::new_game(content, 0);
    rules::map::TileMap& m = g.world.map;
    // The map is rebuilt from its own size, codes and objects; just the grid kind is replaced. The
    // new map is complete before the assignment overwrites the fields it was read from.
    m = rules::map::TileMap::from_codes(rules::map::Grid::Square, m.width, m.height, m.codes,
                                        m.objects);
    // Marks the left half column by column; the division rounds down, so a width of 41 explores
    // columns 0 to 19 and leaves 20 to 40 in the fog.
    for (std::int32_t y = 0; y < g.fog.height; ++y)
        for (std::int32_t x = 0; x < g.fog.width / 2; ++x) g.fog.mark(x, y);
    return g;
}

// Owns a temporary directory of ground art and the art loaded from it, both gone when the object
// is. It has to outlive each draw that is handed get().
class Art {
  public:
    Art() {
        // The process id in the name keeps two runs at the same time from writing into, or
        // deleting, each other's directory.
        root_ = fs::temp_directory_path() / ("morvek-backdrop-bench-" + std::to_string(::getpid()));
        // The files have to exist before the load below, which is given the same root.
        ground_art::write_ground(root_);
        ka::install::KaInstall install;
        install.root = root_;
        ui::ka_art::Ports ports;
        ports.building_cards = [] { return false; };
        art_.emplace(ui::ka_art::KaArt::load(install, ports));
    }
    ~Art() {
        // The art goes before its directory. Left to the member's own destruction, it would still
        // be alive while the files are removed, because members are destroyed after this body.
        art_.reset();
        // The overload with an error code reports a failed removal there instead of throwing, and
        // a throw out of a destructor would end the program.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const ui::ka_art::KaArt* get() const { return &*art_; }

  private:
    fs::path root_;
    std::optional<ui::ka_art::KaArt> art_;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Shared body of the live and the frozen benchmark: one warm-up frame is reported apart as
// first_ms, then each iteration reports the time of one whole frame.
void backdrop(benchmark::State& state, bool frozen) {
    if (!open_window()) return state.SkipWithError("no window");
    const rules::game::Game game = square_demo();
    const Art art;
    // Drops a copy left by an earlier benchmark, so the warm-up frame starts from the same state
    // whichever ran before.
    ui::map_freeze::release();
    const auto frame = [&] {
        gfx::next_frame();
        gfx::set_default_camera();
        ui::map_freeze::begin_frame();
        // The clock starts after the frame's set-up, so what next_frame does is not counted as
        // backdrop time.
        const auto start = std::chrono::steady_clock::now();
        if (frozen)
            wv::draw_map_backdrop(game, art.get());
        else
            wv::backdrop_world(game, art.get());
        // The flush hands the batched draws to the GPU and the finish waits for them. Without the
        // wait the time would cover little more than submitting the work.
        gfx::flush();
        gfx::finish();
        return seconds_since(start);
    };
    // The first frame compiles the shaders and, frozen, takes the copy.
    state.counters["first_ms"] = frame() * 1000.0;
    for (auto _ : state) state.SetIterationTime(frame());
    ui::map_freeze::release();
}

// One blit of a window-sized texture to the screen.
void BM_Yardstick_Blit(benchmark::State& state) {
    if (!open_window()) return state.SkipWithError("no window");
    // Made once outside the loop, so its allocation is not timed. It takes the drawable size,
    // which is in real pixels and can differ from the window's size.
    const auto copy = gfx::RenderTarget::make(static_cast<std::uint32_t>(gfx::drawable_width()),
                                              static_cast<std::uint32_t>(gfx::drawable_height()));
    for (auto _ : state) {
        gfx::next_frame();
        gfx::set_default_camera();
        const auto start = std::chrono::steady_clock::now();
        ui::render_cache::blit_screen(copy.texture());
        gfx::flush();
        gfx::finish();
        state.SetIterationTime(seconds_since(start));
    }
}

void BM_Backdrop_Live(benchmark::State& state) {
    backdrop(state, false);
}
void BM_Backdrop_Frozen(benchmark::State& state) {
    backdrop(state, true);
}

// Times the world and its sky for one fog look while the view glides away from the hero. The map
// switches are shared state: they are copied first and put back after the loop, so the next
// benchmark does not inherit this look.
void sky(benchmark::State& state, ui::mist::MistMode look, bool tilted) {
    if (!open_window()) return state.SkipWithError("no window");
    ui::display::MapSwitches& sw = ui::display::map_switches();
    const ui::display::MapSwitches kept = sw;
    sw.mist = look;
    sw.weather = true;
    sw.living = true;
    ui::display::SCALE.store(1.0f / 0.9375f);
    const rules::game::Game game = square_demo();
    const Art art;
    wv::SceneArgs args;
    args.live = true;
    std::vector<double> ms;
    std::uint64_t calls = 0;
    std::uint64_t verts = 0;
    int frame = 0;
    const auto [hx, hy] = rules::game::hero_shown_point(game);
    // The result is dropped on purpose: draw calls counted before the loop would otherwise be
    // added to the first frame's.
    gfx::take_counters();
    for (auto _ : state) {
        // Runs from 0 to 59/60 and starts again every 60 frames. Frame 30 gives 0.5, which puts
        // the view 6 cells right of the hero and 3 below.
        const float t = static_cast<float>(frame++ % 60) / 60.0f;
        wv::Camera::Inputs in;
        in.tilt = tilted;
        const wv::Camera cam = wv::Camera::looking_in(
            in, game, 1.0f, {hx + 12.0f * t, hy + 6.0f * t}, {0, 0, 1280, 800});
        gfx::next_frame();
        gfx::set_default_camera();
        const auto start = std::chrono::steady_clock::now();
        wv::draw_world(game, art.get(), cam, args);
        wv::draw_map_sky(game, art.get(), cam, {}, 0.0, nullptr);
        gfx::flush();
        gfx::finish();
        const double s = seconds_since(start);
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
        calls += gfx::take_counters().draw_calls;
        // Read before end_frame closes the probe's frame on the next line.
        verts += frame_probe::STATE.slot().verts;
        frame_probe::end_frame({}, {});
    }
    std::sort(ms.begin(), ms.end());
    // Picks from the sorted times by index: with 60 samples p 0.5 takes index 30 and p 0.95 index
    // 57. The min keeps p 1.0 inside the list, and an empty list gives 0.
    const auto pct = [&](double p) {
        return ms.empty() ? 0.0
                          : ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * ms.size()))];
    };
    state.counters["p50_ms"] = pct(0.5);
    state.counters["p95_ms"] = pct(0.95);
    // At least 1, so the averages below do not divide by zero when no frame was timed.
    const double n = std::max<double>(1.0, static_cast<double>(ms.size()));
    state.counters["draws"] = static_cast<double>(calls) / n;
    state.counters["verts"] = static_cast<double>(verts) / n;
    sw = kept;
    ui::display::SCALE.store(0.0f);
}

// Defines one benchmark function and registers it. `look` is pasted behind MistMode::, so it must
// be the bare name of an enumerator. The macro ends in its own semicolon, so its uses carry none.
// The 60 iterations make exactly one glide of the view.
#define SKY(name, look, tilted)                        \
    void BM_SceneSky_##name(benchmark::State& state) { \
        sky(state, ui::mist::MistMode::look, tilted);  \
    }                                                  \
    BENCHMARK(BM_SceneSky_##name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// UseManualTime makes the library report the times handed to SetIterationTime, so set-up inside
// the loop stays out of the result.
BENCHMARK(BM_Yardstick_Blit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_Backdrop_Live)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Backdrop_Frozen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
SKY(Off_Flat, Off, false)
SKY(Off_Tilted, Off, true)
SKY(Flat_Flat, Flat, false)
SKY(Clouds_Flat, Clouds, false)
SKY(Billows_Tilted, Billows, true)

}  // namespace
