// The map a game starts on from an entry of the scenario list.
#pragma once

#include <string>

#include "base/result.h"
#include "ui/core/scenario_entry.h"

namespace ui {

// The entry's map file read once under the map bound, never waiting on a
// pipe, and parsed whole from those bytes (its picture dropped: the list and
// the card read it). Bytes that do not parse start no game: their error,
// logged as "{name}: {error}". A file that cannot be read plays the listed
// map without a reference, logged "{name}: {error}; this game cannot be
// saved".
base::Result<GameMap, std::string> read_game_map(const ScenarioEntry& entry);

}  // namespace ui
