// The save screens' services around loading and saving: the content a loaded
// game keeps, the map slot written alone, and the quick save with its line.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace rules::content {
class Content;
}
namespace rules::game {
struct Game;
}

namespace ui::saves {

// The shared content to keep after loading `game`: `session` itself unless
// the game plays an older-game map with other formation settings, then a
// copy with the game's.
std::shared_ptr<const rules::content::Content> session_content(
    std::shared_ptr<const rules::content::Content> session, const rules::game::Game& game);

// Writes only the game's map slot (nothing when its scenario has none); a
// failure is logged as one "autosave: " line.
void map_slot_only(const std::filesystem::path& games, const rules::game::Game& game,
                   std::string_view title);

// Writes the quick save; the line to show the player.
std::string quick_save_message(const rules::game::Game& game);

}  // namespace ui::saves
