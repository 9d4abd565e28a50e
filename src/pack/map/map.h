// A package map's `map.toml`: the map record with its hero, armies,
// buildings, points, objects and victory, the value forms they share, and
// the start date. The reader judges forms only; what the values mean is the
// package checks'.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "pack/map/ext.h"
#include "pack/toml/toml.h"

namespace pack::kam_events {
struct EventFile;
}

namespace pack::map {

// A cell [x, y]: x counts columns from the left edge, y rows from the top.
// Sizes [width, height] are read the same way.
struct Cell {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    bool operator==(const Cell&) const = default;
};

// Row i, column j: how faction i feels about faction j, in the order player,
// ally, neighbour, enemy.
using Relations = std::array<std::array<std::int8_t, 4>, 4>;

// One troop slot of an army, a hero or a garrison.
struct TroopSpec {
    std::string unit;  // a unit reference as written
    std::uint8_t level = 1;
    std::uint8_t count = 0;
    bool operator==(const TroopSpec&) const = default;
};

struct LeaderSpec {
    std::string unit;
    std::uint8_t level = 1;
    std::string name;  // text key
    bool operator==(const LeaderSpec&) const = default;
};

struct ArmySpec {
    std::string id;
    std::string name;  // text key
    Cell cell;
    std::string faction;
    std::string model;
    std::optional<std::string> ship;
    std::uint32_t gold = 0;
    std::vector<TroopSpec> troops;
    std::optional<LeaderSpec> leader;
    std::optional<std::string> battle;
    std::optional<Ext> ext;
    bool operator==(const ArmySpec&) const = default;
};

struct RecruitSpec {
    std::string unit;
    std::uint8_t start = 0;
    std::uint8_t max = 0;
    bool operator==(const RecruitSpec&) const = default;
};

struct BuildingSpec {
    std::string id;
    std::string type;
    std::string name;  // text key
    std::optional<std::string> description;
    Cell cell;                 // the footprint's bottom-right cell
    std::optional<Cell> size;  // [width, height]; none: the kind's default
    std::string faction;
    std::uint16_t income = 0;
    std::optional<std::uint16_t> gold_max;  // none: four times the income when compiled
    std::vector<TroopSpec> garrison;
    std::vector<RecruitSpec> recruit;
    std::optional<Ext> ext;
    bool operator==(const BuildingSpec&) const = default;
};

struct HeroSpec {
    Cell cell;
    std::vector<std::string> classes;
    std::uint32_t gold = 0;
    std::uint32_t mana = 0;
    std::vector<TroopSpec> troops;
    std::optional<Ext> ext;
    bool operator==(const HeroSpec&) const = default;
};

struct PointSpec {
    std::optional<std::string> id;
    Cell cell;
    std::uint8_t radius = 0;
    bool active = false;
    std::optional<Ext> ext;
    bool operator==(const PointSpec&) const = default;
};

struct ObjectSpec {
    std::optional<std::string> kind;  // none: a raw object
    Cell cell;
    std::optional<std::uint8_t> sprite;
    std::optional<Ext> ext;
    bool operator==(const ObjectSpec&) const = default;
};

// The `victory` table as written.
struct VictoryRepr {
    std::string kind;
    std::optional<std::string> army;
    std::optional<std::string> building;
    std::optional<Cell> cell;
    std::optional<std::string> message;  // text key
    bool operator==(const VictoryRepr&) const = default;
};

struct DefeatAll {
    std::optional<std::string> message;
    bool operator==(const DefeatAll&) const = default;
};
struct DefeatArmy {
    std::string army;
    std::optional<std::string> message;
    bool operator==(const DefeatArmy&) const = default;
};
struct Capture {
    std::string building;
    std::optional<std::string> message;
    bool operator==(const Capture&) const = default;
};
struct Reach {
    Cell cell;
    std::optional<std::string> message;
    bool operator==(const Reach&) const = default;
};
// The victory of the map's raw older-game events.
struct Kam {
    bool operator==(const Kam&) const = default;
};
using Victory = std::variant<DefeatAll, DefeatArmy, Capture, Reach, Kam>;

// The kind rules over a table as written: the victory, or its message.
base::Result<Victory, std::string> victory_of(const VictoryRepr& repr);

struct MapFile {
    std::string title;  // text key
    std::optional<std::string> description;
    std::string start_date;  // as written; read with parse_date
    Relations relations{};
    std::map<std::string, std::string> terrain_palette;
    HeroSpec hero;
    std::vector<toml::Spanned<ObjectSpec>> object;
    std::vector<toml::Spanned<BuildingSpec>> building;
    std::vector<toml::Spanned<ArmySpec>> army;
    std::vector<toml::Spanned<PointSpec>> point;
    toml::Spanned<Victory> victory;
    std::optional<Ext> ext;
    bool operator==(const MapFile&) const = default;
};

// Reads the text of a `map.toml`.
toml::Read<MapFile> read(std::string_view text);

// The keys the reader declares for one entry table ("hero", "building",
// "army", "point", "object"), in declared order; none for other names.
std::vector<std::string_view> entry_keys(std::string_view table);
// Whether the reader refuses an entry table of that name without `key`.
bool entry_requires(std::string_view table, std::string_view key);
// The range the reader takes a whole-number key of an entry table within;
// none for a key that is not one.
std::optional<toml::Whole> entry_whole(std::string_view table, std::string_view key);

// Reads a fragment whose one key is `object`, an array of `[[object]]`
// tables; no key gives no objects.
toml::Read<std::vector<ObjectSpec>> read_objects(std::string_view text);

// One map of a package: the folder `maps/<id>/`.
struct MapEntry {
    std::string id;
    std::string path;             // of its map.toml
    std::optional<MapFile> file;  // none when map.toml is not UTF-8 or does not read
    // The raw events of events.kam.toml; none when absent or unread.
    std::shared_ptr<const kam_events::EventFile> events;
};

// A day of the 30-day-month calendar.
struct Date {
    std::uint32_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;
    bool operator==(const Date&) const = default;
};

// Reads YYYY-MM-DD (any count of digits in each part), or gives the message.
base::Result<Date, std::string> parse_date(std::string_view text);

}  // namespace pack::map
