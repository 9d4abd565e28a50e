/*
 * Serves the autosave a running game has asked for, then ticks the session keeper with the
 * judgement of playing finished at that moment.
 */
#include "ui/session/session_frame.h"

#include <algorithm>
#include <utility>

#include "runtime/frame_probe.h"
#include "ui/core/clock.h"
#include "ui/core/frame_context.h"
#include "ui/core/game_slot.h"
#include "ui/session/autosave.h"
#include "ui/session/session.h"

namespace ui::session {

// A missing game passes the pause test, so `playing_early` has to have required one.
bool playing(const AppContext& app, bool playing_early) {
    const ScreenId id = app.screen.id();
    return playing_early && !app.test_play && id != ScreenId::Battle && id != ScreenId::Editor &&
           id != ScreenId::CustomBattle && (!app.game || !app.game->pause) &&
           std::none_of(app.dialogs.begin(), app.dialogs.end(),
                        [](const dialog::Dialog& d) { return d.defeat; });
}

void saving_step(AppContext& app, Keeper& keeper, bool playing_early) {
    if (app.calls.bench_running()) return;
    if (app.game && !app.game->pause) {
        // The label is emptied before the write, so one request leads to one write. While the game
        // is paused the label stays and is served by the first unpaused step.
        if (auto name = std::exchange(app.game->noon_label, std::nullopt)) {
            frame_probe::time(frame_probe::Stage::Autosave, [&] {
                autosave::write(
                    *app.game, *name,
                    [&](const std::filesystem::path& games, const rules::game::Game& game,
                        std::string_view title) { app.calls.map_slot_only(games, game, title); });
            });
        }
    }
    const bool now_playing = playing(app, playing_early);
    frame_probe::time(frame_probe::Stage::Session, [&] {
        keeper.tick(app.game ? &*app.game : nullptr, now_playing, clock::now());
    });
}

}  // namespace ui::session
