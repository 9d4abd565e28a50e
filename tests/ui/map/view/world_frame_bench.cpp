// A world map frame of the walking demo with an empty scene, the tick of
// such a frame on its own, and the yardstick, a frame that only clears and
// presents, in one run. Goal: the frame less its tick at most 0.5 ms above
// the yardstick.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "gfx/gfx.h"
#include "rules/day/step.h"
#include "rules/game/routes.h"
#include "rules/save/load_helpers.h"
#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/window_glow.h"
#include "ui/map/view/map_view.h"

namespace world_frame_bench {

namespace wv = ui::world_view;
using rules::map::Tile;

bool open() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 1280;
    config.height = 800;
    config.hidden = true;
    if (!gfx::open_window(config)) return false;
    ui::frame_state::SCREEN.slot() = {1280, 800, 1};
    ui::clock::SHOT.store(true);
    return true;
}

void close() {
    ui::clock::SHOT.store(false);
    ui::frame_state::SCREEN.slot() = {};
    gfx::close_window();
}

// Two reachable tiles the hero walks between.
struct Walk {
    Tile a;
    Tile b;
};
std::optional<Walk> walk_of(const rules::game::Game& g) {
    const Tile hero = rules::game::tile(g);
    for (int dx = 3; dx < 10; ++dx) {
        const Tile t{hero.x + dx, hero.y};
        if (rules::game::route_to(g, t).size() >= 3) return Walk{hero, t};
    }
    return std::nullopt;
}

// Sends the hero on when he stands.
void keep_walking(rules::game::Game& g, const Walk& w) {
    if (!g.path.empty()) return;
    const Tile to = rules::game::tile(g) == w.b ? w.a : w.b;
    (void)rules::game::set_destination(g, to);
}

void BM_WorldFrameWalking(benchmark::State& state) {
    if (!open()) return state.SkipWithError("no window");
    rules::game::Game game = load_test::demo_game();
    const auto walk = walk_of(game);
    if (!walk) return state.SkipWithError("no walk in the demo");
    wv::MapView view;
    std::optional<std::string> notice;
    std::deque<ui::dialog::Dialog> dialogs;
    wv::FrameHooks hooks;
    hooks.scene = [](const wv::Camera&) {};
    hooks.play = [](std::string_view, std::string_view) {};
    for (auto _ : state) {
        keep_walking(game, *walk);
        gfx::next_frame();
        ui::clock::FRAMES.fetch_add(1);
        benchmark::DoNotOptimize(
            wv::world_frame(wv::MapFrame{game, nullptr, view, notice, dialogs, nullptr, hooks}));
    }
    close();
}

// The walking demo's frame with the world scene drawn, the scene timed
// apart with its drawing carried out (the renderer finished before and
// after it): "outside_scene_ms" is the frame less the scene, the passes the
// map draws around it and the present included.
void BM_WorldFrameWalkingScene(benchmark::State& state) {
    if (!open()) return state.SkipWithError("no window");
    rules::game::Game game = load_test::demo_game();
    const auto walk = walk_of(game);
    if (!walk) return state.SkipWithError("no walk in the demo");
    wv::MapView view;
    std::optional<std::string> notice;
    std::deque<ui::dialog::Dialog> dialogs;
    wv::FrameHooks hooks;
    double scene_ms = 0.0;
    hooks.scene = [&](const wv::Camera& camera) {
        gfx::flush();
        gfx::finish();
        const auto began = std::chrono::steady_clock::now();
        wv::SceneArgs args;
        args.live = true;
        wv::draw_world(game, nullptr, camera, args);
        wv::draw_building_windows(game, nullptr, camera);
        gfx::flush();
        gfx::finish();
        scene_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                .count();
    };
    hooks.play = [](std::string_view, std::string_view) {};
    double total_ms = 0.0;
    for (auto _ : state) {
        keep_walking(game, *walk);
        const auto began = std::chrono::steady_clock::now();
        gfx::next_frame();
        ui::clock::FRAMES.fetch_add(1);
        benchmark::DoNotOptimize(
            wv::world_frame(wv::MapFrame{game, nullptr, view, notice, dialogs, nullptr, hooks}));
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                .count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["scene_ms"] = scene_ms / n;
    state.counters["outside_scene_ms"] = (total_ms - scene_ms) / n;
    close();
}

// The tick a walking frame runs, on its own.
void BM_WorldFrameTickAlone(benchmark::State& state) {
    if (!open()) return state.SkipWithError("no window");
    rules::game::Game game = load_test::demo_game();
    const auto walk = walk_of(game);
    if (!walk) return state.SkipWithError("no walk in the demo");
    for (auto _ : state) {
        keep_walking(game, *walk);
        gfx::next_frame();
        const auto budget = wv::tick_budget([] { return 0.0; });
        benchmark::DoNotOptimize(rules::game::tick_shown_within(
            game, static_cast<float>(ui::clock::STEP.load()), [&] { return budget(); }));
    }
    close();
}

// The yardstick: a frame that clears and presents.
void BM_ClearAndPresent(benchmark::State& state) {
    if (!open()) return state.SkipWithError("no window");
    for (auto _ : state) {
        gfx::next_frame();
        gfx::clear_background(gfx::Color{10.0f / 255, 12.0f / 255, 10.0f / 255, 1.0f});
    }
    close();
}

// The same with its clear carried out by the renderer before the present.
void BM_ClearFinishAndPresent(benchmark::State& state) {
    if (!open()) return state.SkipWithError("no window");
    for (auto _ : state) {
        gfx::next_frame();
        gfx::clear_background(gfx::Color{10.0f / 255, 12.0f / 255, 10.0f / 255, 1.0f});
        gfx::finish();
    }
    close();
}

BENCHMARK(BM_WorldFrameWalking);
BENCHMARK(BM_WorldFrameWalkingScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldFrameTickAlone);
BENCHMARK(BM_ClearAndPresent);
BENCHMARK(BM_ClearFinishAndPresent);

}  // namespace world_frame_bench
