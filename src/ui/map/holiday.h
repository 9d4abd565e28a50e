// The seasonal look as the world map reads it.
#pragma once

#include "local.h"

namespace ui::holiday {

// --- the world scene's hooks ---------------------------------------------------
// What the scene asks of the seasonal look: the look is on, its pack is
// running, its glows are cheap. Off until the seasonal look sets them.
struct SceneHooks {
    bool on = false;
    bool mod_running = false;
    bool cheap = false;
};
inline constinit local::Local<SceneHooks> SCENE{[] { return SceneHooks{}; }};

}  // namespace ui::holiday
