// The tables of an `if` list: each one condition of a trigger or a dialog
// choice, named by its own key.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "pack/triggers/read.h"

namespace pack::triggers {

// The condition words, in the order of `Cond`'s alternatives.
inline constexpr std::array<std::string_view, 10> CONDITIONS = {
    "var",      "random", "hero_at",    "army_at",        "has_named_unit",
    "has_item", "gold",   "army_alive", "building_owner", "has_spell"};

// The condition `table` names. Only the Problems of finding which condition
// it names (none, an unknown word, or several) carry a code ("T002").
Read<Cond> parse_cond(const ::toml::table& table);

// The conditions of an `if` list, up to the first that does not read.
Read<std::vector<Cond>> conds_of(std::span<const ::toml::table> tables);

}  // namespace pack::triggers
