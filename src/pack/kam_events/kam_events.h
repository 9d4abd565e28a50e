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

// The condition and result blocks, read key by key into the map model's own
// records.
using ConditionsSpec = ka::kam::EventConditions;
using ResultsSpec = ka::kam::EventResults;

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
    // same record bytes, the two-byte groups little-endian, element 0 first.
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
