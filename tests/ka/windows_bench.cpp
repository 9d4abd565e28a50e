// The glow mask of a 256 × 256 building sprite with a red roof and 48 window
// panes, beside its first step alone (the luminance of every pixel, sorted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ka/gfx.h"
#include "ka/windows.h"

namespace {

constexpr std::uint32_t SIDE = 256;

// Built at the first call and reused, so painting stays outside the timed loops of both
// benchmarks.
const ka::gfx::Image& building() {
    static const ka::gfx::Image img = [] {
        ka::gfx::Image out;
        out.width = SIDE;
        out.height = SIDE;
        // All zero means transparent; what paint() does not touch keeps alpha 0.
        out.rgba.assign(SIDE * SIDE * 4, 0);
        const auto paint = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                               std::uint32_t y1, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
            for (std::uint32_t y = y0; y < y1; ++y) {
                for (std::uint32_t x = x0; x < x1; ++x) {
                    std::uint8_t* p = out.rgba.data() + 4 * (std::size_t{y} * SIDE + x);
                    // Red varies by 0 to 8 from pixel to pixel, so the luminances to sort are not
                    // all alike. The largest base is 205, so the sum is at most 213 and fits a
                    // byte.
                    p[0] = static_cast<std::uint8_t>(r + (x * 7 + y * 3) % 9);
                    p[1] = g;
                    p[2] = b;
                    p[3] = 255;
                }
            }
        };
        paint(16, 20, 240, 90, 190, 60, 50);     // roof
        paint(24, 90, 232, 250, 205, 195, 180);  // wall
        // Panes are 6 × 10 pixels. The last one spans columns 211 to 216 and rows 220 to 229,
        // still inside the wall.
        for (std::uint32_t j = 0; j < 6; ++j) {
            for (std::uint32_t i = 0; i < 8; ++i) {
                paint(36 + 25 * i, 100 + 24 * j, 42 + 25 * i, 110 + 24 * j, 30, 30, 40);
            }
        }
        return out;
    }();
    return img;
}

void BM_Emissive(benchmark::State& state) {
    const ka::gfx::Image& img = building();
    const std::vector<ka::windows::Box> boxes = {{100, 200, 140, 250}};
    std::size_t lit = 0;
    for (auto _ : state) {
        auto mask = ka::windows::emissive(img, boxes);
        // Counted inside the timed loop and overwritten each time, so the counter shows the fully
        // lit pixels of the last mask.
        lit = static_cast<std::size_t>(std::count(mask.begin(), mask.end(), 255));
        benchmark::DoNotOptimize(mask);
    }
    state.counters["full"] = static_cast<double>(lit);
}
BENCHMARK(BM_Emissive)->Unit(benchmark::kMillisecond);

// Yardstick: the luminance of every opaque pixel, sorted for the median.
void BM_LuminanceSortYardstick(benchmark::State& state) {
    const ka::gfx::Image& img = building();
    std::vector<float> lums;
    for (auto _ : state) {
        // clear() keeps the capacity, so later iterations sort without growing the vector again.
        lums.clear();
        for (std::size_t i = 0; i < std::size_t{SIDE} * SIDE; ++i) {
            const std::uint8_t* p = img.rgba.data() + 4 * i;
            // Alpha here is either 0 or 255, so this keeps just the painted pixels: 224 × 70 of
            // roof and 208 × 160 of wall, 48960 in all.
            if (p[3] <= 203) continue;
            lums.push_back((0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f);
        }
        std::sort(lums.begin(), lums.end());
        benchmark::DoNotOptimize(lums.data());
    }
}
BENCHMARK(BM_LuminanceSortYardstick)->Unit(benchmark::kMillisecond);

}  // namespace
