// The scene's ground on a still flat view of a 256 x 256 square-row map with
// a test install's terrain, on the map clock of 60 frames a second: drawn
// through the ground cache (copies, with the water refreshed as its frame
// turns) against the same view drawn whole in pass Full every frame, each
// frame waited for on the GPU. The goal: the cached ground at most half the
// whole one (counters `ratio` of the medians and `mean_ratio` of the means
// in the cached run). Beside them the bake of that map's shadow map, paid once per map
// and cast and at most every half second while the fog changes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/texture_factory.h"
#include "ka/atlas.h"
#include "ka/gfx/encoders.h"
#include "rules/game/game.h"
#include "rules/map/fog.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/clock.h"
#include "ui/draw/render_cache.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/scene/ground_art.h"
#include "ui/map/scene/ground_draw.h"
#include "ui/map/scene/shadow_map.h"

namespace {
namespace scene_ground_bench {

namespace fs = std::filesystem;
namespace wv = ui::world_view;
namespace enc = gfx_encoders;

constexpr int W = 1280;
constexpr int H = 800;

bool open_window() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (gfx::window_open()) return true;
    gfx::WindowConfig config;
    config.width = W;
    config.height = H;
    config.hidden = true;
    if (!gfx::open_window(config)) return false;
    ui::render_cache::COPY.slot().reset();
    return true;
}

// 256 x 256 square rows of grass, woods and hills with lakes; explored in
// patches.
rules::game::Game map_256() {
    constexpr std::int32_t N = 256;
    rules::game::Game g;
    std::vector<std::uint8_t> codes(static_cast<std::size_t>(N) * N);
    std::vector<rules::map::MapObject> objects;
    for (std::int32_t y = 0; y < N; ++y) {
        for (std::int32_t x = 0; x < N; ++x) {
            const std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                                    static_cast<std::uint32_t>(y) * 19349663u;
            codes[static_cast<std::size_t>(y) * N + x] =
                static_cast<std::uint8_t>((x / 24 + y / 24) % 7 == 0 ? 1 : 5 + h % 3);
            if (h % 5 == 0) {
                rules::map::MapObject o;
                o.x = x;
                o.y = y;
                o.kind = static_cast<std::uint8_t>(h % 3 == 0 ? 5 : 9 + h % 3);
                o.number = static_cast<std::uint8_t>(h % 3 == 0 ? 20 : h % 7);
                objects.push_back(o);
            }
        }
    }
    g.world.map = rules::map::TileMap::from_codes(rules::map::Grid::Square, N, N, std::move(codes),
                                                  std::move(objects));
    g.fog = rules::fog::for_scenario(g.world.map, std::span<const rules::fog::RevealPoint>{}, true);
    for (std::int32_t y = 0; y < N; y += 8)
        for (std::int32_t x = 0; x < N; x += 8) g.fog.reveal(x, y, 6);
    return g;
}

// A test install of terrain textures and water frames.
class TerrainArt {
  public:
    TerrainArt() {
        root_ = fs::temp_directory_path() / ("morvek-ground-bench-" + std::to_string(::getpid()));
        ground_art::write_ground(root_);
        ka::install::KaInstall install;
        install.root = root_;
        ui::ka_art::Ports ports;
        ports.textures = std::make_shared<gfx::GlTextures>();
        ports.building_cards = [] { return false; };
        art_.emplace(ui::ka_art::KaArt::load(install, ports));
    }
    ~TerrainArt() {
        art_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const ui::ka_art::KaArt& get() const { return *art_; }

  private:
    fs::path root_;
    std::optional<ui::ka_art::KaArt> art_;
};

wv::Camera still_camera() {
    wv::Camera c;
    c.scroll = {100.0f * 32.0f, 80.0f * 32.0f * 0.6875f};
    c.size = {static_cast<float>(W), static_cast<float>(H)};
    c.area = {0, 0, c.size.x, c.size.y};
    c.tile_px = 32.0f;
    c.square = true;
    return c;
}

double median(std::vector<double> ms) {
    if (ms.empty()) return 0.0;
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The median and mean frames of the whole ground, for the cached run's ratios.
double FULL_MEDIAN = 0.0;
double FULL_MEAN = 0.0;

void still(benchmark::State& state, bool cached) {
    if (!open_window()) return state.SkipWithError("no window");
    const rules::game::Game game = map_256();
    TerrainArt art;
    if (ui::terrain::layer_of(art.get()) == nullptr) return state.SkipWithError("no layer");
    const wv::Camera cam = still_camera();
    // The map's clock steps a sixtieth of a second a frame, as at 60 frames
    // a second: the baked water turns every sixth frame whatever a frame costs.
    ui::clock::SHOT.store(true);
    ui::clock::FRAMES.store(0);
    const auto one = [&] {
        ui::clock::FRAMES.fetch_add(1);
        gfx::set_default_camera();
        wv::draw_ground(game, &art.get(), cam, cached);
        gfx::flush();
        gfx::finish();
    };
    for (int i = 0; i < 5; ++i) one();  // the cache moves, fills, then copies
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        one();
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
    }
    ui::clock::SHOT.store(false);
    ui::clock::FRAMES.store(0);
    const double m = median(ms);
    double mean = 0.0;
    for (const double x : ms) mean += x;
    mean /= std::max<double>(1.0, static_cast<double>(ms.size()));
    state.counters["median_ms"] = m;
    if (!cached) {
        FULL_MEDIAN = m;
        FULL_MEAN = mean;
    }
    if (cached && FULL_MEDIAN > 0.0) state.counters["ratio"] = m / FULL_MEDIAN;
    if (cached && FULL_MEAN > 0.0) state.counters["mean_ratio"] = mean / FULL_MEAN;
}

void BM_Ground_Still_Full(benchmark::State& state) {
    still(state, false);
}
void BM_Ground_Still_Cached(benchmark::State& state) {
    still(state, true);
}

void BM_ShadowMap_Bake_256(benchmark::State& state) {
    if (!open_window()) return state.SkipWithError("no window");
    const rules::game::Game game = map_256();
    TerrainArt art;
    const rules::map::TileMap& map = game.world.map;
    const wv::ShadowSpace space = wv::map_shadow_space(map.width, map.height, true);
    const wv::Cast sun{{0.6f, 0.8f}, 1.5f, 0.4f};
    const wv::Cast moon{{-0.8f, 0.6f}, 1.0f, 0.1f};
    // A new map each time, or the same map's fog changing every half second.
    const bool fog = state.range(0) == 1;
    std::uint64_t n = 1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ++n;
        wv::refresh_shadow_map(fog ? 1 : n, space, fog ? n : 0, fog ? 0.5 * n : 0.0, sun, moon,
                               game, art.get(), std::nullopt);
        gfx::flush();
        gfx::finish();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["texels"] = static_cast<double>(space.width) * space.height;
    wv::drop_shadow_map();
}

BENCHMARK(BM_Ground_Still_Full)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_Ground_Still_Cached)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_ShadowMap_Bake_256)
    ->ArgName("fog")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace scene_ground_bench
}  // namespace
