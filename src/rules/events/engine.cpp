#include "rules/events/engine.h"

namespace rules::events {

EventEngine engine_for(const ka::kam::Scenario&) {
    return {};
}

bool meeting_waiting(const EventEngine&, const game::Game&, std::uint8_t) {
    return false;
}

std::vector<std::uint8_t> meeting_marks(const EventEngine&, const game::Game&) {
    return {};
}

}  // namespace rules::events
