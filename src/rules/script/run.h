// The map events in the game: engine steps with the game as the engine's
// world, their outcomes turned into game events, chronicle lines and journal
// entries, the player's replies to event windows (each a recorded input),
// the questions the event windows ask, and meetings with armies.
//
// Every engine call takes the engine out of the game's `script` slot for the
// call and puts it back (an engine an operation left in the slot meanwhile
// is dropped); without an engine a call gives no outcomes. Steps run inside
// the recorder's engine scope, so inputs the engine's operations call are
// not recorded.
#pragma once

#include "base/result.h"
#include "rules/content/content.h"
#include "rules/economy/town.h"
#include "rules/events/state.h"
#include "rules/game/events.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::script {

// One engine step; nothing runs while no squad unit lives. A step without a
// fired event or question clears `scan_on_close`.
std::vector<game::Event> run_script(game::Game& game);

// A step's outcomes as game events: a Script event per outcome, then the
// events the step's operations raised, every Encounter among them folded
// into one with the current foe at the end (none once the foe is cleared).
// Writes the chronicle and journal entries of the outcomes; the first fired
// event makes the armies forget the hero and recomputes his building bonus.
std::vector<game::Event> script_events(game::Game& game,
                                       std::span<const events::EventOutcome> outcomes);

// --- Recorded player inputs ---

// Hands over the events waiting for the screens; nothing is recorded while
// none wait.
std::vector<game::Event> drain_events(game::Game& game);
// The player closed a building window: a step when `scan_on_close` asks.
std::vector<game::Event> window_closed(game::Game& game);
// The player closed the map-event window.
std::vector<game::Event> event_window_closed(game::Game& game);
// The player answered the waiting question (true: yes).
std::vector<game::Event> answer_question(game::Game& game, bool answer);
// The screens could (or could not) show the engine's open window; one not
// shown while nothing else waits counts as closed by the player.
std::vector<game::Event> release_unshown_window(game::Game& game, bool shown);
// Fires a map event at once; an event number the engine lacks does nothing.
std::vector<game::Event> force_event(game::Game& game, std::uint16_t event);
// Takes an offer of the main hall of the hero's building; refused with
// `NotHere` when it is not among the offers, no engine runs or a question
// waits (the input is recorded all the same).
base::Result<std::vector<game::Event>, town::ServiceError> take_hall_entry(game::Game& game,
                                                                           std::uint16_t entry);

// --- Questions of the event windows ---

// The hall offers at the hero's building.
std::vector<std::uint16_t> hall_here(game::Game& game);
// The same offers, each with whether the world's record of its map event
// has kind 3.
std::vector<std::pair<bool, std::uint16_t>> hall_entries(game::Game& game);
// The unit kind leading the army the engine last met, when known.
std::optional<content::UnitId> last_met_leader(const game::Game& game);

// --- Meetings ---

// What a contact event becomes when map events or the story take part:
// appends the contact (or what replaces it) and the events the meeting
// raised to `out`; whether the meeting showed something or paid the noon
// report.
bool meet_as(game::Game& game, const game::Event& contact, std::vector<game::Event>& out,
             bool attack);

}  // namespace rules::script
