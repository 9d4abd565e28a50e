#include "rules/ai/ai.h"
#include "rules/ai/plan.h"

#include "base/num.h"

#include <algorithm>
#include "rules/game/day.h"
#include "rules/game/game.h"
#include "rules/game/start.h"

namespace rules::ai {

bool ai_move_run(game::Game& game, game::Pause& pause, KeepGoing keep_going) {
    bool first = true;
    while (!pause.queue.empty()) {
        const game::MoveKey key = *pause.queue.begin();
        if (!first && !keep_going(key.steps)) return false;
        first = false;
        const double at = pause.start + static_cast<double>(key.offset) / 100.0;
        while (!pause.midnights.empty() && at > pause.midnights.front()) {
            game.clock.minutes = pause.midnights.front();
            pause.midnights.erase(pause.midnights.begin());
            game::midnight(game);
        }
        game.clock.minutes = at;
        pause.queue.erase(pause.queue.begin());
        pause.moves.erase(key.uid);
    }
    return true;
}

void armies_snap(game::Game& game) {
    if (!game.snap_due) return;
    game.snap_due = false;
    settle_plans(game);
}

void settle_plans(game::Game& game) {
    while (!game.pending_plans.empty()) {
        const std::uint32_t uid = game.pending_plans.front_uid();
        apply_plan(game, uid, game.pending_plans.pop_front().wait());
    }
}

std::pair<std::int32_t, std::int32_t> troop_hp(const content::Content& content,
                                               const world::Troop& troop) {
    const auto [unit, stats] = game::troop_unit_stats(content, troop);
    return {unit.hp, std::max(stats.max_hp(), 1)};
}

std::int64_t gold_wage_total(const content::Content& content,
                             const std::vector<world::Troop>& troops) {
    std::int64_t sum = 0;
    for (const auto& t : troops) {
        if (t.died_at) continue;
        sum = base::saturating_add(sum, content.wage_for(t.unit, t.kind));
    }
    return sum;
}

}  // namespace rules::ai
