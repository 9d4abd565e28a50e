// The world AI's entry points that the game calls.
//
// This is the interface with a do-nothing implementation: the armies keep
// still. The world-AI rules replace it.
#pragma once

#include <cstdint>

namespace rules::game {
struct Game;
}

namespace rules::ai {

// Sets up the world AI's state for every army at the start of a game.
void ai_init(game::Game& game, std::uint32_t from);

}  // namespace rules::ai
