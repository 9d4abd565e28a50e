// The search AI on a battle of twelve against twelve: nodes per second on
// one thread, the parallel root search on 1, 2 and 4 threads over the same
// tree, and whole choices with it off and on.
#include "rules/battle/ai.h"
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

// Searches the battle once per iteration with fresh tables; the nodes searched.
std::uint64_t search_each(benchmark::State& state, const Battle& b, const MaxOptions& o) {
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        MaxTables t;
        const MaxReport r = max_search(b, *b.active, o, &t, nullptr, nullptr);
        nodes += r.nodes;
        benchmark::DoNotOptimize(r.score);
    }
    return nodes;
}

void BM_SearchNodes(benchmark::State& state) {
    const Battle b = started();
    MaxOptions o;
    o.nodes = state.range(0);
    o.depth = 24;
    const std::uint64_t nodes = search_each(state, b, o);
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

// A whole choice to depth 4, as the thinker makes it (iterations 1 to 4, the
// table shared between them), with the parallel root search off (0) or on
// (1): at the start of the battle (4 root moves) and after 10 built-in steps
// (11 root moves).
void BM_ParallelChoice(benchmark::State& state) {
    Battle b = started();
    for (std::int64_t i = 0; i < state.range(1); ++i) rules::battle::ai_step(b);
    MaxOptions o;
    o.depth = 4;
    o.parallel = state.range(0) != 0;
    const std::uint64_t nodes = search_each(state, b, o);
    state.counters["nodes"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kAvgIterations);
    state.counters["threads"] = static_cast<double>(o.parallel ? max_threads() : 1);
}
BENCHMARK(BM_ParallelChoice)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace max_bench
