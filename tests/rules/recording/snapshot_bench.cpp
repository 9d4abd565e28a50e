// Snapshots of the demo game: capture and the state hash beside their
// yardstick, the game record's state-hash text with its FNV-1a hash, in the
// same run; and decoding plus restoring a demo save, restoring a demo
// snapshot.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "record/record.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"
#include "rules/recording/record.h"
#include "rules/recording/snapshot.h"
#include "rules/save/format.h"
#include "rules/save/load.h"

namespace snapshot_bench {
namespace {

using rules::game::Game;
namespace snapshot = rules::recording::snapshot;

const std::shared_ptr<const rules::content::Content>& content() {
    static const auto c =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return c;
}

const Game& demo() {
    static const Game g = [] {
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        return rules::game::new_game(content(), 0);
    }();
    return g;
}

// The yardstick: the game record's state-hash text and its FNV-1a hash.
void BM_YardstickRecordStateHash(benchmark::State& state) {
    const Game& g = demo();
    std::string out;
    for (auto _ : state) {
        const snapshot::HashingScope scope(snapshot::Hashing::StateHash);
        out.clear();
        rules::game::serialize(g, out);
        benchmark::DoNotOptimize(record::fnv1a64(out));
    }
}
BENCHMARK(BM_YardstickRecordStateHash);

// Goal: at most 1.5 times the yardstick.
void BM_SnapshotStateHash(benchmark::State& state) {
    const Game& g = demo();
    for (auto _ : state) benchmark::DoNotOptimize(snapshot::state_hash(g));
}
BENCHMARK(BM_SnapshotStateHash);

// Goal: at most 3 times the yardstick.
void BM_SnapshotCapture(benchmark::State& state) {
    const Game& g = demo();
    for (auto _ : state) {
        auto s = snapshot::capture(g);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SnapshotCapture);

void BM_SaveDecodeRestore(benchmark::State& state) {
    const auto meta = rules::save::meta_of(demo(), rules::save::SaveKind::Manual, "bench");
    const std::string body = *rules::save::encode(*meta, demo());
    for (auto _ : state) {
        auto d = rules::save::decode(body);
        auto g = rules::save::restore(d->first, std::move(d->second), content(), std::nullopt);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_SaveDecodeRestore);

void BM_SnapshotRestore(benchmark::State& state) {
    const std::string packed = *rules::save::pack_with(snapshot::capture(demo())->body, 2);
    for (auto _ : state) {
        auto g = snapshot::Snapshot::restore(packed, content(), std::nullopt, nullptr);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_SnapshotRestore);

}  // namespace
}  // namespace snapshot_bench
