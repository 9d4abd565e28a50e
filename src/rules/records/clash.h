// A battle between the world's AI sides that the map screen may tell the
// player of; kept only while the game runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace rules::ai {

// The most clashes the game keeps; the oldest goes first.
inline constexpr std::size_t CLASH_LIMIT = 64;

struct Clash {
    std::string winner;
    std::string loser;
    bool winner_building = false;
    bool loser_building = false;
    std::pair<std::int32_t, std::int32_t> tile{0, 0};  // the attacker's
    std::uint32_t at = 0;                              // game minutes
    bool operator==(const Clash&) const = default;
};

}  // namespace rules::ai
