// A save's frame made and read back, against one copy of its body: making
// the frame should cost little more than that copy (goal: at most 1.2
// times), and reading it none, since the body stays where it is.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "wire/frame.h"
#include "wire/samples.h"

namespace {

constexpr std::size_t BODY = std::size_t{8} << 20;

std::vector<std::uint8_t> body() {
    std::vector<std::uint8_t> out(BODY);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return out;
}

void BM_FrameEncodeThenDecode8MiB(benchmark::State& state) {
    const std::vector<std::uint8_t> save = body();
    auto meta = wire_samples::save_meta();
    meta.size = save.size();
    for (auto _ : state) {
        auto frame = morvek_wire::frame::encode(meta, save);
        auto decoded = morvek_wire::frame::decode(*frame);
        benchmark::DoNotOptimize(decoded->body.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BODY));
}
BENCHMARK(BM_FrameEncodeThenDecode8MiB);

// The yardstick: one copy of the body into a buffer made once.
void BM_FrameYardstickMemcpy8MiB(benchmark::State& state) {
    const std::vector<std::uint8_t> save = body();
    std::vector<std::uint8_t> copy(save.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), save.data(), save.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BODY));
}
BENCHMARK(BM_FrameYardstickMemcpy8MiB);

}  // namespace
