// What the day's files and the folders below them share about the hero: the
// items he gains, his squad's fallen in the chronicle and the defence of the
// building he stands in.
#pragma once

#include "rules/game/game.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace rules::game {

// Puts the items into the pack: (the ids taken, the count left behind).
std::pair<std::vector<std::uint32_t>, std::uint64_t> take_items(
    Game& game, const std::vector<std::uint32_t>& ids);
// A random item kind among those whose sources hold the code.
std::optional<std::uint32_t> roll_item(Game& game, std::uint8_t source);

// Chronicles as fallen every squad unit that was alive by the flags (taken
// before an effect) and has no hit points now.
void chronicle_fallen(Game& game, const std::vector<bool>& alive_before);

// The defence of the building the hero stands in when it is his or
// friendly: its garrison defence as it stands, a negative one included.
std::int32_t hero_building_defence(const Game& game);

}  // namespace rules::game
