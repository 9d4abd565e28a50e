#include "rules/ai/arrive_battle.h"

#include <utility>

#include "rules/ai/reshuffle.h"
#include "rules/ai/world_battle.h"

namespace rules::ai {

namespace {

bool world_battle(game::Game& game, std::size_t attacker, Defender kind, std::size_t defender) {
    return ai_battle(game, attacker, kind == Defender::Army ? Target::Army : Target::Building,
                     defender);
}

BattleRules battles = world_battle;
ReshuffleRules reshuffles = ai_reshuffle;

}  // namespace

bool arrival_battle(game::Game& game, std::size_t attacker, Defender kind, std::size_t defender) {
    return battles(game, attacker, kind, defender);
}

void arrival_reshuffle(game::Game& game, std::size_t army, std::size_t location) {
    reshuffles(game, army, location);
}

BattleRules set_battle_rules(BattleRules rules) {
    return std::exchange(battles, rules);
}

ReshuffleRules set_reshuffle_rules(ReshuffleRules rules) {
    return std::exchange(reshuffles, rules);
}

}  // namespace rules::ai
