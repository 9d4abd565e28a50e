// Stands in for the analytics of battles until telemetry lands: the quick
// mark and the battle's end report do nothing. Replaced by ui::analytics
// (battle_ended with the glue record's quick mark).
#pragma once

#include "rules/game/battle.h"

namespace rules::battle {
class Battle;
}

namespace ui::battle_view::analytics_standin {

// The battle was finished by a quick battle.
inline void mark_quick() {}
// A map battle ended with its result.
inline void battle_ended(const rules::game::Game&, const rules::battle::Battle&,
                         const rules::game::BattleResult&) {}

}  // namespace ui::battle_view::analytics_standin
