// Stand-in for the map's art frames: the frames of an older-game animation
// by its path under "Graphics/" ("Spells/S-Fire.ugs"), loaded once and kept.
// None until the art frames land.
#pragma once

#include <string_view>
#include <vector>

#include "gfx/texture.h"

namespace ui::world_view {

std::vector<gfx::Texture> art_frames(std::string_view name);

}  // namespace ui::world_view
