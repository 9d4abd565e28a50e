// Resampling 10 s of 22,050 Hz stereo to 44,100 Hz.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "ka/sound.h"

namespace {

// The input is built once, outside the timed loop: 220,500 frames of 4 bytes, 882,000 bytes in
// all.
void BM_Resampled(benchmark::State& state) {
    ka::sound::Pcm pcm{{}, 22050, 2, 16};
    for (int i = 0; i < 22050 * 10; ++i) {
        for (int c = 0; c < 2; ++c) {
            const auto v = static_cast<std::int16_t>(12000 * std::sin(i * 0.031 * (c + 1)));
            pcm.bytes.push_back(static_cast<std::uint8_t>(v));
            // Low byte first; going through an unsigned type keeps sign bits out of the shift.
            pcm.bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
        }
    }
    std::uint64_t out = 0;
    for (auto _ : state) {
        auto r = pcm.resampled(44100);
        out = r.bytes.size();
        benchmark::DoNotOptimize(r);
    }
    // Throughput counts output bytes, twice the input here: 1,764,000 a pass.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out));
}
BENCHMARK(BM_Resampled)->Unit(benchmark::kMillisecond);

}  // namespace
