// The world AI's entry points that the game calls.
#pragma once

#include "rules/map/map.h"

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

// Sets up every army's world-AI memory before the first slice: for a game
// started from its map, or (`loaded`) for a game read from a save.
void ai_init(game::Game& game, bool loaded);

// The minute of the next noon at or after `minutes`.
double next_noon(double minutes);

// Gives every army (active, inactive and respawning) whose map id is 1 to
// the count of values the value for its id.
void set_idle_offsets(game::Game& game, const std::vector<std::int32_t>& values);

// Asked before every move but the first of a call, with the move's steps.
using KeepGoing = map::FnRef<bool(std::uint32_t)>;

// Runs the pause's queued events in time order: the armies' decisions and
// the ends of their steps, with the pause's midnights that lie strictly
// before an event run first at their own time. Settles the pending plans at
// both exits. `keep_going` is asked before every event but the first of a
// call; on a no the run answers false, leaving the rest queued.
bool ai_move_run(game::Game& game, game::Pause& pause, KeepGoing keep_going);

// When the game's snapshot of the armies is due: clears the flag, settles
// pending plans and redraws the idle offsets of the patrolling armies that
// face somewhere and stand in no place.
void armies_snap(game::Game& game);

// Takes every pending plan out, oldest first, waits for it and applies it.
void settle_plans(game::Game& game);

// Replaces an army's scores of the world's locations (its mind's
// `buildings`), one per location in location order; see scores.h.
void rescore_buildings(game::Game& game, std::size_t army);

// Puts an army into the active list after every army of a lower or equal
// map id; the game's army foe keeps pointing at its army.
void insert_army(game::Game& game, world::Army army);

// (hit points, maximum hit points) of a troop.
std::pair<std::int32_t, std::int32_t> troop_hp(const content::Content& content,
                                               const world::Troop& troop);
// The troops' total gold wage.
std::int64_t gold_wage_total(const content::Content& content,
                             const std::vector<world::Troop>& troops);

}  // namespace rules::ai
