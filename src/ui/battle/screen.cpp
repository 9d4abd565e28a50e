/*
 * Connects the two battle screens to the BattleView they share. Each frame runs the view, copies
 * its state back into the screen's record and turns the answer into the next screen, if there is
 * one. The show functions create the view that frame later needs; without one, frame leaves for
 * another screen.
 */
#include "ui/battle/screen.h"

#include <memory>
#include <utility>

#include "rules/battle/custom.h"
#include "rules/game/game.h"
#include "ui/battle/view.h"
#include "ui/core/game_slot.h"

namespace ui::battle_view {

namespace {

// A decided battle counts as finished only after its last effect has played out.
void follow(const BattleView& view, bool& finished, bool& won) {
    finished = view.decided() && !view.fx;
    won = view.battle.outcome() == rules::battle::Outcome::Victory;
}

}  // namespace

std::optional<Screen> frame(AppContext& app, FrameContext&, screens::Battle& shown, Up& up) {
    if (!shown.view || !app.game) return Screen(screens::WorldMap{});
    // The view stays alive for the frame even when the screen is replaced.
    const std::shared_ptr<BattleView> view = shown.view;
    auto next = view->frame(*app.game, app.assets, app.notice, up);
    // Putting 7 back lets a choice be reported for one frame only.
    shown.end_code = std::exchange(view->exit_choice, std::uint8_t{7});
    follow(*view, shown.finished, shown.won);
    return next;
}

std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::CustomBattle& shown,
                            Up& up) {
    // Stays 1 without a view or a session, which leads back to the setup screen.
    std::uint8_t answer = 1;
    if (shown.view && app.setup && app.setup->session) {
        const std::shared_ptr<BattleView> view = shown.view;
        answer = view->frame_custom(app.assets, *app.setup->session, up);
        follow(*view, shown.finished, shown.won);
    }
    switch (answer) {
        case 0:
            ctx.custom_round = true;
            return std::nullopt;
        case 1:
            return Screen(screens::CustomBattleSetup{});
        case 2:
            return Screen(screens::MainMenu{});
        default:
            return std::nullopt;
    }
}

void show_unbegun(screens::Battle& shown, rules::battle::Battle&& battle, bool can_retreat) {
    auto view = std::make_shared<BattleView>(BattleView::unbegun(std::move(battle)));
    view->can_retreat = can_retreat;
    shown.view = std::move(view);
}

void show_custom(const std::optional<CustomSetup>& setup, screens::CustomBattle& shown,
                 rules::battle::Battle&& battle) {
    // Used when there is no session: only the second side is played by the AI.
    std::array<bool, 2> ai{false, true};
    if (setup && setup->session) ai = setup->session->setup.by_ai;
    shown.view = std::make_shared<BattleView>(BattleView::custom(std::move(battle), ai));
}

void retitle(screens::Battle& shown, const ka::install::KaInstall& install,
             std::string_view prefix) {
    if (shown.view) shown.view->retitle(install, prefix);
}

// The pointer belongs to the screen's view and must not be kept beyond it; other screens give
// null.
rules::battle::Battle* current(Screen& screen) {
    if (auto* b = screen.get<screens::Battle>(); b && b->view) return &b->view->battle;
    if (auto* c = screen.get<screens::CustomBattle>(); c && c->view) return &c->view->battle;
    return nullptr;
}

}  // namespace ui::battle_view
