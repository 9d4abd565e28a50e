#include "rules/game/contacts.h"

#include "rules/game/action.h"

#include <algorithm>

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

void refresh_meeting_marks(Game& game) {
    game.meeting_marks =
        game.script ? events::meeting_marks(**game.script, game) : std::vector<std::uint8_t>{};
}

bool meeting_marked(const Game& game, std::uint8_t army) {
    if (!game.meeting_marks) {
        return game.script && army != 0 && events::meeting_waiting(**game.script, game, army);
    }
    const auto& marks = *game.meeting_marks;
    return std::find(marks.begin(), marks.end(), army) != marks.end();
}

}  // namespace rules::game
