/*
 * Updates, downloads and repairs the game in the program's own folder, driven by tick(). Requests
 * only set flags; tick() consumes them, starts a picker or a worker when idle() allows it, and
 * later takes up the result. Workers are given copies of what they need and report through shared
 * counters, a shared result and a finished flag, while the slots are read and written around them
 * by the calling side. decide() runs the one automatic attempt at startup and, in most refusals,
 * allows the player's own copy instead. Outcomes reach the player as a MODAL notice or as the
 * DOWNLOAD_FAILURE text.
 */
#include "ui/install/game_import.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "base/utf8.h"
#include "hub/source.h"
#include "ka/install/locate.h"
#include "ka/install/startup.h"
#include "ka/integrity.h"
#include "ka/stored/compress.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "runtime/platform.h"
#include "ui/core/saves_move_busy.h"
#include "ui/install/launch.h"

namespace ui::game_import {

namespace {

using ka::game_import::Done;
using ka::game_import::Error;

constexpr std::string_view GAME_NAME = "Kovendar Ages";
constexpr std::string_view SAVES_WAIT = "saves move: the start waits until the folder is read";

Notice notice(std::string line) {
    return Notice{{std::move(line)}};
}

// A folder set in REACH takes precedence over the platform's.
std::optional<Path> unpack_folder() {
    const Reach& reach = REACH.slot();
    return reach.unpack_dir ? *reach.unpack_dir : platform::unpack_dir();
}

bool picker_open() {
    return PICKER.slot().has_value();
}

// An open notice or question counts as activity too, so nothing new starts until it is dismissed.
bool idle() {
    return !MODAL.slot() && !JOB.slot() && !picker_open();
}

// A variable that is set but empty counts as set here, unlike MORVEK_KA_DIR in decide(), which
// must also have a value.
bool env_set(const char* name) {
    return std::getenv(name) != nullptr;
}

// A staged scene's variable, in a staged screenshot run.
bool staged(const char* name) {
    return env_set("MORVEK_SNAPSHOT") && env_set(name);
}

// A file name may hold bytes that are not valid UTF-8; they are replaced because the name is shown
// in messages.
std::string name_of(const Path& path) {
    return base::unicode::replace_invalid(path.filename().string());
}

std::string start_failed(std::string_view why) {
    return i18n::fill(i18n::tr("The download cannot start: {e}."), {{"e", why}});
}

// Marks the job finished when the worker's body ends, also by a panic.
struct SetOnExit {
    std::shared_ptr<std::atomic<bool>> flag;
    ~SetOnExit() { flag->store(true); }
};

// Starts a worker whose outcome lands in the job's result.
base::Result<void, std::string> spawn_job(Job& job, std::string name,
                                          std::function<Outcome()> body) {
    // Both objects are shared by the job and the worker, so either side may go away first. When
    // the spawn fails the job has no handle, and the callers drop it without storing it in JOB.
    job.finished = std::make_shared<std::atomic<bool>>(false);
    job.result = std::make_shared<std::optional<Outcome>>();
    auto spawned = base::try_spawn(
        std::move(name), [finished = job.finished, result = job.result, body = std::move(body)] {
            // Declared before the result is written, so its destructor runs after it: a reader who
            // sees the flag set finds the result complete.
            SetOnExit guard{finished};
            *result = body();
        });
    if (!spawned) return base::err(spawned.error());
    job.handle = std::move(*spawned);
    return {};
}

Counter counter(std::uint64_t value) {
    return std::make_shared<std::atomic<std::uint64_t>>(value);
}

// The callback holds its own shares of the counters and stays valid after the Job has been moved.
// The two stores are separate, so a reader may briefly see a new `done` beside the old `total`.
ka::unpack::Progress store_into(const Counter& done, const Counter& total) {
    return [done, total](std::uint64_t d, std::uint64_t t) {
        done->store(d);
        total->store(t);
    };
}

// The three download outcomes that end a worker, or none after a `Done`.
std::optional<Error> downloaded(gdrive::Net& net, const gdrive::Archive& archive, const Path& file,
                                gdrive::Progress& progress) {
    const gdrive::Outcome outcome = gdrive::download_game(net, archive, file, progress);
    return std::visit(
        [](const auto& o) -> std::optional<Error> {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, gdrive::Outcome::Cancelled>) {
                return Error::of(Error::Kind::Cancelled);
            } else if constexpr (std::is_same_v<T, gdrive::Outcome::NotPlaced>) {
                return Error::of(Error::Kind::DownloadFailed, o.error);
            } else if constexpr (std::is_same_v<T, gdrive::Outcome::Failed>) {
                // The kind is chosen by comparing the exact text, so this string must stay the
                // same as the one the downloader returns; any other wording falls through to
                // DownloadFailed.
                if (o.error == "no address") return Error::of(Error::Kind::NoAddress);
                return Error::of(Error::Kind::DownloadFailed, o.error);
            } else {
                return std::nullopt;
            }
        },
        outcome.value);
}

void remove_quietly(const Path& file) {
    // With an error_code, a failed removal is ignored instead of thrown, which matters as
    // Archive::discard() calls this from a destructor and a noexcept move.
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

std::string outcome_log(const std::optional<Outcome>& outcome) {
    if (!outcome) return "the thread stopped";
    if (!*outcome) return error_text(outcome->error());
    if ((*outcome)->kind == Done::Kind::Installed) return "installed";
    return fmt::format("patched {} files", (*outcome)->file_count);
}

// The caller has already emptied JOB. An `outcome` that stays empty means the worker ended without
// a result; one that holds an error means it ran and failed.
void handle_finished(Job job) {
    std::optional<Outcome> outcome;
    // The result is read only after the join.
    if (job.handle.join() && job.result) outcome = std::move(*job.result);
    if (job.automatic) {
        diag::log("game download: ended: " + outcome_log(outcome));
        const bool installed = outcome && *outcome && (*outcome)->kind == Done::Kind::Installed;
        // When the automatic download brought no install, the player's own copy may be used
        // instead. tick() reports a reload for every finished job, so the change is picked up in
        // the same call.
        if (!installed) REACH.slot().allow_player_copy();
    }
    // No progress object means an import from start(). Its outcomes, failures included, go to a
    // notice, while a failed download sets DOWNLOAD_FAILURE.
    if (!job.progress) {
        std::string line;
        if (!outcome) {
            line = std::string(i18n::tr("The update stopped unexpectedly."));
        } else if (!*outcome) {
            line = error_text(outcome->error());
        } else if ((*outcome)->kind == Done::Kind::Patched) {
            line = i18n::fill(i18n::tr("Written over the game: {n} files."),
                              {{"n", (*outcome)->file_count}});
        } else {
            line = i18n::fill(i18n::tr("The game is updated: «{name}». The saves stay."),
                              {{"name", job.name}});
        }
        MODAL.slot() = notice(std::move(line));
        return;
    }
    const bool cancelled = outcome && !*outcome && outcome->error().kind == Error::Kind::Cancelled;
    // A cancelled repair may be asked for again, but a failed one sets the flag that makes tick()
    // refuse further repairs.
    if (job.repair && !(outcome && *outcome) && !cancelled) REPAIR_FAILED.slot() = true;
    if (!outcome) {
        DOWNLOAD_FAILURE.slot() = std::string(i18n::tr("The download stopped unexpectedly."));
    } else if (*outcome && (*outcome)->kind == Done::Kind::Installed) {
        // An automatic install succeeds without a notice.
        if (!job.automatic)
            MODAL.slot() = notice(i18n::fill(
                i18n::tr("The game is updated: «{name}». The saves stay."), {{"name", job.name}}));
    } else if (*outcome) {
        // The count is 0 when the repair found nothing missing.
        MODAL.slot() = notice(i18n::fill(i18n::tr("The game files are restored: {n} files."),
                                         {{"n", (*outcome)->file_count}}));
    } else if (!cancelled) {
        // Cancelling leaves no failure text; the one from an earlier attempt was cleared when this
        // download began.
        DOWNLOAD_FAILURE.slot() = error_text(outcome->error());
    }
}

// The archive's file for a new download (the failure cleared), or none with
// the failure set.
std::optional<Path> download_file() {
    DOWNLOAD_FAILURE.slot().reset();
    auto file = archive_file();
    if (!file) DOWNLOAD_FAILURE.slot() = start_failed("no folder for it");
    return file;
}

// A download job of the game archive, with fresh counters.
Job download_job(std::string_view label, std::uint64_t size) {
    Job job;
    job.name = std::string(GAME_NAME);
    job.done = counter(0);
    job.total = counter(0);
    job.label = label;
    // Besides carrying the download's state, this pointer is how handle_finished() tells a
    // download from an import: start() leaves it null.
    job.progress = std::make_shared<gdrive::Progress>();
    job.size = size;
    return job;
}

// Each early return leaves its reason in DOWNLOAD_FAILURE. The folder is checked before
// download_file(), since that call clears the earlier failure.
void start_repair() {
    const auto install = REACH.slot().base_dir();
    if (!install) {
        DOWNLOAD_FAILURE.slot() = start_failed("no install folder");
        return;
    }
    const auto file = download_file();
    if (!file) return;
    Job job = download_job("Restoring the game files", gdrive::game().size);
    job.repair = true;
    auto net = REACH.slot().net();
    auto started = spawn_job(
        job, "game-repair",
        [net, manifest = REACH.slot().manifest, install = *install, file = *file,
         progress = job.progress, done = job.done, total = job.total] {
            return repair_from_archive(*net, manifest, install, file, *progress, done, total);
        });
    if (!started) {
        DOWNLOAD_FAILURE.slot() = start_failed(started.error());
        return;
    }
    // Stored only once the worker runs: tick() reads the finished flag of any job it finds here.
    JOB.slot() = std::move(job);
}

void start_picker() {
    auto channel = base::make_channel<PickAnswer>();
    // Copied out of REACH so that the thread does not touch the slot.
    auto pick = REACH.slot().pick;
    auto spawned = base::try_spawn("game-picker", [channel, pick] {
        channel->send(pick());
        channel->close();
    });
    if (!spawned) {
        MODAL.slot() = notice(i18n::fill(i18n::tr("The file picker cannot be opened: {e}."),
                                         {{"e", spawned.error()}}));
        return;
    }
    // The dialog may stay open as long as the player likes, so nobody joins this thread; the
    // channel is the only link to it.
    spawned->detach();
    PICKER.slot() = channel;
}

// A picked archive has three ways on. A patch with no game in place is refused, a whole game over
// an existing one waits for the player's consent, and the rest, a patch over a game or a whole
// game into an empty place, starts at once.
void picked(const Path& path) {
    const std::string name = name_of(path);
    const auto& target = TARGET.slot();
    if (!target) {
        MODAL.slot() = notice(
            std::string(i18n::tr("Only the game in Morvek's own folder can be updated here.")));
        return;
    }
    auto found = ka::game_import::examine(path, name);
    if (!found) {
        MODAL.slot() = notice(error_text(found.error()));
        return;
    }
    std::error_code ec;
    const bool exists = std::filesystem::exists(*target, ec);
    if (found->kind == ka::unpack::FoundKind::Patch && !exists) {
        MODAL.slot() = notice(error_text(Error::of(Error::Kind::PatchWithoutGame)));
        return;
    }
    // Archive is moved, not copied, because it can own a descriptor. The shared pointer lets
    // Pending sit in the worker's std::function, which needs a copyable body.
    Pending pending{*found, *target, std::make_shared<Archive>(Archive::Picked{path})};
    if (found->kind == ka::unpack::FoundKind::WholeGame && exists) {
        MODAL.slot() = Confirm{std::move(pending)};
        return;
    }
    start(std::move(pending));
}

void poll_picker() {
    auto& picker = PICKER.slot();
    if (!picker) return;
    auto answer = (*picker)->try_recv();
    if (!answer) {
        if ((*picker)->closed()) picker.reset();
        return;
    }
    // Cleared before the answer is handled, so the picker no longer counts as open when a notice
    // or a job follows.
    picker.reset();
    if (!*answer) {
        MODAL.slot() = notice(i18n::fill(i18n::tr("The file picker cannot be opened: {e}."),
                                         {{"e", answer->error()}}));
        return;
    }
    // The answer has two layers: an error was shown above, and an empty path, a cancelled dialog,
    // ends quietly.
    if (**answer) picked(***answer);
}

// A small state machine that takes at most one step per call: Undecided moves to Checking, and a
// later call moves on to Decided once the catalogue is known. Decided is final here, so the
// automatic download is tried at most once.
void decide(bool loaded) {
    Auto& state = AUTO.slot();
    if (state == Auto::Decided) return;
    // Tested before the other states, so an install that gets loaded while the catalogue is still
    // being checked also ends the matter.
    if (loaded) {
        diag::log("game download: no start, a usable install is loaded");
        state = Auto::Decided;
        return;
    }
    // The staged scene stays in its checking state until an install is loaded.
    if (state == Auto::CheckingStaged) return;
    if (state == Auto::Undecided) {
        const char* scene = std::getenv("MORVEK_SCENE_CATALOG");
        if (env_set("MORVEK_SNAPSHOT") && scene && std::string_view(scene) == "checking") {
            state = Auto::CheckingStaged;
            return;
        }
        // An install of our own with missing files ends the decision without allowing the player's
        // copy, unlike the refusals below: the repair is offered instead.
        const auto problem = REACH.slot().problem();
        if (repair_offered() && problem &&
            std::holds_alternative<ka::install::MissingFiles>(*problem)) {
            diag::log(
                "game download: no start, Morvek's own folder is damaged (the repair is "
                "offered)");
            state = Auto::Decided;
            return;
        }
        std::string reason;
        const char* ka_dir = std::getenv("MORVEK_KA_DIR");
        if (env_set("MORVEK_SNAPSHOT")) {
            reason = "a snapshot run";
        } else if (ka_dir && *ka_dir) {
            reason = "the folder is set by hand (MORVEK_KA_DIR)";
        }
        // Snapshot runs and a folder set by hand fetch nothing, but they do allow the player's
        // copy.
        if (!reason.empty()) {
            diag::log("game download: no start (" + reason + ")");
            REACH.slot().allow_player_copy();
            state = Auto::Decided;
            return;
        }
        diag::log("game download: no usable install loaded, checking the hub's catalog");
        state = Auto::Checking;
        return;
    }
    // Checking
    const launch::Cells& cells = launch::cells();
    const launch::Outcome* catalog = cells.CATALOG.get();
    // A worker that could not start settles without a catalogue.
    if (!catalog && !cells.SETTLED.load(std::memory_order_acquire)) return;
    // Points into the launch cells and is null in three cases: no catalogue, a failed one, or one
    // without a game. All three lead to the built-in archive further down.
    const hub::GameRef* game =
        catalog && *catalog && (*catalog)->game ? &*(*catalog)->game : nullptr;
    if (!catalog) {
        diag::log("game download: catalog not read (the fetch did not run)");
    } else if (!*catalog) {
        diag::log("game download: catalog not read (" + catalog->error() + ")");
    } else {
        diag::log(std::string("game download: catalog read, game in it: ") + (game ? "yes" : "no"));
    }
    const auto source = hub::Source::from_env();
    if (std::holds_alternative<hub::Source::Folder>(source.value) ||
        std::holds_alternative<hub::Source::Mock>(source.value)) {
        diag::log("game download: a folder hub offers no download");
        REACH.slot().allow_player_copy();
        state = Auto::Decided;
        return;
    }
    std::optional<gdrive::Archive> from_catalog;
    if (game) {
        std::vector<std::string> urls{game->url};
        urls.insert(urls.end(), game->mirrors.begin(), game->mirrors.end());
        // One address without https drops the whole catalogue entry, not just that mirror. With an
        // https url and one http mirror, from_catalog stays empty and gdrive::game() is used.
        bool https = true;
        for (const auto& u : urls) https = https && u.starts_with("https://");
        if (https)
            from_catalog =
                gdrive::Archive::at_urls(std::move(urls), game->size, game->sha256, game->name);
    }
    // Set before the start, so a download that fails to start is not tried again on the next tick.
    state = Auto::Decided;
    start_auto(from_catalog ? std::move(*from_catalog) : gdrive::game());
}

}  // namespace

Archive::Archive(Archive&& other) noexcept : form_(std::move(other.form_)) {
    // Moving a variant leaves the old alternative in place with its descriptor number. Without
    // this reset the source's destructor would close the descriptor that now belongs to the new
    // object.
    other.form_ = Picked{};
}

Archive& Archive::operator=(Archive&& other) noexcept {
    if (this != &other) {
        // What this object held is closed or deleted before it takes over the other's form; the
        // self-assignment test keeps that from destroying the very thing being moved.
        discard();
        form_ = std::move(other.form_);
        other.form_ = Picked{};
    }
    return *this;
}

Archive::~Archive() {
    discard();
}

// Releases what the form owns: an OpenFile closes its descriptor, a TempCopy also deletes its
// file, and a Picked path owns nothing, so the player's file stays. Descriptors become -1 and the
// path is emptied, so a second call does nothing.
void Archive::discard() {
    if (auto* f = std::get_if<OpenFile>(&form_); f && f->fd >= 0) {
        close(f->fd);
        f->fd = -1;
    }
    if (auto* t = std::get_if<TempCopy>(&form_)) {
        if (t->fd >= 0) close(t->fd);
        t->fd = -1;
        if (!t->path.empty()) remove_quietly(t->path);
        t->path.clear();
    }
}

// Connects the real network, dialog and install functions. It sets neither unpack_dir nor
// cache_dir; while those are empty the platform's folders are used. Each call of `net` creates a
// new client, so every job has its own.
Reach default_reach() {
    Reach reach;
    reach.net = [] { return std::make_shared<gdrive::Http>(); };
    reach.pick = [] { return desktop_dialog(); };
    reach.base_dir = [] { return ka::install::base_dir(); };
    reach.allow_player_copy = [] { return ka::install::allow_player_copy(); };
    reach.player_copy_allowed = [] { return ka::install::player_copy_allowed(); };
    reach.problem = [] { return ka::install::problem(); };
    reach.manifest = [] { return ka::integrity::builtin(); };
    return reach;
}

// Sets a flag for the next tick(). Several requests before it count as one, and a request that
// finds something else under way is dropped, not queued. The two functions below work the same
// way.
void request() {
    REQUESTED.slot() = true;
}
void request_download() {
    DOWNLOAD_REQUESTED.slot() = true;
}
void request_repair() {
    REPAIR_REQUESTED.slot() = true;
}

bool busy() {
    return !idle();
}

// After the decision the state alone no longer tells, so the running job carries its own
// `automatic` mark.
bool automatic() {
    const Auto state = AUTO.slot();
    if (state == Auto::Checking || state == Auto::CheckingStaged) return true;
    if (const auto& job = JOB.slot(); job && job->automatic) return true;
    return snapshot_download_bytes() || snapshot_unpacking();
}

// Relies on the target worked out by the latest tick().
bool offered() {
    return TARGET.slot().has_value() || staged("MORVEK_SCENE_IMPORT");
}

// Says only that the folder is one a repair may touch. It does not look for damage or for an
// earlier failed repair; the callers test those.
bool repair_offered() {
    const auto install = REACH.slot().base_dir();
    return install && ka::game_import::repair_allowed(install, unpack_folder());
}

std::optional<std::string> download_failure() {
    if (staged("MORVEK_SCENE_DOWNLOAD_FAILED"))
        return error_text(Error::of(Error::Kind::DownloadFailed,
                                    std::string(i18n::tr("could not resolve the host"))));
    return DOWNLOAD_FAILURE.slot();
}

std::optional<Path> archive_file() {
    const Reach& reach = REACH.slot();
    const auto cache = reach.cache_dir ? *reach.cache_dir : platform::cache_dir();
    if (!cache) return std::nullopt;
    std::error_code ec;
    // A failure to create the folder is ignored here, and the path is returned all the same.
    std::filesystem::create_directories(*cache, ec);
    return *cache / "game-download.zip";
}

// While a saves move runs, the import is logged and dropped: `pending` dies on return, and its
// archive is released unless someone else holds a share.
void start(Pending pending) {
    if (saves_move::busy()) {
        diag::log(SAVES_WAIT);
        return;
    }
    Job job;
    // Name and size are read now because `pending` is moved into the worker below.
    job.name = pending.found.name;
    job.done = counter(0);
    job.total = counter(pending.found.size);
    job.label = "Update the game";
    auto started =
        spawn_job(job, "game-import",
                  [pending = std::move(pending), done = job.done, total = job.total,
                   unpack = unpack_folder()]() mutable -> Outcome {
                      const auto progress = store_into(done, total);
                      Outcome outcome = std::visit(
                          [&](const auto& form) -> Outcome {
                              using T = std::decay_t<decltype(form)>;
                              // A picked archive is read through what examine() found, the other
                              // forms through the descriptor they hold open.
                              if constexpr (std::is_same_v<T, Archive::Picked>) {
                                  return ka::game_import::import(pending.found, pending.dest,
                                                                 progress, unpack);
                              } else {
                                  return ka::game_import::import_file(
                                      form.fd, pending.found, pending.dest, progress, unpack);
                              }
                          },
                          pending.archive->form());
                      // Gives up the worker's share as soon as the import is over. If it was the
                      // last one, the descriptor is closed and a temporary copy deleted before the
                      // job is marked finished. This is why the lambda is mutable.
                      pending.archive.reset();
                      return outcome;
                  });
    if (!started) {
        MODAL.slot() =
            notice(i18n::fill(i18n::tr("The import cannot start: {e}."), {{"e", started.error()}}));
        return;
    }
    JOB.slot() = std::move(job);
}

// Does not look at idle() itself; tick() and start_auto() do so before calling.
void start_archive(gdrive::Archive archive, bool automatic) {
    const auto target = TARGET.slot();
    if (!target) {
        MODAL.slot() = notice(
            std::string(i18n::tr("Only the game in Morvek's own folder can be updated here.")));
        return;
    }
    const auto file = download_file();
    if (!file) return;
    // The size is taken before the archive is moved into the worker's capture.
    Job job = download_job("Loading the game", archive.size);
    job.automatic = automatic;
    auto net = REACH.slot().net();
    auto started = spawn_job(
        job, "game-download",
        [net, archive = std::move(archive), file = *file, dest = *target, progress = job.progress,
         done = job.done, total = job.total, unpack = unpack_folder()] {
            return download_and_import(*net, archive, file, dest, *progress, done, total, unpack);
        });
    if (!started) {
        DOWNLOAD_FAILURE.slot() = start_failed(started.error());
        return;
    }
    JOB.slot() = std::move(job);
}

void start_auto(gdrive::Archive archive) {
    // A download that names no digest could never be verified: it is not fetched.
    if (archive.sha256.empty()) {
        diag::log("game download: not started (no SHA-256 of " + archive.name + " is known)");
        REACH.slot().allow_player_copy();
        return;
    }
    // Needs both a folder to unpack into and nothing else under way. A refusal allows the player's
    // copy, which tick() notices by comparing the permission before and after decide().
    if (TARGET.slot() && idle()) {
        diag::log(fmt::format("game download: the catalog offers {} ({} bytes)", archive.name,
                              archive.size));
        start_archive(std::move(archive), true);
        return;
    }
    diag::log("game download: not started (no folder for it, or something runs)");
    REACH.slot().allow_player_copy();
}

Outcome download_and_import(gdrive::Net& net, const gdrive::Archive& archive, const Path& file,
                            const Path& dest, gdrive::Progress& progress, const Counter& done,
                            const Counter& total, const std::optional<Path>& unpack_dir) {
    // A failed or cancelled download returns before the clean-up below, so this function leaves
    // whatever is at `file` in place.
    if (auto failed = downloaded(net, archive, file, progress)) return base::err(*failed);
    progress.set_downloaded();
    Outcome outcome = [&]() -> Outcome {
        // The archive's own name is passed because the file on disk has the same fixed name for
        // every download.
        auto found = ka::game_import::examine(file, archive.name);
        if (!found) return base::err(found.error());
        return ka::game_import::import(*found, dest, store_into(done, total), unpack_dir);
    }();
    // Deleted whether or not the import worked; the inner lambda exists so that its early return
    // still reaches this line.
    remove_quietly(file);
    return outcome;
}

Outcome repair_from_archive(gdrive::Net& net, const ManifestSource& source, const Path& install,
                            const Path& file, gdrive::Progress& progress, const Counter& done,
                            const Counter& total) {
    auto manifest = source();
    if (!manifest) return base::err(Error::of(Error::Kind::ApplyFailed, manifest.error()));
    // Checked before anything is fetched: an install with no missing files finishes here without a
    // download.
    const auto missing = ka::integrity::missing_files(install, *manifest);
    if (missing.empty()) return Done::patched(0);
    // The counters hold files in a repair. With 3 files missing, total is 3 and done stays 0 until
    // the repair returns, then becomes 3 at once, also when it failed.
    total->store(missing.size());
    if (auto failed = downloaded(net, gdrive::game(), file, progress)) return base::err(*failed);
    progress.set_downloaded();
    auto repaired = ka::integrity::repair(install, *manifest, missing, file);
    Outcome outcome = [&]() -> Outcome {
        if (!repaired) return base::err(Error::of(Error::Kind::ApplyFailed, repaired.error()));
        // Runs only after a successful repair.
        ka::stored::compress_owned(install);
        return Done::patched(*repaired);
    }();
    done->store(missing.size());
    remove_quietly(file);
    return outcome;
}

// True only if this call is what opened the way to the player's copy. It is false once the
// automatic decision has begun, when an install is loaded, when our own folder can be repaired, or
// when allow_player_copy() returns true.
bool tool_opened(bool loaded) {
    if (AUTO.slot() != Auto::Undecided || loaded) return false;
    // A damaged own folder is the main menu's to repair, as at the game's start.
    const auto problem = REACH.slot().problem();
    if (repair_offered() && problem && std::holds_alternative<ka::install::MissingFiles>(*problem))
        return false;
    if (REACH.slot().allow_player_copy()) return false;
    diag::log("install: a tool opened before the game's first frame looks for the player's copy");
    return true;
}

// Returns whether the caller should load the install again. The target comes first because the
// picker, the download and the answer all read it. The request flags are cleared even when idle()
// refuses them.
bool tick(const std::optional<Path>& install, bool loaded) {
    // 1. The folder an import may replace.
    const auto unpack = unpack_folder();
    // With an install loaded, only one that target() accepts may be replaced; with none loaded,
    // the unpack folder itself is the goal.
    TARGET.slot() = loaded ? ka::game_import::target(install, unpack) : unpack;

    // 2. The picker.
    if (std::exchange(REQUESTED.slot(), false) && idle() && offered()) start_picker();

    // 3. A download.
    if (std::exchange(DOWNLOAD_REQUESTED.slot(), false) && idle()) {
        if (saves_move::busy()) {
            diag::log(SAVES_WAIT);
        } else {
            start_archive(gdrive::game(), false);
        }
    }

    // 4. A repair.
    if (std::exchange(REPAIR_REQUESTED.slot(), false) && idle()) {
        if (saves_move::busy()) {
            diag::log(SAVES_WAIT);
        } else if (repair_offered() && !REPAIR_FAILED.slot()) {
            start_repair();
        }
    }

    // 5. A finished job.
    bool reload = false;
    if (auto& job = JOB.slot(); job && job->finished->load()) {
        Job ended = std::move(*job);
        // Moving out of an optional leaves it engaged, so it is emptied explicitly, and before the
        // outcome is handled, so that the finished job no longer counts as running.
        job.reset();
        handle_finished(std::move(ended));
        // Also set after a failed or cancelled job.
        reload = true;
    }

    // 6. The automatic decision.
    const bool allowed_before = REACH.slot().player_copy_allowed();
    decide(loaded);
    // Catches a permission given inside decide(), which may make another install usable although
    // no job has ended.
    if (!allowed_before && REACH.slot().player_copy_allowed()) reload = true;

    // 7. The picker's answer.
    poll_picker();
    return reload;
}

}  // namespace ui::game_import
