// The Map tab's drawing on the offscreen window at 1280 x 800: one frame of
// a generated 144 x 144 map at zoom 1 through the window's painter, with a
// terrain layer over synthetic surfaces and no other art, every kind of
// object, building and army and every overlay switched on, against the same
// frame with the entries and overlays off (goal: within three times it);
// and a frame that paints 10 cells, which must patch the ground and never
// rebuild it. Each iteration is flushed and finished on the GPU.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/texture_factory.h"
#include "studio/map.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/studio/map_tab/draw.h"
#include "ui/studio/map_tab/painter.h"

namespace {

namespace t = ui::terrain;
namespace mt = ui::studio::map_tab;

constexpr int W = 1280;
constexpr int H = 800;
constexpr std::uint32_t SIDE = 144;

// A terrain layer over noisy surfaces of the fallback colours, nothing else.
class BenchArt final : public mt::MapArt {
  public:
    explicit BenchArt(gfx::TextureFactory& textures) {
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
        t::LayerPorts ports;
        ports.textures = &textures;
        ports.limit = textures.max_texture_size();
        layer = t::TerrainLayer::make(std::move(ports), surfaces, t::FALLBACK_COLOURS, {});
    }
    t::TerrainLayer* ground() override { return layer.get(); }
    std::optional<gfx::Texture> terrain(std::uint8_t) override { return std::nullopt; }
    std::optional<gfx::Texture> figure_sheet(std::string_view) override { return std::nullopt; }
    const ui::ka_art::Atlas* atlas() override { return nullptr; }

    std::unique_ptr<t::TerrainLayer> layer;
};

struct Scene {
    gfx::GlTextures textures;
    std::unique_ptr<BenchArt> art;
    mt::GfxPainter painter;
};

Scene* scene() {
    static Scene* made = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        gfx::WindowConfig config;
        config.width = W;
        config.height = H;
        config.hidden = true;
        config.resizable = false;
        if (!gfx::window_open() && !gfx::open_window(config)) return static_cast<Scene*>(nullptr);
        auto* s = new Scene;
        s->art = std::make_unique<BenchArt>(s->textures);
        return s;
    }();
    return made;
}

// Random terrain, one object of each kind every few cells, buildings of
// every type and armies of every figure kind and faction.
ka::kam::Scenario big_map() {
    ka::kam::Scenario s;
    s.header.width = s.header.height = SIDE;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> code(0, 15), cell(0, SIDE - 1), cls(0, 13);
    s.terrain.resize(std::size_t{SIDE} * SIDE);
    for (auto& c : s.terrain) c = static_cast<std::uint8_t>(code(rng));
    for (int i = 0; i < 4000; ++i)
        s.objects.push_back(
            {static_cast<std::uint16_t>(cell(rng)), static_cast<std::uint16_t>(cell(rng)),
             static_cast<std::uint8_t>(cell(rng) % 30), static_cast<std::uint8_t>(cls(rng))});
    for (int i = 0; i < 200; ++i) {
        ka::kam::Building b;
        b.x = static_cast<std::uint16_t>(cell(rng));
        b.y = static_cast<std::uint16_t>(cell(rng));
        b.size_x = static_cast<std::uint8_t>(1 + i % 3);
        b.size_y = static_cast<std::uint8_t>(1 + i % 2);
        b.kind = static_cast<std::uint8_t>(i % 17);
        b.variant = static_cast<std::uint8_t>(i % 12);
        s.buildings.push_back(b);
        ka::kam::Army a;
        a.x = static_cast<std::uint16_t>(cell(rng));
        a.y = static_cast<std::uint16_t>(cell(rng));
        a.model = static_cast<std::uint8_t>(i % 14);
        a.faction = static_cast<std::uint8_t>(i % 6);
        a.inactive = static_cast<std::uint8_t>(i % 5 == 0);
        s.armies.push_back(a);
    }
    return s;
}

struct Map {
    studio::map::MapView view;
    mt::Canvas canvas;
};

std::unique_ptr<Map> map_at_zoom_1(bool busy) {
    auto m = std::make_unique<Map>();
    m->view.show("big");
    studio::build::Compiled c;
    c.scenario = big_map();
    m->view.install("big", std::move(c));
    mt::Canvas& canvas = m->canvas;
    canvas.cam = ui::studio::canvas::Cam{{0, 0}, {float(W), float(H)}, {72, 72}, 1.0f};
    canvas.rect = gfx::Rect{0, 0, float(W), float(H)};
    canvas.minimap_rect = gfx::Rect{W - 150.0f, H - 150.0f, 144, 144};
    if (!busy) {
        studio::layers::Set& set = canvas.layer_sets["big"];
        for (const char* id : {"objects", "buildings", "armies", "points"}) set.toggle_visible(id);
        return m;
    }
    canvas.show_grid = canvas.show_footprints = canvas.show_reach = true;
    for (std::int32_t i = 0; i < 40; ++i) canvas.marked_cells.emplace_back(50 + i, 60);
    studio::build::Site area;
    area.place = pack::reach::Area{60, 65, 12, 8};
    canvas.sites.push_back(area);
    canvas.anchor = mt::Cell32{64, 64};
    canvas.hover = mt::Cell32{70, 70};
    canvas.tool = mt::Tool::Building;
    return m;
}

double frame_ms(Scene& s, Map& m, mt::Instant now) {
    const auto start = std::chrono::steady_clock::now();
    mt::draw(m.canvas, m.view, nullptr, nullptr, s.art.get(), {s.painter, s.textures, now});
    gfx::flush();
    gfx::finish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// 0: every entry and overlay; 1: the ground and the minimap alone.
void BM_MapTabDraw(benchmark::State& state) {
    Scene* s = scene();
    if (!s || !s->art->layer) return state.SkipWithError("no window or no terrain layer");
    const auto m = map_at_zoom_1(state.range(0) == 0);
    const mt::Instant now = std::chrono::steady_clock::now();
    frame_ms(*s, *m, now);  // the ground's cells, the minimap and the list made
    int i = 0;
    for (auto _ : state) {
        state.SetIterationTime(frame_ms(*s, *m, now) / 1000.0);
        if (++i % 30 == 0) gfx::next_frame();
    }
    state.counters["entries"] = static_cast<double>(m->canvas.draw_cache.entries.size());
}
BENCHMARK(BM_MapTabDraw)
    ->ArgName("bare")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A running terrain stroke of 10 cells a frame: the ground is patched, never
// rebuilt.
void BM_MapTabDrawPaint10(benchmark::State& state) {
    Scene* s = scene();
    if (!s || !s->art->layer) return state.SkipWithError("no window or no terrain layer");
    const auto m = map_at_zoom_1(true);
    const mt::Instant now = std::chrono::steady_clock::now();
    frame_ms(*s, *m, now);
    const std::uint64_t builds = s->art->layer->builds();
    m->canvas.stroke_painted = true;
    std::uint8_t code = 0;
    std::int64_t x = 0;
    int i = 0;
    std::vector<studio::map::TerrainCell> cells(10);
    for (auto _ : state) {
        code = static_cast<std::uint8_t>((code + 1) % 16);
        for (std::size_t k = 0; k < cells.size(); ++k) {
            cells[k] = {(x + static_cast<std::int64_t>(k)) % SIDE, 72, code};
            m->canvas.painted.emplace_back(static_cast<std::int32_t>(cells[k].x), 72);
        }
        x = (x + 10) % SIDE;
        m->view.patch_terrain(cells);
        state.SetIterationTime(frame_ms(*s, *m, now) / 1000.0);
        if (++i % 30 == 0) gfx::next_frame();
    }
    if (s->art->layer->builds() != builds) state.SkipWithError("the ground was rebuilt");
    state.counters["rebuilds"] = static_cast<double>(s->art->layer->builds() - builds);
}
BENCHMARK(BM_MapTabDrawPaint10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
