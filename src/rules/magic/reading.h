// Finishing the reading of a world-map spell that takes hours (the rules
// are in magic/casting.cpp).
#pragma once

#include "rules/game/events.h"

#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::magic {

// Ends the spell being read, if any: it takes effect unless a battle is
// due, and its SpellCast event is appended; the reading and the wait steps
// left are cleared. Then the spells map events queued meanwhile are cast on
// the hero's army, each appending an EventSpell.
void end_reading(game::Game& game, std::vector<game::Event>& out);

}  // namespace rules::magic
