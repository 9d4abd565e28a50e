// The map sprites' visibility factor of the world scene: the alpha every
// sprite, outline and effect of the map is drawn at (1.0 unless a pass fades
// them). UI thread only.
#pragma once

#include "runtime/local.h"

namespace ui::world_view {

// The current visibility factor of map sprites.
inline constinit local::Local<float> SPRITE_VIS{[] { return 1.0f; }};

}  // namespace ui::world_view
