// The shell's answers of the flow hooks: what start, load and end ask of the
// screens above the hooks until their subsystems answer themselves.
#include "ui/core/flow_hooks.h"
#include "ui/games/summary.h"
#include "ui/games/victory.h"
#include "ui/menu/not_found.h"
#include "ui/shell/analytics_glue.h"
#include "ui/shell/app/app.h"

namespace ui::flow {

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

void Hooks::save_loaded(App& app, const std::filesystem::path& save,
                        const rules::game::Game& game) {
    analytics::save_loaded(analytics_view(app), save, game);
}

void Hooks::campaign_started(const rules::game::Game& game) {
    analytics::campaign_started(game);
}

}  // namespace ui::flow
