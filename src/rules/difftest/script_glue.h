// The map-event glue the runner calls: one place, so that the game's own
// glue operations replace these when they land.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "rules/game/events.h"

namespace ka::kam {
struct Scenario;
}
namespace rules::content {
class Content;
}
namespace rules::game {
struct Game;
}
namespace rules::script {
struct NextMap;
}

namespace difftest::script_glue {

// The events waiting for the screens, handed over.
std::vector<rules::game::Event> drain_events(rules::game::Game& game);
// The player answered the waiting question.
std::vector<rules::game::Event> answer_question(rules::game::Game& game, bool yes);
// The player closed the map-event window.
std::vector<rules::game::Event> event_window_closed(rules::game::Game& game);
// Whether the screens show the engine's open window.
std::vector<rules::game::Event> release_unshown_window(rules::game::Game& game, bool shown);
// The main-hall entries of the hero's building.
std::vector<std::uint16_t> hall_here(rules::game::Game& game);
// Takes a main-hall entry; none when refused.
std::optional<std::vector<rules::game::Event>> take_hall_entry(rules::game::Game& game,
                                                               std::uint16_t entry);
// The player closed a building window.
std::vector<rules::game::Event> window_closed(rules::game::Game& game);
// The game of a campaign's next map.
rules::game::Game from_campaign(std::shared_ptr<const rules::content::Content> content,
                                const ka::kam::Scenario& scenario,
                                const rules::script::NextMap& next);

}  // namespace difftest::script_glue
