/*
 * Hands out the Hooks set by `set_hooks`, or a default one per thread when none is set, so callers
 * of `hooks()` need no null check.
 */
#include "ui/flow_hooks.h"

#include "local.h"
#include "ui/app/app.h"

namespace ui::flow {

namespace {

constinit local::Local<Hooks*> CURRENT{[] { return static_cast<Hooks*>(nullptr); }};

}  // namespace

bool Hooks::expert_ai(const App& app) {
    // A setting that is present wins, even when false.
    if (app.settings.expert_ai) return *app.settings.expert_ai;
    return app.install_present() && app.assets.art->install.play.expert_ai;
}

Hooks& hooks() {
    static thread_local Hooks none;
    Hooks* h = CURRENT.slot();
    return h ? *h : none;
}

void set_hooks(Hooks* hooks) {
    CURRENT.slot() = hooks;
}

}  // namespace ui::flow
