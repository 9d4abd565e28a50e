#include "rules/difftest/script_glue.h"

#include <utility>

#include "rules/game/game.h"
#include "rules/game/start.h"

namespace difftest::script_glue {

// Until the game's map-event glue lands: the waiting events are handed over
// as they are, the other inputs give nothing, and a campaign map starts as
// a plain map of the carried class with the carried squad and purse.

std::vector<rules::game::Event> drain_events(rules::game::Game& game) {
    return std::exchange(game.pending, {});
}

std::vector<rules::game::Event> answer_question(rules::game::Game&, bool) {
    return {};
}

std::vector<rules::game::Event> event_window_closed(rules::game::Game&) {
    return {};
}

std::vector<rules::game::Event> release_unshown_window(rules::game::Game&, bool) {
    return {};
}

std::vector<std::uint16_t> hall_here(rules::game::Game&) {
    return {};
}

std::optional<std::vector<rules::game::Event>> take_hall_entry(rules::game::Game&, std::uint16_t) {
    return std::nullopt;
}

std::vector<rules::game::Event> window_closed(rules::game::Game&) {
    return {};
}

rules::game::Game from_campaign(std::shared_ptr<const rules::content::Content> content,
                                const ka::kam::Scenario& scenario,
                                const rules::script::NextMap& next) {
    rules::game::Game g = rules::game::from_scenario(std::move(content), scenario,
                                                     static_cast<std::uint8_t>(next.hero_class));
    g.squad.resize(1);
    g.squad.front() = next.hero;
    if (next.army) g.squad.insert(g.squad.end(), next.army->begin(), next.army->end());
    if (next.gold) g.gold = *next.gold;
    if (next.mana) g.mana = *next.mana;
    if (next.spells) g.spells = *next.spells;
    if (next.inventory) g.pack = *next.inventory;
    g.carried = rules::game::Boxed<rules::script::NextMap>(next);
    return g;
}

}  // namespace difftest::script_glue
