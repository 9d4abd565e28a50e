// The world map and the working game bar behind the shell's windows over
// the map (hero, army, spell book): the screen a press on the bar asks for.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/core/screen.h"

namespace ui {

class App;

// The frozen map and the bar behind a window whose own bar button is
// `level` (0 Exit … 7 Map; 8 none); the screen a bar button asks for. A
// plain dark field without a game.
std::optional<Screen> window_backdrop_at_scale(App& app, std::uint8_t level);

}  // namespace ui
