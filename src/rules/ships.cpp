/*
 * Ties a ship's fields to their record keys and prices one step for a hero who can cross both
 * water and land.
 */
#include "rules/ships.h"

#include "record/record.h"
#include "rules/world.h"

#include <algorithm>

namespace rules::ships {

namespace {
constexpr auto SHIP = record::table<Ship>("Ship", record::key("tile", &Ship::tile),
                                          record::key("aboard", &Ship::aboard));
}

RECORD_CODEC(Ship, SHIP)

std::uint16_t mixed_cost(const world::World& world, std::int32_t x, std::int32_t y) {
    const map::TileMap& m = world.map;
    if (!m.inside(x, y)) return 0;
    // Tested before the surface, so a building's cell on water costs 6 too.
    if (world.covering.contains(map::Tile{x, y})) return 6;
    const std::uint8_t code = m.surface_code(x, y);
    if (code < 3 || code > 15) return m.water_cost(x, y).value_or(0);
    // A walking cost of 20 gives 100; above 13107 the product would pass 65535 and is held there.
    const std::uint32_t walk = m.cost(x, y).value_or(0);
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(walk * 5, UINT16_MAX));
}

}  // namespace rules::ships
