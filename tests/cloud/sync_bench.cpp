// Holding the local saves (each read, packed and hashed twice) against
// packing the same bytes alone: the zstd pass is the cost, so holding should
// take at most 1.15 times as long.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cloud/fake_local.h"
#include "cloud/pack.h"
#include "cloud/sync.h"

namespace {

constexpr std::size_t SAVES = 40;
constexpr std::size_t SAVE_BYTES = 512 * 1024;

// Bytes that pack about as a save does: records of small numbers and names.
std::string save_bytes(std::uint32_t seed) {
    static const char* const NAMES[] = {"pikeman", "archer", "griffin", "monk", "dragon"};
    std::string out;
    out.reserve(SAVE_BYTES + 64);
    std::uint32_t x = seed * 2654435761u + 1;
    while (out.size() < SAVE_BYTES) {
        x = x * 1664525u + 1013904223u;
        out += "{\"x\":" + std::to_string(x >> 24) + ",\"y\":" + std::to_string((x >> 16) & 255) +
               ",\"unit\":\"" + NAMES[(x >> 8) % 5] + "\",\"hp\":" + std::to_string(x % 1000) +
               "},";
    }
    out.resize(SAVE_BYTES);
    return out;
}

void BM_HoldFortySaves512KiB(benchmark::State& state) {
    testing_support::TempDir dir;
    auto book = std::make_shared<cloud_fakes::Book>();
    for (std::uint32_t i = 0; i < SAVES; ++i) {
        book->saves->push_back(
            cloud_fakes::local_save(dir.path(), "save-" + std::to_string(i), save_bytes(i)));
    }
    cloud_fakes::FakeLocal local(book, dir.path());
    for (auto _ : state) {
        auto holding = cloud::sync::hold(local);
        benchmark::DoNotOptimize(holding.held.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SAVES * SAVE_BYTES));
}
BENCHMARK(BM_HoldFortySaves512KiB)->Unit(benchmark::kMillisecond);

// The yardstick: zstd level 9 of the same bytes, already in memory.
void BM_HoldYardstickPackFortySaves512KiB(benchmark::State& state) {
    std::vector<std::string> saves;
    for (std::uint32_t i = 0; i < SAVES; ++i) saves.push_back(save_bytes(i));
    for (auto _ : state) {
        for (const std::string& save : saves) {
            auto body = cloud::pack::pack(cloud_fakes::bytes_of(save));
            benchmark::DoNotOptimize(body->data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SAVES * SAVE_BYTES));
}
BENCHMARK(BM_HoldYardstickPackFortySaves512KiB)->Unit(benchmark::kMillisecond);

}  // namespace
