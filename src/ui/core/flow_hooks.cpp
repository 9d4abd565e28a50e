/*
 * Keeps a pointer it does not own; while that is null, hooks() answers a per-thread default, so
 * callers need no null check.
 */
#include "ui/core/flow_hooks.h"

#include "runtime/local.h"

namespace ui::flow {

namespace {

constinit local::Local<Hooks*> CURRENT{[] { return static_cast<Hooks*>(nullptr); }};

}  // namespace

Hooks& hooks() {
    static thread_local Hooks none;
    Hooks* h = CURRENT.slot();
    return h ? *h : none;
}

void set_hooks(Hooks* hooks) {
    CURRENT.slot() = hooks;
}

}  // namespace ui::flow
