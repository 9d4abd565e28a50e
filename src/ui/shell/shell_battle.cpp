/*
 * Runs map battles and custom rounds for the shell by driving the BattleView that each screen
 * holds. A frame takes its own share of the view, lends it a short-lived BattleUp for calls back
 * into the app, and then copies the result into the screen's finished and won flags. BattleUp
 * queues dialogs on the app or turns the saves windows' answers into the plain types the battle
 * code expects.
 */
#include "ui/shell/shell_battle.h"

#include <utility>

#include "rules/battle/custom.h"
#include "ui/battle/badges/badges.h"
#include "ui/battle/view.h"
#include "ui/core/dialog.h"
#include "ui/games/saves/exit_dialog.h"
#include "ui/games/saves/question_box.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/session/app_load.h"
#include "ui/shell/app/app.h"

namespace ui {

namespace {

// A decided battle counts as finished only once view.fx is clear too. The won flag follows the
// outcome alone, so it can already be true while finished is still false.
void follow(const battle_view::BattleView& view, bool& finished, bool& won) {
    finished = view.decided() && !view.fx;
    won = view.battle.outcome() == rules::battle::Outcome::Victory;
}

}  // namespace

ShellBattle::ShellBattle() {
    spell_badges::install_hook();
}

void ShellBattle::flush_badges() {
    spell_badges::flush();
}

std::optional<Screen> ShellBattle::frame(App& app, screens::Battle& shown) {
    if (!shown.view || !app.game) return Screen(screens::WorldMap{});
    // The view stays alive for the frame even when the screen is replaced.
    const std::shared_ptr<battle_view::BattleView> view = shown.view;
    BattleUp up(app);
    auto next = view->frame(*app.game, app.assets, app.notice, up);
    // Takes the choice and leaves 7 behind, so a choice made in this frame is not reported again
    // in the next.
    shown.end_code = std::exchange(view->exit_choice, std::uint8_t{7});
    follow(*view, shown.finished, shown.won);
    return next;
}

std::uint8_t ShellBattle::custom_frame(App& app, screens::CustomBattle& shown) {
    // Without a view or a set-up session there is nothing to run, and the answer is 1.
    if (!shown.view || !app.setup || !app.setup->session) return 1;
    const std::shared_ptr<battle_view::BattleView> view = shown.view;
    BattleUp up(app);
    const std::uint8_t answer = view->frame_custom(app.assets, *app.setup->session, up);
    follow(*view, shown.finished, shown.won);
    return answer;
}

void ShellBattle::retitle(App& app, screens::Battle& shown) {
    if (!shown.view || !app.assets.art) return;
    const std::string prefix = app.data_prefix.value_or(std::string());
    shown.view->retitle(app.assets.art->install, prefix);
}

// The pointer reaches into the view the current screen holds, so it must not be kept past that
// view's life.
rules::battle::Battle* ShellBattle::current(App& app) {
    if (auto* b = app.screen.get<screens::Battle>(); b && b->view) return &b->view->battle;
    if (auto* c = app.screen.get<screens::CustomBattle>(); c && c->view) return &c->view->battle;
    return nullptr;
}

void BattleUp::queue_victory(const rules::game::BattleResult& result, double not_before) {
    // Some results may yield no dialog, and then nothing is queued.
    if (auto d = dialog::Dialog::victory(result)) {
        d->not_before = not_before;
        app_.dialogs.push_back(std::move(*d));
    }
}

void BattleUp::queue_defeat(double not_before) {
    dialog::Dialog d = dialog::Dialog::defeat_dialog(last_save_path().has_value());
    d.not_before = not_before;
    app_.dialogs.push_back(std::move(d));
}

// The state byte carries the restart flag between calls: any value but 0 reads as true and is
// written back as 1. An empty first member means no choice was made; the close flag is passed on
// either way.
std::pair<std::optional<std::uint8_t>, bool> BattleUp::battle_exit_dialog(
    std::uint8_t& state, bool can_retreat, const std::optional<std::string>& note) {
    bool restart = state != 0;
    const auto [choice, close] = saves::battle_exit_dialog(restart, can_retreat, note);
    state = restart ? 1 : 0;
    if (!choice) return {std::nullopt, close};
    return {static_cast<std::uint8_t>(*choice), close};
}

// Empty until the box is answered, then true for Yes and false for any other answer.
std::optional<bool> BattleUp::question_box(std::string_view title, std::string_view text) {
    const auto answer = saves::question_box(title, text, false);
    if (!answer) return std::nullopt;
    return *answer == saves::Answer::Yes;
}

void BattleUp::menu_backdrop() {
    main_menu::draw_backdrop(false);
}

Seams with_battle_screen(Seams seams) {
    seams.battle = std::make_unique<ShellBattle>();
    return seams;
}

}  // namespace ui
