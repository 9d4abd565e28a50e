// The unit table ("Rus_Units.ini" and the demo's units).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ka/data/bonus.h"
#include "ka/data/types.h"
#include "ka/ini.h"

namespace ka::data {

enum class MagicDirection : std::uint8_t { ToAll, ToEnemy, ToAlly };
std::optional<MagicDirection> parse_magic_direction(std::string_view text);
std::string_view to_string(MagicDirection d);

enum class Nature : std::uint8_t { Normal, Undead, Elemental, Rogue, Animal, Hero, People };
// "Undead", "Elemental", "Rogue", "Animal", "Hero"; anything else, "Normal"
// and "People" included, gives none.
std::optional<Nature> parse_nature(std::string_view text);
std::string_view to_string(Nature n);

struct Upgrade {
    std::string unit;                     // the target's name, as written
    std::optional<std::uint32_t> target;  // its GlobalIndex once resolved
    std::int32_t level = 0;
    std::uint8_t slot = 0;  // 1 to 3
    bool operator==(const Upgrade&) const = default;
};

// The unit class of the kinds that never leave the garrison they stand in.
inline constexpr std::int32_t GARRISON_CLASS = 1;

struct UnitDef {
    std::uint32_t global_index = 0;
    std::string name;
    std::string descript;
    std::int32_t icon_index = 0;
    std::int32_t cost = 0;
    std::int32_t cost_multipler = 0;
    std::int32_t cost_gold_div = 0;
    std::int32_t start_expirience = 0;
    std::int32_t level_multipler = 0;
    std::int32_t hits = 0;
    std::int32_t attack_blow = 0;
    std::int32_t attack_shot = 0;
    std::int32_t magic_power = 0;
    std::int32_t defence_blow = 0;
    std::int32_t defence_shot = 0;
    std::int32_t protect_life = 0;
    std::int32_t protect_death = 0;
    std::int32_t protect_elemental = 0;
    std::int32_t initiative = 0;
    std::int32_t manevres = 0;
    std::int32_t regen = 0;
    std::int32_t vampirizm = 0;
    std::int32_t unit_class = 0;  // "Class"; GARRISON_CLASS stays in its garrison
    std::optional<MagicSchool> magic;
    std::optional<MagicDirection> magic_direction;
    Nature nature = Nature::Normal;
    std::optional<Bonus> bonus;
    std::int32_t surrender = 0;
    StatMap level_gains;
    std::optional<std::int32_t> evasion;
    std::optional<std::int32_t> min_magic_power;
    std::optional<std::int32_t> mana_drain;
    std::vector<Upgrade> upgrades;
    Extra extra;

    bool operator==(const UnitDef&) const = default;
};

// "Name", "StartExpirience" and "Cost" each present and non-empty.
bool is_unit(const ini::Section& section);

Loaded<std::vector<UnitDef>> parse_units(const ini::Ini& ini);

// (GlobalIndex, picture frame) pairs sorted by GlobalIndex: the n-th unit
// section of the file has frame n - 1.
std::vector<std::pair<std::uint32_t, std::size_t>> unit_picture_frames(const ini::Ini& ini);

}  // namespace ka::data
