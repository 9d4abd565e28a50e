// The map-event engine's idle tick over 500 events, and a run through a
// 40-event chain, beside a plain loop over the same events.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "rules/events/engine.h"
#include "rules/events/fake_world.h"

namespace {

namespace ev = rules::events;

// A world that answers without logging: the hero on open land at minute
// 1000.
class QuietWorld : public ev::testing::FakeWorld {
  public:
    // The base versions build a string and push it onto the log; these overrides keep that work
    // out of the timed loops. A world call that is not overridden here still logs.
    std::uint64_t now() override { return clock; }
    std::uint8_t hero_archetype() override { return archetype; }
    std::optional<ev::Place> place() override { return std::nullopt; }
    std::optional<ev::Place> point() override { return std::nullopt; }
    // The base adds to gold_held. Doing nothing here keeps the world, which is reused across
    // iterations, from piling up the chain's 40 gold per run.
    void add_gold(std::int32_t) override {}
    bool hero_alone() override { return true; }
    void arrange_joined(bool) override {}
};

// 500 global events, none of them due yet.
ev::EventEngine idle_engine() {
    std::vector<ka::kam::Event> events(500, ev::testing::global_event());
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Start times run from 100000 to 100000 + 499 * 60 = 129940, all past the world's clock of
        // 1000, so an idle tick finds nothing to fire.
        events[i].start_time = static_cast<std::uint32_t>(100000 + i * 60);
    }
    return ev::testing::engine_of(std::move(events));
}

void BM_EventsYardstick(benchmark::State& state) {
    const ev::EventEngine engine = idle_engine();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const auto& e : engine.events) sum += e.kind + e.start_time;
        benchmark::DoNotOptimize(sum);
    }
    // The 500 has to match the event count in idle_engine, or the per-item rates stop being
    // comparable.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 500);
}
BENCHMARK(BM_EventsYardstick);

void BM_EventsIdleTick(benchmark::State& state) {
    ev::EventEngine engine = idle_engine();
    QuietWorld world;
    for (auto _ : state) {
        auto out = engine.tick(world);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 500);
}
BENCHMARK(BM_EventsIdleTick);

void BM_EventsChainOf40(benchmark::State& state) {
    std::vector<ka::kam::Event> events(40, ev::testing::global_event());
    for (std::size_t i = 0; i < events.size(); ++i) {
        events[i].subordinate = i == 0 ? 0 : 1;
        // Links count events from 1, so index i points to number i + 2: index 0 links to 2, index
        // 38 to 40, and index 39 would give 41, so it gets 0 and ends the chain.
        events[i].results.chained_event = static_cast<std::uint16_t>(i + 2 <= 40 ? i + 2 : 0);
        events[i].results.gold = 1;
    }
    const ev::EventEngine fresh = ev::testing::engine_of(std::move(events));
    QuietWorld world;
    for (auto _ : state) {
        state.PauseTiming();
        // A global event does not fire twice in a run, so each iteration needs an unfired copy;
        // reusing one engine would time an idle tick after the first pass. The copy and the log
        // clearing happen while the timer is paused.
        ev::EventEngine engine = fresh;
        world.log.clear();
        state.ResumeTiming();
        auto out = engine.tick(world);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_EventsChainOf40);

}  // namespace
