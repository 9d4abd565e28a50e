// The tables of a `then` list: each one action of a trigger or a dialog
// choice, named by its own key, and the goal an `army_goal` gives an army.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "pack/map/ext.h"
#include "pack/triggers/read.h"

namespace pack::triggers {

// The action words in the order the kind detection takes them (and its
// hint lists them): `victory` and `defeat` right after
// `remove_spell_from_book`, unlike the vocabulary.
inline constexpr std::array<std::string_view, 31> ACTIONS = {"set",
                                                             "add",
                                                             "random_var",
                                                             "dialog",
                                                             "give_gold",
                                                             "give_item",
                                                             "give_unit",
                                                             "give_xp",
                                                             "spawn_army",
                                                             "remove_army",
                                                             "start_battle",
                                                             "teleport_hero",
                                                             "teleport_army",
                                                             "set_faction",
                                                             "set_relation",
                                                             "add_units",
                                                             "cast_on_army",
                                                             "remove_spells",
                                                             "remove_spell_from_book",
                                                             "victory",
                                                             "defeat",
                                                             "army_goal",
                                                             "army_speed",
                                                             "hero_figure",
                                                             "army_figure",
                                                             "remove_unit",
                                                             "travel",
                                                             "ending",
                                                             "quest",
                                                             "complete_quest",
                                                             "restore_army"};

// The goal keys of `army_goal`, in the order its messages list them.
inline constexpr std::array<std::string_view, 6> GOALS = {"go_to",  "go_to_building", "follow",
                                                          "patrol", "attack",         "clear"};

// The action `table` names. Only the Problems of finding which action it
// names (none, an unknown word, or several) carry a code ("T003").
Read<Action> parse_action(const ::toml::table& table);

// The goal under `key`, one of GOALS, of an `army_goal` table.
Read<GoalSpec> goal_of(const ::toml::table& table, std::string_view key);

// The actions of a `then` list, up to the first that does not read.
Read<std::vector<Action>> actions_of(std::span<const ::toml::table> tables);
Read<std::vector<Action>> actions_of(std::span<const map::Ext> tables);

}  // namespace pack::triggers
