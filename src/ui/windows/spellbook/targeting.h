// The spell being aimed on the world map: set by the spell book, cleared by
// the map when the target is picked or the aim is cancelled, whenever the
// map answers a screen, and when the game ends.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/core/per_game.h"

namespace ui::world_view {

inline constinit per_game::Local<std::optional<std::uint32_t>> TARGETING{
    [] { return std::optional<std::uint32_t>{}; }};

}  // namespace ui::world_view
