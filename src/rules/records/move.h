// A world-AI army's step in progress inside an open time slice.
#pragma once

#include "rules/map/map.h"

#include <cstdint>

namespace rules::ai {

// The step an army walks while its completion event waits in the queue.
struct AiMove {
    bool has_step = false;  // the army had a next tile
    map::Tile to;           // the next tile
    std::uint32_t uid = 0;
    float cost = 0.0f;  // the budget the step costs
    bool free = false;  // `to` is none of the tiles the hero holds
    bool operator==(const AiMove&) const = default;
};

}  // namespace rules::ai
