// Opening the evolution tree on 2,000 kinds (a chain and a fan each past the
// caps, and many small trees) against building its graph alone; the goal is
// an opening within one 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include "tree_fixture.h"
#include "ui/battle/tree/state.h"

namespace tree_bench {

namespace evo = ui::evo_tree;

const rules::content::Content& big() {
    static const rules::content::Content c = [] {
        auto kinds = tree_test::chain(1, 900);
        tree_test::Kind fan{1000, {}};
        for (std::uint32_t i = 1001; i <= 1600; ++i) {
            fan.upgrades.push_back(i);
            kinds.push_back({i, {}});
        }
        kinds.push_back(fan);
        for (std::uint32_t i = 2000; i < 2497; i += 3) {
            kinds.push_back({i, {i + 1, i + 2}});
            kinds.push_back({i + 1, {}});
            kinds.push_back({i + 2, {}});
        }
        while (kinds.size() < 2000) kinds.push_back({5000 + std::uint32_t(kinds.size()), {}});
        return tree_test::content_of(kinds);
    }();
    return c;
}

void BM_TreeGraphOnly(benchmark::State& state) {
    const auto& c = big();
    for (auto _ : state) benchmark::DoNotOptimize(evo::graph_of(c));
    state.counters["kinds"] = double(c.units().size());
}
BENCHMARK(BM_TreeGraphOnly)->Unit(benchmark::kMillisecond);

void BM_TreeOpen(benchmark::State& state) {
    const auto& c = big();
    for (auto _ : state) {
        evo::open(c, 0, 1, 0);
        benchmark::DoNotOptimize(evo::MODEL.slot().get());
    }
    evo::close();
}
BENCHMARK(BM_TreeOpen)->Unit(benchmark::kMillisecond);

}  // namespace tree_bench
