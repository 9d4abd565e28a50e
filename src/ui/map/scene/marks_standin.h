// Stand-in for the scene's mark drawing until the figures land: a ring of
// the mark's colour on the ground at a map point, in place of the named
// mark picture turning there.
#pragma once

#include <string_view>

#include "gfx/types.h"
#include "ui/map/camera/camera.h"

namespace ui::world_view {

void draw_mark(const Camera& camera, gfx::Vec2 at, std::string_view picture, gfx::Color colour);

}  // namespace ui::world_view
