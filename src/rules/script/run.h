// The map events' entry points that the game calls.
//
// This is the interface with a do-nothing implementation: no event runs and
// a meeting only passes its event on. The map-event rules replace it.
#pragma once

#include "rules/game/events.h"

#include <cstdint>
#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::script {

// Runs the map-event engine for one step; the events it raised.
std::vector<game::Event> run_script(game::Game& game);
// Handles the hero meeting an army: appends the event (and whatever the
// meeting raises) to `out`; whether a meeting took place.
bool meet_as(game::Game& game, const game::Event& contact, std::vector<game::Event>& out,
             bool flag);
// Fires the map's event now, its conditions ignored; the events it raised.
std::vector<game::Event> force_event(game::Game& game, std::uint16_t event);

}  // namespace rules::script
