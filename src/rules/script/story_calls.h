// What the map-event glue and the journal ask of the attached package story.
//
// The meeting moment is an interface with a do-nothing implementation: no
// story trigger answers it. The story runner replaces it.
#pragma once

#include "rules/game/events.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::script {

// The attached story's text for a key; the key itself without a story or
// when the story lacks it.
std::string story_text(const game::Game& game, std::string_view key);

// What the story's triggers raised at one moment, and whether any fired.
struct StoryRun {
    std::vector<game::Event> events;
    bool fired = false;
};

// Runs the story's hero-meets-army moment for the army id.
StoryRun run_hero_meets_army(game::Game& game, std::uint8_t army);

}  // namespace rules::script
