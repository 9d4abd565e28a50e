// A 1280 x 800 photo shot's cost in its frame: the PNG encoding and the
// write under a fresh name, beside a copy of the same pixels.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/image.h"
#include "ui/map/photo/photo.h"

namespace {

// Slow gradients plus noise from the top bits of a fixed-seed generator: the encoder gets neither
// a flat picture nor pure noise, and each call gives the same pixels. At 1280 x 800 no channel
// wraps: green, the largest, reaches at most 90 + 79 + 31 = 200.
gfx::Image map_like(std::uint32_t w, std::uint32_t h) {
    gfx::Image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < img.bytes.size(); i += 4) {
        seed = seed * 1664525u + 1013904223u;
        const std::size_t px = i / 4;
        img.bytes[i] = std::uint8_t(40 + (px % w) / 16 + (seed >> 28));
        img.bytes[i + 1] = std::uint8_t(90 + (px / w) / 10 + (seed >> 27));
        img.bytes[i + 2] = std::uint8_t(30 + (seed >> 29));
        img.bytes[i + 3] = 255;
    }
    return img;
}

void BM_PhotoShot1280x800(benchmark::State& state) {
    const gfx::Image picture = map_like(1280, 800);
    std::string templ = (std::filesystem::temp_directory_path() / "morvek-shot-XXXXXX").string();
    // mkdtemp replaces the X's inside templ itself, so dir may be built from it only after this
    // call.
    if (!::mkdtemp(templ.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path dir = templ;
    for (auto _ : state) {
        auto saved = ui::photo::save_shot(picture, dir, 1798111805);
        benchmark::DoNotOptimize(saved);
        state.PauseTiming();
        // The fixed time gives each shot the same first name, so the file must go before the next
        // round or save_shot would move on to a suffixed name. The removal is not timed.
        if (saved) std::filesystem::remove(dir / *saved);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PhotoShot1280x800)->Unit(benchmark::kMillisecond);

// The yardstick: one copy of the shot's pixels.
void BM_PhotoShotYardstickCopy(benchmark::State& state) {
    const gfx::Image picture = map_like(1280, 800);
    // Allocated before the loop, so only the copy of 1280 x 800 x 4 = 4,096,000 bytes is timed.
    std::vector<std::uint8_t> out(picture.bytes.size());
    for (auto _ : state) {
        std::memcpy(out.data(), picture.bytes.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PhotoShotYardstickCopy)->Unit(benchmark::kMillisecond);

}  // namespace
