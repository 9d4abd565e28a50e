// Rules of the neighbouring groups that the time flow calls and that are not
// built yet, with do-nothing definitions in stand_in.cpp: no army reaches
// the hero by itself, entering a building does nothing, no step is being
// drawn. Each definition goes when the group's own file lands (building
// entry: buildings.cpp; the others: contacts.cpp and shown.cpp).
#pragma once

#include "rules/game/game.h"

#include <optional>

namespace rules::game {

// Whether an army has reached the hero by itself in the slice: Met or
// Encounter with its index, or none.
std::optional<Event> contact_army(const Game& game);

// Whether a walk step of the hero or of an army is still being drawn.
bool step_playing(const Game& game);

}  // namespace rules::game
