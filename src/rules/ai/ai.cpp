#include "rules/ai/ai.h"

#include <algorithm>

#include "base/num.h"
#include "rules/game/game.h"
#include "rules/game/start.h"

namespace rules::ai {

void ai_init(game::Game&, std::uint32_t) {}

// No army is driven by the world AI yet, so there is nothing to draw.
void armies_snap(game::Game& game) {
    game.snap_due = false;
}

std::pair<std::int32_t, std::int32_t> troop_hp(const content::Content& content,
                                               const world::Troop& troop) {
    const auto [unit, stats] = game::troop_unit_stats(content, troop);
    return {unit.hp, std::max(stats.max_hp(), 1)};
}

// Gold wages as the world AI totals them: recruits not paid in mana, and
// mercenaries.
std::int64_t gold_wage_total(const content::Content& content,
                             const std::vector<world::Troop>& troops) {
    std::int64_t sum = 0;
    for (const world::Troop& t : troops) {
        if (t.died_at) continue;
        const bool recruit = t.kind == content::WageKind::Recruit && !content.paid_in_mana(t.unit);
        if (recruit || t.kind == content::WageKind::Mercenary)
            sum = base::saturating_add(sum, content.wage_for(t.unit, t.kind));
    }
    return sum;
}

}  // namespace rules::ai
