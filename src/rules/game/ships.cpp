/*
 * Prices the hero's steps on land and water, hires ships and keeps the ship record in line with
 * where he goes. rent_ship only takes the gold and sets `ship_bought`; the following move_to_cell
 * turns that into boarding and clears it. The ship, the yard mark, the location and the script's
 * flags change together there, with the sea state before and after the step deciding most of it.
 */
#include "rules/game/ships.h"

#include "rules/game/game.h"

#include "record/record.h"
#include "rules/world/world.h"

#include <algorithm>

namespace rules::ships {

namespace {
constexpr auto SHIP = record::table<Ship>("Ship", record::key("tile", &Ship::tile),
                                          record::key("aboard", &Ship::aboard));
}

RECORD_CODEC(Ship, SHIP)

std::uint16_t mixed_cost(const world::World& world, std::int32_t x, std::int32_t y) {
    const map::TileMap& m = world.map;
    if (!m.inside(x, y)) return 0;
    // Tested before the surface, so a building standing on water also costs 6.
    if (world.covering.contains(map::Tile{x, y})) return 6;
    const std::uint8_t code = m.surface_code(x, y);
    if (code < 3 || code > 15) return m.water_cost(x, y).value_or(0);
    const std::uint32_t walk = m.cost(x, y).value_or(0);
    // Multiplied in 32 bits and then capped: 20 gives 100, and anything above 13107 gives 65535. A
    // cell that cannot be walked stays 0.
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(walk * 5, UINT16_MAX));
}

}  // namespace rules::ships

#include "base/num.h"
#include "rules/game/action.h"
#include "rules/game/game.h"

#include <algorithm>
#include <limits>

namespace rules::ships {

namespace {

bool water(const map::TileMap& map, map::Tile t) {
    return map::is_water(map.surface(t.x, t.y));
}

bool is_kind(const world::World& w, std::optional<std::size_t> l, world::LocationKind kind) {
    return l && w.locations[*l].kind == kind;
}

bool is_bridge(const world::World& w, std::size_t l) {
    const auto k = w.locations[l].kind;
    return k == world::LocationKind::StoneBridge || k == world::LocationKind::WoodenBridge;
}

std::uint32_t pace(const game::Game& g) {
    // A set speed wins over the archetype's own pace.
    if (g.speed_set) return *g.speed_set;
    return g.archetype == 3 ? 4 : 5;
}

void set_flag(game::Game& g, std::string_view name, bool value) {
    // A game without a script has no flags, and the call does nothing.
    if (g.script) (*g.script)->set_engine_flag(name, value);
}

}  // namespace

std::int32_t ship_price(const game::Game& game) {
    return std::max(0, game.content->globals().ship_cost);
}

std::optional<map::Tile> parked_ship(const game::Game& game) {
    if (!game.ship || game.ship->aboard) return std::nullopt;
    return game.ship->tile;
}

RentAnswer rent_ship(game::Game& game) {
    game::ActionScope scope(game, recording::actions::RentShip{});
    if (!is_kind(game.world, game.location, world::LocationKind::Shipyard)) return {};
    const std::int32_t price = ship_price(game);
    if (game.gold < price) return {Rent::CannotAfford, price};
    // Paid only after both checks, so a refusal leaves the gold and the old ship alone.
    game.gold -= price;
    // Hiring gives up a ship moored elsewhere.
    game.ship.reset();
    set_flag(game, "EnterShipyard", false);
    game.ship_yard.reset();
    // Lasts for one move_to_cell, which clears it at its end.
    game.ship_bought = true;
    return {Rent::Hired, price};
}

void move_to_cell(game::Game& game, map::Tile from, map::Tile to) {
    world::World& w = game.world;
    // Cleared on each step, whatever the target.
    game.bridge_stood_on.reset();
    // Bridges count here: a step onto one keeps or clears the yard mark.
    const auto a = w.location_covering(from);
    const auto b = w.location_covering(to);
    const bool aboard = game.ship && game.ship->aboard;

    // `sailed` picks the cost table for this step and `sea` says whether he is afloat after it.
    // They differ when he lands on open ground: the step is still priced as sailed, but he ends
    // ashore.
    bool sailed = aboard;
    bool sea = aboard;
    if (b) {
        // A hired ship is boarded only while he stays within the same shipyard; a hero already
        // aboard stays aboard on any building.
        sailed =
            aboard || (a == b && is_kind(w, b, world::LocationKind::Shipyard) && game.ship_bought);
        sea = sailed;
    } else {
        sea = water(w.map, to);
    }

    const std::uint32_t cost =
        sailed ? mixed_cost(w, to.x, to.y) : w.map.cost(to.x, to.y).value_or(0);
    // Set before the ship record changes, since the cost depends on how he set out.
    game.step_base = base::saturating_mul(cost, pace(game));

    if (b) {
        const auto kind = w.locations[*b].kind;
        if (kind == world::LocationKind::Obelisk || kind == world::LocationKind::Camp) {
            game.location.reset();
        } else if (a) {
            // Coming from open ground leaves the location alone; the call with the same cell
            // twice, when he comes to rest, sets it.
            game.location = *b;
        }
        // Going from a building's cell onto a bridge leaves the yard mark and the flag as they
        // are.
        if (!(a && is_bridge(w, *b))) {
            // Tests the mark left by an earlier step, before it is renewed below. Arriving from
            // the water marks the yard; entering that yard again from outside raises the flag.
            if ((!a || a != b) && game.ship_yard == *b && game.script &&
                !events::EventEngine::flag_test((*game.script)->saved.flags, "EnterShipyard")) {
                set_flag(game, "EnterShipyard", true);
            }
            if (water(w.map, from)) {
                game.ship_yard = kind == world::LocationKind::Shipyard
                                     ? std::optional<game::LocationIndex>(*b)
                                     : std::nullopt;
            }
        }
    } else {
        game.location.reset();
        set_flag(game, "EnterShipyard", false);
    }

    // The rest applies only when he puts to sea or lands.
    if (sea != aboard) {
        set_flag(game, "Sea", sea);
        if (sea) {
            set_flag(game, "EnterShipyard", false);
            game.ship_yard.reset();
        }
        for (auto& army : w.armies) {
            // Picks the armies that now travel as he does: those with a ship when he puts to sea,
            // those without when he lands.
            if ((army.ship != 0) == sea) {
                army.budget = 0;
                army.mind.countdown = 0;
            }
        }
    }

    if (sea) {
        // The record follows him cell by cell while he is afloat.
        game.ship = Ship{to, true};
    } else if (!(game.ship && !game.ship->aboard)) {
        // A moored ship stays where it lies; the record of one he was aboard is dropped when he
        // lands.
        game.ship.reset();
    }
    game.ship_bought = false;
}

}  // namespace rules::ships
