// The noon autosave the game asks for once a game day: a full autosave on
// the save layer's background writer, or only the map's slot when the
// player turned "Automatically save the current game" off.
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

// Whether autosaves are off: the options window's override, else the older
// game's texts where they can be read, is other than 1.
bool turned_off();

// Writes only the game's map slot.
using SlotOnly = std::function<void(const std::filesystem::path& games,
                                    const rules::game::Game& game, std::string_view title)>;

// Writes the requested autosave `name` of the game, or only its map slot;
// failures are logged.
void write(const rules::game::Game& game, std::string_view name, const SlotOnly& slot_only);

}  // namespace ui::autosave
