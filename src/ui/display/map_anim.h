// The map's animation level and clock: the moving parts of the world map run
// at full speed, slow down as the map is zoomed out ("Near"), or stand still.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/choices.h"

namespace ui::map_anim {

// The settings' mode (0 On, 1 Near, 2 Off), copied in once a frame.
inline constinit std::atomic<std::uint8_t> PREF{0};

// MORVEK_MAP_ANIM ("on", "near", "off", any case, trimmed), read once.
std::optional<Mode> env();
std::optional<Mode> mode_from(std::optional<std::string_view> value);

// The frame's level for a camera of `tile_px` pixels a map tile.
float level_of(Mode mode, float tile_px);

// Called once a frame before the world map draws.
void begin(float tile_px);
// The animation clock in seconds.
double now();

// This thread's clock state.
struct Clock {
    float level = 1.0f;
    std::optional<double> last;
    double lost = 0.0;
    // One frame at UI time `t` with level `next`.
    void step(double t, float next);
};
Clock& clock_state();

}  // namespace ui::map_anim
