// The world map's background-music rotation, drawn from the rules' random
// generator so that a replay hears the same tracks.
#pragma once

#include "rules/world/rng.h"

#include <cstdint>
#include <source_location>
#include <utility>

namespace rules::music {

// The number of tracks in the world map's rotation.
inline constexpr std::uint64_t MAP_TRACKS = 8;

// Draws the next track (0 to 7, never `current`) and how long it plays in
// milliseconds; every draw is traced.
std::pair<std::uint64_t, std::uint32_t> rotate(
    std::uint64_t current, rng::Rng& rng,
    std::source_location at = std::source_location::current());

}  // namespace rules::music
