// Whether the saves-folder move runs on this thread. The move sets RUNNING
// while it works; writers of files it may bring over ask `busy`.
#pragma once

#include "local.h"

namespace ui::saves_move {

inline constinit local::Local<bool> RUNNING{[] { return false; }};

inline bool busy() {
    return RUNNING.slot();
}

}  // namespace ui::saves_move
