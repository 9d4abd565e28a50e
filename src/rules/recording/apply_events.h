// Applying a recorded action in the form the replay player uses: with the
// game events the method produced.
#pragma once

#include "rules/game/events.h"
#include "rules/recording/actions.h"

#include <vector>

namespace rules::recording::actions {

// The events of the event window methods (answering a question, closing
// windows, draining, forcing an event, taking a hall entry); every other kind
// goes to apply_game and gives none.
std::vector<game::Event> apply_game_events(game::Game& game, const PlayerAction& action);

}  // namespace rules::recording::actions
