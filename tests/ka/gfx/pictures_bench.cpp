// Decoding pictures made by the test encoders: a 1024 × 1024 `.lit` with
// half-size colour planes and an alpha plane (beside a dense transform of
// the same blocks), a 64-frame `.ugs` sheet and a 1024 × 768 bitmap.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ka/gfx.h"
#include "ka/gfx/encoders.h"

namespace {

using namespace gfx_encoders;

// A smooth picture with a little texture, so that some coefficients of most
// blocks survive quantisation.
const Bytes& big_lit() {
    // Built once on first use and shared by both .lit benchmarks. They fetch it before their
    // loops, so encoding is not timed.
    static const Bytes file = [] {
        ka::gfx::Image img = gradient(1024, 1024);
        for (std::uint32_t y = 0; y < 1024; ++y) {
            for (std::uint32_t x = 0; x < 1024; ++x) {
                std::uint8_t* p = img.rgba.data() + (y * 1024 + x) * 4;
                const double t = 12 * std::sin(x * 0.21) * std::cos(y * 0.17);
                // Green runs from 80 to 180 in the gradient, and the waves add at most 12 either
                // way.
                p[1] = static_cast<std::uint8_t>(std::clamp(p[1] + t, 0.0, 255.0));
            }
        }
        return encode_lit(img, true, true);
    }();
    return file;
}

void set_output(benchmark::State& state, std::uint64_t bytes) {
    // The rate counts bytes of decoded picture, not of the coded file.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_DecodeLit(benchmark::State& state) {
    const Bytes& file = big_lit();
    for (auto _ : state) {
        auto img = ka::gfx::decode_lit(file);
        // Keeps the compiler from dropping a decode whose result is not used.
        benchmark::DoNotOptimize(img);
    }
    set_output(state, 1024ull * 1024 * 4);
}
BENCHMARK(BM_DecodeLit)->Unit(benchmark::kMillisecond);

// Yardstick: the plain dense inverse transform over all 64 coefficients of
// every block of the same file's planes.
void BM_DenseTransformYardstick(benchmark::State& state) {
    const Bytes& file = big_lit();
    struct Plane {
        std::uint64_t at;
        std::uint32_t w, h;
    };
    // Planes in file order: luma, two colour planes at half width and height, then alpha.
    const std::vector<Plane> planes = {
        {16, 1024, 1024}, {0, 512, 512}, {0, 512, 512}, {0, 1024, 1024}};
    const auto& c = ka::gfx::lit_basis();
    // Sized for the largest plane; the half-size planes fill just the front part.
    std::vector<double> out(1024 * 1024);
    for (auto _ : state) {
        // The planes begin behind the 16-byte header.
        std::uint64_t at = 16;
        for (const Plane& p : planes) {
            const std::uint64_t across = p.w / 8;
            const std::uint64_t n = across * (p.h / 8);
            // A plane starts with 64 quantisation steps and 64 ranks, and the coefficients follow.
            const std::uint8_t* q = file.data() + at;
            const std::uint8_t* rank = q + 64;
            const std::uint8_t* slots = q + 128;
            for (std::uint64_t b = 0; b < n; ++b) {
                double f[64];
                // Coefficient k of the n blocks lies together in slot rank[k], so block b reads
                // slots[rank[k] * n + b]. The stored byte is signed and is scaled by its step.
                for (int k = 0; k < 64; ++k)
                    f[k] = q[k] *
                           static_cast<double>(static_cast<std::int8_t>(slots[rank[k] * n + b]));
                // Block number to pixel position: with 128 blocks across, block 130 starts at row
                // 8, column 16.
                const std::uint64_t top = b / across * 8, left = b % across * 8;
                for (int y = 0; y < 8; ++y) {
                    for (int x = 0; x < 8; ++x) {
                        double sum = 0;
                        for (int v = 0; v < 8; ++v) {
                            for (int u = 0; u < 8; ++u) sum += c[v][y] * f[v * 8 + u] * c[u][x];
                        }
                        out[(top + y) * p.w + left + x] = sum;
                    }
                }
            }
            // Steps to the next plane. The luma plane has 16384 blocks and takes 128 + 64 × 16384
            // = 1048704 bytes, so the next begins at 1048720.
            at += 128 + 64 * n;
            benchmark::DoNotOptimize(out.data());
        }
    }
    // The same byte count as in BM_DecodeLit, so the two rates can be compared directly.
    set_output(state, 1024ull * 1024 * 4);
}
BENCHMARK(BM_DenseTransformYardstick)->Unit(benchmark::kMillisecond);

void BM_DecodeUgs(benchmark::State& state) {
    Bytes sheet;
    std::vector<std::uint16_t> words(96 * 96);
    // The multiplication spreads the index over the word, so neighbouring pixels differ.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::uint16_t>(i * 2654435761u >> 7);
    // The 8-byte header repeats the size, so this also times the choice between header sizes.
    for (int f = 0; f < 64; ++f) append(sheet, ugs_frame(96, 96, words, 8));
    for (auto _ : state) {
        auto frames = ka::gfx::decode_ugs(sheet);
        benchmark::DoNotOptimize(frames);
    }
    set_output(state, 64ull * 96 * 96 * 4);
}
BENCHMARK(BM_DecodeUgs)->Unit(benchmark::kMillisecond);

void BM_DecodeBmp(benchmark::State& state) {
    // A row has 3072 bytes, already a multiple of 4, so the encoder adds no padding.
    std::vector<Bytes> rows(768, Bytes(1024 * 3));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t i = 0; i < rows[y].size(); ++i)
            rows[y][i] = static_cast<std::uint8_t>(y + i);
    }
    const Bytes file = bmp_direct(1024, 768, 24, rows);
    for (auto _ : state) {
        auto img = ka::gfx::decode_bmp(file);
        benchmark::DoNotOptimize(img);
    }
    set_output(state, 1024ull * 768 * 4);
}
BENCHMARK(BM_DecodeBmp)->Unit(benchmark::kMillisecond);

}  // namespace
