// The hero's ship.
#pragma once

#include "record/fwd.h"
#include "rules/map.h"

#include <cstdint>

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

}  // namespace rules::ships
