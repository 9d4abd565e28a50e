// The hero's step: where game time passes on the world map. Real time,
// scaled by the walk pace, buys one step per 0.15 paced seconds; a step
// walks the hero one cell along his route or waits 30 game minutes, and
// each step is one time slice.
#pragma once

#include "rules/game/game.h"

#include <cstdint>
#include <vector>

namespace rules::game {

// Asked by the slice code before every world-AI move but the first.
using TickTest = map::FnRef<bool()>;

// Paced seconds a step costs.
inline constexpr float STEP_SECONDS = 0.15f;
// Game minutes of a wait step.
inline constexpr float WAIT_STEP_MINUTES = 30.0f;

// The pace factor of a walk-speed setting (0 to 200, 100 = 1.0).
float walk_pace(std::int32_t speed);

// Game minutes of a walk step from `from` to the neighbouring `to`; the
// cost is that of the tile left. With `use_base`, the cost fixed when the
// hero stepped onto his cell is taken when there is one.
float step_minutes(const Game& game, map::Tile from, map::Tile to, bool use_base);

// Whole game minutes to walk the cells from the hero's tile.
float travel_minutes(const Game& game, const std::vector<map::Tile>& cells);
// Whole game minutes of the rest of the route.
float minutes_left(const Game& game);

// Spends `limit` real seconds (times the walk pace) on steps and gives what
// happened. A slice the test stops stays open and goes on in a later call.
std::vector<Event> tick_within(Game& game, float limit, TickTest keep_going);
// The per-frame tick: events are held back until their step has been drawn.
std::vector<Event> tick_shown_within(Game& game, float limit, TickTest keep_going);
// Plays an open slice to its end; its events go to `finished_events`.
void finish_pause(Game& game);
// Whether the hero's next step takes no game time (a contact on the next
// cell, or a walk the chase gives up).
bool zero_time_next(const Game& game);

}  // namespace rules::game
