// The record of the hero's battle start that a recorder keeps, so that a
// replay can set the battle up again.
//
// A stand-in: it carries the set-up the game decides (ordinal, foe kind,
// settings, day); the replay files' full form replaces it.
#pragma once

#include "rules/recording/hook.h"

#include <cstdint>

namespace rules::game {
struct Game;
}

namespace rules::recording::battle_start {

struct BattleStart {
    std::uint64_t ordinal = 0;
    bool army_foe = false;
    std::int32_t xp_correction = 100;
    bool improved_ai = false;
    bool max_ai = false;
    bool max_guard = false;
    bool god = false;
    bool bare_enemy = false;
    std::uint64_t day = 0;
    std::uint8_t formation_cols = 0;
    bool operator==(const BattleStart&) const = default;
};

// The record for the game's current foe; its ordinal is the caller's.
BattleStart battle_start(const game::Game& game);

}  // namespace rules::recording::battle_start

namespace rules::recording::hook {

// Hands the record to the installed recorder; ignored while read-only.
void record_battle_start(const battle_start::BattleStart& record);

}  // namespace rules::recording::hook
