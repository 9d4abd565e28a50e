#include "pack/map/kinds.h"

namespace pack::map {

Cell footprint_size(const BuildingSpec& building) {
    if (building.size) return *building.size;
    if (const BuildingKind* k = building_kind(building.type)) return {k->width, k->height};
    return {1, 1};
}

Footprint footprint(Cell cell, Cell size) {
    const std::int64_t w = size.x, h = size.y;
    const std::int64_t rows = w > h ? h + 1 : h;
    if (w == 0 || h == 0) return {};
    const std::int64_t x = cell.x, y = cell.y;
    return {x - w + 1, y - rows + 1, x, y};
}

Footprint footprint(const BuildingSpec& building) {
    return footprint(building.cell, footprint_size(building));
}

std::uint16_t gold_cap(const BuildingSpec& building) {
    if (building.gold_max) return *building.gold_max;
    if (building.income >= 16384) return 65535;
    return static_cast<std::uint16_t>(building.income * 4);
}

}  // namespace pack::map
