// The strength of every demo unit at levels 1 to 20, as a battle search
// weighs its fighters.
#include <benchmark/benchmark.h>

#include <vector>

#include "rules/content/content.h"
#include "rules/content/experience.h"
#include "rules/content/units.h"

namespace {

using rules::content::Content;
using rules::content::UnitId;

// demo is destroyed on return, so the Stats handed back must not depend on it.
std::vector<rules::units::Stats> demo_stats() {
    const Content demo = Content::builtin();
    std::vector<rules::units::Stats> out;
    for (const auto& u : demo.units()) {
        for (std::uint32_t level = 1; level <= 20; ++level) {
            out.push_back(rules::units::Stats::of_level(demo, UnitId(u.global_index), level));
        }
    }
    return out;
}

void BM_Strength(benchmark::State& state) {
    // Prepared ahead of the timed loop, so this benchmark measures strength() alone;
    // BM_StatsAndStrength does both steps inside its loop.
    const auto stats = demo_stats();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& s : stats) sum += rules::experience::strength(s, 0, 60);
        // Marks the sum as used; otherwise the optimizer could drop the whole inner loop.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(stats.size()));
}
BENCHMARK(BM_Strength);

void BM_StatsAndStrength(benchmark::State& state) {
    const Content demo = Content::builtin();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& u : demo.units()) {
            for (std::uint32_t level = 1; level <= 20; ++level) {
                const auto s = rules::units::Stats::of_level(demo, UnitId(u.global_index), level);
                sum += rules::experience::strength(s, 0, 60);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // The count per pass is written out: 20 levels for each of ten units. A change in the number
    // of demo units or in the level range has to be carried over here by hand.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 200);
}
BENCHMARK(BM_StatsAndStrength);

}  // namespace
