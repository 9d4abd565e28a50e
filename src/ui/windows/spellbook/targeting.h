// The spell being aimed on the world map: set by the spell book, cleared by
// the map when the target is picked or the aim is cancelled, and whenever the
// map answers a screen.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/local.h"

namespace ui::world_view {

inline constinit local::Local<std::optional<std::uint32_t>> TARGETING{
    [] { return std::optional<std::uint32_t>{}; }};

}  // namespace ui::world_view
