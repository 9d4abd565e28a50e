// The outside-change line diff of two texts of 100,000 distinct lines each:
// wholly different, and the same lines in reverse order (both beyond the
// Myers trace's cap, so the coarser script runs), beside one line changed
// in the middle (the plain Myers search) in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "studio/reconcile.h"

namespace {

std::string lines(const char* prefix, bool reversed, int changed = -1) {
    std::string s;
    for (int i = 0; i < 100000; ++i) {
        const int n = reversed ? 99999 - i : i;
        s += (n == changed ? "changed " : prefix) + std::to_string(n) + "\n";
    }
    return s;
}

void BM_UnifiedFarApart(benchmark::State& state) {
    const std::string a = lines("line ", false);
    const std::string b = state.range(0) == 0   ? lines("other ", false)
                          : state.range(0) == 1 ? lines("line ", true)
                                                : lines("line ", false, 50000);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string diff = studio::reconcile::unified(a, b);
        size = diff.size();
        benchmark::DoNotOptimize(diff.data());
    }
    state.counters["diff_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_UnifiedFarApart)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
