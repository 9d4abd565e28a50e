/*
 * Fetches the picture behind a window from the world map seam, whatever level is asked for.
 */
#include "ui/shell/backdrop_standin.h"

#include "gfx/camera.h"
#include "gfx/window.h"
#include "ui/shell/app/app.h"

namespace ui {

std::optional<Screen> window_backdrop_at_scale(App& app, std::uint8_t /*level*/) {
    // Without a graphics window there is nothing to clear.
    if (!app.seams.world_map->present() && gfx::window_open())
        gfx::clear_background(gfx::Color{0.05f, 0.05f, 0.06f, 1.0f});
    return app.seams.world_map->window_backdrop(app, false);
}

}  // namespace ui
