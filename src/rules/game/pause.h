// The open time slice: what a slice needs from its opening to its end, kept
// in the game while the slice is played part by part.
#pragma once

#include "rules/game/events.h"
#include "rules/map/map.h"
#include "rules/records/move.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace rules::game {

// Where the hero stands for the armies of a slice.
struct HeroFooting {
    map::Tile first;
    std::optional<map::Tile> second;
    map::Tile third;
    std::uint8_t flag = 0;
    bool operator==(const HeroFooting&) const = default;
};

// A world-AI army waiting to move, ordered by time, then steps, id and uid.
struct MoveKey {
    std::uint64_t offset = 0;  // hundredths of a minute from the slice start
    std::uint32_t steps = 0;
    std::uint8_t id = 0;
    std::uint32_t uid = 0;
    friend auto operator<=>(const MoveKey&, const MoveKey&) = default;
};

// A half-day boundary a slice crossed: kind 0 a midnight, 1 a noon.
struct HalfDay {
    std::uint8_t kind = 0;
    std::uint64_t day = 0;
    bool operator==(const HalfDay&) const = default;
};

struct Pause {
    std::vector<double> midnights;  // still to run, ascending
    std::set<MoveKey> queue;
    std::map<std::uint32_t, std::int64_t> budgets;  // by uid, hundredths of a minute
    std::map<std::uint32_t, ai::AiMove> moves;      // by uid
    std::int64_t span = 0;                          // hundredths of a minute
    double start = 0;
    double end = 0;
    std::uint32_t paths_at_start = 0;
    std::vector<HalfDay> half_days;
    std::vector<Event> events;  // gathered before the slice, handed back at its end
    double now = 0;
    map::Tile hero;
    HeroFooting tail_footing;
    HeroFooting ai_footing;
    float minutes = 0.0f;
    std::uint8_t mode = 0;  // 0 step, 1 arrival only, 2 wait, 3 world only
    bool operator==(const Pause&) const = default;
};

}  // namespace rules::game
