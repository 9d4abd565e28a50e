// Taking a beaten army off the map.
#pragma once

#include <cstdint>

namespace rules::game {
struct Game;
}

namespace rules::ai {

// Settles every pending plan, then removes the army from the world, keeping the game's army foe
// pointed at the same army; notes its number (when not 0) as beaten by an AI army or by the hero;
// an AI-driven army is kept for a respawn.
void army_beaten(game::Game& game, std::uint64_t army, bool by_ai);

}  // namespace rules::ai
