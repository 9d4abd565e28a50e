// The hero's ship.
#pragma once

#include "record/fwd.h"
#include "rules/map/map.h"

#include <cstdint>
#include <optional>

namespace rules::game {
struct Game;
}
namespace rules::world {
struct World;
}

namespace rules::ships {

// A ship that is not aboard lies moored at its tile.
struct Ship {
    map::Tile tile{0, 0};
    bool aboard = false;
    bool operator==(const Ship&) const = default;
};

// {"tile":[c,r],"aboard":b}
void to_json(record::Writer& out, const Ship& v);
bool from_json(record::Reader& in, Ship& v);

// The cost of entering a cell for a hero who may sail or go ashore: 0 off
// the map, 6 on a building's cell, the sailing cost on water (surface codes
// below 3 or above 15), else 5 times the walking cost (saturated). 0: the
// cell cannot be entered.
std::uint16_t mixed_cost(const world::World& world, std::int32_t x, std::int32_t y);

// What hiring a ship answered.
enum class Rent : std::uint8_t { NotAtShipyard, CannotAfford, Hired };
struct RentAnswer {
    Rent answer = Rent::NotAtShipyard;
    std::int32_t price = 0;  // to pay, or paid
    bool operator==(const RentAnswer&) const = default;
};

// The price of a ship: the content's ship cost, at least 0.
std::int32_t ship_price(const game::Game& game);
// Where the hero's ship lies moored; none without a ship or while aboard.
std::optional<map::Tile> parked_ship(const game::Game& game);
// Hires a ship at the shipyard the hero is in; a player action. The hero
// boards with his next step.
RentAnswer rent_ship(game::Game& game);
// The ship rules of one hero step (the same cell twice when he comes to
// rest): sailed or walked, its cost into `step_base`, the location he is
// in, the engine's "Sea" and "EnterShipyard" flags and the ship record.
void move_to_cell(game::Game& game, map::Tile from, map::Tile to);

}  // namespace rules::ships
