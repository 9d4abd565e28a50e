// Story goals of world-AI armies: the target tile, arrivals reported to the
// story, and a path kept to the target.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "rules/ai/plan.h"
#include "rules/map/map.h"
#include "rules/world/profile.h"

namespace rules::game {
struct Game;
}
namespace rules::world {
struct Army;
}

namespace rules::ai::goals {

// The goal's target tile now; none when the goal cannot be followed.
std::optional<map::Tile> target(const game::Game& game, const ArmyGoal& goal,
                                const HeroGuard& guard);

// Steers the army with a goal after its step: arrivals, then its path.
void steer(game::Game& game, std::size_t army, const HeroGuard& guard);

// Gives the army a path chosen for its goal, with its step kinds.
void set_goal_path(game::Game& game, std::size_t army, std::vector<map::Tile> path);
// The army goes back to the world AI: no goal, countdown 0, no path.
void drop_goal(world::ArmyList& armies, std::size_t army);
// Reports the army's arrival at the tile to the attached story, if any.
void queue_arrival(game::Game& game, std::size_t army, map::Tile tile,
                   std::optional<std::uint16_t> building = std::nullopt);

// The route from the army's tile to the target over its own layer; empty
// when there is none.
std::vector<map::Tile> goal_route(const game::Game& game, const world::Army& army,
                                  map::Tile target);

}  // namespace rules::ai::goals
