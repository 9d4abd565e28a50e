// 10,000 sprites of one texture through the sharp draw, in a session and
// standalone, against the layer's plain textured quad (the yardstick). The
// batch is emptied after each run without reaching the GPU; "calls" is the
// number of draw calls one run makes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <vector>

#include "gfx/gfx.h"
#include "ui/draw/sharp.h"

namespace {

constexpr int SHARP_SPRITES = 10000;

// A window whose draw calls take a whole run of quads.
bool open_sharp_window() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 256;
    config.height = 256;
    config.hidden = true;
    config.max_vertices = 4 * SHARP_SPRITES;
    config.max_indices = 6 * SHARP_SPRITES;
    if (!gfx::open_window(config)) return false;
    ui::sharp::DRAW_MATERIAL.slot().reset();  // materials of an earlier window are gone
    return true;
}

template <class Run>
void sprites(benchmark::State& state, Run&& run) {
    if (!open_sharp_window()) return state.SkipWithError("no window");
    {
        const gfx::Texture texture =
            gfx::Texture::make(16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 255));
        const gfx::DrawTextureParams params{.dest_size = gfx::Vec2{32, 32}};
        gfx::Batcher& batch = gfx::batcher();
        std::size_t calls = 0;
        for (auto _ : state) {
            run(
                [&] {
                    for (int i = 0; i < SHARP_SPRITES; ++i) {
                        const float x = static_cast<float>(i % 200);
                        const float y = static_cast<float>(i / 200);
                        ui::sharp::draw(texture, x, y, gfx::WHITE, params);
                    }
                },
                texture, params);
            calls = batch.draw_call_count();
            batch.flush();
        }
        state.counters["calls"] = static_cast<double>(calls);
        state.SetItemsProcessed(state.iterations() * SHARP_SPRITES);
        ui::sharp::DRAW_MATERIAL.slot().reset();
    }
    gfx::close_window();
}

void BM_SharpSession(benchmark::State& state) {
    sprites(state, [](auto&& draws, const gfx::Texture&, const gfx::DrawTextureParams&) {
        ui::sharp::session(draws);
    });
}
BENCHMARK(BM_SharpSession);

void BM_SharpStandalone(benchmark::State& state) {
    sprites(state,
            [](auto&& draws, const gfx::Texture&, const gfx::DrawTextureParams&) { draws(); });
}
BENCHMARK(BM_SharpStandalone);

// Yardstick: the layer's own textured quad.
void BM_PlainQuad(benchmark::State& state) {
    sprites(state, [](auto&&, const gfx::Texture& texture, const gfx::DrawTextureParams& params) {
        for (int i = 0; i < SHARP_SPRITES; ++i) {
            const float x = static_cast<float>(i % 200);
            const float y = static_cast<float>(i / 200);
            gfx::draw_texture_ex(texture, x, y, gfx::WHITE, params);
        }
    });
}
BENCHMARK(BM_PlainQuad);

}  // namespace
