// The noon autosave the game asks for once a game day: a full autosave on
// the save layer's background writer, or only the map's slot when the
// player turned the older game's "Automatically save the current game" off.
#pragma once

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

// Writes the requested autosave `name` of the game; failures are logged.
void write(const rules::game::Game& game, std::string_view name);

}  // namespace ui::autosave
