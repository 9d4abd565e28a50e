// What a world-AI army's position means after each of its steps: its
// upkeep, meetings with the hero and other armies, and the building it
// stands on (storming, taking, tribute, trading and services).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "rules/ai/plan.h"

namespace rules::game {
struct Game;
}

namespace rules::ai {

// The army's meeting stance toward the hero after its step: 0 it attacks,
// 1 it wants to talk, 2 nothing new. Runs the arrival rules, then the
// story's attack goal; removes an army that was wiped out meanwhile. `scan`
// is the army's scan of this step.
std::uint8_t ai_arrive(game::Game& game, std::uint32_t uid, const HeroGuard& guard,
                       std::span<const ScanEntry> scan);
// The arrival rules alone; 2 when the army is gone or wiped out on the way.
std::uint8_t ai_arrive_rules(game::Game& game, std::uint32_t uid, const HeroGuard& guard,
                             std::span<const ScanEntry> scan);
// Whether the army may buy troops for the garrison of the building: one of
// its own towns, castles or forts that it scores above 0, with a garrison
// level other than 0.
bool holds_garrison(const game::Game& game, std::size_t army, std::size_t building);

}  // namespace rules::ai
