// A battle as it starts: both sides' units, the squad members left out, the
// rule switches in force and the place's defence. A recorder keeps it so that
// a replay can show the battle and set it up again.
#pragma once

#include "record/fwd.h"
#include "rules/battle/battle.h"
#include "rules/content/formation.h"
#include "rules/content/units.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::recording::battle_start {

struct BattleStart {
    std::uint32_t ordinal = 0;  // the first battle of a game is 1
    battle::Team attacker = battle::Team::Player;
    std::vector<std::pair<std::uint32_t, units::Unit>> player;  // (squad index, unit)
    std::vector<units::Unit> enemy;
    std::vector<formation::Slot> bench;  // the slots of squad members left out
    std::int32_t xp_correction = 100;    // percent
    bool improved_ai = false;
    bool max_ai = false;
    bool max_guard = false;
    bool god = false;
    bool bare_enemy = false;
    std::array<std::int32_t, 2> building_defence{0, 0};  // (player's side, enemy's side)
    battle::PatchGlobals patch;
    battle::MaxStakes max_stakes = battle::MaxStakes::Campaign;
    std::uint64_t day = 0;
    std::optional<std::uint8_t> formation_cols;
    bool operator==(const BattleStart&) const = default;
};

void to_json(record::Writer& out, const BattleStart& v);
bool from_json(record::Reader& in, BattleStart& v);

// The battle the game is about to fight, against its current foe; the
// ordinal is the game's battle count plus one.
BattleStart battle_start(const game::Game& game);

}  // namespace rules::recording::battle_start
