// The holiday look of the main menu and the map: garlands on the buildings.
// Until that look lands, no sprite has garland points.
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

// One garland point as the holiday look stores it.
using GarlandPoint = std::array<std::uint8_t, 12>;

// The sprite's garland points; none yet.
std::vector<GarlandPoint> garland_points(std::span<const RoundPoint> points);

}  // namespace ui::holiday
