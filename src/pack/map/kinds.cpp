/*
 * Works out building footprints and gold caps from a record or its kind's defaults, and finds hero
 * and army values outside the played range. One list of keys for each record type drives both
 * played_range and unplayed, so the two agree.
 */
#include "pack/map/kinds.h"

#include <algorithm>

namespace pack::map {

namespace {

constexpr toml::Whole SIGNED_16{0, 32767, "i16"};

template <class Spec>
struct Played {
    std::string_view key;
    // A member pointer, so that `outside` can read the field for any record.
    std::uint32_t Spec::*value;
};
constexpr std::array<Played<HeroSpec>, 2> HERO_PLAYED{{
    {"gold", &HeroSpec::gold},
    {"mana", &HeroSpec::mana},
}};
constexpr std::array<Played<ArmySpec>, 1> ARMY_PLAYED{{{"gold", &ArmySpec::gold}}};

template <class Spec, std::size_t N>
bool lists(const std::array<Played<Spec>, N>& played, std::string_view key) {
    return std::any_of(played.begin(), played.end(), [&](const auto& p) { return p.key == key; });
}

template <class Spec, std::size_t N>
std::vector<Unplayed> outside(const std::array<Played<Spec>, N>& played, const Spec& spec) {
    std::vector<Unplayed> out;
    for (const auto& p : played) {
        const std::uint32_t v = spec.*p.value;
        // Gold of 40000 is listed, 32767 is not.
        if (v < SIGNED_16.min || v > SIGNED_16.max) out.push_back({p.key, v, SIGNED_16});
    }
    return out;
}

}  // namespace

std::optional<toml::Whole> played_range(std::string_view table, std::string_view key) {
    if ((table == "hero" && lists(HERO_PLAYED, key)) ||
        (table == "army" && lists(ARMY_PLAYED, key)))
        return SIGNED_16;
    return std::nullopt;
}

std::vector<Unplayed> unplayed(const HeroSpec& hero) {
    return outside(HERO_PLAYED, hero);
}

std::vector<Unplayed> unplayed(const ArmySpec& army) {
    return outside(ARMY_PLAYED, army);
}

Cell footprint_size(const BuildingSpec& building) {
    if (building.size) return *building.size;
    if (const BuildingKind* k = building_kind(building.type)) return {k->width, k->height};
    return {1, 1};
}

Footprint footprint(Cell cell, Cell size) {
    const std::int64_t w = size.x, h = size.y;
    // A 3 × 2 building at (5, 5) takes 3 rows: columns 3 to 5, rows 3 to 5.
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
    // 16383 × 4 is 65532 and still fits 16 bits; 16384 × 4 is 65536 and would wrap to 0.
    if (building.income >= 16384) return 65535;
    return static_cast<std::uint16_t>(building.income * 4);
}

}  // namespace pack::map
