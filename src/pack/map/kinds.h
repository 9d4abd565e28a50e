// The fixed vocabularies of the map records: the sixteen building kinds with
// their codes and default footprints, the footprint rule, the six object
// kinds, the hero classes and the ranges the game plays numbers within.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pack/map/map.h"

namespace pack::map {

namespace detail {
// Byte by byte: the names are a few bytes, less than a call to memcmp.
constexpr bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}
}  // namespace detail

struct BuildingKind {
    std::string_view name;  // the `type` text
    std::uint8_t code;
    std::uint32_t width;
    std::uint32_t height;
};

// In code order.
inline constexpr std::array<BuildingKind, 16> BUILDING_KINDS{{
    {"palace", 0, 1, 1},
    {"town", 1, 9, 9},
    {"village", 2, 4, 4},
    {"castle", 3, 4, 4},
    {"fort", 4, 2, 2},
    {"tavern", 5, 2, 2},
    {"market", 6, 2, 2},
    {"church", 7, 2, 2},
    {"smithy", 8, 1, 1},
    {"shipyard", 9, 3, 4},
    {"altar", 10, 3, 3},
    {"dungeon_entrance", 11, 2, 2},
    {"ruins", 12, 2, 2},
    {"stone_bridge", 13, 1, 1},
    {"wooden_bridge", 14, 1, 1},
    {"obelisk", 15, 1, 1},
}};

// The kind whose name is `type` exactly, or none.
inline const BuildingKind* building_kind(std::string_view type) {
    for (const BuildingKind& k : BUILDING_KINDS)
        if (detail::same_name(k.name, type)) return &k;
    return nullptr;
}

// The cells a building covers: columns left..right and rows top..bottom,
// both inclusive, in signed 64-bit so that a footprint past the top or left
// edge of the map comes out negative. Empty when a side is 0.
struct Footprint {
    std::int64_t left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return left > right || top > bottom; }
    bool covers(std::int64_t x, std::int64_t y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
    bool operator==(const Footprint&) const = default;
};

// The size [width, height] of a building: its `size`, else its kind's
// default footprint, else 1 × 1.
Cell footprint_size(const BuildingSpec& building);
// The building's cell is the bottom-right one; a footprint wider than tall
// covers one row more than its height.
Footprint footprint(Cell cell, Cell size);
Footprint footprint(const BuildingSpec& building);

// The most gold a building keeps: its `gold_max`, else four times its
// income, and 65535 from an income of 16384 up.
std::uint16_t gold_cap(const BuildingSpec& building);

struct ObjectKind {
    std::string_view name;
    std::uint8_t object_class;  // the older game's object class
    std::uint8_t sprite;        // the default picture
};

inline constexpr std::array<ObjectKind, 6> OBJECT_KINDS{{
    {"hills", 1, 10},
    {"mountains", 5, 10},
    {"stones", 8, 10},
    {"trees", 9, 0},
    {"dead_trees", 10, 108},
    {"thicket", 11, 0},
}};

// The kind whose name is `kind` exactly, or none.
inline const ObjectKind* object_kind(std::string_view kind) {
    for (const ObjectKind& k : OBJECT_KINDS)
        if (detail::same_name(k.name, kind)) return &k;
    return nullptr;
}

// The range the game plays a whole-number key of an entry table within,
// where it is narrower than the range the reader takes: the world reads the
// hero's gold and mana and an army's gold as signed 16-bit numbers. None for
// any other key.
std::optional<toml::Whole> played_range(std::string_view table, std::string_view key);

// A value the reader takes that the game would play as another number.
struct Unplayed {
    std::string_view key;
    std::uint32_t value = 0;
    toml::Whole plays;
};
// The hero's and an army's keys whose values lie outside `played_range`.
std::vector<Unplayed> unplayed(const HeroSpec& hero);
std::vector<Unplayed> unplayed(const ArmySpec& army);

// The hero classes, numbered by their place: knight 0, archmage 1, ranger 2.
inline constexpr std::array<std::string_view, 3> HERO_CLASSES{"knight", "archmage", "ranger"};

}  // namespace pack::map
