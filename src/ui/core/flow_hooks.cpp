#include "ui/core/flow_hooks.h"

#include "local.h"
#include "ui/games/summary.h"
#include "ui/games/victory.h"
#include "ui/menu/not_found.h"
#include "ui/shell/app/app.h"

namespace ui::flow {

namespace {

constinit local::Local<Hooks*> CURRENT{[] { return static_cast<Hooks*>(nullptr); }};

}  // namespace

bool Hooks::expert_ai(const App& app) {
    if (app.settings.expert_ai) return *app.settings.expert_ai;
    return app.install_present() && app.assets.art->install.play.expert_ai;
}

std::optional<Screen> Hooks::summary(App& app, bool defeat) {
    if (!app.game) return std::nullopt;
    if (defeat) return summary::open(*app.game, summary::DefeatEnd{}, true);
    return summary::open(*app.game, summary::VictoryEnd{}, false);
}

std::optional<rules::game::Game> Hooks::hand_over(App& app) {
    return screens::hand_over(app.game, app.scenarios, app.content);
}

std::optional<std::string> Hooks::install_problem() {
    return screens::install_problem();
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
