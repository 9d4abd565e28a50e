// World-AI news: one line of what the player saw of a battle between AI
// armies. The world AI fills it; the game carries it in its events.
#pragma once

#include "record/fwd.h"

#include <cstdint>
#include <string>
#include <utility>

namespace rules::ai {

struct AiNews {
    std::string text;
    std::pair<std::int32_t, std::int32_t> tile{0, 0};
    std::uint64_t at = 0;  // game minutes
    bool operator==(const AiNews&) const = default;
};

void to_json(record::Writer& out, const AiNews& v);
bool from_json(record::Reader& in, AiNews& v);

}  // namespace rules::ai
