/*
 * Settles a pending pause, then stamps and records the player's action if no other action or tick
 * encloses it.
 */
#include "rules/game/action.h"

#include "rules/day/step.h"
#include "rules/hook/hook.h"

namespace rules::game {

ActionScope::ActionScope(Game& game, const recording::actions::PlayerAction& action) {
    namespace hook = recording::hook;
    bool outermost = false;
    {
        hook::Hook& h = hook::HOOK.slot();
        outermost = h.action_depth == 0 && h.engine_depth == 0;
        ++h.action_depth;
    }
    if (!outermost) return;
    // A constructor that throws never gets its destructor, so the depth raised above has to be
    // lowered here.
    try {
        finish_pause(game);
    } catch (...) {
        hook::leave_action();
        throw;
    }
    const recording::stream::Stamp at{game.stretches, game.asks};
    bool record = false;
    {
        hook::Hook& h = hook::HOOK.slot();
        h.stamp = at;
        record = h.listening();
    }
    if (record) hook::record_input(at, recording::stream::Action{action});
}

ActionScope::~ActionScope() {
    recording::hook::leave_action();
}

}  // namespace rules::game
