/*
 * Builds the starting scenario in memory by filling the terrain, the title and the header, leaving
 * other fields at their defaults.
 */
#include "ka/new_map.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "runtime/i18n.h"

namespace ka::new_map {
namespace {

// Factions in the order player, ally, neighbour, enemy.
constexpr std::array<std::array<std::int8_t, 4>, 4> ATTITUDES = {{
    {3, 2, 1, -2},
    {2, 3, 1, -2},
    {1, 1, 3, 1},
    {-2, -2, 1, 3},
}};

// Start positions have 16 bits, so a larger half is capped: a side of 200000 gives 65535, not a
// wrapped 34464.
std::uint16_t half(std::uint32_t side) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(side / 2, 0xFFFF));
}

}  // namespace

ka::kam::Scenario scenario(std::uint32_t width, std::uint32_t height, std::uint8_t surface) {
    ka::kam::Scenario s;
    // Widened before multiplying, so the cell count is not cut to 32 bits. A surface above 15
    // becomes 15.
    s.terrain.assign(std::size_t{width} * height, std::min<std::uint8_t>(surface, 15));
    s.title = std::string(i18n::tr("New scenario"));
    ka::kam::Header& h = s.header;
    h.width = width;
    h.height = height;
    h.clock_start = START;
    h.attitudes = ATTITUDES;
    for (std::size_t k = 0; k < h.classes.size(); ++k) {
        ka::kam::HeroClass& c = h.classes[k];
        c.gold = 500;
        // Only the archmage starts with mana.
        c.mana = k == static_cast<std::size_t>(ka::kam::HeroClassIndex::Archmage) ? 50 : 0;
        c.start_x = half(width);
        c.start_y = half(height);
    }
    return s;
}

}  // namespace ka::new_map
