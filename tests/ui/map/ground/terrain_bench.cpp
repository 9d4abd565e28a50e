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

constexpr int W = 1280;
constexpr int H = 800;
constexpr int PATH_FRAMES = 600;

struct Scene {
    std::vector<std::uint8_t> cells;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    gfx::GlTextures textures;
    std::unique_ptr<t::TerrainLayer> layer;
    gfx::RenderTarget screen_copy;
    gfx::Texture blit_source;
};

Scene* scene() {
    static Scene* made = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        gfx::WindowConfig config;
        config.width = W;
        config.height = H;
        config.hidden = true;
        config.resizable = false;
        if (!gfx::open_window(config)) return static_cast<Scene*>(nullptr);
        auto* s = new Scene;
        const auto map = rules::map::TileMap::parse(rules::world::DEMO_MAP);
        s->cells = map.codes;
        s->w = static_cast<std::uint32_t>(map.width);
        s->h = static_cast<std::uint32_t>(map.height);
        t::Surfaces surfaces;
        for (std::uint8_t k = 0; k < 16; ++k) {
            ka::gfx::Image p = ka::gfx::Image::blank(64, 64);
            for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
                const std::uint32_t c = t::FALLBACK_COLOURS[k];
                const int d = static_cast<int>((i * 2654435761u) >> 28) - 8;
                for (int ch = 0; ch < 3; ++ch)
                    p.rgba[i + ch] = static_cast<std::uint8_t>(
                        std::clamp(int((c >> (8 * ch)) & 0xff) + d, 0, 255));
                p.rgba[i + 3] = 255;
            }
            surfaces[k] = std::move(p);
        }
        std::vector<ka::gfx::Image> frames;
        for (int f = 0; f < 32; ++f) {
            ka::gfx::Image p = ka::gfx::Image::blank(64, 64);
            for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
                p.rgba[i] = static_cast<std::uint8_t>(90 + (i / 4 + f) % 40);
                p.rgba[i + 1] = 130;
                p.rgba[i + 2] = 200;
                p.rgba[i + 3] = 255;
            }
            frames.push_back(std::move(p));
        }
        t::LayerPorts ports;
        ports.textures = &s->textures;
        ports.limit = s->textures.max_texture_size();
        s->layer = t::TerrainLayer::make(std::move(ports), surfaces, t::FALLBACK_COLOURS, frames);
        s->blit_source = gfx::Texture::make(W, H, {}, gfx::Filter::Nearest);
        return s;
    }();
    return made;
}

// Frame i of the path: 200 stills, 200 frames scrolling a pixel each, 200
// frames of zoom. 32 pixels a cell at the start.
struct Frame {
    t::DrawView view;
    t::Scroll scroll{};
    std::uint64_t key = 0;
};

Frame frame_of(int i) {
    Frame f;
    float px = 32.0f;  // pixels a cell
    int sx = 0;
    if (i >= 200 && i < 400) sx = i - 200;
    if (i >= 400) {
        sx = 200;
        px = 32.0f * (1.0f - 0.002f * static_cast<float>(i - 400));
    }
    const float x0 = 2.0f + static_cast<float>(sx) / px;
    f.view.dest = {0, 0, float(W), float(H)};
    f.view.view = {x0, 1.0f, x0 + W / px, 1.0f + H / px};
    f.view.cell_px = {32.0f, 32.0f * 0.6875f};
    f.view.animated = true;
    f.view.time_ms = static_cast<std::int64_t>(i) * 16;
    f.view.edge = true;
    f.scroll = {sx, 0};
    f.key = i >= 400 ? static_cast<std::uint64_t>(i) : 1;
    return f;
}

enum class Pass { Full, FullLive, Ground, Cached, Overlay, Picture75, Picture50, Blit };

void finish() {
    gfx::flush();
    gfx::finish();
}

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
    std::vector<double> ms;
    std::array<double, 3> over{};  // stills, scrolls, zoom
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
            case Pass::Cached: {
                // As the world view does: fill or scroll the cache when planned.
                const auto plan = s->layer->ground_target(f.key, f.scroll, true, 0);
                if (!plan || plan->kind == t::PlanKind::Moving) {
                    s->layer->draw(s->cells, s->w, s->h, f.view, t::TerrainPass::Ground, extras);
                } else {
                    if (plan->kind == t::PlanKind::Fill || plan->kind == t::PlanKind::Refresh ||
                        plan->kind == t::PlanKind::Scroll) {
                        ui::render_cache::fill_space(plan->target, {0, 0, float(W), float(H)}, [&] {
                            if (plan->kind == t::PlanKind::Scroll) {
                                gfx::draw_texture_ex(
                                    plan->old.texture(), float(plan->shift[0]),
                                    float(plan->shift[1]), gfx::WHITE,
                                    {.dest_size = gfx::Vec2{float(W), float(H)}, .flip_y = true});
                                for (const auto& strip : plan->strips) {
                                    if (!strip) continue;
                                    t::DrawView part = f.view;
                                    const float k = (f.view.view[2] - f.view.view[0]) / float(W);
                                    part.dest = {float(strip->x), float(strip->y), float(strip->w),
                                                 float(strip->h)};
                                    part.view = {f.view.view[0] + k * strip->x,
                                                 f.view.view[1] + k * strip->y,
                                                 f.view.view[0] + k * (strip->x + strip->w),
                                                 f.view.view[1] + k * (strip->y + strip->h)};
                                    s->layer->draw(s->cells, s->w, s->h, part,
                                                   t::TerrainPass::Ground, extras);
                                }
                            } else {
                                s->layer->draw(s->cells, s->w, s->h, f.view, t::TerrainPass::Ground,
                                               extras);
                            }
                        });
                    }
                    s->layer->draw(s->cells, s->w, s->h, f.view, t::TerrainPass::Cached, extras);
                }
                break;
            }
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
        ms.push_back(spent);
        if (spent > 16.7) over[static_cast<std::size_t>(((i - 1) % PATH_FRAMES) / 200)] += 1;
        state.SetIterationTime(spent / 1000.0);
        if (i % 30 == 0) gfx::next_frame();
    }
    sw = saved;
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
        state.counters["over_still"] = over[0];
        state.counters["over_scroll"] = over[1];
        state.counters["over_zoom"] = over[2];
    }
}

BENCHMARK(BM_GroundPass)
    ->ArgName("pass")
    ->DenseRange(0, 7)
    ->Iterations(PATH_FRAMES)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
