/*
 * Answers every story event with an empty list, changing nothing.
 */
#include "rules/triggers/run.h"

namespace rules::triggers {

std::vector<game::Event> story_events(game::Game&, const When&) {
    return {};
}

}  // namespace rules::triggers
