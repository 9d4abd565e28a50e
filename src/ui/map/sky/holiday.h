// The seasonal look's flags: whether the holiday look is on, whether its
// mod runs, and whether its cheap form is chosen. Per thread, off until the
// seasonal look sets them; the map's ground, weather and scene read them.
#pragma once

#include "runtime/local.h"

namespace ui::holiday {

inline constinit local::Local<bool> ON{[] { return false; }};
inline constinit local::Local<bool> MOD_RUNNING{[] { return false; }};
inline constinit local::Local<bool> CHEAP{[] { return false; }};

// The holiday look is drawn: it is on and its mod runs.
inline bool look() {
    return ON.slot() && MOD_RUNNING.slot();
}
// Its cheap form is drawn.
inline bool cheap_look() {
    return look() && CHEAP.slot();
}

}  // namespace ui::holiday
