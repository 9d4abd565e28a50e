// Decoding a 200 × 200 RGB terrain.png with the default palette
// (`pack::terrain::decode`) against libpng reading the same picture into
// rows alone.
#include <benchmark/benchmark.h>
#include <png.h>

#include <vector>

#include "pack/terrain/terrain.h"

namespace {

// A map of 8 × 8 patches of the sixteen surfaces, written by encode.
const std::vector<std::uint8_t>& picture() {
    // Built on the first call from either benchmark and shared by both, so they read the same
    // bytes. Both call it ahead of their timed loops, which keeps the encoding out of the figures.
    static const std::vector<std::uint8_t> png = [] {
        // Each patch's code is a hash of its patch column and row, reduced to 0..15. For x = 16, y
        // = 8 the low hex digits of the two products are 2 and 7, giving 2 ^ 7 = 5.
        pack::terrain::TerrainGrid grid{200, 200, {}};
        for (std::uint32_t y = 0; y < 200; ++y)
            for (std::uint32_t x = 0; x < 200; ++x)
                grid.codes.push_back(
                    static_cast<std::uint8_t>(((x / 8) * 2654435761u ^ (y / 8) * 40503u) % 16));
        return *pack::terrain::encode(grid, pack::terrain::Palette{});
    }();
    return png;
}

void BM_TerrainDecode(benchmark::State& state) {
    const auto& png = picture();
    const pack::terrain::Palette palette;
    for (auto _ : state) {
        auto grid = pack::terrain::decode(png, palette);
        if (!grid) {
            state.SkipWithError(grid.error()[0].message.c_str());
            return;
        }
        benchmark::DoNotOptimize(grid->codes.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 200 * 200);
}
BENCHMARK(BM_TerrainDecode)->Unit(benchmark::kMicrosecond);

// The yardstick: libpng's own reader filling RGB rows.
void BM_LibpngRows(benchmark::State& state) {
    const auto& png = picture();
    // Allocated outside the loop, so the timing holds no allocation of this 120,000-byte buffer.
    std::vector<std::uint8_t> rows(200 * 200 * 3);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
            state.SkipWithError(image.message);
            return;
        }
        // Set after the begin call, which fills in the file's own format; three bytes a pixel then
        // match the size of rows.
        image.format = PNG_FORMAT_RGB;
        if (!png_image_finish_read(&image, nullptr, rows.data(), 0, nullptr)) {
            state.SkipWithError(image.message);
            return;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 200 * 200);
}
BENCHMARK(BM_LibpngRows)->Unit(benchmark::kMicrosecond);

}  // namespace
