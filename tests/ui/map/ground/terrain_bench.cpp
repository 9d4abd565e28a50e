// The terrain layer's costs. The road bake of a generated road network at
// 512 x 512 (8 pixels a cell) and 1024 x 1024 (4) against a naive raster of
// the same size that measures one segment distance a pixel (the yardstick,
// goal within three times it), and the whole map textures of the 1024 map.
// The ground passes on the offscreen window at 1280 x 800 over the demo
// map's cells with synthetic surfaces and water frames: each iteration one
// frame of a fixed 600-frame flat path (stills, whole-pixel scrolls, a zoom),
// flushed and finished after the pass, against a screen blit of the same
// size; the counters give the median and the 90th percentile in ms and the
// frames of each part of the path over 16.7 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "gfx/gfx.h"
#include "gfx/texture_factory.h"
#include "rules/map/map.h"
#include "rules/world/world.h"
#include "ui/display/display_follow.h"
#include "ui/draw/render_cache.h"
#include "ui/map/ground/ground_bench_scene.h"
#include "ui/map/ground/road_bake.h"
#include "ui/map/ground/terrain_layer.h"

namespace {

namespace t = ui::terrain;
namespace rb = ui::terrain::road_bake;

// Grass with a grid of straight roads, winding roads and a few squares.
std::vector<std::uint8_t> road_network(std::int32_t side) {
    std::vector<std::uint8_t> c(static_cast<std::size_t>(side) * side, 6);
    auto road = [&](std::int32_t x, std::int32_t y) {
        if (x >= 0 && y >= 0 && x < side && y < side) c[static_cast<std::size_t>(y) * side + x] = 4;
    };
    for (std::int32_t i = 20; i < side; i += 64) {
        for (std::int32_t j = 0; j < side; ++j) {
            road(i, j);
            road(j, i);
        }
    }
    std::uint32_t seed = 777;
    for (std::int32_t r = 0; r < side / 8; ++r) {
        seed = seed * 1664525u + 1013904223u;
        std::int32_t x = static_cast<std::int32_t>(seed % static_cast<std::uint32_t>(side));
        seed = seed * 1664525u + 1013904223u;
        std::int32_t y = static_cast<std::int32_t>(seed % static_cast<std::uint32_t>(side));
        for (std::int32_t step = 0; step < 120; ++step) {
            road(x, y);
            seed = seed * 1664525u + 1013904223u;
            const std::uint32_t d = seed >> 29;
            x += d < 3 ? 1 : (d < 5 ? 0 : -1);
            y += d % 3 == 0 ? 1 : (d % 3 == 1 ? 0 : -1);
        }
    }
    for (std::int32_t b = 40; b + 3 < side; b += 200)
        for (std::int32_t y = b; y < b + 3; ++y)
            for (std::int32_t x = b; x < b + 3; ++x) road(x, y);
    return c;
}

void BM_NaiveRaster(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    const std::size_t k = side <= 512 ? 8 : 4;
    const std::size_t n = static_cast<std::size_t>(side) * k;
    const rb::Segment s{1.5f, 2.5f, 9.5f, 7.25f, 0.0f};
    std::vector<std::uint8_t> raster(n * n);
    for (auto _ : state) {
        for (std::size_t py = 0; py < n; ++py) {
            const float qy = (static_cast<float>(py) + 0.5f) / static_cast<float>(k);
            for (std::size_t px = 0; px < n; ++px) {
                const float qx = (static_cast<float>(px) + 0.5f) / static_cast<float>(k);
                const float v = std::min(rb::distance(qx, qy, s), 1.0f);
                raster[py * n + px] = static_cast<std::uint8_t>(std::round(v * 255.0f));
            }
        }
        benchmark::DoNotOptimize(raster.data());
        benchmark::ClobberMemory();
    }
}

void BM_BakeForMap(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    const auto cells = road_network(side);
    for (auto _ : state) {
        auto bake = rb::bake_for_map(cells, side, side);
        benchmark::DoNotOptimize(bake);
    }
}

void BM_CellsOf1024Map(benchmark::State& state) {
    const auto cells = road_network(1024);
    gfx::RecordingTextures textures;
    textures.keep_pixels = false;
    t::LayerPorts ports;
    ports.textures = &textures;
    ports.options = t::Options{};
    ports.shaders.variant = [](std::uint16_t) { return t::MaterialResult(gfx::Material()); };
    ports.shaders.ground_copy = [] { return t::MaterialResult(gfx::Material()); };
    ports.shaders.crossfade = [] { return t::MaterialResult(gfx::Material()); };
    t::Surfaces s;
    s[6] = ka::gfx::Image::blank(32, 32);
    auto layer = t::TerrainLayer::make(std::move(ports), s, t::FALLBACK_COLOURS, {});
    for (auto _ : state) {
        layer->invalidate_cells();
        auto made = layer->cells(cells, 1024, 1024, {});
        benchmark::DoNotOptimize(made);
        textures.made.clear();
    }
}

BENCHMARK(BM_NaiveRaster)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BakeForMap)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsOf1024Map)->Unit(benchmark::kMillisecond);

// --- the ground passes on the offscreen window ----------------------------------

using namespace ground_bench;

enum class Pass { Full, FullLive, Ground, Cached, Overlay, Picture75, Picture50, Blit };

void BM_GroundPass(benchmark::State& state) {
    Scene* s = scene();
    if (!s || !s->layer) {
        state.SkipWithError("no window or no terrain layer");
        return;
    }
    const auto pass = static_cast<Pass>(state.range(0));
    auto& sw = ui::display::map_switches();
    const auto saved = sw;
    sw.live_water = pass == Pass::FullLive || pass == Pass::Overlay || pass == Pass::Picture75 ||
                    pass == Pass::Picture50;
    sw.water_quality =
        pass == Pass::Picture50 ? ui::water::Quality::Low : ui::water::Quality::Medium;
    sw.water_rate = ui::water::FrameRate::EveryFrame;
    const t::MapExtras extras{};
    FrameTimes times;
    int i = 0;
    for (auto _ : state) {
        const Frame f = frame_of(i % PATH_FRAMES);
        ++i;
        const auto start = std::chrono::steady_clock::now();
        switch (pass) {
            case Pass::Full:
            case Pass::FullLive:
                s->layer->draw(s->cells, s->w, s->h, f.view, t::TerrainPass::Full, extras);
                break;
            case Pass::Ground:
                s->layer->draw(s->cells, s->w, s->h, f.view, t::TerrainPass::Ground, extras);
                break;
            case Pass::Cached:
                planned_ground(*s, f, extras);
                break;
            case Pass::Overlay:
                s->layer->draw(s->cells, s->w, s->h, f.view, t::TerrainPass::Overlay, extras);
                break;
            case Pass::Picture75:
            case Pass::Picture50: {
                if (const auto target = s->layer->water_picture_prepare(
                        s->cells, s->w, s->h, extras, f.view.time_ms, f.key)) {
                    const gfx::Vec2 size = target->texture().size();
                    ui::render_cache::fill_space(*target, {0, 0, size.x, size.y}, [&] {
                        t::DrawView small = f.view;
                        small.dest = {0, 0, size.x, size.y};
                        s->layer->draw(s->cells, s->w, s->h, small, t::TerrainPass::WaterPicture,
                                       extras);
                    });
                }
                s->layer->draw(s->cells, s->w, s->h, f.view, t::TerrainPass::Overlay, extras);
                break;
            }
            case Pass::Blit:
                ui::render_cache::blit_screen(s->blit_source);
                break;
        }
        finish();
        const double spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        times.add(spent, i);
        state.SetIterationTime(spent / 1000.0);
        if (i % 30 == 0) gfx::next_frame();
    }
    sw = saved;
    times.report(state);
}

BENCHMARK(BM_GroundPass)
    ->ArgName("pass")
    ->DenseRange(0, 7)
    ->Iterations(PATH_FRAMES)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
