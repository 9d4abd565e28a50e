// The world scene, one frame an iteration: `draw_world` along a fixed camera
// path (a flat pan, a zoom from 8 to 64 pixels a cell, a tilted pan, a bent
// pan) over the demo game and a generated 256 x 256 square-row game, with
// and without a test install's art, each frame waited for on the GPU, and by
// night with 8 lights (torches of armies round the hero and lit villages) and
// the daylight pass; beside the yardstick of copying one 1280 x 800 frame. Counters: the frame's
// 50th and 95th percentile in milliseconds, its draw calls and its vertices. Rerun by every change
// of the scene's layers; the goal: the 95th percentile at most 16.7 ms on the demo map in every
// view, and on 256 x 256 at most 1.5 times the demo's figure.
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
#include "gfx/texture_factory.h"
#include "ka/atlas.h"
#include "ka/gfx/encoders.h"
#include "rules/content/content.h"
#include "rules/game/shown.h"
#include "rules/game/start.h"
#include "rules/map/fog.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/display.h"
#include "ui/display/display_follow.h"
#include "ui/draw/render_cache.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/scene/ground_art.h"
#include "ui/map/scene/lights.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/object_frame.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/window_glow.h"
#include "ui/map/sky/daylight.h"
#include "ui/map/sky/holiday.h"

namespace {
namespace scene_bench {

namespace fs = std::filesystem;
namespace wv = ui::world_view;
namespace enc = gfx_encoders;

constexpr int FRAMES = 60;  // frames of one stretch of the path
constexpr gfx::Rect SCREEN{0, 0, 1280, 800};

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

using object_frame::demo;
using object_frame::square_256;

// A test install: one objects file of a few sprites, the terrain textures
// and the water frames.
class TestArt {
  public:
    TestArt() {
        root_ = fs::temp_directory_path() / ("morvek-scene-bench-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "Graphics/Objects");
        enc::Bytes bytes;
        for (std::uint32_t i = 0; i < 40; ++i) {
            const auto w = static_cast<std::uint16_t>(24 + i % 5 * 8);
            const auto h = static_cast<std::uint16_t>(20 + i % 3 * 12);
            std::vector<std::uint16_t> words(std::size_t{w} * h,
                                             enc::ugs_word(15, i % 16, (i * 3) % 16, 8));
            enc::append(bytes, enc::object_record(1 + i % 20, i < 20 ? 5 : 11, 0, w, h,
                                                  enc::Bytes(i < 20 ? 0 : 4, 0), words));
        }
        ground_art::write(root_ / "Graphics/Objects/Objects.ugs", bytes);
        // Terrain textures and water frames: the ground through the terrain layer.
        ground_art::write_ground(root_);
        ka::install::KaInstall install;
        install.root = root_;
        ui::ka_art::Ports ports;
        ports.building_cards = [] { return false; };
        art_.emplace(ui::ka_art::KaArt::load(install, ports));
    }
    ~TestArt() {
        art_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const ui::ka_art::KaArt* get() const { return &*art_; }

  private:
    fs::path root_;
    std::optional<ui::ka_art::KaArt> art_;
};

enum class View { Pan, Zoom, Tilted, Bent };

wv::Camera camera_at(const rules::game::Game& game, View view, int frame) {
    const float t = static_cast<float>(frame % FRAMES) / FRAMES;
    const auto [hx, hy] = rules::game::hero_shown_point(game);
    const gfx::Vec2 centre{hx + 12.0f * t, hy + 6.0f * t};
    wv::Camera::Inputs in;
    float zoom = 1.0f;
    switch (view) {
        case View::Pan:
            break;
        case View::Zoom:
            zoom = (8.0f + 56.0f * t) / 32.0f;
            break;
        case View::Tilted:
            in.tilt = true;
            break;
        case View::Bent:
            in.tilt = true;
            in.first = true;
            in.far = 1;
            break;
    }
    return wv::Camera::looking_in(
        in, game, zoom, {view == View::Zoom ? hx : centre.x, view == View::Zoom ? hy : centre.y},
        SCREEN);
}

// Night with the holiday look: the point-light frame dark, the garlands'
// package running, the living map on, and the places given pictures of the
// test art, each with a chimney.
struct Night {
    Night(rules::game::Game& game, const ui::ka_art::KaArt* art)
        : living(ui::display::map_switches().living) {
        ui::lights::Frame frame;
        frame.night = 1.0f;
        ui::lights::set_frame(frame);
        ui::holiday::ON.slot() = true;
        ui::holiday::MOD_RUNNING.slot() = true;
        ui::display::map_switches().living = true;
        if (art == nullptr || art->atlas() == nullptr) return;
        auto& atlas = const_cast<ui::ka_art::Atlas&>(*art->atlas());
        for (std::size_t i = 0; i < game.world.locations.size(); ++i) {
            auto& l = game.world.locations[i];
            l.picture = {static_cast<std::uint8_t>(1 + i % 20), 11};
            atlas.living[{1, l.picture.first, l.picture.second}].parts = {{10, 0, 14, 2}};
        }
    }
    ~Night() {
        ui::lights::FRAME.slot().borrow()->reset();
        ui::holiday::ON.slot() = false;
        ui::holiday::MOD_RUNNING.slot() = false;
        ui::display::map_switches().living = living;
    }
    bool living;
};

// Six armies carrying torches and two lit villages round the hero, all
// explored.
void light_up(rules::game::Game& g) {
    const auto [hx, hy] = rules::game::hero_shown_point(g);
    const rules::map::Tile at = g.world.map.tile_at(hx, hy);
    for (std::int32_t i = 0; i < 6; ++i) {
        rules::world::Army a;
        a.uid = 1000 + static_cast<std::uint32_t>(i);
        a.figure = rules::world::FIGURE_KNIGHT;
        const auto [x, y] = g.world.map.center(at.x - 6 + 3 * i, at.y + (i % 2 == 0 ? 2 : -2));
        a.pos = {x, y};
        g.world.armies.push_back(a);
    }
    for (std::int32_t i = 0; i < 2; ++i) {
        rules::world::Location l;
        l.kind = rules::world::LocationKind::Village;
        l.anchor = {at.x - 4 + 8 * i, at.y + 4};
        g.world.locations.push_back(l);
    }
    for (std::int32_t y = at.y - 12; y <= at.y + 12; ++y)
        for (std::int32_t x = at.x - 20; x <= at.x + 20; ++x) g.fog.mark(x, y);
    g.fog.generation = rules::fog::FogGeneration::fresh();
}

void frames(benchmark::State& state, bool big, View view, bool with_art, bool night = false) {
    if (!open_window()) return state.SkipWithError("no window");
    ui::display::SCALE.store(1.0f / 0.9375f);  // 32 pixels a cell at zoom 1
    diag::set_forced_profile(true);
    rules::game::Game game = big ? square_256() : demo();
    if (night) light_up(game);
    const ui::daylight::Light light = ui::daylight::lit(0.0f);
    std::optional<TestArt> art;
    if (with_art) art.emplace();
    const ui::ka_art::KaArt* a = art ? art->get() : nullptr;
    std::optional<Night> dark;
    if (night) dark.emplace(game, a);
    wv::SceneArgs args;
    args.live = true;
    const auto one = [&](int frame) {
        const wv::Camera cam = camera_at(game, view, frame);
        gfx::set_default_camera();
        if (night) {
            wv::set_light_frame(game, a, cam, light);
            args.light = light.night;
        }
        wv::draw_world(game, a, cam, args);
        wv::draw_building_windows(game, a, cam);
        if (night) {
            gfx::set_default_camera();
            wv::draw_daylight(game, cam, light);
        }
        gfx::flush();
        gfx::finish();
    };
    // A new map's first frames apart.
    for (int i = 0; i < 10; ++i) one(i);
    gfx::take_counters();
    std::vector<double> ms;
    std::uint64_t calls = 0;
    std::uint64_t verts = 0;
    int frame = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        one(frame++);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
        calls += gfx::take_counters().draw_calls;
        verts += frame_probe::STATE.slot().verts;
        frame_probe::end_frame({}, {});
    }
    std::sort(ms.begin(), ms.end());
    const auto pct = [&](double p) {
        return ms.empty() ? 0.0
                          : ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * ms.size()))];
    };
    state.counters["p50_ms"] = pct(0.5);
    state.counters["p95_ms"] = pct(0.95);
    const double n = std::max<double>(1.0, static_cast<double>(ms.size()));
    state.counters["draws"] = static_cast<double>(calls) / n;
    state.counters["verts"] = static_cast<double>(verts) / n;
    if (const auto& targets = wv::bent_target::TARGETS.slot(); !targets.empty()) {
        state.counters["bent_w"] = targets.back().width;
        state.counters["bent_h"] = targets.back().height;
    }
    if (night) {
        auto kept = ui::lights::FRAME.slot().borrow();
        state.counters["lights"] = *kept ? static_cast<double>((*kept)->lights.size()) : 0.0;
        kept->reset();
    }
    wv::bent_target::TARGETS.slot().clear();
    diag::set_forced_profile(false);
    ui::display::SCALE.store(0.0f);
}

void BM_Yardstick_BlitScreen(benchmark::State& state) {
    if (!open_window()) return state.SkipWithError("no window");
    const auto frame = gfx::RenderTarget::make(static_cast<std::uint32_t>(gfx::drawable_width()),
                                               static_cast<std::uint32_t>(gfx::drawable_height()));
    gfx::set_default_camera();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ui::render_cache::blit_screen(frame.texture());
        gfx::flush();
        gfx::finish();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

#define SCENE(name, big, view, art)                 \
    void BM_Scene_##name(benchmark::State& state) { \
        frames(state, big, view, art);              \
    }                                               \
    BENCHMARK(BM_Scene_##name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);

BENCHMARK(BM_Yardstick_BlitScreen)->UseManualTime()->Unit(benchmark::kMillisecond);
SCENE(Demo_Pan, false, View::Pan, false)
SCENE(Demo_Zoom, false, View::Zoom, false)
SCENE(Demo_Tilted, false, View::Tilted, false)
SCENE(Demo_Bent, false, View::Bent, false)
SCENE(Demo_Pan_Art, false, View::Pan, true)
SCENE(Demo_Zoom_Art, false, View::Zoom, true)
SCENE(Demo_Tilted_Art, false, View::Tilted, true)
SCENE(Demo_Bent_Art, false, View::Bent, true)
SCENE(Square256_Pan, true, View::Pan, false)
SCENE(Square256_Zoom, true, View::Zoom, false)
SCENE(Square256_Tilted, true, View::Tilted, false)
SCENE(Square256_Bent, true, View::Bent, false)
SCENE(Square256_Pan_Art, true, View::Pan, true)
SCENE(Square256_Zoom_Art, true, View::Zoom, true)
SCENE(Square256_Tilted_Art, true, View::Tilted, true)
SCENE(Square256_Bent_Art, true, View::Bent, true)

#define NIGHT(name, big, view)                              \
    void BM_Scene_##name##_Night(benchmark::State& state) { \
        frames(state, big, view, true, true);               \
    }                                                       \
    BENCHMARK(BM_Scene_##name##_Night)                      \
        ->UseManualTime()                                   \
        ->Unit(benchmark::kMillisecond)                     \
        ->Iterations(240);

NIGHT(Demo_Pan_Art, false, View::Pan)
NIGHT(Demo_Tilted_Art, false, View::Tilted)
NIGHT(Square256_Pan_Art, true, View::Pan)
NIGHT(Square256_Tilted_Art, true, View::Tilted)

}  // namespace scene_bench
}  // namespace
