/*
 * Takes an army out of the world list and repairs what refers to it by index. The current foe is
 * cleared or shifted before the entry is erased, the army's id goes into one of two beaten sets,
 * and an AI-enabled army that still has troops joins the respawn queue.
 */
#include "rules/ai/beaten.h"

#include "base/panic.h"
#include "rules/ai/ai.h"
#include "rules/game/game.h"

#include <limits>
#include <utility>
#include <variant>

namespace rules::ai {

void army_beaten(game::Game& game, std::uint64_t index, bool by_ai) {
    auto& armies = game.world.armies;
    base::check(index < armies.size(), "a beaten army is on the map");
    // Plans in flight are taken over before the army list changes.
    settle_plans(game);
    if (game.foe) {
        if (auto* foe = std::get_if<game::Army>(&*game.foe)) {
            if (foe->army == index) {
                game.foe.reset();
            } else if (foe->army > index) {
                // Erasing moves later armies down by one: when army 3 is beaten, foe 5 becomes 4.
                --foe->army;
            }
        }
    }
    world::Army army = std::move(armies[index]);
    armies.erase(armies.begin() + static_cast<std::ptrdiff_t>(index));
    if (army.id != 0) {
        auto& to = by_ai ? game.ai_beaten : game.beaten_armies;
        auto& from = by_ai ? game.beaten_armies : game.ai_beaten;
        to.insert(army.id);
        // An id stays in one set only, that of its latest victor.
        from.erase(army.id);
    }
    if (!army.ai.enabled) return;
    army.path.clear();
    army.chasing = false;
    for (world::Troop& t : army.troops) t.spells = {};
    army.mind.standing.reset();
    army.contact = 2;
    if (army.troops.empty()) return;
    // The empty check above means resize(1) can only shrink the list.
    if (!by_ai && !army.ai.respawn_all) army.troops.resize(1);
    // Without a positive day count and a home, due stays at the largest double; 3 days would add
    // 4320 minutes.
    double due = std::numeric_limits<double>::max();
    if (army.ai.respawn_days > 0 && army.home)
        due = game.clock.minutes + static_cast<double>(army.ai.respawn_days) * 1440.0;
    game.world.respawns.push_back(Respawn{due, std::move(army)});
}

}  // namespace rules::ai
