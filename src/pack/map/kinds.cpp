#include "pack/map/kinds.h"

namespace pack::map {

namespace {

// Byte by byte: the names are a few bytes, less than a call to memcmp.
bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

const BuildingKind* building_kind(std::string_view type) {
    for (const BuildingKind& k : BUILDING_KINDS)
        if (same(k.name, type)) return &k;
    return nullptr;
}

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

const ObjectKind* object_kind(std::string_view kind) {
    for (const ObjectKind& k : OBJECT_KINDS)
        if (same(k.name, kind)) return &k;
    return nullptr;
}

}  // namespace pack::map
