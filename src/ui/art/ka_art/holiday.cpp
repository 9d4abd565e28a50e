#include "ui/art/ka_art/holiday.h"

namespace ui::holiday {

std::vector<GarlandPoint> garland_points(std::span<const RoundPoint>) {
    return {};
}

}  // namespace ui::holiday
