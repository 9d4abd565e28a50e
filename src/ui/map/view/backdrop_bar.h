// The frozen map behind the settings, the shell's windows and the battle,
// with the game bar drawn over it, and the presses on that bar.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/core/screen.h"
#include "ui/dialogs/game_bar.h"
#include "ui/map/scene/backdrops.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

// The bar's draw over a backdrop (19.116's scale rule), panning off: the
// button pressed.
game_bar::BarButton backdrop_bar(const rules::game::Game& game, game_bar::Caller caller,
                                 std::optional<std::uint8_t> lit);
// The map backdrop and the bar; true when the bar's Options is pressed.
bool settings_backdrop(const rules::game::Game& game, const ka_art::KaArt* art);
// The map backdrop and the bar with button `lit` shown lit (8: none).
void backdrop_lit(const rules::game::Game& game, const ka_art::KaArt* art, std::uint8_t lit);
// The bar over the battle's backdrop (installed as BATTLE_BAR).
void battle_bar(const rules::game::Game& game);

// The screen a press on a window's bar asks for, `own` the window's own
// button; none: the window stays.
std::optional<Screen> window_press(game_bar::BarButton pressed, game_bar::BarButton own);
// The map backdrop and the working bar behind a window at the bar's scale
// (19.148's rule); the screen a press asks for.
std::optional<Screen> window_backdrop_at_scale(const rules::game::Game& game,
                                               const ka_art::KaArt* art, game_bar::BarButton own);

}  // namespace ui::world_view
