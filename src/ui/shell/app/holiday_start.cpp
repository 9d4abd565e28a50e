/*
 * Keeps the game's mod and the holiday files in step with the seasonal look.
 * `App::holiday_switch_tick` turns changes of season and setting into a pending switch, starts a
 * worker running `run`, and acts on its answer in a later frame. `files_tick` does the same for
 * the pack files with a worker of its own. Both workers are detached and answer once over a
 * channel that the frame polls without blocking. What has to outlast a launch goes into the
 * settings, while the progress of a switch lives in the app's fields.
 */
#include "ui/shell/app/holiday_start.h"

#include <fmt/format.h>

#include <cstdlib>
#include <utility>

#include "base/thread.h"
#include "hub/install.h"
#include "hub/installed.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/audio/inputs.h"
#include "ui/core/clock.h"
#include "ui/core/saves_move_busy.h"
#include "ui/install/game_import.h"
#include "ui/install/launch.h"
#include "ui/map/sky/holiday.h"
#include "ui/menu/holiday_windows.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/en_pack.h"

namespace ui::holiday_start {
namespace {

namespace fs = std::filesystem;

using SystemTime = std::chrono::system_clock::time_point;

// The catalogue a switch check uses, and whether it is this launch's.
struct Picked {
    hub::Catalog catalog;
    bool fresh = false;
    // The fresh catalogue's time or the cache's, used just for the log; none when the cache gives
    // no time.
    std::optional<SystemTime> at;
};

// This launch's catalogue wins over the cached one, and none is returned when neither is there.
// The cache's time is on the file clock, so it is converted before it can share a field with the
// fresh one's system time.
std::optional<Picked> pick_catalog(const hub::Hub& hub) {
    if (const auto fresh = launch::fresh()) return Picked{*fresh->first, true, fresh->second};
    auto cached = hub.cached_catalog();
    if (!cached) return std::nullopt;
    std::optional<SystemTime> at;
    if (const auto t = hub.cache_time()) {
        at =
            std::chrono::time_point_cast<SystemTime::duration>(std::chrono::file_clock::to_sys(*t));
    }
    return Picked{std::move(*cached), false, at};
}

void files_failed(const std::string& error) {
    diag::log("holiday: the files are not all there (" + error +
              "); they are tried again on the next launch");
}

}  // namespace

std::mutex& files_lock() {
    // A function-local static is built on first use, even when two threads arrive together, so
    // both workers share this one lock.
    static std::mutex lock;
    return lock;
}

std::optional<std::int64_t> season_year(const remote_config::Holiday& holiday,
                                        const remote_config::Date& today) {
    if (!holiday.on) return std::nullopt;
    if (holiday.window) {
        const auto& [from, to] = *holiday.window;
        // Both ends count as in season, and the year is that of the window's start: with a window
        // from 10 December 2024 to 20 January 2025, 5 January 2025 gives 2024.
        if (from <= today && today <= to) return from.year;
        return std::nullopt;
    }
    // January belongs to the season begun the year before, so the whole season has one number: 20
    // December 2024 and 10 January 2025 both give 2024, and 16 January gives none.
    if (today.month == 1 && today.day <= 15) return today.year - 1;
    if (today.month == 12) return today.year;
    return std::nullopt;
}

bool due(const remote_config::Holiday& holiday, const remote_config::Date& today,
         std::optional<std::int64_t> asked) {
    const auto year = season_year(holiday, today);
    // An empty `asked` differs from every year, so a player never asked before is due as soon as
    // the season starts.
    return year && asked != *year;
}

// Runs on the worker thread and reports through its result. An error means that no catalogue could
// be read, that it names no mod, or that a first install failed; a failed update or failed pack
// files are logged and still give a successful `Start`.
Outcome run(const fs::path& hub_dir, bool turn_on, const std::optional<std::string>& running) {
    const hub::Hub hub{hub_dir, hub::Source::from_env(), {}, {}};
    const auto picked = pick_catalog(hub);
    if (!picked) return base::err(std::string("the hub cannot be read and no catalog is cached"));
    const hub::Catalog& catalog = picked->catalog;
    if (!catalog.holiday || !catalog.holiday->mod)
        return base::err(std::string("the hub names no Christmas mod"));
    Start start;
    start.id = *catalog.holiday->mod;
    const std::string& id = start.id;
    const bool russian = i18n::lang() == i18n::Lang::Ru;
    const hub::Installed installed = hub.installed();
    const bool had = installed.has(id);
    // Without a turn-on, an absent mod is left absent: the id goes back with all flags false.
    if (!had && !turn_on) return start;
    if (!had) {
        // A first install may use the cached catalogue too; only the update check below insists on
        // a fresh one.
        if (auto got = hub.install(catalog, id, russian); !got)
            return base::err(std::move(got.error()));
        start.installed_now = true;
    } else if (running == id || turn_on) {
        if (picked->fresh) {
            diag::log(fmt::format(
                "holiday: the update check of the Christmas mod {} uses the fresh catalog "
                "(fetched {})",
                id, dated(picked->at)));
            if (!hub::update_available(hub.dir, catalog, installed, id, russian ? "ru" : "en")) {
                diag::log(fmt::format(
                    "holiday: the Christmas mod {} has the catalog's files; nothing is downloaded",
                    id));
            } else if (auto got = hub.install(catalog, id, russian); got) {
                diag::log(fmt::format(
                    "holiday: the Christmas mod {} differs from the catalog; it is downloaded "
                    "again",
                    id));
                start.updated = true;
            } else {
                // `updated` stays false here, so the tick does not load the mod again, but a
                // pending switch to it still goes ahead.
                diag::log(fmt::format("holiday: the Christmas mod {} could not be updated ({})", id,
                                      got.error()));
            }
        } else {
            diag::log(fmt::format(
                "holiday: the update check of the Christmas mod {} waits: only the cached catalog "
                "(saved {}) is here",
                id, dated(picked->at)));
            // Tells the tick to run the worker again once this launch's catalogue arrives.
            start.waited = true;
        }
    }
    if (picked->fresh && turn_on) {
        if (auto files = install_files(hub, *catalog.holiday); !files) files_failed(files.error());
    }
    return start;
}

FilesOutcome install_files(const hub::Hub& hub, const hub::HolidayRef& holiday) {
    // Held until the install returns, so the switch worker and the files worker cannot write the
    // pack at the same time; the later one waits.
    std::lock_guard held(files_lock());
    return hub.install_holiday(holiday);
}

Files start_files(const hub::HolidayRef& holiday) {
    const auto dir = hub::local_dir();
    // Done rather than Idle, so `files_tick` does not try again on the next frame.
    if (!dir) return Files{Files::Done{}};
    auto channel = base::make_channel<FilesOutcome>();
    // The folder and the pack's reference are captured by value because the detached thread
    // outlives this call.
    auto thread = base::try_spawn("holiday-files", [tx = channel, dir = *dir, holiday] {
        const hub::Hub hub{dir, hub::Source::from_env(), {}, {}};
        FilesOutcome got = base::err(std::string("the files' worker ended abnormally"));
        try {
            got = install_files(hub, holiday);
        } catch (const std::exception& e) {
            got = base::err(std::string(e.what()));
        }
        // Sent before the close: a reader that sees the channel closed can still take the value
        // with one more poll.
        tx->send(std::move(got));
        tx->close();
    });
    if (!thread) {
        diag::log("holiday: the files cannot start: " + thread.error());
        return Files{Files::Done{}};
    }
    thread->detach();
    return Files{Files::Running{std::move(channel)}};
}

// The state moves from Idle to Running to Done, or straight to Done when there is nothing to
// fetch. Done is final here, so the files are tried at most once a launch.
void files_tick(bool due_now, bool allowed) {
    Files& files = FILES.slot();
    if (auto* running = std::get_if<Files::Running>(&files.state)) {
        auto got = running->rx->try_recv();
        if (!got && !running->rx->closed()) return;
        // The worker may send and close between the first poll and the `closed` test; without this
        // second poll its result would be lost.
        if (!got) got = running->rx->try_recv();
        if (got) {
            if (!*got) {
                files_failed(got->error());
            } else if (**got > 0) {
                diag::log(fmt::format(
                    "holiday: {} file(s) of the look are updated from the catalog", **got));
            }
        }
        // Set after a failure as well as a success.
        audio::inputs::LANDED.store(true);
        files.state = Files::Done{};
        return;
    }
    if (!std::holds_alternative<Files::Idle>(files.state)) return;
    // The state stays Idle, so these conditions are simply tested again on the next frame.
    if (!allowed || due_now || !holiday::ON.slot() || en_pack::RUNNING.load()) return;
    if (const auto fresh = launch::fresh()) {
        if (fresh->first->holiday) {
            files = start_files(*fresh->first->holiday);
        } else {
            files.state = Files::Done{};
        }
        return;
    }
    // The catalogue check has settled without a fresh catalogue, so waiting longer would bring
    // none; before that the state stays Idle.
    if (launch::cells().SETTLED.load(std::memory_order_acquire)) {
        diag::log("holiday: no catalog this launch; the look's files are tried on the next launch");
        files.state = Files::Done{};
    }
}

bool files_busy() {
    return std::holds_alternative<Files::Running>(FILES.slot().state);
}

std::optional<std::string> loader_label() {
    const bool shot = clock::fixed_step();
    if (!shot && holiday::ON.slot() && game_import::busy()) return std::string("Loading the game");
    // With the fixed-step clock the label depends on the environment variable alone, so running
    // jobs cannot change the picture.
    if (shot) {
        const char* set = std::getenv("MORVEK_LOADER");
        const std::string_view loader = set ? set : "";
        if (loader == "holiday") return std::string("New Year's files…");
        if (loader == "catalog") return std::string("Loading…");
        return std::nullopt;
    }
    // The order sets the priority when several jobs run: the holiday's work, then the catalogue,
    // then the English maps.
    if (files_busy() || START_RUNNING.load()) return std::string("New Year's files…");
    const launch::Cells& cells = launch::cells();
    if (cells.STARTED.load(std::memory_order_acquire) && !cells.CATALOG.is_set())
        return std::string("Loading…");
    if (en_pack::RUNNING.load()) return std::string("English maps…");
    return std::nullopt;
}

std::string dated(std::optional<SystemTime> at) {
    if (!at) return "?";
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(at->time_since_epoch()).count();
    // A negative count has no label of its own and shows as unknown; 90 seconds after the epoch
    // gives "unix 90".
    if (seconds < 0) return "?";
    return fmt::format("unix {}", seconds);
}

}  // namespace ui::holiday_start

namespace ui {
namespace {

// A recorded game as the log names it.
std::string game_name(const std::optional<std::string>& previous) {
    return previous && !previous->empty() ? *previous : std::string("the base game");
}

// A recorded game as a mod choice: none for the base game.
std::optional<std::string> as_choice(const std::optional<std::string>& previous) {
    // Nothing recorded and the base game (an empty string) both become none, so a caller that must
    // tell them apart tests `previous` itself.
    if (!previous || previous->empty()) return std::nullopt;
    return previous;
}

}  // namespace

// The steps run in order, and a worker that has not answered ends the tick at step 3. A change of
// the look during a download is therefore handled only after the answer is taken.
void App::holiday_switch_tick() {
    using holiday_start::Start;
    const bool env_on = holiday::ENV_ON.slot();
    // 1: the look's or the game's change.
    if (holiday::GENERATION.slot() != holiday_generation) {
        holiday_generation = holiday::GENERATION.slot();
        diag::log(fmt::format("holiday: the game or the look changed (generation {}, on {})",
                              holiday_generation, holiday::look()));
    }
    // 2: an asked switch seen through.
    if (holiday_target) {
        if (active_mod == holiday_target) {
            diag::log(
                fmt::format("holiday: the game plays the Christmas mod {}; the switch is done",
                            *holiday_target));
            holiday_target.reset();
            settings.holiday_pending = false;
            save_settings();
        } else if (!mod_switch && !queued_mod) {
            diag::log(fmt::format(
                "holiday: the game did not switch to the Christmas mod {}; the switch stays "
                "pending",
                *holiday_target));
            holiday_target.reset();
        }
    }
    // 3: the worker's answer.
    if (holiday_switch_rx) {
        auto got = holiday_switch_rx->try_recv();
        if (!got && !holiday_switch_rx->closed()) return;
        if (!got) got = holiday_switch_rx->try_recv();
        // The channel and the running flag are cleared before the result is looked at, so each
        // exit below leaves the way open for another run.
        holiday_switch_rx.reset();
        holiday_start::START_RUNNING = false;
        audio::inputs::LANDED.store(true);
        if (!got) {
            diag::log(
                "holiday: the worker ended without a result; the switch waits for the next launch "
                "or turn-on");
            return;
        }
        if (!*got) {
            diag::log("holiday: the Christmas mod is not ready (" + got->error() +
                      "); the switch waits for the next launch or turn-on");
            return;
        }
        const Start& start = **got;
        holiday_stale = start.waited;
        refresh_mods();
        if (start.installed_now)
            diag::log(fmt::format("holiday: the Christmas mod {} is downloaded", start.id));
        // Read again now, since the player may have turned the look off while the worker ran.
        const bool look = settings.map_holiday || env_on;
        const bool pending = settings.holiday_pending || env_on;
        // The files of the running mod were replaced, so the same mod is chosen again to load
        // them. With a switch also pending, the code goes on to clear that flag.
        if (active_mod == start.id && start.updated && look) {
            diag::log(fmt::format(
                "holiday: the game plays the updated Christmas mod {}; it is loaded again",
                start.id));
            choose_mod(start.id);
            if (!pending) return;
        }
        if (look && pending) {
            bool switched = false;
            if (active_mod == start.id) {
                settings.holiday_pending = false;
            } else {
                // An empty string records the base game, which keeps it apart from "nothing
                // recorded" when the look goes off. `holiday_pending` is left set until step 2
                // sees the mod active.
                settings.holiday_previous = active_mod.value_or(std::string());
                holiday_target = start.id;
                choose_mod(start.id);
                switched = true;
            }
            save_settings();
            diag::log(
                fmt::format("holiday: the look is on (mod {}, switched {})", start.id, switched));
            if (holiday_greeting) {
                holiday_greeting = false;
                holiday_windows::GREETING.slot() = true;
            }
        } else if (pending) {
            diag::log("holiday: the switch is off since the download; the game stays as it is");
        }
        return;
    }
    // 4a: the season's start.
    if (const auto year = holiday_start::season_year(remote_config::holiday(), holiday::today());
        year && settings.holiday_asked != *year) {
        settings.map_holiday = true;
        // The year is saved along with the look, so a player who turns the look off is not
        // overruled again in the same season: asked in December 2024, the default season still
        // gives 2024 in January 2025.
        settings.holiday_asked = *year;
        settings.holiday_pending = true;
        holiday_greeting = true;
        save_settings();
    }
    // 4b: the look followed.
    const bool wanted = settings.map_holiday || env_on;
    // `holiday_look` is the look last acted on, so each branch runs once per change and not on
    // every frame.
    if (wanted && !holiday_look) {
        settings.holiday_pending = true;
        holiday_switch_started = false;
        save_settings();
        diag::log("holiday: the look is switched on");
        holiday_look = true;
    } else if (!wanted && holiday_look) {
        settings.holiday_pending = false;
        // Taken out before the save, so the settings on disk no longer name a game to return to.
        const std::optional<std::string> previous = std::exchange(settings.holiday_previous, {});
        save_settings();
        const std::optional<std::string> target = std::exchange(holiday_target, {});
        bool returning = false;
        if (target) {
            // A switch still in the queue is dropped. One already loading is left to finish, with
            // the earlier game queued behind it, and `returning` then stops a second switch below.
            if (queued_mod && *queued_mod == target) queued_mod.reset();
            if (mod_switch && mod_switch->requested == target) {
                queued_mod = as_choice(previous);
                diag::log(
                    "holiday: the look is off while the Christmas mod loads; the game goes back "
                    "to " +
                    game_name(previous) + " when it lands");
                returning = true;
            }
        }
        // With no earlier game recorded, the app made no switch to undo, and the current game
        // stays.
        if (!returning && holiday::MOD_RUNNING.slot() && previous) {
            diag::log("holiday: the look is off; the game goes back to " + game_name(previous));
            choose_mod(as_choice(previous));
        }
        holiday_look = false;
    }
    // 4c: the launch's fresh catalogue after a check on the cached one.
    if (holiday_stale && launch::fresh()) {
        holiday_stale = false;
        holiday_switch_started = false;
        diag::log("holiday: the launch's fresh catalog came; the update check runs again");
    }
    // 4d: the worker's start.
    const bool switch_wanted = settings.holiday_pending || env_on;
    // With no switch wanted, an active mod is still enough to start the worker, which then checks
    // for an update if that mod is the seasonal one.
    if (!holiday_look || !(switch_wanted || active_mod) || holiday_switch_started) return;
    if (game_import::MODAL.slot() || game_import::JOB.slot() || game_import::PICKER.slot()) return;
    if (!install_present()) return;
    const launch::Cells& cells = launch::cells();
    // Waits only for a catalogue check that has begun; if none was started, the worker goes on
    // with what is cached.
    if (cells.STARTED.load(std::memory_order_acquire) &&
        !cells.SETTLED.load(std::memory_order_acquire))
        return;
    if (mod_switch || saves_move::busy() || game_import::busy() || en_pack::RUNNING.load()) return;
    const auto dir = hub::local_dir();
    if (!dir) return;
    // Set before the thread starts, so a failed start is not repeated on every frame. The returns
    // above leave it unset and are tried again.
    holiday_switch_started = true;
    auto channel = base::make_channel<holiday_start::Outcome>();
    auto thread = base::try_spawn("holiday-switch",
                                  [tx = channel, dir = *dir, switch_wanted, running = active_mod] {
                                      // Closes the channel however the body is left, after any
                                      // send, so the tick can tell an ended worker from a slow
                                      // one.
                                      struct Close {
                                          base::Channel<holiday_start::Outcome>& c;
                                          ~Close() { c.close(); }
                                      } close{*tx};
                                      tx->send(holiday_start::run(dir, switch_wanted, running));
                                  });
    if (!thread) return;
    thread->detach();
    holiday_switch_rx = std::move(channel);
    // Setting this after the start is no race: the worker does not touch the flag, and the tick
    // clears it when it takes the answer.
    holiday_start::START_RUNNING = true;
}

}  // namespace ui
