// The `when` table of a trigger: the one event that makes it due.
#pragma once

#include <array>
#include <string_view>

#include "pack/triggers/read.h"

namespace pack::triggers {

// The event words, in the order of `Event`'s alternatives.
inline constexpr std::array<std::string_view, 14> EVENTS = {
    "game_start",           "day_start",     "week_start",        "new_moon",       "hero_enters",
    "hero_enters_building", "army_defeated", "building_captured", "building_lost",  "sim_victory",
    "dialog_choice",        "var_changed",   "army_arrives",      "hero_meets_army"};

// The event that `when` names by its key `event`, with the keys that event
// takes. Only an unknown event word carries a code ("T001").
Read<Event> parse_event(const ::toml::table& when);

}  // namespace pack::triggers
