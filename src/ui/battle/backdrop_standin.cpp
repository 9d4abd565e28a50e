/*
 * Clears the background to one fixed colour and reads none of its three arguments.
 */
#include "ui/battle/backdrop_standin.h"

#include "gfx/camera.h"

namespace ui::battle_view::backdrop_standin {

void battle_backdrop(const rules::game::Game&, const assets::Assets&, render_cache::Cached&) {
    gfx::clear_background({10.0f / 255, 12.0f / 255, 10.0f / 255, 1.0f});
}

}  // namespace ui::battle_view::backdrop_standin
