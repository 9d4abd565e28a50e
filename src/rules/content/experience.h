// Single numbers made from a unit's stats for comparing units and battle
// sides: fighting strength, fighting role and the worth of a side. Pure
// functions; `strength` allocates nothing.
#pragma once

#include <cstdint>
#include <span>

#include "rules/content/units.h"

namespace rules::experience {

// One unit's fighting worth. `defence_bonus` is added to both defences;
// a ranged attack of at least `shot_threshold` (the content's
// "ShotWeaponRange") without Artillery counts a third. 0 only for 0 hits.
std::int32_t strength(const units::Stats& stats, std::int32_t defence_bonus,
                      std::int32_t shot_threshold);

inline constexpr std::uint8_t MELEE = 0;
inline constexpr std::uint8_t SHOOTER = 1;
inline constexpr std::uint8_t CASTER = 2;

// How the unit fights: MELEE, SHOOTER or CASTER; with_abilities lets attack
// abilities weigh in.
std::uint8_t role_with(const units::Stats& stats, bool with_abilities);

// One fighter of a battle side.
struct SideEntry {
    std::int32_t strength = 0;  // its tactical value
    std::int32_t hp = 0;
    std::int32_t max_hp = 0;
    std::uint8_t row = 0;   // 0 front, 1 back, any other value reserve
    std::uint8_t role = 0;  // role_with, abilities included
    friend bool operator==(const SideEntry&, const SideEntry&) = default;
};

// The worth of a side from its living fighters: a back line counts fully
// only behind a front line at least as strong.
std::int64_t side_strength(std::span<const SideEntry> entries);

// A unit's tactical value from its stats: the kind's "CostMultipler" times
// the strength, over 100, and 1 - v for a value v below 1. The experience and
// promotion of squad units (`units::Unit`) are defined with these rules.
std::int32_t tactical(const content::Content& content, content::UnitId kind,
                      const units::Stats& stats, std::int32_t defence_bonus);

}  // namespace rules::experience
