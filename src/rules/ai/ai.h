// The world AI's entry points that the game calls.
//
// This is the interface with a do-nothing implementation: the armies keep
// still. The world-AI rules replace it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace rules::content {
class Content;
}
namespace rules::game {
struct Game;
}
namespace rules::world {
struct Troop;
}

namespace rules::ai {

// Sets up the world AI's state for every army at the start of a game.
void ai_init(game::Game& game, std::uint32_t from);

// When the game's snapshot of the armies is due, takes it (clearing the
// flag) and makes the AI armies' random draws.
void armies_snap(game::Game& game);

// (hit points, maximum hit points) of a troop.
std::pair<std::int32_t, std::int32_t> troop_hp(const content::Content& content,
                                               const world::Troop& troop);
// The troops' total gold wage.
std::int64_t gold_wage_total(const content::Content& content,
                             const std::vector<world::Troop>& troops);

}  // namespace rules::ai
