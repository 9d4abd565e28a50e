// The search AI on a battle of twelve against twelve: nodes per second on
// one thread, and the parallel root search on 1, 2 and 4 threads over the
// same tree.
#include "rules/battle/army.h"
#include "rules/battle/max_ai/search.h"
#include "rules/battle/max_ai/search_state.h"

#include <benchmark/benchmark.h>

namespace max_bench {
namespace {

using namespace battle_test;
using namespace rules::battle::max_ai;
using rules::battle::MaxMove;

Battle started() {
    Battle b = make_battle(army_world().content(), army(true), army(false));
    b.start_play();
    b.log_on = false;
    return b;
}

void BM_SearchNodes(benchmark::State& state) {
    const Battle b = started();
    MaxOptions o;
    o.nodes = state.range(0);
    o.depth = 24;
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        MaxTables t;
        const MaxReport r = max_search(b, *b.active, o, &t, nullptr, nullptr);
        nodes += r.nodes;
        benchmark::DoNotOptimize(r.score);
    }
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SearchNodes)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One root iteration of depth 4 searched by a given number of threads.
void BM_ParallelRoot(benchmark::State& state) {
    const Battle b = started();
    const auto threads = static_cast<std::size_t>(state.range(0));
    const std::vector<MaxMove> root = max_order(b, *b.active, true);
    MaxOptions o;
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        MaxTables t;
        Search s(b.fighter(*b.active).team, o, &t, nullptr, nullptr);
        const auto r = s.parallel_root(b, root, 4, threads);
        nodes += s.nodes;
        benchmark::DoNotOptimize(r);
    }
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["nodes"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ParallelRoot)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace max_bench
