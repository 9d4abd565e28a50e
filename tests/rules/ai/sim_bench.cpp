// The world AI's simulation cache: a hit against fighting the same battle,
// and the midnight rescoring of one army over a world of 60 locations.
#include <benchmark/benchmark.h>

#include "ai_world.h"
#include "rules/ai/ai.h"
#include "rules/ai/scores.h"
#include "rules/ai/sim.h"
#include "rules/battle/battle.h"
#include "rules/records/sim_cell.h"

namespace {

using namespace ai_test;

// Measures three costs of the world AI: fighting a battle outright, answering the same battle from
// the cache, and rescoring buildings for one army. The two battle benchmarks use the same pair of
// twelve-unit sides, so their times can be compared directly. Worlds, sides and first calls are
// prepared outside the timed loops, and results go to DoNotOptimize so the work is not dropped.
rules::ai::Side twelve(const Content& c, std::uint32_t a, std::uint32_t b) {
    rules::ai::Side s;
    for (std::size_t i = 0; i < 12; ++i) {
        const auto row = i < 6 ? Row::Front : (i < 10 ? Row::Back : Row::Reserve);
        s.units.push_back(rules::units::Unit::make(c, UnitId(i % 2 ? a : b), row,
                                                   static_cast<std::uint8_t>(i % 6)));
        s.troops.push_back(i);
    }
    return s;
}

void BM_SimFight(benchmark::State& state) {
    const auto c = ai_content();
    const auto a = twelve(*c, SOLDIER, KNIGHT);
    const auto b = twelve(*c, PIKE, BRUTE);
    for (auto _ : state) {
        auto battle = rules::ai::fight(c, a, b, false, {});
        benchmark::DoNotOptimize(battle.round);
    }
}
BENCHMARK(BM_SimFight);

void BM_SimCacheHit(benchmark::State& state) {
    const auto c = ai_content();
    const auto a = twelve(*c, SOLDIER, KNIGHT);
    const auto b = twelve(*c, PIKE, BRUTE);
    rules::ai::SimCache cache;
    // Fights once before timing starts, so that the loop measures replays alone.
    cache.get(c, a, b);
    for (auto _ : state) {
        const auto out = cache.get(c, a, b);
        benchmark::DoNotOptimize(out.turns);
    }
}
BENCHMARK(BM_SimCacheHit);

// 60 locations of every scored kind, a third of them defended.
void BM_RescoreBuildings(benchmark::State& state) {
    ka::data::GlobalOptions g;
    g.min_atack_castle_target = row5(20);
    g.min_village_target = row5(10);
    g.max_village_target = row5(40);
    g.gold_village_target = row5(100);
    g.min_purchase_target = row5(10);
    g.max_purchase_target = row5(50);
    g.gold_purchase_target = row5(100);
    g.min_garrison_target = row5(10);
    g.max_garrison_target = row5(30);
    auto game = ai_game(ai_content(g));
    const LocationKind kinds[] = {LocationKind::Castle, LocationKind::Town, LocationKind::Village,
                                  LocationKind::Market, LocationKind::Fort};
    for (std::uint16_t i = 0; i < 60; ++i) {
        // Lays the places out in rows of 12 on every second line: i = 25 lands on {1, 4}. Ids
        // start at 1.
        Location l = place(kinds[i % 5], {i % 12, i / 12 * 2}, static_cast<std::uint16_t>(i + 1));
        l.faction = 3;
        l.relations[1] = 0;
        l.tribute_gold = 20;
        // Garrisons vary in kind and size: i = 9 gets 2 brutes, i = 6 gets 3 soldiers.
        if (i % 3 == 0) l.garrison = troops(i % 2 ? BRUTE : SOLDIER, 1 + i % 4);
        if (kinds[i % 5] == LocationKind::Market) {
            l.shop = rules::world::Shop{};
            l.shop->places = {rules::world::Good{ItemId(HELM), false}};
        }
        game.world.locations.push_back(std::move(l));
    }
    const std::size_t army = add_army(game, troops(KNIGHT, 8));
    game.world.armies[army].gold = 500;
    // Entry 2 is the attitude to faction 3, the faction given to every location above. The field
    // is an unsigned byte, hence the cast.
    game.world.armies[army].ai.relations[2] = static_cast<std::uint8_t>(-3);
    // A first pass outside the loop, so the timed calls measure repeated rescoring rather than the
    // first fill.
    rules::ai::rescore_buildings(game, army);
    for (auto _ : state) {
        rules::ai::rescore_buildings(game, army);
        benchmark::DoNotOptimize(game.world.armies[army].mind.buildings.data());
    }
}
BENCHMARK(BM_RescoreBuildings);

}  // namespace
