// The map check: what in a map the older game, its own editor or the game's
// content cannot take, as a list of errors and warnings. Errors block saving
// and test play; warnings block nothing. The check only reads the map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "ka/kam.h"

namespace editor::palette {
struct Names;
struct Palette;
}  // namespace editor::palette

namespace editor::validate {

enum class Severity : std::uint8_t { Warning = 0, Error = 1 };

// The part of the map an issue concerns. Ids are 1-based list positions:
// armies and points stop at 255, buildings and events at 65535.
namespace place {
struct Map {
    bool operator==(const Map&) const = default;
};
struct ScenarioSettings {
    bool operator==(const ScenarioSettings&) const = default;
};
struct HeroStart {
    std::uint8_t hero_class = 0;  // 0 Knight, 1 Archmage, 2 Ranger
    bool operator==(const HeroStart&) const = default;
};
struct Object {
    std::size_t index = 0;  // from 0
    bool operator==(const Object&) const = default;
};
struct Building {
    std::uint16_t id = 0;
    bool operator==(const Building&) const = default;
};
struct Army {
    std::uint8_t id = 0;
    bool operator==(const Army&) const = default;
};
struct Point {
    std::uint8_t id = 0;
    bool operator==(const Point&) const = default;
};
struct Event {
    std::uint16_t id = 0;
    bool operator==(const Event&) const = default;
};
}  // namespace place

using Place = std::variant<place::Map, place::ScenarioSettings, place::HeroStart, place::Object,
                           place::Building, place::Army, place::Point, place::Event>;

struct Issue {
    std::string message;  // translated and filled
    Place place;
    Severity severity = Severity::Error;
    bool operator==(const Issue&) const = default;
};

// "Map", "Scenario settings", "Knight start", "Object 3", "Army 5"; translated.
std::string display(const Place& place);
// 'Army 3 (error): map model 0 is not one of 1-12'
std::string display(const Issue& issue);

// Every issue of the map, errors first and otherwise in the order found;
// when there is no error, the save self-check last. Without names every
// unit, artefact and spell passes; the picture checks need a palette built
// from the game's art.
std::vector<Issue> validate(const ka::kam::Scenario& scenario,
                            const palette::Names* names = nullptr,
                            const palette::Palette* palette = nullptr);

bool has_errors(const std::vector<Issue>& issues);

}  // namespace editor::validate
