// What the game tells the attached package story, and the story's answer.
//
// This is the interface with a do-nothing implementation: the story raises
// no events. The story runner replaces it.
#pragma once

#include "rules/game/events.h"
#include "rules/triggers/story.h"

#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::triggers {

// Feeds one story event to the attached story; the events its triggers raise
// (none without a story).
std::vector<game::Event> story_events(game::Game& game, const When& when);

}  // namespace rules::triggers
