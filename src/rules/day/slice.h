// Time slices: a slice sets the clock to its end at once, then the world-AI
// armies move in time order with the midnights inside it interleaved, then
// its tail and the hero's contact or arrival run. Playing may stop part-way
// when the caller's test says no; the slice then stays open in `pause`.
#pragma once

#include "rules/game/game.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace rules::game {

// Given the steps of the next move; answers whether to go on.
using SliceTest = map::FnRef<bool(std::uint32_t)>;

// What a slice does with the hero.
inline constexpr std::uint8_t MODE_STEP = 0;
inline constexpr std::uint8_t MODE_ARRIVAL = 1;
inline constexpr std::uint8_t MODE_WAIT = 2;
inline constexpr std::uint8_t MODE_WORLD = 3;

// What run_pause answers.
inline constexpr std::uint8_t WAIT_DONE = 0;  // a wait or world slice completed
inline constexpr std::uint8_t STEP_DONE = 1;  // a step or arrival slice completed
inline constexpr std::uint8_t STILL_OPEN = 2;

// Opens a slice of `minutes` (none below 0), taking the caller's events,
// which come back when the slice completes; any open slice is dropped.
std::uint8_t begin_slice(Game& game, std::uint8_t mode, float minutes, std::vector<Event>& events);

// Plays the open slice on: (outcome, whether the activity may go on).
// Completed events are appended to `events`. A fault without an open slice.
std::pair<std::uint8_t, bool> run_pause(Game& game, SliceTest keep_going,
                                        std::vector<Event>& events);

// A slice played with a test that always answers yes must have ended; one
// still open is a fault.
void check_ended(std::uint8_t outcome);

// Plays the open slice to its end.
std::pair<std::uint8_t, bool> run_to_end(Game& game, std::vector<Event>& events);

// Every army's walk of the slice starts again: its position as the only
// point, no moves, an allowance of its budget plus the minutes (at most
// 200), not moved, no contact sought.
void restart_walks(Game& game, float minutes);

// The bridge covering the tile, unless it is the location the walk started
// from; none elsewhere.
std::optional<LocationIndex> bridge_at(const Game& game, map::Tile tile);

// Where the hero stands for the rest of the slice, and for the AI moves.
HeroFooting tail_footing(const Game& game);
HeroFooting ai_footing(const Game& game);

// The planner threads a slice asks for: none below 40000 cells; else the
// override when given; else scaled by the measured load within the cores.
std::uint32_t planner_threads(std::int32_t width, std::int32_t height, double ai_load, bool fast_ai,
                              std::optional<std::uint32_t> override_count, std::uint32_t cores);

}  // namespace rules::game
