// The older game's map-event engine of one map, as the game holds it.
//
// This is the engine's interface with a do-nothing implementation: it runs
// no events and waits for no meetings. The map-event rules replace it.
#pragma once

#include "rules/events/state.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ka::kam {
struct Scenario;
}
namespace rules::game {
struct Game;
}

namespace rules::events {

struct EventEngine {
    std::set<std::string, std::less<>> flags;  // the named engine flags that are set
    EngineState saved;                         // what a save keeps of the engine
    bool operator==(const EventEngine&) const = default;
};

// The engine for a scenario's events, flags and halls.
EventEngine engine_for(const ka::kam::Scenario& scenario);

// Sets or clears a named engine flag ("Sea", "EnterShipyard").
void set_engine_flag(EventEngine& engine, std::string_view name, bool value);
bool engine_flag(const EventEngine& engine, std::string_view name);

// Whether one of the engine's events waits for a meeting with the army now;
// false for army id 0.
bool meeting_waiting(const EventEngine& engine, const game::Game& game, std::uint8_t army);
// The distinct non-zero army ids whose meetings wait now, in event order.
std::vector<std::uint8_t> meeting_marks(const EventEngine& engine, const game::Game& game);

}  // namespace rules::events
