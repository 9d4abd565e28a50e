// Copying and stepping a battle of twelve against twelve, as the search AI
// does for every node.
#include "rules/battle/army.h"
#include "runtime/i18n.h"

#include <benchmark/benchmark.h>

namespace battle_test {
namespace {

Battle started() {
    Battle b = make_battle(army_world().content(), army(true), army(false));
    b.start_play();
    b.log_on = false;
    return b;
}

void BM_CloneFrom(benchmark::State& state) {
    const Battle b = started();
    Battle copy = b;
    for (auto _ : state) {
        copy.clone_from(b);
        benchmark::DoNotOptimize(copy.fighters.data());
    }
}
BENCHMARK(BM_CloneFrom);

// One node of a search: copy the position, then play one action.
void BM_CopyAndStep(benchmark::State& state) {
    const Battle b = started();
    Battle copy = b;
    const PatchGlobals saved = patch_globals();
    for (auto _ : state) {
        copy.clone_from(b);
        step(copy);
        benchmark::DoNotOptimize(copy.active);
    }
    set_patch_globals(saved);
}
BENCHMARK(BM_CopyAndStep);

// A whole play-out from the first round, logging off.
void BM_CopyAndPlayOut(benchmark::State& state) {
    const Battle b = started();
    Battle copy = b;
    const PatchGlobals saved = patch_globals();
    std::size_t steps = 0;
    for (auto _ : state) {
        copy.clone_from(b);
        while (step(copy)) ++steps;
        benchmark::DoNotOptimize(copy.round);
    }
    state.counters["steps"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
    set_patch_globals(saved);
}
BENCHMARK(BM_CopyAndPlayOut);

}  // namespace
}  // namespace battle_test
