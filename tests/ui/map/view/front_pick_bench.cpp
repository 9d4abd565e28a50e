// front_pick over 500 masked sprites drawn a little in perspective, against
// plain tests of their bounding rectangles (the yardstick); the goal is at
// most four times the yardstick. Each run asks 256 points, most of them over
// some sprite and many over a clear texel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/draw/sprite_alpha.h"
#include "ui/map/view/picking.h"

namespace {

namespace wv = ui::world_view;

constexpr int QUADS = 500;
constexpr int POINTS = 256;

struct Scene {
    std::vector<wv::PickQuad> quads;
    std::vector<gfx::Rect> rects;
    std::vector<gfx::Vec2> points;
};

std::uint32_t next(std::uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

const Scene& scene() {
    static const Scene s = [] {
        Scene out;
        // Eight sprite textures, each 64 x 64 texels with a round opaque blot.
        auto& masks = ui::sprite_alpha::MASKS.slot();
        masks.clear();
        for (std::uint64_t key = 1; key <= 8; ++key) {
            auto m = std::make_shared<ui::sprite_alpha::AlphaMask>();
            m->width = m->height = 64;
            m->stride = 8;
            m->bits.assign(8 * 64, 0);
            for (std::uint32_t y = 0; y < 64; ++y)
                for (std::uint32_t x = 0; x < 64; ++x) {
                    const int dx = int(x) - 32, dy = int(y) - 36;
                    if (dx * dx + dy * dy < int(200 + key * 60))
                        m->bits[y * 8 + x / 8] |= 1u << (x % 8);
                }
            masks.emplace_back(key, std::move(m));
        }
        std::uint32_t seed = 7;
        for (int i = 0; i < QUADS; ++i) {
            const float x = float(next(seed) % 1200), y = float(next(seed) % 720);
            const float w = 48.0f + float(next(seed) % 32), h = 56.0f + float(next(seed) % 24);
            const float lean = float(next(seed) % 9);
            wv::PickQuad q;
            q.source = wv::PickSource{gfx::Rect{0, 0, 64, 64}, 1 + std::uint64_t(i % 8)};
            q.target = {wv::PICK_ARMY, std::uint64_t(i)};
            q.corners = {{{x + lean, y}, {x + w - lean, y}, {x + w, y + h}, {x, y + h}}};
            out.quads.push_back(q);
            out.rects.push_back({x, y, w, h});
        }
        for (int i = 0; i < POINTS; ++i)
            out.points.push_back({float(next(seed) % 1280), float(next(seed) % 800)});
        return out;
    }();
    return s;
}

void front_pick(benchmark::State& state) {
    const Scene& s = scene();
    for (auto _ : state) {
        for (const gfx::Vec2 p : s.points) benchmark::DoNotOptimize(wv::front_pick(s.quads, p));
    }
}
BENCHMARK(front_pick);

// The yardstick: the front-most bounding rectangle holding the point.
void plain_rectangles(benchmark::State& state) {
    const Scene& s = scene();
    for (auto _ : state) {
        for (const gfx::Vec2 p : s.points) {
            wv::PickTarget got{wv::NO_PICK, 0};
            for (std::size_t i = s.rects.size(); i-- > 0;) {
                const gfx::Rect& r = s.rects[i];
                if (p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h) {
                    got = s.quads[i].target;
                    break;
                }
            }
            benchmark::DoNotOptimize(got);
        }
    }
}
BENCHMARK(plain_rectangles);

}  // namespace
