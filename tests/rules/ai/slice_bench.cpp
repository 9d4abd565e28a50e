// One game day of the world AI (48 half-hour slices with the midnight) on a
// 256 by 256 map with a hundred armies and forty places, at planner requests
// of 0 (inline, the yardstick), 1, 2 and 4 workers.
#include <benchmark/benchmark.h>

#include <vector>

#include "ai_world.h"
#include "rules/ai/flood_pool.h"
#include "rules/game/wait.h"

namespace {

using namespace ai_test;

rules::game::Game day_world() {
    auto c = ai_content();
    auto world = rules::world::World::empty(
        "bench",
        rules::map::TileMap::from_codes(rules::map::Grid::Square, 256, 256,
                                        std::vector<std::uint8_t>(256 * 256, 5), {}),
        0);
    for (std::uint16_t k = 0; k < 40; ++k) {
        world.locations.push_back(
            place(LocationKind::Village, {12 + (k % 8) * 30, 20 + (k / 8) * 45}, k + 1));
    }
    world.place_buildings();
    rules::units::Unit hero = rules::units::Unit::make(*c, UnitId(HERO), Row::Front, 0);
    rules::game::Game g = rules::game::with_world(std::move(c), std::move(world), {hero}, 1, 1);
    for (std::uint32_t k = 0; k < 100; ++k) {
        const std::int32_t x = 5 + static_cast<std::int32_t>(k % 10) * 25;
        const std::int32_t y = 8 + static_cast<std::int32_t>(k / 10) * 24;
        add_army(g, troops(SOLDIER, 1 + k % 4), 100 + k, static_cast<std::uint8_t>(k % 250 + 1),
                 {x, y});
    }
    return g;
}

void BM_AiDay(benchmark::State& state) {
    const rules::game::Game start = day_world();
    rules::ai::flood_pool::fix_slice_request(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        rules::game::Game g = start;
        std::vector<rules::game::Event> events;
        rules::game::pass_time(g, 1440, events);
        benchmark::DoNotOptimize(g.world.armies.data());
    }
    rules::ai::flood_pool::fix_slice_request(std::nullopt);
    state.counters["slices"] = 48;
}
BENCHMARK(BM_AiDay)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
