// The battle and reshuffle rules the arrival rules call: one hook each,
// with a stand-in until the world AI's battles and garrison reshuffle are
// wired in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rules::game {
struct Game;
}

namespace rules::ai {

// What an arriving army fights: another army, or a building it storms.
enum class Defender : std::uint8_t { Army, Building };

// Fights the battle of the attacker (an army index) against the defender (an
// army or location index); whether the defender side was wiped out.
using BattleRules = bool (*)(game::Game& game, std::size_t attacker, Defender kind,
                             std::size_t defender);
// Shares an army's troops out between it and the garrison of a location it owns.
using ReshuffleRules = void (*)(game::Game& game, std::size_t army, std::size_t location);

// The world AI's battles, until they are built: nothing is fought and the
// defender stands.
bool battle_rules_stand_in(game::Game& game, std::size_t attacker, Defender kind,
                           std::size_t defender);
// The garrison reshuffle, until it is built: nothing moves.
void reshuffle_rules_stand_in(game::Game& game, std::size_t army, std::size_t location);

// The battle an arrival starts, through the hook in force.
bool arrival_battle(game::Game& game, std::size_t attacker, Defender kind, std::size_t defender);
// The reshuffle an arrival asks for, through the hook in force.
void arrival_reshuffle(game::Game& game, std::size_t army, std::size_t location);

// Puts other rules in force (on the rules thread, outside a slice); gives
// the ones in force before.
BattleRules set_battle_rules(BattleRules rules);
ReshuffleRules set_reshuffle_rules(ReshuffleRules rules);

}  // namespace rules::ai
