// A map's `events.kam.toml`: the older game's own events of an imported map,
// field for field, read by the strict record reader and turned into the map
// model's events unchanged.
//
// Every key is optional and zero by default. A value is checked only against
// its field's width: an integer out of range, or a negative one for an
// unsigned field, is an invalid value; an array shorter than its field is an
// invalid length, and elements past its length are not read. A record may be
// given as an array of its values in declared order, any number of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ka/kam.h"
#include "pack/toml/toml.h"

namespace pack::kam_events {

// The condition block, in the field order of ka::kam::EventConditions.
struct ConditionsSpec {
    std::int16_t squad_count = 0;
    std::int16_t army_strength = 0;
    std::uint8_t army_inactive = 0;
    std::uint8_t stats_check = 0;
    std::int16_t level = 0;
    std::int16_t gold = 0;
    std::int16_t holiness_mana = 0;
    std::uint8_t buildings_check = 0;
    std::array<std::uint8_t, 3> buildings{};
    std::array<std::uint8_t, 3> buildings_owner{};
    std::uint8_t units_check = 0;
    std::array<std::uint8_t, 3> units{};
    std::array<std::uint8_t, 3> units_named{};
    std::array<std::uint8_t, 3> units_owner{};
    std::uint8_t artifacts_check = 0;
    std::array<std::uint8_t, 3> artifacts{};
    std::array<std::uint8_t, 3> artifacts_owner{};
    std::uint8_t defeated_check = 0;
    std::array<std::uint8_t, 2> defeated_armies{};
    std::uint8_t happened_yes_check = 0;
    std::array<std::uint16_t, 2> happened_yes{};
    std::uint8_t not_happened_check = 0;
    std::array<std::uint16_t, 2> not_happened{};
    std::uint8_t beaten_check = 0;
    std::array<std::uint8_t, 2> beaten_armies{};
    std::uint8_t happened_no_check = 0;
    std::array<std::uint16_t, 2> happened_no{};
    std::uint8_t meet_army = 0;
    std::uint8_t army_active = 0;
    std::uint8_t confirm_question = 0;
    std::uint8_t army_at_home = 0;
    bool operator==(const ConditionsSpec&) const = default;
};

// The result block, in the field order of ka::kam::EventResults.
struct ResultsSpec {
    std::uint8_t patrol_army = 0;
    std::int8_t patrol_delta = 0;
    std::uint16_t relative_event = 0;
    std::uint16_t relative_delay_hours = 0;
    std::uint8_t cast_spell = 0;
    std::uint8_t picture = 0;
    std::int16_t experience = 0;
    std::int16_t gold = 0;
    std::int16_t mana = 0;
    std::array<std::uint8_t, 4> spells_learned{};
    std::array<std::uint8_t, 4> units_add{};
    std::array<std::uint8_t, 4> units_add_named{};
    std::array<std::uint8_t, 4> units_remove{};
    std::array<std::uint8_t, 4> units_remove_named{};
    std::array<std::uint8_t, 4> artifacts_add{};
    std::array<std::uint8_t, 4> artifacts_remove{};
    std::array<std::uint8_t, 2> activate_armies{};
    std::uint8_t deactivate_army = 0;
    std::uint16_t completes_quest = 0;
    std::uint16_t delay_hours = 0;
    std::array<std::uint16_t, 4> light_lanterns{};
    std::uint8_t removed_units_to_army = 0;
    std::uint8_t new_hero_class = 0;
    std::uint16_t chained_event = 0;
    std::uint8_t units_from_army = 0;
    std::uint8_t move_to_hero = 0;
    std::uint8_t show_army = 0;
    std::uint8_t hero_one_hp = 0;
    std::uint8_t start_battle_with = 0;
    std::uint8_t no_meeting = 0;
    std::uint8_t repeat_after_yes = 0;
    bool operator==(const ResultsSpec&) const = default;
};

// The event's flag script in the older game's notation.
struct FlagsSpec {
    std::string raw;
    bool operator==(const FlagsSpec&) const = default;
};

// One entry of the `event` array. Its texts are package texts, not keys here.
struct EventSpec {
    std::uint8_t group_colour = 0;
    std::uint8_t kind = 0;
    std::uint32_t start_time = 0;
    std::uint16_t repeat = 0;
    std::uint16_t duration = 0;
    std::uint8_t archetype = 0;
    ConditionsSpec conditions;
    ResultsSpec results;
    std::uint8_t subordinate = 0;
    std::uint8_t once = 0;
    std::array<std::uint8_t, 2> unknown_23{};
    std::array<std::uint8_t, 2> unknown_27{};
    std::array<std::uint8_t, 2> unknown_87{};
    std::array<std::uint8_t, 2> unknown_91{};
    std::uint8_t generate_battle_army = 0;
    std::array<std::uint8_t, 12> unknown_151{};
    std::array<std::uint8_t, 6> unknown_165{};
    std::optional<FlagsSpec> flags;

    // The event with these texts and no picture; every field copied to the
    // same record bytes, two-byte groups and pairs of 16-bit values
    // little-endian, element 0 first.
    ka::kam::Event to_event(std::string title, std::string question, std::string message) const;

    bool operator==(const EventSpec&) const = default;
};

struct EventFile {
    std::vector<EventSpec> event;
    bool operator==(const EventFile&) const = default;
};

// Reads the text of an events.kam.toml; the first fault refuses all of it.
toml::Read<EventFile> read(std::string_view text);

}  // namespace pack::kam_events
