// The world AI inside a time slice: the armies' steps as timed events, the
// work after each step, and the wander points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "rules/ai/plan.h"
#include "rules/map/map.h"
#include "rules/records/move.h"

namespace rules::game {
struct Game;
struct HeroFooting;
}  // namespace rules::game
namespace rules::world {
struct Army;
}

namespace rules::ai {

// The guard an army sees for a footing of the hero.
HeroGuard guard_of(const game::HeroFooting& footing);

// The army's next step as the slice prices it.
struct StepPlan {
    map::Tile here;
    std::optional<map::Tile> next;
    float cost = 0.0f;
    std::int64_t estimate = 0;  // of the following step, in hundredths
    bool free = false;          // the next tile (or, without one, the army's own) is not the hero's
};
StepPlan step_plan(const game::Game& game, const world::Army& army, const HeroGuard& guard);

// A budget or cost in hundredths: rounded, saturating, NaN as 0.
std::int64_t hundredths(double value);

// Executes the step for the army with the step's uid and runs the work
// after it. Nothing happens when no army has that uid.
void ai_finish(game::Game& game, const AiMove& step, const HeroGuard& guard);

// Who is around the army: the hero and the other armies in play with their
// distances; `plan` when the army should plan again. Raises the meeting
// counters of whoever is at a distance of 1 or more.
struct Scan {
    std::vector<ScanEntry> list;
    bool plan = false;
};
Scan scan(game::Game& game, std::size_t army, map::Tile here, const HeroGuard& guard);

// Draws the army's four wander points.
void ai_wander(game::Game& game, std::size_t army);

// The index of the army with the uid.
std::optional<std::size_t> army_by_uid(const game::Game& game, std::uint32_t uid);

}  // namespace rules::ai
