// Finishing the reading of a world-map spell that takes hours.
//
// This is the interface with a stand-in implementation: the reading ends
// without an effect. The world-map magic rules replace it.
#pragma once

#include "rules/game/events.h"

#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::magic {

// Ends the spell being read, if any, appending its events; clears the
// reading and the wait steps left. With no reading nothing changes.
void end_reading(game::Game& game, std::vector<game::Event>& out);

}  // namespace rules::magic
