// The play log's line of a game event.
#pragma once

#include <string>
#include <string_view>

namespace rules::game {
struct Game;
}

namespace ui {

// "GAME restart: map «…», hero … «…» at (x, y), gold …, mana …, squad …".
std::string play_game_line(const rules::game::Game& game, std::string_view event);

}  // namespace ui
