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

void set_engine_flag(EventEngine& engine, std::string_view name, bool value) {
    if (value) {
        engine.flags.emplace(name);
    } else if (const auto it = engine.flags.find(name); it != engine.flags.end()) {
        engine.flags.erase(it);
    }
}

bool engine_flag(const EventEngine& engine, std::string_view name) {
    return engine.flags.find(name) != engine.flags.end();
}

}  // namespace rules::events
