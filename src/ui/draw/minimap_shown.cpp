/*
 * Hands out this thread's one shown record, which callers can change.
 */
#include "ui/draw/minimap_shown.h"

#include "local.h"

namespace standin::minimap {

namespace {
inline constinit local::Local<Shown> SHOWN{[] { return Shown{}; }};
}

Shown& shown() {
    return SHOWN.slot();
}

}  // namespace standin::minimap
