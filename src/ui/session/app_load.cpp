/*
 * Turns a save file or a battle's start record into the running game. Each load builds a complete
 * `Game` beside the current one and replaces `app.game` and the screen only once that has worked,
 * so a failure returns with nothing but message text changed. The quick, last and latest-autosave
 * loads pick a path and call `load`, which leaves an error text in `app.load_error`; `report` then
 * moves it into `app.notice`. `take_over` has to run while `app.game` is still the old game, since
 * the run mark comes from there.
 */
#include "ui/session/app_load.h"

#include <utility>
#include <variant>
#include <vector>

#include "ka/install.h"
#include "ka/install/maps.h"
#include "rules/battle/battle.h"
#include "rules/day/battle.h"
#include "rules/events/engine.h"
#include "rules/game/settings.h"
#include "rules/save/folders.h"
#include "rules/save/listing.h"
#include "rules/save/load.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "ui/core/frame_context.h"
#include "ui/core/game_slot.h"
#include "ui/core/play_line.h"
#include "ui/input/keymap.h"

namespace ui {

namespace {

// The install and its content, when both are present, with the package the
// studio played: its content is for a save of that package only.
std::optional<rules::save::LoadInstall> load_install(const AppContext& app) {
    const ka::install::KaInstall* install = app.calls.install();
    if (!install || !app.content) return std::nullopt;
    rules::save::LoadInstall known{install->root, app.content, std::nullopt};
    if (auto played = app.calls.opened_pack()) {
        // This assignment fills the empty `pack`, so it must come before the next line writes
        // through it.
        known.pack = std::move(played->first);
        known.pack->content = std::move(played->second);
    }
    return known;
}

// Without an install, the map files a map game's save finds its map in: the
// scenario list's, as the game's start took it.
std::vector<ka::install::MapEntry> listed_maps(
    const AppContext& app, const std::optional<rules::save::LoadInstall>& install) {
    std::vector<ka::install::MapEntry> out;
    if (install) return out;
    out.reserve(app.scenarios.size());
    for (const ScenarioEntry& entry : app.scenarios) out.push_back({entry.name, entry.path});
    return out;
}

std::string cannot_load(const rules::save::SaveError& e) {
    return i18n::fill(i18n::tr("Cannot load: {e}."), {{"e", rules::save::message(e)}});
}

// What a load and a battle restart do first on success.
void take_over(AppContext& app, rules::game::Game& next) {
    // Reads the old `app.game`; after the replacement it would compare the new game with itself.
    rules::game::keep_run_mark(next, run_mark_of_same_map(app, next));
    rules::game::take_old_keep_xp(next, app.settings.keep_xp_on_promotion);
    app.calls.follow_settings(next);
    app.dialogs.clear();
}

// The taken load error, else the success text.
void report(AppContext& app, std::string_view done) {
    // The exchange empties `load_error` as it is read, so an old error cannot show up again after
    // a later success.
    app.notice = app.load_error ? *std::exchange(app.load_error, std::nullopt) : std::string(done);
}

bool same_map(const std::optional<rules::save::ScenarioRef>& a,
              const std::optional<rules::save::ScenarioRef>& b) {
    // Two games without an origin count as the same map, one with and one without do not.
    if (!a || !b) return !a && !b;
    // Equal indexes mean both hold the same kind of reference; without this check the `std::get`
    // calls below could throw.
    if (a->index() != b->index()) return false;
    if (const auto* m = std::get_if<rules::save::MapRef>(&*a)) {
        const auto& n = std::get<rules::save::MapRef>(*b);
        // Both must match: an edited map under the same file name is another map.
        return m->file == n.file && m->hash == n.hash;
    }
    if (const auto* p = std::get_if<rules::save::PackRef>(&*a)) {
        // The stored path identifies nothing.
        const auto& q = std::get<rules::save::PackRef>(*b);
        return p->id == q.id && p->map == q.map && p->version == q.version && p->hash == q.hash;
    }
    return true;  // both the demo
}

// The newest of the listed saves: the greatest stamp, on equal stamps the
// path that sorts last.
const rules::save::ListedSave* newest(const std::vector<rules::save::ListedSave>& first,
                                      const std::vector<rules::save::ListedSave>& second) {
    // `best` is null only when both lists are empty, and then the loops below never reach it. The
    // result points into the caller's vectors, which must outlive it.
    const rules::save::ListedSave* best =
        !first.empty() ? &first.front() : (!second.empty() ? &second.front() : nullptr);
    for (const auto* list : {&first, &second}) {
        for (const auto& s : *list) {
            // With stamps 50 for "a", 50 for "b" and 40 for "c", "b" wins: it ties with "a" on the
            // stamp and sorts after it.
            if (s.modified_secs > best->modified_secs ||
                (s.modified_secs == best->modified_secs && best->path < s.path))
                best = &s;
        }
    }
    return best;
}

}  // namespace

rules::save::SaveResult<rules::game::Game> read_save(const AppContext& app,
                                                     const std::filesystem::path& path) {
    const auto install = load_install(app);
    // The listed maps are empty whenever `install` is set, so the loader gets one source or the
    // other.
    return rules::save::load(path, app.builtin, install, listed_maps(app, install));
}

std::optional<rules::save::SaveError> load(AppContext& app, const std::filesystem::path& path) {
    auto loaded = read_save(app, path);
    if (!loaded) {
        auto& e = loaded.error();
        // A save of another mod says so in its own sentence.
        app.load_error = e.kind == rules::save::SaveError::Kind::NeedsMod ? rules::save::message(e)
                                                                          : cannot_load(e);
        // The text above is built first, because this moves the error out.
        return std::move(e);
    }
    rules::game::Game next = std::move(*loaded);
    // From here on the load no longer returns an error, so the app's state may be changed.
    take_over(app, next);
    app.notice.reset();
    app.load_error.reset();
    app.calls.reset_game();
    app.calls.log_play(next.clock.label(), play_game_line(next, "loaded"));
    app.content = app.calls.session_content(std::move(app.content), next);
    if (next.script) {
        const auto& saved = (*next.script)->saved;
        // A pending entry wins over an open window; the last argument tells `story_show` which of
        // the two it was given.
        if (saved.pending) {
            app.calls.story_show(next, *saved.pending, true);
        } else if (saved.window) {
            app.calls.story_show(next, *saved.window, false);
        }
    }
    if (next.foe) {
        // Asked before `start_battle` is handed the game, so the answer describes the game as it
        // was loaded.
        const bool retreat = rules::game::can_retreat(next);
        rules::battle::Battle battle = rules::game::start_battle(next);
        battle.begin();
        screens::Battle shown;
        app.calls.unbegun_battle(shown, std::move(battle), retreat);
        app.screen = Screen(std::move(shown));
    } else {
        app.screen = Screen(screens::WorldMap{});
    }
    // Needs `next` whole, so it comes before the move into `app.game`, as do the other calls that
    // take `next`.
    app.calls.save_loaded(path, next);
    app.game = std::move(next);
    return std::nullopt;
}

void quick_save(AppContext& app) {
    if (!app.game) return;
    app.notice = app.calls.quick_save_message(*app.game);
}

void quick_load(AppContext& app) {
    const auto games = rules::save::games_dir();
    // A missing games folder and a missing quick save both give no path and show the same line.
    const auto path = games ? rules::save::quick_save_path(*games) : std::nullopt;
    if (!path) {
        app.notice = i18n::fill(i18n::tr("No quick save yet: {key} writes one."),
                                {{"key", keymap::display(keymap::key(keymap::Action::QuickSave))}});
        return;
    }
    // The returned error can be ignored: `load` has also put its text in `load_error`, where
    // `report` finds it.
    load(app, *path);
    report(app, i18n::tr("Quick save loaded."));
}

std::optional<std::filesystem::path> last_save_path() {
    const auto games = rules::save::games_dir();
    if (!games) return std::nullopt;
    const auto manual = rules::save::list_files(*games, rules::save::SaveKind::Manual);
    const auto autos = rules::save::list_files(*games, rules::save::SaveKind::Auto);
    const auto* best = newest(manual, autos);
    if (!best) return std::nullopt;
    // Copies the path out, since `best` points into the local lists that end with this function.
    return best->path;
}

void load_last_save(AppContext& app) {
    const auto path = last_save_path();
    if (!path) {
        app.notice = std::string(i18n::tr("No save yet."));
        return;
    }
    load(app, *path);
    report(app, i18n::tr("Save loaded."));
}

void load_latest_autosave(AppContext& app) {
    const auto games = rules::save::games_dir();
    const auto autos = games ? rules::save::list_files(*games, rules::save::SaveKind::Auto)
                             : std::vector<rules::save::ListedSave>{};
    // The temporary second list is empty, so the result can only point into `autos`, which lives
    // on.
    const auto* best = newest(autos, {});
    if (!best) {
        app.notice = std::string(i18n::tr("No autosave yet."));
        return;
    }
    load(app, best->path);
    report(app, i18n::tr("Latest autosave loaded."));
}

void restart_battle(AppContext& app, const rules::save::SaveMeta& meta, std::string_view bytes) {
    // Only the second part of the decoded record is used; the metadata comes from the caller.
    auto decoded = rules::save::decode(bytes);
    if (!decoded) {
        app.notice = cannot_load(decoded.error());
        return;
    }
    const auto install = load_install(app);
    auto restored = rules::save::restore(meta, std::move(decoded->second), app.builtin, install,
                                         listed_maps(app, install));
    if (!restored) {
        // Unlike `load`, this puts the error straight into `notice` and leaves `load_error` alone.
        app.notice = cannot_load(restored.error());
        return;
    }
    rules::game::Game next = std::move(*restored);
    take_over(app, next);
    app.notice.reset();
    // The game is in place before `battle` is called, which is not handed one. If that call gives
    // no screen, the current screen stays.
    app.game = std::move(next);
    // Without a keeper (a test play) only the session snapshot is skipped.
    if (auto screen = app.calls.battle(!app.test_play)) app.screen = std::move(*screen);
}

std::optional<rules::marks::RunMark> run_mark_of_same_map(const AppContext& app,
                                                          const rules::game::Game& next) {
    if (!app.game || !same_map(app.game->origin, next.origin)) return std::nullopt;
    return rules::game::run_mark(*app.game);
}

}  // namespace ui
