/*
 * Sorts events by their kind into those that halt the walking hero and those that let him go on.
 */
#include "rules/game/stand_in.h"

#include "rules/game/buildings.h"

namespace rules::game {

void enter_building(Game&, LocationIndex, bool, std::vector<Event>&) {}

bool stops_hero(const Event& event) {
    if (std::holds_alternative<EventSpell>(event)) return true;
    const auto* o = std::get_if<events::EventOutcome>(&event);
    if (!o) return false;
    // A fired event halts him only when it carries a message; the kinds below always do.
    if (const auto* f = std::get_if<events::Fired>(o)) return f->message;
    return std::holds_alternative<events::UnitsLost>(*o) ||
           std::holds_alternative<events::Question>(*o) ||
           std::holds_alternative<events::Victory>(*o) ||
           std::holds_alternative<events::Defeat>(*o);
}

}  // namespace rules::game
