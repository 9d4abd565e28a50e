/*
 * Answers that the hero has no window and leaves the scroll check empty, whatever arguments either
 * is given.
 */
#include "ui/map/scene/map_screen_standin.h"

namespace ui::world_view {

std::optional<HeroWindow> hero_on_screen(const rules::game::Game&, const ka_art::KaArt*,
                                         const Camera&) {
    return std::nullopt;
}

void scroll_check(const rules::game::Game&, const Camera&, const gfx::Texture&, bool) {}

}  // namespace ui::world_view
