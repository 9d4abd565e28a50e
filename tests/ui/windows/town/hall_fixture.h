// A tavern whose hall offers n map events (quests, with a rumour at every
// third), over the event engine of a small map, and the bitmap face 2 and
// paper the hall list draws with.
#pragma once

#include <string>

#include "rules/script/script_fixture.h"
#include "rules/world/world_helpers.h"
#include "ui/text/ka_font.h"

namespace town_test {

inline rules::game::Game hall_game(std::size_t n, bool question_first = false) {
    auto s = rules::script_test::start_map();
    auto tavern = world_test::building(5, 10, 10);
    std::vector<ka::kam::Event> events;
    if (question_first) {
        ka::kam::Event ask = rules::script_test::global_event("Fine.");
        ask.kind = 2;
        ask.conditions.confirm_question = 1;
        ask.question = "Drink?";
        events.push_back(ask);
    }
    for (std::size_t i = 0; i < n; ++i) {
        ka::kam::Event offer = rules::script_test::global_event("Offer " + std::to_string(i + 1));
        offer.kind = i % 3 == 2 ? 4 : 3;
        offer.title = "Task " + std::to_string(i + 1);
        events.push_back(offer);
    }
    for (std::size_t i = 0; i < events.size() && i < tavern.local_events.size(); ++i)
        tavern.local_events[i] = static_cast<std::uint16_t>(i + 1);
    tavern.local_event_count = static_cast<std::uint8_t>(std::min<std::size_t>(events.size(), 64));
    s.buildings = {tavern};
    s.events = events;
    rules::game::Game g = rules::script_test::game_of(s);
    g.location = 0;
    return g;
}

}  // namespace town_test
