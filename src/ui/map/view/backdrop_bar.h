// The frozen map behind the settings, the shell's windows and the battle,
// with the game bar drawn over it, and the presses on that bar; what the
// battle is handed of the map behind it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "ui/battle/map_behind.h"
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

// The scale a bar over the map follows: behind the map backdrops the fit
// scale (when lower) on a small portrait display, else the bar's own;
// behind the shell's windows the bar's own on a small landscape display,
// else the fit scale (when lower).
enum class BarScale : std::uint8_t { Backdrop, Window };
// Runs a bar's draw with panning off and the rule's scale in force, puts
// panning and the scales back (also when the draw throws), then covers the
// bar; the button pressed.
game_bar::BarButton draw_bar_over(BarScale rule, const std::function<game_bar::BarButton()>& draw);
// The bar's draw over a backdrop, the map backdrops' rule: the button
// pressed.
game_bar::BarButton backdrop_bar(const rules::game::Game& game, game_bar::Caller caller,
                                 std::optional<std::uint8_t> lit);
// The map backdrop and the bar; true when the bar's Options is pressed.
bool settings_backdrop(const rules::game::Game& game, const ka_art::KaArt* art,
                       const assets::Assets* units = nullptr);
// The map backdrop and the bar with button `lit` shown lit (8: none).
void backdrop_lit(const rules::game::Game& game, const ka_art::KaArt* art, std::uint8_t lit,
                  const assets::Assets* units = nullptr);
// The bar over the battle's backdrop.
void battle_bar(const rules::game::Game& game);
// The battle's backdrop and the bar.
void battle_backdrop(const rules::game::Game& game, const ka_art::KaArt* art, BackdropCache& cache,
                     const assets::Assets* units = nullptr);

// The world map behind a battle: its backdrop and bar, and the view's tilt.
class BattleBehind final : public battle_view::MapBehind {
  public:
    void draw(const rules::game::Game& game, const ka_art::KaArt* art, render_cache::Cached& cache,
              const assets::Assets* units) override;
    bool tilted() const override;
};

// The screen a press on a window's bar asks for, `own` the window's own
// button; none: the window stays.
std::optional<Screen> window_press(game_bar::BarButton pressed, game_bar::BarButton own);
// The map backdrop and the working bar behind a window at the bar's scale
// (19.148's rule); the screen a press asks for.
std::optional<Screen> window_backdrop_at_scale(const rules::game::Game& game,
                                               const ka_art::KaArt* art, game_bar::BarButton own,
                                               const assets::Assets* units = nullptr);

}  // namespace ui::world_view
