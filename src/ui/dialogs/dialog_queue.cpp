/*
 * Runs the modal dialogs waiting in app.dialogs, one at a time from the front. Other code here
 * pushes dialogs at the back; show_head draws the front one or lets the trailer answer it, pops it
 * on a real answer and passes it to answer, which acts on the game and may queue more dialogs.
 * first_cue applies the same held and due tests as show_head. A next screen travels by reference
 * through these calls, and the first one offered stays.
 */
#include "ui/dialogs/dialog_queue.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "gfx/window.h"
#include "rules/day/buildings.h"
#include "rules/day/casting.h"
#include "rules/economy/offers.h"
#include "rules/game/contacts.h"
#include "rules/game/game.h"
#include "rules/save/folders.h"
#include "rules/save/meta_cache.h"
#include "rules/script/run.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/clock.h"
#include "ui/core/frame_context.h"
#include "ui/core/game_slot.h"
#include "ui/core/saves_move_busy.h"
#include "ui/dialogs/event_window.h"
#include "ui/kit/cursor.h"
#include "ui/session/app_load.h"
#include "ui/text/ka_font.h"

namespace ui::dialog_queue {

namespace {

// A later next screen never replaces an earlier one.
void offer_next(std::optional<Screen>& next, std::optional<Screen> candidate) {
    if (!next && candidate) next = std::move(candidate);
}

// Events caused by an answer pass through here, so the screen they lead to obeys the same
// first-wins rule. An empty list never reaches the handler.
void handle(AppContext& app, std::vector<rules::game::Event> events, std::optional<Screen>& next) {
    if (events.empty()) return;
    offer_next(next, app.calls.handle_events(std::move(events)));
}

dialog::Dialog continue_dialog() {
    return dialog::Dialog::make(std::string(i18n::tr("Continue the game?")));
}

}  // namespace

void offer_continue(AppContext& app) {
    // The flag is set only after the busy tests, so a move of the saves merely postpones the check
    // to a later call instead of using it up.
    if (app.continue_checked || saves_move::busy() || app.calls.saves_move_busy()) return;
    app.continue_checked = true;
    const auto games = rules::save::games_dir();
    if (!games) return;
    const std::filesystem::path marker = rules::save::session_marker(*games);
    std::error_code e;
    // The offer needs a marker that existed and was really removed; one that stays on disk would
    // bring the same offer at the next start. Removal comes before the meta is read, so an
    // unreadable session also uses up its marker.
    if (!std::filesystem::exists(marker, e) || !std::filesystem::remove(marker, e) || e) return;
    auto meta = rules::save::read_meta(rules::save::session_path(*games));
    if (!meta) return;
    dialog::Dialog d = continue_dialog();
    d.lines = {meta->title, meta->date};
    d.question = true;
    d.continue_offer = true;
    app.dialogs.push_back(std::move(d));
}

bool held(AppContext& app) {
    return app.screen.is<screens::WorldMap>() && app.calls.holds_dialogs();
}

bool due(const dialog::Dialog& d, double now) {
    return !d.not_before || *d.not_before <= now;
}

void first_cue(AppContext& app) {
    if (app.dialogs.empty() || held(app)) return;
    dialog::Dialog& head = app.dialogs.front();
    // A dialog that is held or not yet due keeps announced unset and gets its cue on a later call.
    if (!due(head, clock::now()) || head.announced) return;
    head.announced = true;
    if (head.event || head.chime) {
        const std::uint8_t chord = app.game ? rules::game::event_chord(*app.game) : 0;
        audio::cue(audio::Cue::Kind::GlobalEvent, chord);
    } else {
        audio::cue(audio::Cue::Kind::PanelDown);
    }
}

std::uint8_t trailer_answer(AppContext& app, const dialog::Dialog& d,
                            const trailer::Config& config) {
    // The tests run from plain to specific: a dialog that asks nothing is closed, a question
    // without an event gets YES, and only event questions outside Fly runs reach the seam.
    if (!d.question && !d.offer) return CLOSE;
    if (!d.event) return YES;
    if (config.kind == trailer::Kind::Fly) return YES;
    return app.calls.event_answer(*d.event) ? YES : NO;
}

void answer(AppContext& app, const dialog::Dialog& d, std::uint8_t code,
            std::optional<Screen>& next) {
    const bool yes = code == YES;
    if (yes && d.continue_offer) {
        if (const auto games = rules::save::games_dir()) {
            app.calls.load_game(rules::save::session_path(*games).string());
        }
        if (app.load_error) {
            dialog::Dialog failed = continue_dialog();
            // The exchange empties app.load_error, so one failure is told once.
            failed.lines.push_back(std::exchange(app.load_error, std::nullopt).value());
            app.dialogs.push_back(std::move(failed));
        }
    }
    if (d.defeat) {
        if (code == LOAD_LAST) {
            if (const auto path = last_save_path()) app.calls.load_game(path->string());
        } else {
            // Any code but LOAD_LAST ends the game, and the dialogs still waiting are dropped with
            // it.
            app.dialogs.clear();
            offer_next(next, app.calls.defeat_end());
        }
    }
    if (app.battle_won_music) app.calls.rotate_music();
    if (app.game) {
        if (d.finish_offer && !d.offer) rules::economy::finish_offer(*app.game);
        // An offer takes precedence over a question: a dialog with both flags goes to answer_offer
        // only.
        if (d.offer) {
            offer_next(next, app.calls.answer_offer(yes));
        } else if (d.question && !d.continue_offer) {
            handle(app, rules::script::answer_question(*app.game, yes), next);
        }
        // app.game is tested again because the handlers just called may have ended the game.
        if (d.event && !d.question && app.game)
            handle(app, rules::script::event_window_closed(*app.game), next);
    }
    // A waiting building is entered only once the queue is empty, which includes dialogs pushed by
    // the steps above.
    if (app.game && app.dialogs.empty())
        handle(app, rules::game::enter_waiting_building(*app.game), next);
}

std::optional<Screen> show_head(AppContext& app) {
    std::optional<Screen> next;
    if (!app.dialogs.empty() && !held(app) && due(app.dialogs.front(), clock::now())) {
        cursor::slots().want = cursor::NORMAL;
        std::uint8_t code = NO_ANSWER;
        const auto& config = trailer::CONFIG::get();
        if (config && config->kind != trailer::Kind::Off) {
            code = trailer_answer(app, app.dialogs.front(), *config);
        } else {
            rules::game::Game* game = app.game ? &*app.game : nullptr;
            code = app.calls.draw_dialog(app.dialogs.front(), game);
        }
        // Codes 0 to 3 are answers; NO_ANSWER, 4, leaves the dialog at the front for the next
        // frame. The dialog is moved out and popped first, since answer may push to the queue or
        // clear it, and a reference into it would not survive that.
        if (code < NO_ANSWER) {
            dialog::Dialog d = std::move(app.dialogs.front());
            app.dialogs.pop_front();
            answer(app, d, code, next);
        }
    }
    if (app.game) {
        // True while an event window that is no question is still in the queue, the one on screen
        // included. This runs even when no dialog was answered.
        const bool unshown = std::any_of(app.dialogs.begin(), app.dialogs.end(),
                                         [](const auto& d) { return d.event && !d.question; });
        handle(app, rules::script::release_unshown_window(*app.game, unshown), next);
    }
    return next;
}

dialog::Dialog defeat(const AppContext& app) {
    return dialog::Dialog::defeat_dialog(!app.test_play && last_save_path().has_value());
}

void fallen_army(AppContext& app, const std::optional<Screen>& next) {
    // The end screens come after the defeat was shown and answered.
    if (next || !app.game || app.screen.is<screens::Battle>() ||
        app.screen.is<screens::Summary>() || app.screen.is<screens::Victory>())
        return;
    if (!rules::magic::army_fallen(*app.game)) return;
    dialog::Dialog d = defeat(app);
    // An army found fallen at 10.0 gives a dialog due from 10.25 on.
    d.not_before = clock::now() + DEFEAT_DELAY;
    app.dialogs.push_back(std::move(d));
}

}  // namespace ui::dialog_queue

namespace ui::ka_font {

std::uint8_t with_legacy_metrics(dialog::Dialog& d, assets::Assets& assets,
                                 rules::game::Game* game) {
    // NO_ANSWER keeps the dialog queued, so a missing window never counts as closing it.
    if (!gfx::window_open()) return dialog_queue::NO_ANSWER;  // nothing to draw into
    return with_legacy_metrics([&] {
        return with_original_face(Face::Body,
                                  [&] { return dialog::draw_content(d, assets, game); });
    });
}

}  // namespace ui::ka_font
