// The holiday look's garlands on the buildings: the bulbs along the lit
// openings of a building sprite, made once when the atlas is built.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "ka/lights.h"

namespace ui::holiday {

// A light point with its box rounded to whole pixels (x0, y0, x1, y1).
struct RoundPoint {
    ka::lights::Kind kind = ka::lights::Kind::Window;
    std::array<std::int32_t, 4> box{};
};

// One garland bulb: x and y as floats, the colour k mod 4 and the running
// index k mod 256 (k counts the bulbs of one opening), two bytes unused.
using GarlandPoint = std::array<std::uint8_t, 12>;

// The bulbs of the windows, doors and gates in input order: along the top
// every 6 pixels, down the right side, then up the left.
std::vector<GarlandPoint> garland_points(std::span<const RoundPoint> points);

}  // namespace ui::holiday
