// The menu picture's enlargement (Lanczos-3 and the unsharp mask, 16-bit)
// of a 640 x 480 crop, against stb_image_resize's Catmull-Rom of the same
// sizes. Goal: at most 4 x the yardstick.
#include <benchmark/benchmark.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include <cstdint>
#include <vector>

#include "ui/menu/menu_backdrop.h"

namespace {

// Both benchmarks take this same fixed buffer of 640 x 480 four-byte pixels, so their times differ
// by the resizer and not by the input.
std::vector<std::uint8_t> castle() {
    std::vector<std::uint8_t> px(640u * 480 * 4);
    // The shift term breaks up the plain multiple of 37: byte 128 is (4736 ^ 1) cut to eight bits,
    // which is 129.
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 7));
    return px;
}

void BM_StbCatmullRom(benchmark::State& state) {
    const auto src = castle();
    const auto w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    for (auto _ : state) {
        // The two zero strides tell stb that rows are tightly packed, and with no alpha channel
        // named the fourth byte is filtered like the colours.
        stbir_resize_uint8_generic(src.data(), 640, 480, 0, out.data(), w, h, 0, 4,
                                   STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                   STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_StbCatmullRom)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_Enlarge(benchmark::State& state) {
    const auto src = castle();
    const auto w = static_cast<std::uint32_t>(state.range(0));
    const auto h = static_cast<std::uint32_t>(state.range(1));
    for (auto _ : state) {
        // The result is made and dropped on each pass, so its cost is timed; the yardstick reuses
        // one buffer.
        auto out = ui::menu_backdrop::enlarge(src, 640, {0, 0, 640, 480, w, h});
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Enlarge)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

}  // namespace
