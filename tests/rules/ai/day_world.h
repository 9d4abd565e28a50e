// The two day worlds of the world-AI benchmarks, shared with the test that
// holds their state after a day fixed: a 256 by 256 map with a hundred armies
// and forty villages, and the same with towns, markets and castles with
// barracks and armies of friendly and hostile factions.
#pragma once

#include <array>
#include <vector>

#include "ai_world.h"

namespace ai_test {

// Positions, sizes and ids all follow from the loop counters, with nothing drawn at random. The
// day hash test fixes the state after a day here, so changing a constant or the order of creation
// changes its expected hash.
inline rules::game::Game day_world() {
    auto c = ai_content();
    auto world = rules::world::World::empty(
        "bench",
        rules::map::TileMap::from_codes(rules::map::Grid::Square, 256, 256,
                                        std::vector<std::uint8_t>(256 * 256, 5), {}),
        0);
    // Eight columns 30 tiles apart and five rows 45 apart: k = 39 gives tile (222, 200) and id 40,
    // still inside the map.
    for (std::uint16_t k = 0; k < 40; ++k) {
        world.locations.push_back(
            place(LocationKind::Village, {12 + (k % 8) * 30, 20 + (k / 8) * 45}, k + 1));
    }
    // Runs once the list of locations is complete and before the world is moved into the game.
    world.place_buildings();
    // The hero must be made before the next statement, which moves the content pointer away.
    rules::units::Unit hero = rules::units::Unit::make(*c, UnitId(HERO), Row::Front, 0);
    rules::game::Game g = rules::game::with_world(std::move(c), std::move(world), {hero}, 1, 1);
    // A ten by ten grid of armies with 1 to 4 soldiers; k = 99 stands at (230, 224). The modulo by
    // 250 does not wrap for a hundred armies, so the byte ids run from 1 to 100.
    for (std::uint32_t k = 0; k < 100; ++k) {
        const std::int32_t x = 5 + static_cast<std::int32_t>(k % 10) * 25;
        const std::int32_t y = 8 + static_cast<std::int32_t>(k / 10) * 24;
        add_army(g, troops(SOLDIER, 1 + k % 4), 100 + k, static_cast<std::uint8_t>(k % 250 + 1),
                 {x, y});
    }
    return g;
}

// Uses the same grids as day_world, so the two differ in what the places and armies hold, not in
// where they stand.
inline rules::game::Game built_world() {
    auto c = ai_content();
    auto world = rules::world::World::empty(
        "bench",
        rules::map::TileMap::from_codes(rules::map::Grid::Square, 256, 256,
                                        std::vector<std::uint8_t>(256 * 256, 5), {}),
        0);
    const std::array<LocationKind, 4> kinds{LocationKind::Town, LocationKind::Village,
                                            LocationKind::Market, LocationKind::Castle};
    // Kinds repeat after four places and factions after three, so the pairing of kind and faction
    // repeats only after twelve.
    for (std::uint16_t k = 0; k < 40; ++k) {
        Location l = place(kinds[k % 4], {12 + (k % 8) * 30, 20 + (k / 8) * 45}, k + 1);
        l.relations = {0, 0, 0, 0};
        l.faction = static_cast<std::uint8_t>(2 + k % 3);
        // k % 4 == 2 is the market, the one kind here without barracks. It still gets the recruit
        // and the shop like the others.
        l.has_barracks = k % 4 != 2;
        l.tribute_gold = 60;
        rules::world::Recruit r;
        r.unit = UnitId(SOLDIER);
        r.stock = 4;
        l.recruits = {r};
        // The shop is optional and must be created before its places are filled.
        l.shop.emplace();
        l.shop->places = {rules::world::Good{ItemId(SWORD), false},
                          rules::world::Good{ItemId(HELM), false}};
        world.locations.push_back(std::move(l));
    }
    world.place_buildings();
    rules::units::Unit hero = rules::units::Unit::make(*c, UnitId(HERO), Row::Front, 0);
    rules::game::Game g = rules::game::with_world(std::move(c), std::move(world), {hero}, 1, 1);
    for (std::uint32_t k = 0; k < 100; ++k) {
        const std::int32_t x = 5 + static_cast<std::int32_t>(k % 10) * 25;
        const std::int32_t y = 8 + static_cast<std::int32_t>(k / 10) * 24;
        const std::size_t i = add_army(g, troops(SOLDIER, 1 + k % 4), 100 + k,
                                       static_cast<std::uint8_t>(k % 250 + 1), {x, y});
        rules::world::Army& a = g.world.armies[i];
        // Faction and style both follow k % 3, so all armies of one faction share a style. The
        // relations follow k % 2, which splits each faction in two and gives six mixes in all.
        a.faction = static_cast<std::uint8_t>(2 + k % 3);
        a.ai.relations = k % 2 == 0 ? std::array<std::uint8_t, 4>{0, 1, 1, 0}
                                    : std::array<std::uint8_t, 4>{0xFF, 0xFD, 0xFE, 0xFD};
        a.ai.style = static_cast<rules::ai::Style>(k % 3);
        a.gold = 500;
    }
    return g;
}

}  // namespace ai_test
