#include "ui/map/scene/map_screen_standin.h"

#include "ui/core/trailer.h"

namespace ui::world_view {

std::optional<HeroWindow> hero_on_screen(const rules::game::Game&, const ka_art::KaArt*,
                                         const Camera&) {
    return std::nullopt;
}

const view25::TrailerCam* trailer() {
    return ui::trailer::working() ? ui::trailer::camera() : nullptr;
}

}  // namespace ui::world_view
