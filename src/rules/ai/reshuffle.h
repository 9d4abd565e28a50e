// An AI army sharing its troops with the garrison of a place it owns.
#pragma once

#include <cstddef>

namespace rules::game {
struct Game;
}

namespace rules::ai {

// Shares the troops of the army and the garrison of its location between
// the two by attack kind and the army's garrison level: the army's leader
// stays, units that cannot leave a garrison go to it first, and every other
// troop ends up on one side or the other (at most 12 on each).
void ai_reshuffle(game::Game& game, std::size_t army, std::size_t location);

}  // namespace rules::ai
