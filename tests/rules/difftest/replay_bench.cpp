// Harness runs on the demo: a fixed list of a few thousand actions through
// the traced run with the state and run lines built, beside the yardstick of
// the same list through the runner alone (the rules without the records).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "rules/difftest/replay.h"
#include "rules/difftest/runner.h"
#include "rules/game/routes.h"
#include "rules/hook/hook.h"

namespace {

using difftest::Action;
using rules::world::LocationKind;

// Walks to nearby cells, hour waits, "ok", the home castle's market (buy and
// sell), and one battle at the nearest camp.
std::vector<Action> bench_list() {
    rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
    difftest::Runner probe;
    (void)probe.apply(difftest::NewGame{"demo", 1, std::nullopt});
    const rules::game::Game& g = *probe.game;
    const rules::map::Tile home = rules::game::tile(g);
    rules::map::Tile camp = home;
    std::int64_t best = INT64_MAX;
    for (const auto& l : g.world.locations) {
        if (l.kind != LocationKind::Camp) continue;
        const std::int64_t d = std::abs(l.tile.first - home.x) + std::abs(l.tile.second - home.y);
        if (d < best) {
            best = d;
            camp = {l.tile.first, l.tile.second};
        }
    }

    std::vector<Action> list = {difftest::NewGame{"demo", 1, std::nullopt}};
    const std::int32_t steps[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {2, 1}, {-2, -1}};
    for (int round = 0; round < 250; ++round) {
        const auto& s = steps[round % 6];
        list.push_back(difftest::ClickMap{home.x + s[0], home.y + s[1]});
        list.push_back(difftest::Wait{1});
        list.push_back(difftest::Ok{});
        list.push_back(difftest::ClickMap{home.x, home.y});  // back home
        list.push_back(difftest::ClickMap{home.x, home.y});  // into the castle
        list.push_back(difftest::Buy{0});
        list.push_back(difftest::Sell{0});
        list.push_back(difftest::Ok{});
        list.push_back(difftest::Wait{1});
        list.push_back(difftest::Ok{});
        if (round == 125) {
            list.push_back(difftest::ClickMap{camp.x, camp.y});
            for (int i = 0; i < 6; ++i) list.push_back(difftest::Wait{1});
            list.push_back(difftest::BattleAuto{});
            list.push_back(difftest::Ok{});
            list.push_back(difftest::Ok{});
        }
    }
    return list;
}

const std::vector<Action>& actions() {
    static const std::vector<Action> list = bench_list();
    return list;
}

// The yardstick: the rules as the runner plays them, no records, no draw log.
void BM_ReplayYardstickApply(benchmark::State& state) {
    const auto& list = actions();
    for (auto _ : state) {
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        difftest::Runner r;
        for (const Action& a : list) benchmark::DoNotOptimize(r.apply(a));
        r.av.events.clear();
        r.notes.clear();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_ReplayYardstickApply)->Unit(benchmark::kMillisecond);

// The harness: the traced run with looks, and both files' lines.
void BM_ReplayTracedWithLines(benchmark::State& state) {
    const auto& list = actions();
    std::size_t bytes = 0;
    std::size_t battles = 0;
    for (auto _ : state) {
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        auto run = difftest::replay_traced(nullptr, list, std::nullopt);
        if (!run) {
            state.SkipWithError(run.error().c_str());
            return;
        }
        const std::string states = difftest::state_lines(*run, true);
        const std::string runs = difftest::run_lines(*run);
        bytes = states.size() + runs.size();
        battles = 0;
        for (const auto& raw : run->raws) battles += !raw.is_null();
        benchmark::DoNotOptimize(states.data());
        benchmark::DoNotOptimize(runs.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
    state.counters["bytes_per_run"] = static_cast<double>(bytes);
    state.counters["battle_steps"] = static_cast<double>(battles);
}
BENCHMARK(BM_ReplayTracedWithLines)->Unit(benchmark::kMillisecond);

}  // namespace
