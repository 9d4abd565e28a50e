// Rule settings, the experience-keeping switch, event stamping and the small
// queries of a game.
#pragma once

#include "rules/game/game.h"
#include "rules/game/rule_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rules::game {

// Pairs each event with the slice that made it, reading (and emptying) the
// game's event marks: event j gets the slice of the first remaining mark
// whose count is above j; with no mark left, the current `stretches`.
std::vector<Stamped> stamp_last(Game& game, std::vector<Event> events);

// The settings now in force in the game.
RuleSettings rule_settings(const Game& game);
// Applies the user's rule settings; a player action, recorded only when
// something differs (a NaN pace never equals).
void set_rule_settings(Game& game, const RuleSettings& settings);
// Sets the keep-xp switch, replacing the shared content with one that
// carries the game's switches when it changes.
void adopt_keep_xp(Game& game, bool keep_xp);
// For a game read from a save without the switch: adopts the user's choice.
void take_old_keep_xp(Game& game, bool keep_xp);

// Stores the name trimmed, or none when nothing is left; a player action.
void set_hero_name(Game& game, std::string_view text);

// The hero: the squad's unit 0 (the squad is never empty once built).
const units::Unit& hero(const Game& game);
// The name the player gave the hero, else the name of his unit kind.
std::string hero_name(const Game& game);

// The run mark, or the default a game without one behaves as having.
marks::RunMark run_mark(const Game& game);
// Grades the mark from the experimental switches and the noted settings.
void note_settings(Game& game, const std::vector<std::pair<std::string, std::string>>& notes);
// A cheat was used: the mark turns red.
void note_cheat(Game& game, std::string_view text);
// Merges the mark of a game being replaced, keeping the worse level.
void keep_run_mark(Game& game, const std::optional<marks::RunMark>& mark);

// Won: the world has a Camp and every Camp is cleared.
bool won(const Game& game);

// The squad's size limit: the content's formation capacity.
std::uint64_t max_squad(const Game& game);

// Whether a walk step is still being drawn: less than 0.15 paced seconds
// since it began, and the hero's glide or some army's walk ends exactly
// where he or it stands.
bool step_playing(const Game& game);

// Draws the next background track (never the one playing) and its length
// in milliseconds from rng, and records the track at the game's recording
// position.
std::pair<std::uint64_t, std::uint32_t> music_rotate(Game& game, std::uint64_t playing);

}  // namespace rules::game
