/*
 * Reads hit points and wages off troops for the rest of the AI.
 */
#include "rules/ai/ai.h"
#include "rules/ai/plan.h"

#include "base/num.h"

#include <algorithm>
#include "rules/game/game.h"
#include "rules/game/start.h"

namespace rules::ai {

std::pair<std::int32_t, std::int32_t> troop_hp(const content::Content& content,
                                               const world::Troop& troop) {
    const auto [unit, stats] = game::troop_unit_stats(content, troop);
    // The maximum is raised to at least 1, so a caller may divide by it.
    return {unit.hp, std::max(stats.max_hp(), 1)};
}

std::int64_t gold_wage_total(const content::Content& content,
                             const std::vector<world::Troop>& troops) {
    std::int64_t sum = 0;
    for (const auto& t : troops) {
        // Fallen troops can still be in the list but cost nothing.
        if (t.died_at) continue;
        sum = base::saturating_add(sum, content.wage_for(t.unit, t.kind));
    }
    return sum;
}

}  // namespace rules::ai
