/*
 * Fills new records with their starting values: the scenario comes from ka::new_map, while
 * buildings and armies take their faction's attitude from the given header.
 */
#include "editor/defaults.h"

#include <algorithm>
#include <cstddef>

#include "editor/fields.h"
#include "ka/new_map.h"

namespace editor::defaults {

namespace {

// Factions in the order player, ally, neighbour, enemy.
constexpr std::size_t NEIGHBOUR = 2;
constexpr std::size_t ENEMY = 3;

}  // namespace

ka::kam::Scenario new_scenario(const MapSize& size) {
    return ka::new_map::scenario(size.width, size.height, size.surface);
}

ka::kam::Building new_building(const ka::kam::Header& header, std::uint16_t x, std::uint16_t y,
                               std::uint8_t kind, std::uint8_t picture_type, std::uint8_t variant,
                               std::uint8_t width, std::uint8_t height) {
    using ka::kam::BuildingType;
    ka::kam::Building b;
    b.x = x;
    b.y = y;
    b.kind = kind;
    b.picture_type = picture_type;
    b.variant = variant;
    b.size_x = std::max<std::uint8_t>(width, 1);
    b.size_y = std::max<std::uint8_t>(height, 1);
    const bool town = kind == static_cast<std::uint8_t>(BuildingType::Town);
    // The condition covers the whole "or": a town gets 1 in both fields, a fort only in this one
    // and ruins only in the next.
    b.has_barracks = town || kind == static_cast<std::uint8_t>(BuildingType::Fort) ? 1 : 0;
    b.ai_only = town || kind == static_cast<std::uint8_t>(BuildingType::Ruins) ? 1 : 0;
    // Stored factions count from 1 but attitudes are indexed from 0, so the neighbour is 3 here
    // and entry 2 below.
    b.faction = NEIGHBOUR + 1;
    b.rel = header.attitudes[NEIGHBOUR];
    return b;
}

ka::kam::Army new_army(const ka::kam::Header& header, std::uint8_t id, std::uint16_t x,
                       std::uint16_t y) {
    ka::kam::Army a;
    a.x = x;
    a.y = y;
    fields::id(a) = id;
    a.model = 4;  // feudal lord
    // Likewise 4 here, with entry 3 of the attitudes.
    a.faction = ENEMY + 1;
    a.rel = header.attitudes[ENEMY];
    a.patrols = 1;
    a.exp = 100;
    a.garrison = 50;
    return a;
}

}  // namespace editor::defaults
