/*
 * Holds one function pointer for battles and one for reshuffles, and forwards the arrival code's
 * calls through them. Both start on the do-nothing functions below, so either call works before a
 * setter has run.
 */
#include "rules/ai/arrive_battle.h"

#include <utility>

namespace rules::ai {

namespace {

BattleRules battles = battle_rules_stand_in;
ReshuffleRules reshuffles = reshuffle_rules_stand_in;

}  // namespace

bool battle_rules_stand_in(game::Game&, std::size_t, Defender, std::size_t) {
    return false;
}

void reshuffle_rules_stand_in(game::Game&, std::size_t, std::size_t) {}

bool arrival_battle(game::Game& game, std::size_t attacker, Defender kind, std::size_t defender) {
    return battles(game, attacker, kind, defender);
}

void arrival_reshuffle(game::Game& game, std::size_t army, std::size_t location) {
    reshuffles(game, army, location);
}

// Returns the hook it replaces so the caller can restore it; null must not be passed, since
// arrival_battle calls through the pointer unchecked.
BattleRules set_battle_rules(BattleRules rules) {
    return std::exchange(battles, rules);
}

ReshuffleRules set_reshuffle_rules(ReshuffleRules rules) {
    return std::exchange(reshuffles, rules);
}

}  // namespace rules::ai
