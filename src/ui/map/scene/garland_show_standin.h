// Stand-in for the seasonal look's light show of the garland bulbs: until
// the look lands no bulb shows.
#pragma once

#include <cstdint>
#include <optional>

namespace ui::holiday {

// A bulb's colour (0 to 3) and brightness at a moment.
struct BulbShow {
    std::uint8_t colour = 0;
    float brightness = 0.0f;
};

// The bulb of colour byte `colour`, parity 0 or 1 and phase `seed` in
// [0, 1) at screen x `x`, `t` seconds into the show; none yet.
std::optional<BulbShow> garland_show(double t, std::uint8_t colour, std::uint8_t parity, float seed,
                                     float x);

}  // namespace ui::holiday
