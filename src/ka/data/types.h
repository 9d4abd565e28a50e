// Small value types shared by the older game's tables.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ka::data {

// The thirteen unit stats; every map keyed by Stat is in this order.
enum class Stat : std::uint8_t {
    Hits,
    AttackBlow,
    DefenceBlow,
    AttackShot,
    DefenceShot,
    MagicPower,
    Initiative,
    Manevres,
    ProtectLife,
    ProtectDeath,
    ProtectElemental,
    Regen,
    Vampirizm,
};

inline constexpr std::array<Stat, 13> STATS = {
    Stat::Hits,        Stat::AttackBlow,   Stat::DefenceBlow,      Stat::AttackShot,
    Stat::DefenceShot, Stat::MagicPower,   Stat::Initiative,       Stat::Manevres,
    Stat::ProtectLife, Stat::ProtectDeath, Stat::ProtectElemental, Stat::Regen,
    Stat::Vampirizm,
};

// The stat's ini name, which is also its value name.
std::string_view to_string(Stat s);
std::optional<Stat> stat_from_string(std::string_view name);

using StatMap = std::map<Stat, std::int32_t>;

enum class MagicSchool : std::uint8_t { Life, Elemental, Death };
std::string_view to_string(MagicSchool m);

// The unread keys of a section, sorted by key bytes.
using Extra = std::map<std::string, std::string>;

// A table read from the player's files: never fails, carries its warnings.
template <typename T>
struct Loaded {
    T value;
    std::vector<std::string> warnings;
};

}  // namespace ka::data
