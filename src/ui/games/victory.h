// The victory screen: how the map was won and after how many days, "New
// game", and the next campaign map when the player's content can play it;
// the common frame of an end screen; and the silent hand-over to the next
// map that the app's victory handling uses. Nothing is kept between frames.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "rules/game/game.h"
#include "ui/core/game_slot.h"
#include "ui/core/screen.h"
#include "ui/games/scenarios.h"

namespace rules::content {
class Content;
}

namespace ui::screens {

using InstallContent = std::shared_ptr<const rules::content::Content>;

// Whole days of the game clock since the world's start, never below 0; 0
// without a game.
std::uint64_t days_of_play(const std::optional<rules::game::Game>& game);

// The heading and line of the victory screen.
struct VictoryTexts {
    std::string heading;
    std::string line;
};
VictoryTexts victory_texts(const std::optional<rules::game::Game>& game, std::uint64_t days);

// An end screen's frame: heading, line and "New game", which empties the
// game slot and leads to the main menu.
std::optional<Screen> end_screen(std::string_view heading, std::string_view line,
                                 gfx::Color heading_colour, GameSlot& game);

std::optional<Screen> victory(GameSlot& game, const std::vector<ScenarioEntry>& scenarios,
                              const InstallContent& content);

// The next map's game, when there is a next map the content can play.
std::optional<rules::game::Game> hand_over(const std::optional<rules::game::Game>& game,
                                           const std::vector<ScenarioEntry>& scenarios,
                                           const InstallContent& content);

}  // namespace ui::screens
