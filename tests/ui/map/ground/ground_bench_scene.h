// The ground passes' benchmark scene, shared by the benchmark programs' files:
// the offscreen window at 1280 x 800 over the demo map's cells with synthetic
// surfaces and water frames, the blit source of the yardstick, and the
// fixed 600-frame flat path (stills, whole-pixel scrolls, a zoom).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/texture_factory.h"
#include "rules/map/map.h"
#include "rules/world/world.h"
#include "ui/draw/render_cache.h"
#include "ui/map/ground/terrain_layer.h"

namespace ground_bench {

namespace t = ui::terrain;

constexpr int W = 1280;
constexpr int H = 800;
constexpr int PATH_FRAMES = 600;

// Frame times of a run: the median and the 90th percentile, and with `path`
// the frames over 16.7 ms in each stretch of the path (frame `i`, from 1).
struct FrameTimes {
    std::vector<double> ms;
    std::array<double, 3> over{};  // stills, scrolls, zoom

    void add(double spent, int i, bool path = true) {
        ms.push_back(spent);
        if (path && spent > 16.7)
            over[static_cast<std::size_t>(((i - 1) % PATH_FRAMES) / 200)] += 1;
    }
    void report(benchmark::State& state, bool path = true) {
        std::sort(ms.begin(), ms.end());
        if (ms.empty()) return;
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
        if (!path) return;
        state.counters["over_still"] = over[0];
        state.counters["over_scroll"] = over[1];
        state.counters["over_zoom"] = over[2];
    }
};

struct Scene {
    std::vector<std::uint8_t> cells;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    gfx::GlTextures textures;
    std::unique_ptr<t::TerrainLayer> layer;
    gfx::RenderTarget screen_copy;
    gfx::Texture blit_source;
};

inline Scene* scene() {
    static Scene* made = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        gfx::WindowConfig config;
        config.width = W;
        config.height = H;
        config.hidden = true;
        config.resizable = false;
        // Another file of the program may have opened the same window first.
        if (!gfx::window_open() && !gfx::open_window(config)) return static_cast<Scene*>(nullptr);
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

inline Frame frame_of(int i) {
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

inline void finish() {
    gfx::flush();
    gfx::finish();
}

// The ground as the world view plans it: filled or scrolled into the
// ground cache and copied out, or drawn whole while moving.
inline void planned_ground(Scene& s, const Frame& f, const t::MapExtras& extras) {
    // As the world view does: fill or scroll the cache when planned.
    const auto plan = s.layer->ground_target(f.key, f.scroll, true, 0);
    if (!plan || plan->kind == t::PlanKind::Moving) {
        s.layer->draw(s.cells, s.w, s.h, f.view, t::TerrainPass::Ground, extras);
    } else {
        if (plan->kind == t::PlanKind::Fill || plan->kind == t::PlanKind::Refresh ||
            plan->kind == t::PlanKind::Scroll) {
            ui::render_cache::fill_space(plan->target, {0, 0, float(W), float(H)}, [&] {
                if (plan->kind == t::PlanKind::Scroll) {
                    gfx::draw_texture_ex(
                        plan->old.texture(), float(plan->shift[0]), float(plan->shift[1]),
                        gfx::WHITE, {.dest_size = gfx::Vec2{float(W), float(H)}, .flip_y = true});
                    for (const auto& strip : plan->strips) {
                        if (!strip) continue;
                        t::DrawView part = f.view;
                        const float k = (f.view.view[2] - f.view.view[0]) / float(W);
                        part.dest = {float(strip->x), float(strip->y), float(strip->w),
                                     float(strip->h)};
                        part.view = {f.view.view[0] + k * strip->x, f.view.view[1] + k * strip->y,
                                     f.view.view[0] + k * (strip->x + strip->w),
                                     f.view.view[1] + k * (strip->y + strip->h)};
                        s.layer->draw(s.cells, s.w, s.h, part, t::TerrainPass::Ground, extras);
                    }
                } else {
                    s.layer->draw(s.cells, s.w, s.h, f.view, t::TerrainPass::Ground, extras);
                }
            });
        }
        s.layer->draw(s.cells, s.w, s.h, f.view, t::TerrainPass::Cached, extras);
    }
}

}  // namespace ground_bench
