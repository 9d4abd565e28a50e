// The battle frame's drawing shortcuts, each giving the same pixels as the
// plain way: the backdrop's copy leaves out what the window's opaque surface
// paints over. Tests turn them off to compare.
#pragma once

#include "local.h"

namespace ui::battle_view {

inline constinit local::Local<bool> KEEP_WINDOW_HOLE{[] { return true; }};

}  // namespace ui::battle_view
