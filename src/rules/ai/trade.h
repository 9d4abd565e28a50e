// A world-AI army at a market: it sells its loose items and buys goods for
// the troops that gain most from them.
#pragma once

#include <cstddef>

namespace rules::game {
struct Game;
}

namespace rules::ai {

// Whether the army trades at the building: a market or church for the
// living, an altar for the undead, with a shop, and a regard for the army
// that is not negative (armies outside factions 1 to 4 always pass).
bool ai_trades(const game::Game& game, std::size_t army, std::size_t building);
// Sells the army's items and buys goods for its troops, when it trades there.
void ai_trade(game::Game& game, std::size_t army, std::size_t building);

}  // namespace rules::ai
