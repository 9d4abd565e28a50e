#include "ui/map/scene/map_screen_standin.h"

#include "ui/core/trailer.h"

namespace ui::world_view {

const view25::TrailerCam* trailer() {
    return ui::trailer::working() ? ui::trailer::camera() : nullptr;
}

void scroll_check(const rules::game::Game&, const Camera&, const gfx::Texture&, bool) {}

}  // namespace ui::world_view
