#include "rules/ships.h"

#include "rules/game/game.h"

#include "record/record.h"

namespace rules::ships {

namespace {
constexpr auto SHIP = record::table<Ship>("Ship", record::key("tile", &Ship::tile),
                                          record::key("aboard", &Ship::aboard));
}

RECORD_CODEC(Ship, SHIP)

// Stand-in until the ship rules land: a step only leaves the bridge.
void move_to_cell(game::Game& game, map::Tile, map::Tile) {
    game.bridge_stood_on.reset();
}

}  // namespace rules::ships
