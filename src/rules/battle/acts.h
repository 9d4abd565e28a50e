// The acts of a battle as a recording keeps them, one per input of a battle.
#pragma once

#include "rules/content/formation.h"

#include <cstdint>
#include <variant>

namespace rules::recording::actions {

using formation::Slot;

// --- Battle acts, in kind order ---

struct MoveCard {
    Slot from;
    Slot to;
    bool operator==(const MoveCard&) const = default;
};
struct MoveActive {
    Slot slot;
    bool operator==(const MoveActive&) const = default;
};
struct Pass {
    bool operator==(const Pass&) const = default;
};
struct Act {
    std::uint32_t target = 0;
    bool operator==(const Act&) const = default;
};
struct ActWith {
    std::uint32_t target = 0;
    std::uint8_t way = 0;
    bool operator==(const ActWith&) const = default;
};
struct AutoStep {
    bool operator==(const AutoStep&) const = default;
};
struct HeroAutoStep {
    bool operator==(const HeroAutoStep&) const = default;
};
struct HeroAutoPlayToEnd {
    bool operator==(const HeroAutoPlayToEnd&) const = default;
};
struct MaxPlayToEnd {
    bool operator==(const MaxPlayToEnd&) const = default;
};
struct ForceEnd {
    bool flag = false;  // the enemy wins
    bool operator==(const ForceEnd&) const = default;
};
struct OwnCell {
    bool operator==(const OwnCell&) const = default;
};
struct Begin {
    bool operator==(const Begin&) const = default;
};
struct SitOut {
    std::uint32_t unit = 0;
    bool flag = false;
    bool operator==(const SitOut&) const = default;
};

// The variant index is the act's kind; its code byte is the kind plus one,
// but for act_with (11) and the three after auto steps.
using BattleAct = std::variant<MoveCard, MoveActive, Pass, Act, ActWith, AutoStep, HeroAutoStep,
                               HeroAutoPlayToEnd, MaxPlayToEnd, ForceEnd, OwnCell, Begin, SitOut>;

}  // namespace rules::recording::actions
