// The hero's ship.
#pragma once

#include "record/fwd.h"
#include "rules/map.h"

namespace rules::game {
struct Game;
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

// The ship rules of one hero step (the same cell twice when he comes to
// rest): sailed or walked, its cost into `step_base`, the location he is
// in, the engine's "Sea" and "EnterShipyard" flags and the ship record.
void move_to_cell(game::Game& game, map::Tile from, map::Tile to);

}  // namespace rules::ships
