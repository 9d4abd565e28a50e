/*
 * Keeps one live recording session in step with the game. The handle in `game->session` decides
 * whether a frame feeds the session or tries to start one.
 */
#include "ui/session/session_recording.h"

#include <utility>

#include "rules/game/game.h"
#include "rules/recording/header.h"
#include "rules/save/folders.h"
#include "settings/settings.h"

namespace ui::recording {

namespace {

using rules::recording::session::Session;

// The borrow ends on return, so the slot is already empty and free again when the caller closes
// the session.
std::optional<Session> take_live() {
    auto live = LIVE.slot().borrow();
    return std::exchange(*live, std::nullopt);
}

void close(std::optional<Session> session, rules::game::Game* game) {
    if (session) session->close(game);
}

}  // namespace

void follow(std::optional<rules::game::Game>& game, const ui::audio::Settings& settings) {
    if (!game) {
        close(take_live(), nullptr);
        return;
    }
    if (!settings.record_game) {
        close(take_live(), &*game);
        // Without this, turning the option on again would pump the closed session instead of
        // starting a new one.
        game->session.reset();
        return;
    }
    if (game->session) {
        Session(game->session).pump(*game);
        return;
    }
    close(take_live(), nullptr);  // one left from an earlier game
    const auto games = rules::save::games_dir();
    const auto install = rules::save::install_dir();
    // Giving up here changes nothing that is remembered, so the next frame tries again.
    if (!games || !install) return;
    const auto hash = rules::recording::header::install_hash(*install);
    if (!hash) return;
    const auto head = rules::recording::header::ReplayHeader::of(*game, *hash);
    const auto dir = rules::recording::session::replays_dir(*games);
    // The replay place is used up before the outcome is known: if resuming fails, the next frame
    // makes a plain start.
    auto link = std::exchange(game->replay, std::nullopt);
    auto started =
        link ? Session::resume(dir, *link, *game, head) : Session::start(dir, *game, head);
    if (!started) return;
    game->session = started->shared();
    *LIVE.slot().borrow() = std::move(*started);
}

void bring_up_to_date(const std::filesystem::path& path, const rules::game::Game* game) {
    auto live = LIVE.slot().borrow();
    if (!*live) return;
    const auto at = (*live)->save_point();
    if (at.file != path.filename().string()) return;
    // The handles are compared so that a game other than the recorded one is not written into this
    // file.
    if (game && game->session == (*live)->shared()) (void)(*live)->up_to_date(*game);
}

void quit(std::optional<rules::game::Game>& game) {
    std::optional<Session> taken = take_live();
    if (!game) {
        close(std::move(taken), nullptr);
        return;
    }
    close(std::move(taken), &*game);
    game->session.reset();
}

}  // namespace ui::recording
