// The world AI's entry points that the game calls.
//
// This is the interface with a do-nothing implementation: the armies keep
// still, no plans are made and no threads are started. The world-AI rules
// replace it.
#pragma once

#include "rules/map.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace rules::content {
class Content;
}
namespace rules::game {
struct Game;
struct Pause;
}  // namespace rules::game
namespace rules::world {
struct Army;
struct Troop;
}  // namespace rules::world

namespace rules::ai {

// Sets up the world AI's state for every army at the start of a game.
void ai_init(game::Game& game, std::uint32_t from);

// Asked before every move but the first of a call, with the move's steps.
using KeepGoing = map::FnRef<bool(std::uint32_t)>;

// Plays the pause's queued moves in order; a midnight of the pause that a
// move's time lies past runs first, at its own time. On a no from
// `keep_going` it stops and answers false, leaving the rest queued.
bool ai_move_run(game::Game& game, game::Pause& pause, KeepGoing keep_going);

// When the game's snapshot of the armies is due: clears the flag and
// settles pending plans.
void armies_snap(game::Game& game);

// Applies every finished pending plan in queue order.
void settle_plans(game::Game& game);

// Replaces an army's scores of the world's locations (its mind's
// `buildings`), one per location in location order; see scores.h.
void rescore_buildings(game::Game& game, std::size_t army);

// Adds an army to the world and to the world AI's records.
void insert_army(game::Game& game, world::Army army);

// (hit points, maximum hit points) of a troop.
std::pair<std::int32_t, std::int32_t> troop_hp(const content::Content& content,
                                               const world::Troop& troop);
// The troops' total gold wage.
std::int64_t gold_wage_total(const content::Content& content,
                             const std::vector<world::Troop>& troops);

}  // namespace rules::ai
