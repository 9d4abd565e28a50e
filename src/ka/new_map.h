// The whole scenario of a new, empty map: the map editor starts its new maps
// from it and the mod hub's mock maps are made with it.
#pragma once

#include <cstdint>

#include "ka/kam.h"

namespace ka::new_map {

// Game minutes at the start of a new map: year 1200, first month, day 0, 9:00.
inline constexpr std::uint32_t START = 622080540;

// A map of `width` by `height` cells of the surface (at most 15), titled "New
// scenario", with no records, the usual attitudes between the factions and
// every hero class starting with 500 gold in the middle of the map.
ka::kam::Scenario scenario(std::uint32_t width, std::uint32_t height, std::uint8_t surface);

}  // namespace ka::new_map
