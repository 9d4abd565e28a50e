/*
 * Draws what lies behind a shell window: the world map with its bar when there is a game,
 * otherwise a plain clear, which is skipped while no window is open.
 */
#include "ui/shell/window_backdrop.h"

#include "gfx/camera.h"
#include "gfx/window.h"
#include "ui/map/view/backdrop_bar.h"
#include "ui/shell/app/app.h"

namespace ui {

std::optional<Screen> window_backdrop_at_scale(App& app, std::uint8_t level) {
    if (!app.game) {
        if (gfx::window_open()) gfx::clear_background(world_view::BACKDROP_CLEAR);
        return std::nullopt;
    }
    // A null pointer stands for art that is not loaded.
    const ka_art::KaArt* art = app.assets.art ? &*app.assets.art : nullptr;
    return world_view::window_backdrop_at_scale(
        *app.game, art, static_cast<game_bar::BarButton>(level), &app.assets);
}

}  // namespace ui
