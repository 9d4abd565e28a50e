// Writing and hashing the demo game's record: the text form into a reused
// buffer (snapshot bodies), the state-hash text with its FNV-1a hash (once per
// checked step of a replay), the value tree (saves) and reading the text back.
#include "rules/recording/record.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "record/record.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"
#include "rules/recording/snapshot.h"

namespace {

using rules::game::Game;

// The game is built on the first call and then shared. Callers fetch it before their timed loop,
// so its set-up isn't counted.
const Game& record_demo() {
    static const Game g = [] {
        // A fresh Hook goes into the shared slot before new_game runs, so a hook left there
        // earlier plays no part in the game.
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        const auto content =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        return rules::game::new_game(content, 0);
    }();
    return g;
}

void BM_DemoRecordText(benchmark::State& state) {
    const Game& g = record_demo();
    std::string out;
    for (auto _ : state) {
        // clear() in practice keeps the string's capacity, so later passes measure writing and not
        // the growth of the buffer.
        out.clear();
        rules::game::serialize(g, out);
        benchmark::DoNotOptimize(out.data());
    }
    // After the loop `out` still holds the last pass's text, so a 20,000-byte record over 1,000
    // passes counts as 20,000,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_DemoRecordText);

void BM_DemoStateHash(benchmark::State& state) {
    const Game& g = record_demo();
    std::string out;
    for (auto _ : state) {
        // The scope is opened and closed in each pass, so switching the mode is timed too. This
        // mode leaves out run_mark, so the text isn't the same as the one BM_DemoRecordText
        // writes.
        const rules::recording::snapshot::HashingScope scope(
            rules::recording::snapshot::Hashing::StateHash);
        out.clear();
        rules::game::serialize(g, out);
        benchmark::DoNotOptimize(record::fnv1a64(out));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_DemoStateHash);

void BM_DemoRecordTree(benchmark::State& state) {
    const Game& g = record_demo();
    for (auto _ : state) {
        // The tree is built and freed within the pass, so the time covers both.
        record::Value v = rules::game::serialize_value(g);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_DemoRecordTree);

void BM_DemoRecordRead(benchmark::State& state) {
    std::string text;
    // The input is written once, outside the loop and under the thread's current hashing mode.
    rules::game::serialize(record_demo(), text);
    for (auto _ : state) {
        auto g = rules::game::deserialize(text);
        benchmark::DoNotOptimize(g);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DemoRecordRead);

}  // namespace
