// The world AI's running counters, saved with the game.
#pragma once

#include <cstdint>

#include "record/fwd.h"

namespace rules::ai {

struct AiStats {
    std::uint32_t battles = 0;
    std::uint32_t captures = 0;
    std::uint32_t respawns = 0;
    std::uint32_t hired = 0;
    std::uint32_t bought = 0;
    // Route searches.
    std::uint32_t paths = 0;

    friend bool operator==(const AiStats&, const AiStats&) = default;
};

// An object of the six counters in the order above; every key may be missing
// and then reads as 0.
void to_json(record::Writer& out, const AiStats& v);
bool from_json(record::Reader& in, AiStats& v);

}  // namespace rules::ai
