// The noon autosave the game asks for once a game day: a full autosave on
// the save layer's background writer, or only the map's slot when the
// player turned the older game's "Automatically save the current game" off.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace rules::game {
struct Game;
}

namespace ui::autosave {

// The option's value key in the older game's "Options" section.
inline constexpr std::string_view OPTION_KEY = "OptValue8";

// Whether the older game's texts say autosaves are off: they can be read and
// the option (an override of the options window first) is other than 1.
bool turned_off();

// Writes only the game's map slot.
using SlotOnly = std::function<void(const std::filesystem::path& games,
                                    const rules::game::Game& game, std::string_view title)>;

// Writes the requested autosave `name` of the game, or only its map slot;
// failures are logged.
void write(const rules::game::Game& game, std::string_view name, const SlotOnly& slot_only);

}  // namespace ui::autosave
