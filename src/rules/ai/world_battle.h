// Battles between the world's AI armies, and their storms of buildings,
// fought out at once and written back into the world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/records/clash.h"

namespace rules::game {
struct Game;
}

namespace rules::ai {

// What an army attacks: another army or a building.
enum class Target : std::uint8_t { Army, Building };

// The attacker (an army index) fights the defender (an army or a location
// index by `target`): damage, experience, gold and items for the winner,
// the news and the clash, the beaten defending army taken off the map and a
// beaten attacker marked. Whether the defender side was wiped out; a side
// with nobody to fight is beaten without a battle.
bool ai_battle(game::Game& game, std::size_t attacker, Target target, std::size_t defender);

// The clashes for the map screen to tell of, taken out of the game; none
// while a slice is open.
std::vector<Clash> take_clashes(game::Game& game);

// Whether the hero or an AI army has beaten the army with that map id.
bool army_beaten_by_anyone(const game::Game& game, std::uint8_t id);

}  // namespace rules::ai
