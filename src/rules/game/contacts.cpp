#include "rules/game/contacts.h"

#include "rules/game/action.h"

namespace rules::game {

std::int32_t look_radius(std::uint8_t archetype) {
    switch (archetype) {
        case 2:
            return 8;
        case 3:
            return 10;
        default:
            return 9;
    }
}

std::uint8_t event_chord(Game& game) {
    ActionScope scope(game, recording::actions::EventChord{});
    return static_cast<std::uint8_t>(game.rng.random(3));
}

}  // namespace rules::game
