/*
 * Checks renting, boarding and leaving a ship on a small map with water, a shipyard, an obelisk
 * and a bridge. The tests start from harbour(), mostly drive the game through rent_ship or
 * move_to_cell, and look at the ship, its yard mark, the location and the script flags together.
 * Those have to change in step: renting sets ship_bought, and a move inside the yard then spends
 * it to go aboard.
 */
#include "rules/game/ships.h"

#include "rules/game/game.h"
#include "rules/game/timeflow_fixture.h"
#include "rules/recording/record.h"

#include <gtest/gtest.h>

namespace rules::ships {
namespace {

using namespace game::timeflow_test;
using map::Tile;
using world::LocationKind;

// Water in column 0, a two-cell-wide shipyard over (1..2, 1..2), an obelisk
// at (4, 4), a bridge at (4, 1).
game::Game harbour() {
    std::vector<std::uint8_t> codes(36, 5);
    // Codes run row by row over 6 by 6 cells, so index y * 6 is column 0, the only one with the
    // water code.
    for (int y = 0; y < 6; ++y) codes[static_cast<std::size_t>(y * 6)] = 1;
    world::World w =
        world::World::empty("t", map::TileMap::from_codes(map::Grid::Square, 6, 6, codes, {}), 0);
    world::Location yard;
    yard.kind = LocationKind::Shipyard;
    yard.anchor = {2, 2};
    yard.size = {2, 1};
    world::Location obelisk;
    obelisk.kind = LocationKind::Obelisk;
    obelisk.anchor = {4, 4};
    world::Location bridge;
    bridge.kind = LocationKind::StoneBridge;
    bridge.anchor = {4, 1};
    // The order fixes the indices the tests use: 0 is the shipyard. place_buildings must come
    // after, since it works from this list.
    w.locations = {yard, obelisk, bridge};
    w.place_buildings();
    game::Game g = game_in(std::move(w), {2, 2});
    g.script.emplace();
    return g;
}

bool flag(const game::Game& g, std::string_view name) {
    return events::EventEngine::flag_test((*g.script)->saved.flags, name);
}

TEST(RentShip, AtAShipyardForItsPrice) {
    game::Game g = harbour();
    EXPECT_EQ(ship_price(g), 250);
    g.location.reset();
    g.gold = 250;
    // The place is checked before the money: 250 gold would be enough here, but the answer is
    // NotAtShipyard with price 0.
    EXPECT_EQ(rent_ship(g), (RentAnswer{Rent::NotAtShipyard, 0}));
    EXPECT_EQ(g.gold, 250);
    g.location = 0;
    g.gold = 249;
    EXPECT_EQ(rent_ship(g), (RentAnswer{Rent::CannotAfford, 250}));
    g.gold = 250;
    g.ship = Ship{{0, 5}, false};
    g.ship_yard = 0;
    (*g.script)->set_engine_flag("EnterShipyard", true);
    EXPECT_EQ(rent_ship(g), (RentAnswer{Rent::Hired, 250}));
    EXPECT_EQ(g.gold, 0);
    EXPECT_FALSE(g.ship.has_value());  // the moored one is given up
    EXPECT_FALSE(g.ship_yard.has_value());
    EXPECT_FALSE(flag(g, "EnterShipyard"));
    EXPECT_TRUE(g.ship_bought);
}

TEST(MoveToCell, BoardingInsideTheShipyardOnlyAfterHiring) {
    for (const bool hired : {false, true}) {
        game::Game g = harbour();
        g.ship_bought = hired;
        // Both cells belong to the shipyard. Only a hired ship lets this move go aboard, and the
        // move uses up ship_bought, which ends false either way.
        move_to_cell(g, {1, 2}, {2, 2});
        EXPECT_EQ(g.ship.has_value(), hired);
        if (hired) {
            EXPECT_EQ(*g.ship, (Ship{{2, 2}, true}));
        }
        EXPECT_EQ(flag(g, "Sea"), hired);
        EXPECT_FALSE(g.ship_bought);
        EXPECT_EQ(g.location, std::optional<game::LocationIndex>(0));
        // A location cell costs 6 sailed; walked, its map cost times the pace.
        const std::uint32_t walked = g.world.map.cost(2, 2).value_or(0) * 5u;
        // Sailed, the yard cell costs 6 times the pace of 5, which makes 30.
        EXPECT_EQ(g.step_base, std::optional<std::uint32_t>(hired ? 30 : walked));
    }
}

TEST(MoveToCell, OntoWaterAndOntoAnObelisk) {
    game::Game g = harbour();
    world::Army ship_army = army_at(g, {0, 4}, 9);
    ship_army.ship = 2;
    ship_army.budget = 40;
    world::Army land_army = army_at(g, {3, 4}, 10);
    land_army.budget = 40;
    g.world.armies = {ship_army, land_army};
    g.location.reset();
    move_to_cell(g, {1, 3}, {0, 3});
    EXPECT_TRUE(flag(g, "Sea"));
    EXPECT_EQ(g.ship, std::optional<Ship>(Ship{{0, 3}, true}));
    // The move onto water takes the remaining budget from the army that has a ship and leaves the
    // land army its 40.
    EXPECT_EQ(g.world.armies[0].budget, 0.0f);
    EXPECT_EQ(g.world.armies[1].budget, 40.0f);

    game::Game o = harbour();
    o.location = 0;
    move_to_cell(o, {3, 4}, {4, 4});
    EXPECT_FALSE(o.location.has_value());
    move_to_cell(o, {4, 4}, {4, 4});
    EXPECT_FALSE(o.location.has_value());
}

TEST(MoveToCell, GoingAboardIsSavedInTheFlagString) {
    game::Game g = harbour();
    g.location.reset();
    (*g.script)->set_flag_string("Gate");
    move_to_cell(g, {1, 3}, {0, 3});
    std::string text;
    game::serialize(g, text);
    auto back = game::deserialize(text);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->script);
    // Being aboard is stored as Sea plus the byte 0xA0 at the end of the flag string; stepping
    // ashore below removes both and leaves Gate.
    EXPECT_EQ((*back->script)->saved.flags, "GateSea\xA0");
    // Map events test it like any flag.
    EXPECT_TRUE(events::EventEngine::flag_test((*back->script)->saved.flags, "Sea"));
    move_to_cell(g, {0, 3}, {1, 3});
    EXPECT_EQ((*g.script)->saved.flags, "Gate");
}

TEST(MoveToCell, BridgesAndTheShipyardMark) {
    // From a location onto the bridge: the yard mark and its flag untouched.
    game::Game g = harbour();
    g.ship_yard = 0;
    move_to_cell(g, {2, 2}, {4, 1});
    EXPECT_EQ(g.ship_yard, std::optional<game::LocationIndex>(0));
    EXPECT_FALSE(g.bridge_stood_on.has_value());
    // From open water onto it: the mark goes.
    g.location.reset();
    g.ship = Ship{{0, 1}, false};
    move_to_cell(g, {0, 1}, {4, 1});
    EXPECT_FALSE(g.ship_yard.has_value());
    // Walking back into the yard it belongs to raises its flag.
    g.ship_yard = 0;
    // The cell belongs to location 0, the same index as ship_yard, which is what raises the flag;
    // leaving the yard lowers it again.
    move_to_cell(g, {3, 3}, {2, 2});
    EXPECT_TRUE(flag(g, "EnterShipyard"));
    move_to_cell(g, {2, 2}, {3, 3});
    EXPECT_FALSE(flag(g, "EnterShipyard"));
    EXPECT_EQ(g.ship, std::optional<Ship>(Ship{{0, 1}, false}));  // still moored
}

TEST(MixedCost, ByWhatTheCellHolds) {
    game::Game g = harbour();
    // Cells off the 6 by 6 grid cost 0. A location costs 6 even when it is a bridge, water has its
    // own cost, and open ground here costs 25.
    const std::pair<Tile, std::uint16_t> cases[] = {
        {{-1, 0}, 0},
        {{6, 0}, 0},
        {{2, 2}, 6},
        {{4, 1}, 6},
        {{0, 0}, g.world.map.water_cost(0, 0).value_or(0)},
        {{3, 3}, 25},
    };
    for (const auto& [cell, cost] : cases) {
        EXPECT_EQ(mixed_cost(g.world, cell.x, cell.y), cost) << cell.x << "," << cell.y;
    }
    EXPECT_EQ(parked_ship(g), std::nullopt);
    g.ship = Ship{{0, 4}, false};
    EXPECT_EQ(parked_ship(g), std::optional<Tile>(Tile{0, 4}));
    g.ship->aboard = true;
    EXPECT_EQ(parked_ship(g), std::nullopt);
}

}  // namespace
}  // namespace rules::ships
