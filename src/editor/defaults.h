// The records a new map starts with: the whole scenario of a new map, and a
// new building and army filled the way the older game's maps expect. The
// mod hub's mock maps are made with `new_scenario` too.
#pragma once

#include <cstdint>

#include "ka/kam.h"
#include "ka/new_map.h"

namespace editor::defaults {

// The size of a new map in cells and its ground (a terrain code).
struct MapSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t surface = 0;
};

// Game minutes at the start of a new map: year 1200, first month, day 0, 9:00.
inline constexpr std::uint32_t NEW_MAP_START = ka::new_map::START;

// A map of `size` cells of the surface (at most 15), titled "New scenario",
// with no records, the usual attitudes between the factions and every hero
// class starting with 500 gold in the middle of the map.
ka::kam::Scenario new_scenario(const MapSize& size);

// A neutral building of the given type and picture, anchored at its
// bottom-right cell (x, y), its footprint raised to at least 1 × 1.
ka::kam::Building new_building(const ka::kam::Header& header, std::uint16_t x, std::uint16_t y,
                               std::uint8_t kind, std::uint8_t picture_type, std::uint8_t variant,
                               std::uint8_t width, std::uint8_t height);

// An enemy feudal lord's patrolling army at (x, y) with the number `id`.
ka::kam::Army new_army(const ka::kam::Header& header, std::uint8_t id, std::uint16_t x,
                       std::uint16_t y);

}  // namespace editor::defaults
