// The textured-quad draw against a plain copy of the same bytes a quad
// stores (four 40-byte vertices and six 16-bit indices).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/gfx.h"

namespace {

constexpr std::size_t QUAD_BYTES = 4 * sizeof(gfx::Vertex) + 6 * sizeof(std::uint16_t);
static_assert(QUAD_BYTES == 172);
constexpr int RUN = 1024;  // quads before the batch (or the copy buffer) starts over

bool open() {
    static const bool opened = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        gfx::WindowConfig config;
        config.width = 256;
        config.height = 256;
        config.hidden = true;
        return gfx::open_window(config).has_value();
    }();
    return opened;
}

const gfx::Texture& texture() {
    static const gfx::Texture t =
        gfx::Texture::make(16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 255));
    return t;
}

// The yardstick: the bytes the batcher stored for one such quad, copied
// into a buffer as the draw fills its batch.
void BM_QuadCopy(benchmark::State& state) {
    if (!open()) {
        state.SkipWithError("no window");
        return;
    }
    gfx::Batcher& batch = gfx::batcher();
    batch.flush();
    gfx::draw_texture_ex(texture(), 0.0f, 10.0f, gfx::WHITE,
                         gfx::DrawTextureParams{.dest_size = gfx::Vec2{32, 32}});
    std::uint8_t quad[QUAD_BYTES];
    if (batch.vertices().size_bytes() + batch.indices().size_bytes() != QUAD_BYTES) {
        state.SkipWithError("a quad is not four vertices and six indices");
        return;
    }
    std::memcpy(quad, batch.vertices().data(), batch.vertices().size_bytes());
    std::memcpy(quad + batch.vertices().size_bytes(), batch.indices().data(),
                batch.indices().size_bytes());
    batch.flush();
    std::vector<std::uint8_t> out(QUAD_BYTES * RUN);
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(quad);
        std::memcpy(out.data() + static_cast<std::size_t>(n) * QUAD_BYTES, quad, QUAD_BYTES);
        benchmark::ClobberMemory();
        if (++n == RUN) n = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuadCopy);

// Arguments: 1 draws with a source rectangle (an atlas cell), 0 without.
void BM_QuadDraw(benchmark::State& state) {
    if (!open()) {
        state.SkipWithError("no window");
        return;
    }
    const gfx::Texture& t = texture();
    gfx::Batcher& batch = gfx::batcher();
    gfx::DrawTextureParams params{.dest_size = gfx::Vec2{32, 32}};
    if (state.range(0) != 0) params.source = gfx::Rect{0, 0, 16, 16};
    int n = 0;
    float x = 0.0f;
    for (auto _ : state) {
        gfx::draw_texture_ex(t, x, 10.0f, gfx::WHITE, params);
        x += 1.0f;
        if (++n == RUN) {
            batch.flush();  // empties the batch without drawing
            n = 0;
            x = 0.0f;
        }
    }
    batch.flush();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuadDraw)->Arg(0)->Arg(1);

void BM_QuadDrawFlushed(benchmark::State& state) {
    if (!open()) {
        state.SkipWithError("no window");
        return;
    }
    const gfx::Texture& t = texture();
    const gfx::DrawTextureParams params{.dest_size = gfx::Vec2{32, 32}};
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            gfx::draw_texture_ex(t, static_cast<float>(i % 200), 10.0f, gfx::WHITE, params);
        }
        gfx::flush();
    }
    gfx::finish();
    state.SetItemsProcessed(state.iterations() * 1000);
}
// Wall time: the software renderer draws on threads of its own.
BENCHMARK(BM_QuadDrawFlushed)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
