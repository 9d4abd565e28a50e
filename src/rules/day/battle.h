// The hero's battles: starting one from the game's foe, copying its hit
// points back while it runs, retreating from it and resolving its end.
#pragma once

#include "rules/game/game.h"
#include "rules/game/hero.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rules::battle {
class Battle;
}

namespace rules::game {

// What a victory beat.
struct BeatArmy {
    std::string name;  // the army's shown name
    bool operator==(const BeatArmy&) const = default;
};
struct BeatGarrison {
    std::string ruler;  // may be empty
    bool ruins = false;
    bool operator==(const BeatGarrison&) const = default;
};
struct BeatNobody {
    bool operator==(const BeatNobody&) const = default;
};
using Beat = std::variant<BeatArmy, BeatGarrison, BeatNobody>;

struct Won {
    std::optional<LocationIndex> captured;
    std::vector<std::uint32_t> items;                               // put into the pack, in order
    std::vector<std::pair<std::uint64_t, std::int32_t>> level_ups;  // (squad index, new level)
    Beat beat = BeatNobody{};
    std::uint64_t fallen = 0;
    std::uint64_t left_behind = 0;
    std::int32_t gold = 0;
    std::int32_t mana = 0;
    bool operator==(const Won&) const = default;
};
struct Withdrew {
    std::uint64_t lost = 0;
    bool operator==(const Withdrew&) const = default;
};
struct Lost {
    bool operator==(const Lost&) const = default;
};
using BattleResult = std::variant<Won, Withdrew, Lost>;

// Builds the battle against the game's foe, keeping an undo copy; a
// player action.
battle::Battle start_battle(Game& game);
// Whether the hero may leave the battle now.
bool can_retreat(const Game& game);
// Keeps a squad unit out of battles (never the hero); a player action.
// Whether the flag was set.
bool set_unit_battle_disabled(Game& game, std::uint64_t squad, bool disabled);

// Copies the fighters' hit points into the squad and the foe's troops.
void battle_write_back(Game& game, const battle::Battle& battle);
// Undoes the battle and puts the hero back; a player action. Whether the
// retreat took place.
bool retreat_battle(Game& game);
// Writes an ended battle's result into the game; a player action.
BattleResult resolve_battle(Game& game, const battle::Battle& battle);

// The play-log text of a battle's start: the headline and one line per
// fighter. Names from maps and packages have their control characters
// escaped, so they cannot start lines of their own.
std::string battle_start_text(const Game& game, const battle::Battle& battle);
// The play-log text of a battle's end: its log and its outcome.
std::string battle_end_text(const battle::Battle& battle);

}  // namespace rules::game
