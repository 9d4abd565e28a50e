// The wrapper every player action opens with:
//
//     bool set_destination(Game& g, map::Tile t) {
//         ActionScope scope(g, actions::SetDestination{t.x, t.y});
//         ...  // the action's own checks and work
//     }
//
// The scope raises the thread's action depth. Only for the outermost action
// outside a tick it copies the game's recording position (stretches, asks)
// into the recorder hook and records the action, before the rules look at
// it, so a refused action is recorded too. The depth goes down again on
// every exit, an exception included.
#pragma once

#include "rules/game/game.h"
#include "rules/game/player_actions.h"

namespace rules::game {

class ActionScope {
  public:
    ActionScope(Game& game, const recording::actions::PlayerAction& action);
    ~ActionScope();
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;
};

}  // namespace rules::game
