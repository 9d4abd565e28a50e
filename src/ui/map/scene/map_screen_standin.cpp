#include "ui/map/scene/map_screen_standin.h"

#include "ui/core/trailer.h"

namespace ui::world_view {

const view25::TrailerCam* trailer() {
    return ui::trailer::working() ? ui::trailer::camera() : nullptr;
}

}  // namespace ui::world_view
