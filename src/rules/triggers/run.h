// What the game tells the attached package story, and the story's answer.
//
// This is the interface with a do-nothing implementation: the story raises
// no events. The story runner replaces it.
#pragma once

#include "rules/game/events.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::triggers {

struct EnteredTile {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const EnteredTile&) const = default;
};
struct LocationCaptured {
    std::uint16_t id = 0;
    bool operator==(const LocationCaptured&) const = default;
};
struct LocationLost {
    std::uint16_t id = 0;
    bool operator==(const LocationLost&) const = default;
};
struct DayStart {
    std::uint64_t day = 0;
    bool operator==(const DayStart&) const = default;
};
struct WeekStart {
    std::uint64_t day = 0;
    bool operator==(const WeekStart&) const = default;
};
struct NewMoon {
    std::uint64_t day = 0;
    bool operator==(const NewMoon&) const = default;
};
// The hero entered a location; an army was beaten, or a building taken, in
// the hero's battle.
struct EnteredLocation {
    std::uint16_t id = 0;
    bool operator==(const EnteredLocation&) const = default;
};
struct ArmyDefeated {
    std::uint8_t army = 0;  // the army's number
    bool operator==(const ArmyDefeated&) const = default;
};
struct BuildingCaptured {
    std::uint16_t id = 0;
    bool operator==(const BuildingCaptured&) const = default;
};
using When = std::variant<EnteredTile, LocationCaptured, LocationLost, DayStart, WeekStart, NewMoon,
                          EnteredLocation, ArmyDefeated, BuildingCaptured>;

// Feeds one happening to the attached story; the events its triggers raise
// (none without a story).
std::vector<game::Event> story_events(game::Game& game, const When& when);

}  // namespace rules::triggers
