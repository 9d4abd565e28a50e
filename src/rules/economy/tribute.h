// A village's gathered tribute: whether it is ready where the hero stands,
// and collecting it.
#pragma once

#include "rules/game/events.h"
#include "rules/game/game.h"

#include <optional>
#include <utility>

namespace rules::economy {

// Whether the village the hero stands in has tribute to collect and will
// pay it, and that village's index.
std::pair<bool, std::optional<game::LocationIndex>> village_ready(const game::Game& game);

// Collects the village's tribute (its gold, in the demo world sometimes an
// item instead); none when nothing was collected. A player action.
std::optional<game::Tribute> collect_tribute(game::Game& game);

}  // namespace rules::economy
