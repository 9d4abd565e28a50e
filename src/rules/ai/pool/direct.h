// Direct paths: a best-first search from one goal tile back to the army's
// tile, for plans that head for a single tile.
#pragma once

#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

#include "rules/ai/pool/window.h"
#include "rules/map/map.h"
#include "runtime/local.h"

namespace rules::ai::direct {

// A thread's search memory, reused by every search on that thread. A tile is
// visited in the current search only when its stamp equals the generation, so
// the lists are never cleared between searches.
struct Scratch {
    std::vector<std::uint32_t> cost;  // best cost so far
    std::vector<std::uint32_t> from;  // the tile it was reached from
    std::vector<std::uint32_t> stamp;
    std::uint32_t generation = 0;
    // The open list as (estimate, cost, tile index), smallest first.
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> heap;
    bool busy = false;

    // Grows the lists to `tiles` entries and starts a new generation; when
    // the counter wraps, every stamp is cleared and it restarts at 1.
    void begin(std::size_t tiles);
};

inline constinit local::Local<Scratch> SCRATCH{[] { return Scratch{}; }};

// The path from `start` to `goal` over tiles whose cost x mask is not 0
// (`start` itself always enterable), first step first and `goal` last,
// never entering a stop; empty when there is none.
map::Route path(const MapShape& map, std::span<const std::uint16_t> costs,
                std::span<const std::uint16_t> mask, map::Tile goal, map::Tile start,
                std::span<const map::Tile> stops);

}  // namespace rules::ai::direct
