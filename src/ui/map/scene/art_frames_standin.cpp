/*
 * Returns an empty list of frames whatever name is asked.
 */
#include "ui/map/scene/art_frames_standin.h"

namespace ui::world_view {

std::vector<gfx::Texture> art_frames(std::string_view) {
    return {};
}

}  // namespace ui::world_view
