// A world-AI army's own upkeep: its noon (income, wages, desertion) and
// the fallen troops it can no longer raise.
#pragma once

#include <cstddef>

namespace rules::game {
struct Game;
}

namespace rules::ai {

// The army's noon, when the clock has passed its noon time: it collects the
// tribute of the places it holds, pays its troops (troops paid in mana count
// as paid; the hero's mana is never touched), loses those unpaid too long
// and rescores its buildings.
void ai_noon(game::Game& game, std::size_t army);
// Drops the army's troops that have lain fallen longer than they can be
// raised.
void drop_fallen(game::Game& game, std::size_t army);

}  // namespace rules::ai
