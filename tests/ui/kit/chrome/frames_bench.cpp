// The steel outline rebuilds its runs every frame: the four edges of a
// 600 x 400 window on a 64 x 2 strip, beside the yardstick of building the
// same number of quads' vertices (the draw work those runs cause anyway).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include "gfx/draw.h"
#include "ui/kit/chrome/frames.h"

namespace {

constexpr float PX = 0.9375f;
const std::uint32_t E = static_cast<std::uint32_t>(std::round(600.0f / PX));
const std::uint32_t F = static_cast<std::uint32_t>(std::round(400.0f / PX));

std::size_t runs_of_window() {
    std::size_t n = 0;
    n += ui::chrome::steel_runs(0, E, 64, 2).size();
    n += ui::chrome::steel_runs(E, F, 64, 2).size();
    n += ui::chrome::steel_runs(std::uint64_t{E} + F, E, 64, 2).size();
    n += ui::chrome::steel_runs(2 * std::uint64_t{E} + F, F, 64, 2).size();
    return n;
}

void BM_SteelOutlineRuns(benchmark::State& state) {
    std::size_t n = 0;
    for (auto _ : state) {
        n = runs_of_window();
        benchmark::DoNotOptimize(n);
    }
    state.counters["runs"] = static_cast<double>(n);
}
BENCHMARK(BM_SteelOutlineRuns);

void BM_QuadVerticesYardstick(benchmark::State& state) {
    const std::size_t n = runs_of_window();
    std::array<gfx::Vertex, 4> out{};
    gfx::DrawTextureParams params;
    params.dest_size = gfx::Vec2{60.0f, 1.875f};
    params.source = gfx::Rect{0.0f, 0.0f, 64.0f, 1.0f};
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            gfx::quad_vertices(out, {64.0f, 2.0f}, static_cast<float>(i), 0.0f, gfx::WHITE, params);
            benchmark::DoNotOptimize(out);
        }
    }
    state.counters["quads"] = static_cast<double>(n);
}
BENCHMARK(BM_QuadVerticesYardstick);

}  // namespace
