/*
 * Answers any bulb with none, so callers have nothing to draw.
 */
#include "ui/map/scene/garland_show_standin.h"

namespace ui::holiday {

std::optional<BulbShow> garland_show(double, std::uint8_t, std::uint8_t, float, float) {
    return std::nullopt;
}

}  // namespace ui::holiday
