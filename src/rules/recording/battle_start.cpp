/*
 * Builds a snapshot of the settings and foe a battle begins with, and passes such a snapshot to
 * the recorder installed in the current hook.
 */
#include "rules/recording/battle_start.h"

#include "base/num.h"
#include "rules/game/game.h"

#include <variant>

namespace rules::recording::battle_start {

BattleStart battle_start(const game::Game& game) {
    BattleStart out;
    out.ordinal = game.battles;
    if (game.foe) {
        if (const auto* army = std::get_if<game::Army>(&*game.foe)) {
            out.army_foe = true;
            // An army or location index outside the world's list is skipped, so the field keeps
            // its default.
            if (army->army < game.world.armies.size())
                out.xp_correction = game.world.armies[army->army].ai.exp_correction;
        } else {
            const auto& at = std::get<game::Garrison>(*game.foe);
            if (at.location < game.world.locations.size())
                out.bare_enemy = game.world.locations[at.location].strengths_bare;
        }
    }
    out.improved_ai = game.improved_ai;
    out.max_ai = game.max_ai;
    out.max_guard = game.max_guard;
    out.god = game.cheats.god;
    // Whole days only: a clock of 1439 gives day 0 and 1440 gives day 1.
    out.day = game.clock.whole() / 1440;
    if (game.content) out.formation_cols = game.content->columns();
    return out;
}

}  // namespace rules::recording::battle_start

namespace rules::recording::hook {

void record_battle_start(const battle_start::BattleStart& record) {
    std::shared_ptr<Recorder> recorder;
    {
        const Hook& h = HOOK.slot();
        if (h.read_only) return;
        // The copied pointer keeps the recorder alive for the call below, after the hook reference
        // has gone out of scope.
        recorder = h.recorder;
    }
    if (recorder) recorder->battle_start(record);
}

}  // namespace rules::recording::hook
