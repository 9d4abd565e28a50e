/*
 * Puts a mod or the base game into play while frames go on: choose_mod() starts a detached worker,
 * poll_mod_switch() takes its one answer on a later frame, and apply_mod() moves the new install
 * and scenarios into the App. A choice made during a switch waits in queued_mod, where a newer one
 * replaces it, and is looked at when the running switch ends. refresh_mods() then reads back which
 * mod is active and brings the menu, the holiday settings and the saves' record into line with it.
 */
#include "ui/shell/app/mod_switch.h"

#include <utility>

#include "base/thread.h"
#include "hub/mods/prepare.h"
#include "hub/mods/store.h"
#include "hub/source.h"
#include "ka/install/locate.h"
#include "ka/preload.h"
#include "net/remote_config/config.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/audio/engine.h"
#include "ui/core/saves_move_busy.h"
#include "ui/games/scenarios.h"
#include "ui/hub/frame.h"
#include "ui/map/sky/holiday.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/holiday_start.h"

namespace ui {
namespace {

// Kept untranslated; both uses pass it through i18n::tr() when the notice is made.
const char* const NOT_PLAYED = "The mod does not play; the base game is played.";

}  // namespace

// Touches no App state, since it normally runs on the worker; all the UI needs travels back in the
// result.
ModBuilt build_mod(const std::filesystem::path& hub_dir, const std::filesystem::path& base,
                   const std::optional<std::string>& id) {
    const auto asked = id ? std::optional<std::string_view>(*id) : std::nullopt;
    auto used = hub::mods::use_mod(hub_dir, base, asked);
    bool repaired = false;
    if (!used) {
        // The base game has no mod files to restore, so its failure is final.
        if (!id) return {ModBuilt::Failed{used.error()}};
        const hub::Hub hub{hub_dir, hub::Source::from_env()};
        const auto restored = hub.repair_mod(*id);
        if (!restored) return {ModBuilt::RepairFailed{restored.error()}};
        // The hub reported no error but restored nothing, so the first failure is the one to tell.
        if (!*restored) return {ModBuilt::Failed{used.error()}};
        // One more try after the repair; a second failure is returned and not repaired again.
        used = hub::mods::use_mod(hub_dir, base, asked);
        if (!used) return {ModBuilt::Failed{used.error()}};
        repaired = true;
    }
    ka::preload::forget_ready();
    ModBuilt::Built built;
    built.repaired = repaired;
    auto install = ka::install::KaInstall::from_env();
    if (install) {
        built.install = std::move(*install);
    } else {
        // A failed load still returns Built, with no install and the reason in load_error.
        // apply_mod() tells the two apart.
        built.load_error = install.error().message();
        diag::log("Kovendar Ages install not usable, using placeholders: " + built.load_error);
    }
    built.scenarios = scenarios_of(built.install ? &*built.install : nullptr);
    return {std::move(built)};
}

// An empty `id` asks for the base game. The request ends in one of several ways: queued, dropped,
// refused with a notice, run by a worker, or run at once.
void App::choose_mod(std::optional<std::string> id) {
    if (mod_switch) {
        queued_mod = std::move(id);
        return;
    }
    if (saves_move::busy()) {
        diag::log("saves move: the start waits until the folder is read");
        return;
    }
    const auto hub = hub::local_dir();
    if (!hub) return;
    const auto base = ka::install::base_dir();
    if (!base) {
        // A mod lies over the game's files: without them there is nothing to
        // switch, and returning to the base game changes nothing.
        if (!id) return;
        diag::log("mod switch: " + *id +
                  " is not played: mods need the game's install (MORVEK_KA_DIR)");
        notice = i18n::fill(i18n::tr("Cannot play the mod: {e}."),
                            {{"e", i18n::tr("mods need the game's install (MORVEK_KA_DIR)")}});
        // Called after the notice is set, because the missing-mod box takes its error text from
        // there.
        lacking_switched();
        return;
    }
    auto channel = base::make_channel<ModBuilt>();
    // The job holds its own copies of the folders and the id, and shares the channel, so the
    // detached thread depends on nothing in the App.
    auto spawned = base::try_spawn("mod-switch", [channel, hub = *hub, base = *base, id] {
        // Closes the channel when the job's scope is left, with or without an answer sent, so that
        // the poll can't wait forever.
        struct Close {
            base::Channel<ModBuilt>& c;
            ~Close() { c.close(); }
        } close{*channel};
        channel->send(build_mod(hub, base, id));
    });
    // Without a thread the whole job runs here and holds up the frame; mod_switch stays empty, so
    // there is nothing to poll.
    if (!spawned) {
        apply_mod(id, build_mod(*hub, *base, id));
        lacking_switched();
        return;
    }
    spawned->detach();
    mod_switch = ModSwitch{std::move(channel), std::move(id)};
}

void App::poll_mod_switch() {
    if (!mod_switch) return;
    auto got = mod_switch->rx->try_recv();
    if (!got) {
        if (!mod_switch->rx->closed()) return;
        // A result sent just before the close is still taken.
        got = mod_switch->rx->try_recv();
    }
    const std::optional<std::string> requested = std::move(mod_switch->requested);
    // Cleared before the answer is applied: while mod_switch is set, choose_mod() would only queue
    // the next request again.
    mod_switch.reset();
    if (got) {
        apply_mod(requested, std::move(*got));
    } else {
        // The worker may have got part of the way before it ended, so the active mod is read back,
        // not assumed.
        refresh_mods();
        notice = i18n::tr(NOT_PLAYED);
    }
    lacking_switched();
    const auto queued = std::exchange(queued_mod, std::nullopt);
    // The outer optional says whether anything was queued, the inner one which mod, with empty for
    // the base game. A choice that already plays starts nothing: with "a" loading, asking for "b"
    // and then "a" leaves "a" queued, which matches once it is active.
    if (!queued) return;
    if (!*queued) {
        if (active_mod) choose_mod(std::nullopt);
    } else if (!active_mod || *active_mod != **queued) {
        choose_mod(**queued);
    }
}

// On a failed switch the running install, content and scenarios are left alone and only a notice
// tells of it.
void App::apply_mod(const std::optional<std::string>& requested, ModBuilt built) {
    if (auto* failed = std::get_if<ModBuilt::Failed>(&built.value)) {
        notice = i18n::fill(i18n::tr("Cannot play the mod: {e}."),
                            {{"e", hub_view::error_text(failed->text)}});
        return;
    }
    if (auto* repair = std::get_if<ModBuilt::RepairFailed>(&built.value)) {
        notice = i18n::fill(i18n::tr("The mod's files are damaged or missing (an antivirus may "
                                     "have removed them) and could not be restored: {e}."),
                            {{"e", repair->text}});
        return;
    }
    auto& done = std::get<ModBuilt::Built>(built.value);
    const auto hub = hub::local_dir();
    if (!done.install) {
        // The game stays as it was: so does the record of the mod it plays.
        if (hub) (void)hub::mods::write_active(*hub, active_mod);
        notice = i18n::fill(i18n::tr("Cannot play the mod: {e}."), {{"e", done.load_error}});
        refresh_mods();
        return;
    }
    assets.adopt_install(ka_art::KaArt::load(std::move(*done.install)));
    if (audio) audio->set_install(assets.art->install.root);
    content = ka_content_of(&assets.art->install, data_prefix, settings.impossible);
    scenarios = std::move(done.scenarios);
    refresh_mods();
    // refresh_mods() has just read the active mod from the hub, so this compares what was asked
    // with what is in effect.
    if (active_mod != requested) {
        notice = i18n::tr(NOT_PLAYED);
        return;
    }
    if (done.repaired) notice = i18n::tr("The mod's damaged or missing files were restored.");
    if (hub) hub::mods::keep_recent_game_folders(*hub, 2);
}

// With an audio engine the settings are saved through its copy and taken back afterwards, so both
// hold the same values; without one they are clamped here before saving.
void App::save_settings() {
    if (audio) {
        audio->settings = settings;
        audio->save_now();
        settings = audio->settings;
    } else {
        settings = settings.clamped();
        audio::Settings::save(settings);
    }
}

void App::refresh_mods() {
    const auto hub = hub_port.local_dir();
    installed_mods =
        hub ? hub_port.installed_mods(*hub) : std::vector<std::pair<std::string, std::string>>{};
    const std::optional<std::string> previous = active_mod;
    // Read before and after set_running_mod(), so the two values show whether the holiday mod has
    // just started or stopped.
    const bool was_running = holiday::MOD_RUNNING.slot();
    active_mod = hub ? hub_port.active_mod(*hub) : std::nullopt;
    menu.set_running_mod(active_mod);
    const bool running = holiday::MOD_RUNNING.slot();
    if (was_running && !running && settings.map_holiday) {
        settings.map_holiday = false;
        settings.holiday_pending = false;
        settings.holiday_previous.reset();
        save_settings();
        holiday_look = settings.map_holiday || menu.holiday_env_on();
        diag::log("holiday: another game is played; the look is off");
    } else if (!was_running && running && !settings.map_holiday) {
        settings.map_holiday = true;
        if (const auto year =
                holiday_start::season_year(remote_config::holiday(), holiday::today()))
            settings.holiday_asked = *year;
        // The mod played before is remembered; an empty string stands for the base game.
        settings.holiday_previous = previous.value_or(std::string());
        save_settings();
        diag::log("holiday: the Christmas mod is played; the look is on");
    }
    // Last, since it hands the active_mod read above to the saves.
    record_played_mod();
}

}  // namespace ui
