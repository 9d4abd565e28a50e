// Building a game ready to play, and the automatic promotion of squad units.
#pragma once

#include "rules/game/game.h"

#include <vector>

namespace ka::kam {
struct Scenario;
}

#include <cstdint>

namespace rules::game {

// With the auto_promotion switch on, promotes the squad unit (never the
// hero, never a dead one) up to 8 times in a row, each time into an upgrade
// kind drawn from rng among those the content holds.
void auto_promote_unit(Game& game, std::uint64_t squad);

// The idle-animation offsets of a scenario's armies (one per army record),
// drawn from the grid of its map cells. A header that claims more columns or
// rows than the scenario's tile map really has gets no grid.
std::vector<std::int32_t> idle_offsets(const ka::kam::Scenario& scenario, const map::TileMap& map);

}  // namespace rules::game
