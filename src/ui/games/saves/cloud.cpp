/*
 * Holds the pointer given to set_cloud, null at first, which cloud() looks up afresh on every
 * call.
 */
#include "ui/games/saves/cloud.h"

#include "runtime/local.h"

namespace ui::saves {

namespace {

inline constinit local::Local<Cloud*> CLOUD{[]() -> Cloud* { return nullptr; }};

}  // namespace

Cloud& cloud() {
    static thread_local Cloud none;
    Cloud* c = CLOUD.slot();
    return c ? *c : none;
}

void set_cloud(Cloud* c) {
    CLOUD.slot() = c;
}

}  // namespace ui::saves
