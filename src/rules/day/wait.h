// Waiting where the hero stands, and world time passing without him.
#pragma once

#include "rules/game/game.h"

#include <cstdint>
#include <vector>

namespace rules::game {

// The most hours the immediate wait runs in one call: thirty days.
inline constexpr std::uint32_t MAX_WAIT_HOURS = 720;
// The most minutes one pass of time runs: thirty days.
inline constexpr float MAX_PASS_MINUTES = 43200.0f;

// Sets up a wait of `hours` half-hour pairs, run by the hero's step as the
// frames go by; a player action. The walk and any spell reading stop. With
// a battle due nothing is set.
void begin_wait(Game& game, std::uint32_t hours);
// Waits until the player stops it; a player action.
void begin_endless_wait(Game& game);
// Stops an endless wait; a player action.
void end_endless_wait(Game& game);
// Shortens a running wait to one more step.
void cut_wait(Game& game);

// Runs up to `hours` (at most MAX_WAIT_HOURS) of half-hour slices at once;
// a step that ends the activity stops it. Nothing with a battle due.
std::vector<Event> wait(Game& game, std::uint32_t hours);
// Runs `minutes` of world time (none below 0, at most MAX_PASS_MINUTES) in
// slices of at most 30 minutes, at least one; events go to `events`.
void pass_time(Game& game, float minutes, std::vector<Event>& events);

}  // namespace rules::game
