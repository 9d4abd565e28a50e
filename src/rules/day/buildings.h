// Entering buildings: the map events of the place, first-visit notes,
// village offers, the hero's building defence, tribute and the story's
// happening; the re-entry actions and the market query.
#pragma once

#include "rules/game/game.h"
#include "rules/game/hero.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace rules::game {

// Whether an event stops the hero: a map-event spell, or a map event's
// outcome that shows something or changes the squad or the run.
bool stops_hero(const Event& event);

// Enters the location L, appending what happened to `out`. When arriving,
// the place's map events run first; a stopping one holds the entry back in
// `waiting_entry`.
void enter_building(Game& game, LocationIndex at, bool arriving, std::vector<Event>& out);

// Enters the building the hero stands on again; a player action.
std::vector<Event> reenter_building(Game& game);
// Enters the building whose entry was held back; a player action.
std::vector<Event> enter_waiting_building(Game& game);
// Works out the hero's own building defence again; a player action.
void army_window_opened(Game& game);

// The goods of the market where the hero stands, in place order; none
// without a location or a shop there.
std::optional<std::vector<std::uint32_t>> market_here(const Game& game);

}  // namespace rules::game
