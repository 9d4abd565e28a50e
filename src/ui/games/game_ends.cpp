/*
 * Chooses the screen that follows a finished game and carries the custom battle from its set-up
 * into each round. The won and lost paths first offer the summary and fall through to their own
 * ending when it gives no screen. `finish_victory` then puts the next campaign map's game into the
 * `AppContext`, or clears the game when there is none. The custom set-up and its session live in
 * that same context, made on demand by `setup_of`, so they outlast the screens shown between
 * rounds.
 */
#include "ui/games/game_ends.h"

#include <memory>

#include "rules/battle/battle.h"
#include "rules/battle/custom.h"
#include "settings/settings.h"
#include "ui/core/frame_context.h"
#include "ui/core/game_slot.h"
#include "ui/games/custom_battle/setup.h"
#include "ui/games/summary.h"

namespace ui {

namespace {

Content custom_content(const AppContext& app) {
    return app.content ? app.content : app.builtin;
}

// The session is made from the content stored with the set-up, or from the current one when that
// is null; later calls return the same session.
CustomSetup& setup_of(AppContext& app) {
    const Content content = custom_content(app);
    if (!app.setup) app.setup = CustomSetup{content, nullptr};
    if (!app.setup->session) {
        const Content& made = app.setup->content ? app.setup->content : content;
        app.setup->session =
            std::make_shared<rules::custom::Session>(rules::custom::Session::make(*made));
    }
    return *app.setup;
}

bool summary_wanted(const AppContext& app) {
    return !app.test_play && app.settings.chronicle_summary && app.game;
}

std::optional<Screen> summary_of(AppContext& app, bool defeat) {
    if (!summary_wanted(app)) return std::nullopt;
    return app.calls.summary(defeat);
}

}  // namespace

Screen victory_end(AppContext& app) {
    if (auto shown = summary_of(app, false)) return std::move(*shown);
    return finish_victory(app);
}

Screen battle_won(AppContext& app) {
    if (summary_wanted(app))
        if (auto shown = summary::open(*app.game, screens::Victory{}, false))
            return std::move(*shown);
    return Screen(screens::Victory{});
}

Screen defeat_end(AppContext& app) {
    if (auto shown = summary_of(app, true)) return std::move(*shown);
    app.game.reset();
    return Screen(screens::MainMenu{});
}

Screen finish_victory(AppContext& app) {
    if (app.test_play) return Screen(screens::Victory{});
    // The result is held in `next` across `reset_game` and only then moved into `app.game`, so the
    // new game is in place before the view opens around the hero.
    auto next = app.calls.hand_over();
    if (!next) {
        app.game.reset();
        return Screen(screens::MainMenu{});
    }
    app.calls.reset_game();
    app.notice.reset();
    app.game = std::move(next);
    app.calls.open_around_hero();
    return Screen(screens::WorldMap{});
}

void open_custom(AppContext& app) {
    (void)setup_of(app);
    app.screen = Screen(screens::CustomBattleSetup{});
}

std::uint8_t custom_setup(AppContext& app, assets::Assets& assets) {
    const Content content = custom_content(app);
    CustomSetup& setup = setup_of(app);
    switch (
        custom_battle::frame(setup.view, setup.session->setup, *content, assets, app.settings)) {
        case custom_battle::SetupAnswer::Fight:
            return 0;
        case custom_battle::SetupAnswer::Back:
            return 1;
        case custom_battle::SetupAnswer::Stay:
            break;
    }
    return 2;
}

std::optional<Screen> custom_round(AppContext& app) {
    const Content content = custom_content(app);
    const bool expert = app.calls.expert_ai();
    CustomSetup& setup = setup_of(app);
    // The previous round is closed before the next one starts. When no battle comes back, the
    // session stays in the context for the set-up screen to go on using.
    setup.session->end_round();
    auto battle = setup.session->start_round(*content, expert);
    if (!battle) return std::nullopt;
    battle->max_ai = app.settings.max_ai;
    battle->max_guard = app.settings.max_guard;
    screens::CustomBattle shown;
    app.calls.custom_battle(shown, std::move(*battle));
    return Screen(std::move(shown));
}

}  // namespace ui
