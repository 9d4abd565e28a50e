// What the world map makes of the game's events: a play-log line each, the
// map's message, the dialogs for the app's queue, the building window to open,
// sound cues and spell effects; and the settings' tutorial flag.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "rules/game/events.h"
#include "ui/core/dialog.h"
#include "ui/core/screen.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view {

// The play-log line of one event (without the clock stamp).
std::string log_line(const rules::game::Event& event, const rules::game::Game& game);

// The message the map shows for the event, in the current language; none
// for the events it tells nothing of.
std::optional<std::string> describe(const rules::game::Event& event, const rules::game::Game& game);

// Handles the batch in order: logs each event, puts its text in `message`
// (replacing what it held), then its effect. Answers the building window to
// open, or none when the map stays.
std::optional<Screen> handle_events(rules::game::Game& game, std::vector<rules::game::Event> events,
                                    std::optional<std::string>& message,
                                    std::deque<dialog::Dialog>& dialogs);

// Stores `tutorial_completed` in the language settings once the game's event
// engine says the tutorial is done; handle_events calls it after every batch.
void note_tutorial(const rules::game::Game& game);

}  // namespace ui::world_view
