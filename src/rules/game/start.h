// Building a game ready to play, and the automatic promotion of squad units.
#pragma once

#include "rules/game/game.h"

#include <cstdint>

namespace rules::game {

// With the auto_promotion switch on, promotes the squad unit (never the
// hero, never a dead one) up to 8 times in a row, each time into an upgrade
// kind drawn from rng among those the content holds.
void auto_promote_unit(Game& game, std::uint64_t squad);

}  // namespace rules::game
