/*
 * Looks a key up in the attached story's texts; the result owns its characters and never refers to
 * the caller's view.
 */
#include "rules/script/story_calls.h"

#include "rules/game/game.h"
#include "rules/triggers/story.h"

namespace rules::script {

std::string story_text(const game::Game& game, std::string_view key) {
    if (!game.story) return std::string(key);
    const auto it = game.story->texts.find(std::string(key));
    return it == game.story->texts.end() ? std::string(key) : it->second;
}

StoryRun run_hero_meets_army(game::Game&, std::uint8_t) {
    return {};
}

}  // namespace rules::script
