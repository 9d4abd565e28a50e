#include "rules/game/action.h"

namespace rules::game {

ActionScope::ActionScope(Game& game, const recording::actions::PlayerAction& action) {
    namespace hook = recording::hook;
    bool record = false;
    hook::Position at{game.stretches, game.asks};
    {
        hook::Hook& h = hook::HOOK.slot();
        const bool outermost = h.depth == 0 && h.ticks == 0;
        ++h.depth;
        if (!outermost) return;
        h.position = at;
        record = !h.read_only && (h.recorder || h.stream);
    }
    if (record) hook::record_input(at, action);
}

ActionScope::~ActionScope() {
    recording::hook::leave_action();
}

}  // namespace rules::game
