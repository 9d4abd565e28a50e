// Keeping the fog darkness of a 256 x 256 map current after one more
// explored cell, against a full rebuild of the same grid (the yardstick).
// The goal: at most 1/50 of the rebuild.
#include <benchmark/benchmark.h>

#include "rules/map/fog.h"
#include "ui/draw/fog_shown.h"

namespace {

namespace mm = ui::minimap;

rules::fog::Fog half_explored() {
    rules::fog::Fog fog;
    fog.width = 256;
    fog.height = 256;
    fog.bits.assign(256 * 256 / 64, 0);
    for (std::int32_t y = 0; y < 256; y += 8) {
        for (std::int32_t x = 0; x < 256; x += 8) fog.reveal(x, y, (x + y) % 5);
    }
    return fog;
}

void BM_FogFullRebuild(benchmark::State& state) {
    const rules::fog::Fog fog = half_explored();
    mm::FogShown shown;
    shown.track(fog, {});
    for (auto _ : state) {
        // A fog enabled only now forces the full rebuild.
        shown.enabled = false;
        shown.key = 0;
        benchmark::DoNotOptimize(shown.track(fog, {}));
    }
}
BENCHMARK(BM_FogFullRebuild);

void BM_FogTrackOneCell(benchmark::State& state) {
    rules::fog::Fog fog = half_explored();
    mm::FogShown shown;
    shown.track(fog, {});
    // One cell, explored and forgotten in turn.
    const std::size_t cell = 131 * 256 + 133;
    std::uint64_t changes = 0;
    for (auto _ : state) {
        fog.bits[cell / 64] ^= std::uint64_t{1} << (cell % 64);
        fog.generation = rules::fog::FogGeneration::fresh();
        changes += shown.track(fog, {}) ? 1 : 0;
        // The same fog again: no change to upload.
        changes += shown.track(fog, {}) ? 1 : 0;
    }
    state.counters["changes_per_step"] =
        benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FogTrackOneCell);

}  // namespace
