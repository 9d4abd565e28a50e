// Stands in for the world view's window backdrop at a scale until it lands:
// the world map seam's frozen backdrop, or a plain dark field while the
// world map is missing.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/core/screen.h"

namespace ui {

class App;

// The world map and the game bar behind a window, drawn by `level`; the
// screen a bar button asks for.
std::optional<Screen> window_backdrop_at_scale(App& app, std::uint8_t level);

}  // namespace ui
