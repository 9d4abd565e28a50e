// A scenario game for the map-event glue, campaign and journal tests: a
// 20 by 20 grass map with the hero's start at (6, 6) and the map's events
// played by a real engine.
#pragma once

#include "ka/kam.h"
#include "rules/events/engine.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/helpers.h"
#include "rules/hook/hook.h"
#include "rules/world/world_helpers.h"

#include <memory>
#include <utility>
#include <vector>

namespace rules::script_test {

inline std::shared_ptr<const content::Content> builtin() {
    static const auto c = std::make_shared<const content::Content>(content::Content::builtin());
    return c;
}

inline ka::kam::Scenario start_map() {
    auto s = world_test::scenario(20, 20);
    s.header.clock_start = 1000;  // events fire an hour after their last firing
    for (auto& block : s.header.classes) {
        block.start_x = 6;
        block.start_y = 6;
    }
    return s;
}

// A global event: due from minute 0, never twice in a run.
inline ka::kam::Event global_event(std::string message = "") {
    ka::kam::Event e;
    e.kind = 1;
    e.message = std::move(message);
    return e;
}

// A Knight's game of the map before its first step; the hook starts afresh.
inline game::Game game_of(const ka::kam::Scenario& s) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    return game::unstarted(builtin(), s, 0).value();
}

// A game whose engine plays `events` (with the places given).
inline game::Game game_with(
    std::vector<ka::kam::Event> events,
    std::vector<std::pair<events::Place, std::vector<std::uint16_t>>> places = {},
    std::uint16_t victory = 0) {
    game::Game g = game_of(start_map());
    g.script = game::Boxed<events::EventEngine>(
        events::EventEngine::from_parts(std::move(events), places, victory, 0));
    return g;
}

}  // namespace rules::script_test
