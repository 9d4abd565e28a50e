#include "rules/game/action.h"

#include "rules/game/step.h"

namespace rules::game {

ActionScope::ActionScope(Game& game, const recording::actions::PlayerAction& action) {
    namespace hook = recording::hook;
    bool outermost = false;
    {
        hook::Hook& h = hook::HOOK.slot();
        outermost = h.depth == 0 && h.ticks == 0;
        ++h.depth;
    }
    if (!outermost) return;
    try {
        finish_pause(game);
    } catch (...) {
        hook::leave_action();
        throw;
    }
    const hook::Position at{game.stretches, game.asks};
    bool record = false;
    {
        hook::Hook& h = hook::HOOK.slot();
        h.position = at;
        record = !h.read_only && (h.recorder || h.stream);
    }
    if (record) hook::record_input(at, action);
}

ActionScope::~ActionScope() {
    recording::hook::leave_action();
}

}  // namespace rules::game
