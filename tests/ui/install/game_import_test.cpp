// The game import's frame driver with a scripted transport, file picker,
// catalogue and install record: which window or job each request leads to,
// the automatic download's branches and their log lines, and a real
// download over curl from a local HTTPS server.
#include "ui/install/game_import.h"

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ka/stored.h"
#include "net/http/sha256.h"
#include "runtime/i18n.h"
#include "support/https_server.h"
#include "support/support.h"
#include "ui/core/saves_move_busy.h"
#include "ui/install/launch.h"

namespace {
namespace game_import_ui_tests {

namespace fs = std::filesystem;
namespace gi = ui::game_import;
using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Gives the shell's status, 0 for success, with both outputs thrown away. The command is parsed by
// the shell, so callers quote their paths.
int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Answers every request from a function, by default a failure.
struct FakeNet : gdrive::Net {
    // Called from the job's worker thread, so whatever a case captures here has to be fit for use
    // from two threads and stay alive until the job has ended.
    std::function<base::Result<std::uint16_t, std::string>(const fs::path&,
                                                           const gdrive::IsCancelled&)>
        answer = [](const fs::path&, const gdrive::IsCancelled&) {
            return base::Result<std::uint16_t, std::string>(base::err(std::string("offline")));
        };
    // Atomic because the worker counts while the test's thread reads.
    std::atomic<int> calls{0};
    bool resumes() const override { return false; }
    base::Result<std::uint16_t, std::string> get(std::string_view, const fs::path& file,
                                                 std::uint64_t, bool, std::uint64_t,
                                                 const gdrive::OnBytes&,
                                                 const gdrive::IsCancelled& cancel) override {
        // Counted before the answer, so failed and cancelled requests count as well.
        ++calls;
        return answer(file, cancel);
    }
};

// A launch catalogue with only a game archive entry.
ui::launch::Outcome with_game(hub::GameRef game) {
    // A catalogue converts to the successful outcome; a failed fetch is written as base::err
    // instead, as TheAutomaticDecision does.
    hub::Catalog catalog;
    catalog.game = std::move(game);
    return catalog;
}

// Swaps the import's process-wide slots for fakes and puts the defaults back at the end. Its
// lambdas capture this, and the slots are shared, so two fixtures must not live at once.
struct Fixture {
    // Declared first, so it is destroyed last: the folder outlasts the members below it, and the
    // paths built from it can be initialised.
    TempDir tmp;
    fs::path unpack = tmp / "KA";
    std::shared_ptr<FakeNet> net = std::make_shared<FakeNet>();
    // Empty stands for a cancelled picker. The picker thread reads it without a lock, so it is set
    // before the request, or while hold_pick keeps that thread waiting.
    std::optional<fs::path> picked;
    // While set, the picker thread waits before it answers.
    std::atomic<bool> hold_pick{false};
    // What the faked base_dir, problem and permission calls answer. A case may change them between
    // frames, since the lambdas read the members at the time of the call.
    std::optional<fs::path> base;
    std::optional<ka::install::Problem> problem;
    bool allowed = false;
    int allow_calls = 0;
    // These variables steer the import, so they are cleared for the case, whatever the shell
    // running the tests has set. This also clears what a branch of TheAutomaticDecision put there
    // with setenv.
    EnvVar no_snapshot{"MORVEK_SNAPSHOT", std::nullopt};
    EnvVar no_ka_dir{"MORVEK_KA_DIR", std::nullopt};
    EnvVar no_scene{"MORVEK_SCENE_CATALOG", std::nullopt};
    EnvVar remote_hub{"MORVEK_HUB", std::nullopt};
    // The launch fetch's cells of this case; none is set until a case sets it.
    std::unique_ptr<ui::launch::Cells> cells = std::make_unique<ui::launch::Cells>();
    // Refers to the cells above, so it has to be declared after them; it then also goes before
    // they do.
    ui::launch::Scope scope{*cells};
    // Tells TheAutomaticDecision to leave the catalogue cell unset instead of filling in its
    // default failure.
    bool pending = false;

    Fixture() {
        // Starts from empty slots, so nothing an earlier case left behind, such as a window or a
        // request, reaches this one.
        reset();
        gi::Reach& r = gi::REACH.slot();
        r.net = [this] { return std::static_pointer_cast<gdrive::Net>(net); };
        r.pick = [this] {
            // The wait has a bound of 10000 sleeps of 1 ms, about ten seconds or more, so a case
            // that never lets go cannot hold the thread for good.
            for (int i = 0; hold_pick && i < 10000; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return gi::PickAnswer(picked);
        };
        r.unpack_dir = std::optional<fs::path>(unpack);
        r.cache_dir = std::optional<fs::path>(tmp / "cache");
        r.base_dir = [this] { return base; };
        r.allow_player_copy = [this] {
            ++allow_calls;
            // Gives the state from before the call: false the first time, true after that, unless
            // a case set the member itself.
            return std::exchange(allowed, true);
        };
        r.player_copy_allowed = [this] { return allowed; };
        r.problem = [this] { return problem; };
        // A default result is a success with an empty manifest: no file is listed, so a repair
        // finds nothing missing.
        r.manifest = [] { return base::Result<ka::integrity::Manifest, std::string>(); };
        // reset() leaves Undecided, with which the next tick would begin the automatic decision.
        // Most cases drive the import by hand, so it is marked as settled here; the automatic
        // cases set it back themselves.
        gi::AUTO.slot() = gi::Auto::Decided;
    }
    ~Fixture() {
        // Let a running worker end before its fakes go.
        if (auto& job = gi::JOB.slot()) {
            // The cancel comes before the join, or the join would wait for a fake transport that
            // answers on a cancel alone.
            if (job->progress) job->progress->cancel();
            job->handle.join();
        }
        reset();
        // The fakes hold a pointer to this fixture, so they must be out of the slot before it is
        // gone.
        gi::REACH.slot() = gi::default_reach();
    }
    // Runs at both ends of a fixture. A new slot that a tick can change belongs here too, or its
    // value leaks into the next case.
    static void reset() {
        gi::REQUESTED.slot() = false;
        gi::DOWNLOAD_REQUESTED.slot() = false;
        gi::REPAIR_REQUESTED.slot() = false;
        gi::REPAIR_FAILED.slot() = false;
        gi::DOWNLOAD_FAILURE.slot().reset();
        gi::JOB.slot().reset();
        gi::AUTO.slot() = gi::Auto::Undecided;
        gi::MODAL.slot().reset();
        gi::PICKER.slot().reset();
        gi::TARGET.slot().reset();
        ui::saves_move::STATE.slot() = ui::saves_move::Closed{};
    }

    // Zips `files` below a top folder "Game".
    fs::path zip(const std::string& name,
                 const std::vector<std::pair<std::string, std::string>>& files) {
        // A source folder per archive name keeps the files of whole() and patch() apart when one
        // case builds both.
        const fs::path src = tmp / ("src-" + name);
        for (const auto& [path, content] : files) write_file(src / "Game" / path, content);
        const fs::path out = tmp / name;
        // The cd makes the entries begin with "Game/" instead of the full temporary path. The
        // single quotes hold as long as the path has no single quote in it. The zip program has to
        // be installed.
        EXPECT_EQ(run("cd '" + src.string() + "' && zip -q -r '" + out.string() + "' Game"), 0);
        return out;
    }
    // Holds the units file and a picture besides a map, where patch() has a map alone; that
    // difference is what makes one a game and the other a patch. The 4000 equal bytes compress
    // well, and the real download finds x.ugs stored as an .lz4 file.
    fs::path whole() {
        return zip("game.zip", {{"Maps_Rus/a.KAm", "map"},
                                {"Rus_Units.ini", "units"},
                                {"Pics/x.ugs", std::string(4000, 'p')}});
    }
    fs::path patch() { return zip("patch.zip", {{"Maps_Rus/p.KAm", "patch map"}}); }

    // Frames until `done` holds (at most 20 s); the returns of `tick`.
    template <class F>
    std::vector<bool> frames_until(F done, const std::optional<fs::path>& install = {},
                                   bool loaded = false) {
        std::vector<bool> out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // `done` is asked once a frame: a state it saw (a short-lived curl
        // child) may be gone by a second look.
        bool held = false;
        // The condition is asked before the tick, so a condition that holds at once gives an empty
        // list. Otherwise the last entry is the return of the tick after which it held.
        while (!(held = done()) && std::chrono::steady_clock::now() < end) {
            out.push_back(gi::tick(install, loaded));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A timeout ends the loop with the last answer still false, so it fails here instead of
        // hanging the test.
        EXPECT_TRUE(held);
        return out;
    }
    // Picks `path` through the picker thread and frames until it is handled.
    void pick(const fs::path& path, const std::optional<fs::path>& install = {},
              bool loaded = false) {
        picked = path;
        // Holding the thread back guarantees that the picker is still open when the assertion
        // below looks at it.
        hold_pick = true;
        gi::request();
        // The request is made with no install. The install and loaded arguments go to the later
        // frames, the ones that handle the answer.
        gi::tick({}, false);
        ASSERT_TRUE(gi::PICKER.slot().has_value());
        hold_pick = false;
        frames_until([] { return !gi::PICKER.slot().has_value(); }, install, loaded);
    }
};

// Empty when no window is open, when the window is no notice, and when the notice has any number
// of lines but one. Comparing the result with a text therefore checks all three at once.
std::optional<std::string> notice_line() {
    const auto& modal = gi::MODAL.slot();
    if (!modal) return std::nullopt;
    const auto* n = std::get_if<gi::Notice>(&*modal);
    if (!n || n->lines.size() != 1) return std::nullopt;
    return n->lines[0];
}

// A plain function, so that it can be handed to frames_until as the condition for a finished job.
bool job_gone() {
    return !gi::JOB.slot().has_value();
}

// The same picker leads to four ends, depending on the archive and on whether the KA folder
// exists. The steps build on each other: the import in the second creates the folder that makes
// the third ask first.
TEST(GameImportJobs, PickedArchivesLeadToANoticeAConfirmationOrAnImport) {
    Fixture f;
    // A patch without a game.
    f.pick(f.patch());
    EXPECT_EQ(notice_line(),
              "A patch goes over the game, and there is no game yet: import the whole game "
              "archive first.");
    EXPECT_TRUE(job_gone());
    // With the picker and the job both gone, the open notice is enough to keep the import busy.
    EXPECT_TRUE(gi::busy());

    // A whole game into the missing folder starts at once and ends in a notice.
    gi::MODAL.slot().reset();
    f.pick(f.whole());
    // No tick runs between the end of pick and this look, so even a very quick worker still has
    // its job in the slot.
    ASSERT_FALSE(job_gone());
    EXPECT_EQ(std::string(gi::JOB.slot()->label), "Update the game");
    const auto returns = f.frames_until(job_gone);
    ASSERT_FALSE(returns.empty());
    // The frame that finishes the import returns true, which asks the caller to load the install
    // again.
    EXPECT_TRUE(returns.back());
    EXPECT_EQ(notice_line(), "The game is updated: «game.zip». The saves stay.");
    // The archive's top folder is dropped on the way: Game/Rus_Units.ini arrives as
    // KA/Rus_Units.ini.
    EXPECT_EQ(read_file(f.unpack / "Rus_Units.ini"), "units");
    EXPECT_TRUE(fs::exists(f.tmp / "game.zip"));  // a picked archive is never deleted

    // Over the existing folder: the confirmation first.
    gi::MODAL.slot().reset();
    f.pick(f.tmp / "game.zip");
    ASSERT_TRUE(gi::MODAL.slot().has_value());
    ASSERT_TRUE(std::holds_alternative<gi::Confirm>(*gi::MODAL.slot()));
    // The confirmation carries the prepared import with its target, and no job starts while it is
    // open.
    EXPECT_EQ(std::get<gi::Confirm>(*gi::MODAL.slot()).pending.dest, f.unpack);
    EXPECT_TRUE(job_gone());

    // Something else than an archive.
    gi::MODAL.slot().reset();
    write_file(f.tmp / "notes.txt", "hello");
    f.pick(f.tmp / "notes.txt");
    EXPECT_EQ(notice_line(), "The archive cannot be read: not a 7z or zip archive.");
}

TEST(GameImportJobs, OnlyTheOwnFolderCanBeUpdated) {
    Fixture f;
    const fs::path own = f.tmp / "Elsewhere";
    fs::create_directories(own);
    f.picked = f.whole();
    gi::request();
    gi::tick({}, false);
    // The picker was opened with no install, and the player's own one is loaded by the time the
    // answer comes. The refusal shows that the install is checked when the answer is handled, too.
    f.frames_until([] { return !gi::PICKER.slot().has_value(); }, own, true);
    EXPECT_EQ(notice_line(), "Only the game in Morvek's own folder can be updated here.");
    EXPECT_FALSE(gi::offered());

    // With the player's install loaded no picker opens at all.
    gi::MODAL.slot().reset();
    gi::request();
    gi::tick(own, true);
    // Here the install is loaded in the frame of the request itself, so the request ends before a
    // picker thread starts.
    EXPECT_FALSE(gi::PICKER.slot().has_value());

    // A cancelled picker leaves nothing.
    f.picked.reset();
    gi::request();
    gi::tick({}, false);
    f.frames_until([] { return !gi::PICKER.slot().has_value(); });
    // An empty answer is no error: it opens neither a notice nor a confirmation.
    EXPECT_FALSE(gi::MODAL.slot().has_value());
}

// Tries the three ways into a job while the saves move is open: a requested download, a requested
// repair and a direct start. Each has to be turned away on its own, hence one log line for each.
TEST(GameImportJobs, TheSavesMoveHoldsEveryStartBack) {
    Fixture f;
    ui::saves_move::STATE.slot() = ui::saves_move::Picking{};
    testing::internal::CaptureStderr();
    gi::request_download();
    gi::tick({}, false);
    // The repair needs a base folder, so one is given; otherwise the request could be dropped for
    // lack of a folder and not because of the saves move.
    f.base = f.unpack;
    fs::create_directories(f.unpack);
    gi::request_repair();
    gi::tick({}, false);
    gi::TARGET.slot() = f.unpack;
    gi::start(gi::Pending{{}, f.unpack, std::make_shared<gi::Archive>(gi::Archive::Picked{})});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(job_gone());
    // A start that was held back is not reported to the player as a failed download.
    EXPECT_FALSE(gi::DOWNLOAD_FAILURE.slot().has_value());
    std::size_t waits = 0;
    // Stepping on by one after a hit keeps find from returning the same place again, so the loop
    // counts separate log lines.
    for (std::size_t at = 0; (at = log.find("saves move: the start waits until the folder is read",
                                            at)) != std::string::npos;
         ++at)
        ++waits;
    EXPECT_EQ(waits, 3u);
    EXPECT_EQ(f.net->calls, 0);
}

TEST(GameImportJobs, DownloadsFailCancelAndIgnoreASecondRequest) {
    Fixture f;
    // The transport's failures reach DOWNLOAD_FAILURE in words; the worker
    // waits until the running job has been looked at.
    std::atomic<bool> go{false};
    f.net->answer = [&](const fs::path&, const gdrive::IsCancelled& cancel) {
        while (!go && !cancel()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return base::Result<std::uint16_t, std::string>(base::err(std::string("stalled")));
    };
    gi::request_download();
    gi::tick({}, false);
    ASSERT_FALSE(job_gone());
    // The size is known from the archive's description before a byte has arrived, so the progress
    // has a total from the first frame.
    EXPECT_EQ(gi::JOB.slot()->size, gdrive::game().size);
    EXPECT_EQ(std::string(gi::JOB.slot()->label), "Loading the game");
    go = true;
    f.frames_until(job_gone);
    // The transport's bare "stalled" becomes a full sentence with advice. A reason without such a
    // sentence, like "offline" in the repair case, is put after "Download failed:" as it is.
    EXPECT_EQ(gi::download_failure(),
              "The download stopped: no data for 30 seconds. Check the internet or try a VPN, or "
              "install the game from the archive by hand.");
    // A failed download is told through download_failure() and not through a window, so the modal
    // slot stays empty.
    EXPECT_FALSE(gi::MODAL.slot().has_value());

    // A cancel shows nothing; the frame that handles it asks for a reload.
    std::atomic<bool> entered{false};
    // Replaced after the first job has left its slot, so no worker is calling the old function at
    // that moment.
    f.net->answer = [&](const fs::path&, const gdrive::IsCancelled& cancel) {
        entered = true;
        while (!cancel()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return base::Result<std::uint16_t, std::string>(base::err(std::string("cancelled")));
    };
    gi::request_download();
    gi::tick({}, false);
    ASSERT_FALSE(job_gone());
    EXPECT_FALSE(gi::DOWNLOAD_FAILURE.slot().has_value());  // cleared by the start
    // Waits until the worker is inside the transport. The cancel then meets a running request, and
    // the count of calls below is sure to include it.
    f.frames_until([&] { return entered.load(); });
    gi::request_download();  // ignored: a job runs
    gi::tick({}, false);
    gi::JOB.slot()->progress->cancel();
    const auto returns = f.frames_until(job_gone);
    // A cancelled job also returns true from its last frame, though it leaves neither a window nor
    // a failure text.
    EXPECT_TRUE(returns.back());
    EXPECT_FALSE(gi::MODAL.slot().has_value());
    EXPECT_FALSE(gi::DOWNLOAD_FAILURE.slot().has_value());
    // One call for the stalled download and one for the cancelled one; the request made while a
    // job ran added none.
    EXPECT_EQ(f.net->calls, 2);  // one per started download
    // The ignored request is used up and not kept, so no download begins by itself once the
    // running job ends.
    EXPECT_FALSE(gi::DOWNLOAD_REQUESTED.slot());

    // No cache folder: the download cannot start.
    gi::REACH.slot().cache_dir = std::optional<fs::path>();
    gi::request_download();
    gi::tick({}, false);
    EXPECT_TRUE(job_gone());
    EXPECT_EQ(gi::download_failure(), "The download cannot start: no folder for it.");
}

TEST(GameImportJobs, Repairs) {
    Fixture f;
    f.base = f.unpack;
    write_file(f.unpack / "a.txt", "abc");
    write_file(f.unpack / "c.txt", "abc");
    // The marker file is what shows the folder to be Morvek's own, and it is in place before
    // repair_offered() is asked.
    write_file(f.unpack / ".morvek-owned", std::string(ka::stored::OWNED_MARKER_TEXT));
    ASSERT_TRUE(gi::repair_offered());

    // Nothing missing: restored 0 files, nothing downloaded. The worker
    // waits until the running job has been looked at.
    std::atomic<bool> go{false};
    // This function runs on the worker, so holding it back keeps the job in its slot for the
    // checks below. The bound on the wait lets the worker end even if go is never set.
    gi::REACH.slot().manifest = [&go] {
        for (int i = 0; !go && i < 10000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return base::Result<ka::integrity::Manifest, std::string>();
    };
    gi::request_repair();
    gi::tick({}, false);
    ASSERT_FALSE(job_gone());
    EXPECT_TRUE(gi::JOB.slot()->repair);
    go = true;
    f.frames_until(job_gone);
    EXPECT_EQ(notice_line(), "The game files are restored: 0 files.");
    // With nothing missing, the repair ends without touching the network.
    EXPECT_EQ(f.net->calls, 0);

    // A file missing and the download failing: no repair is offered again.
    gi::MODAL.slot().reset();
    gi::REACH.slot().manifest = [] {
        ka::integrity::Manifest m;
        // a.txt and c.txt are on disk with the 3 bytes listed here, while b.txt is absent. That
        // gap sends the repair to the network, where the fake answers "offline".
        m.files = {{"a.txt", 3, update::sha256_hex({})},
                   {"b.txt", 5, update::sha256_hex({})},
                   {"c.txt", 3, update::sha256_hex({})}};
        return base::Result<ka::integrity::Manifest, std::string>(m);
    };
    gi::request_repair();
    gi::tick({}, false);
    f.frames_until(job_gone);
    EXPECT_TRUE(gi::REPAIR_FAILED.slot());
    EXPECT_EQ(gi::download_failure(), "Download failed: offline.");
    // The first repair made no call, so this one belongs to the second.
    EXPECT_EQ(f.net->calls, 1);
    // The failed repair has set REPAIR_FAILED, and a new request is then dropped without a job.
    // This keeps a failing repair from being started over and over.
    gi::request_repair();
    gi::tick({}, false);
    EXPECT_TRUE(job_gone());

    // Without an install folder.
    gi::REPAIR_FAILED.slot() = false;
    // The flag is cleared first, so that the missing folder alone explains why no repair is
    // offered.
    f.base.reset();
    EXPECT_FALSE(gi::repair_offered());
}

// One row of TheAutomaticDecision: what is prepared, and what has to hold after two ticks.
struct Branch {
    const char* name;
    // Runs after the fixture's constructor and before the first tick, so it can override the
    // cleared environment and the default answers.
    std::function<void(Fixture&)> setup;
    bool loaded;
    // Pieces that must occur somewhere in the log. Other log lines do not fail the row, and an
    // empty list checks nothing of the log.
    std::vector<std::string> lines;
    gi::Auto after;
    // How often the player's own copy was asked for. It is 1 where the decision ends without a
    // download, and 0 where an install is loaded, a repair is offered, a job starts or the check
    // goes on.
    int allow_calls;
};

TEST(GameImportJobs, TheAutomaticDecision) {
    const std::vector<Branch> branches{
        {"loaded",
         [](Fixture&) {},
         true,
         {"game download: no start, a usable install is loaded"},
         gi::Auto::Decided,
         0},
        {"by hand",
         [](Fixture&) { setenv("MORVEK_KA_DIR", "/somewhere", 1); },
         false,
         {"game download: no start (the folder is set by hand (MORVEK_KA_DIR))"},
         gi::Auto::Decided,
         1},
        {"snapshot",
         [](Fixture&) { setenv("MORVEK_SNAPSHOT", "1", 1); },
         false,
         {"game download: no start (a snapshot run)"},
         gi::Auto::Decided,
         1},
        {"staged",
         [](Fixture&) {
             // The row above sets the same snapshot variable and ends as Decided. The staged scene
             // set next to it takes precedence, so the state stays at CheckingStaged and no copy
             // is looked for.
             setenv("MORVEK_SNAPSHOT", "1", 1);
             setenv("MORVEK_SCENE_CATALOG", "checking", 1);
         },
         false,
         {},
         gi::Auto::CheckingStaged,
         0},
        {"damaged",
         [](Fixture& f) {
             // A folder with the owned marker and missing files is a case for repair, so the
             // decision neither downloads nor asks for the player's copy.
             f.base = f.unpack;
             write_file(f.unpack / ".morvek-owned", std::string(ka::stored::OWNED_MARKER_TEXT));
             f.problem = ka::install::MissingFiles{};
         },
         false,
         {"game download: no start, Morvek's own folder is damaged (the repair is offered)"},
         gi::Auto::Decided,
         0},
        {"catalog pending",
         [](Fixture& f) { f.pending = true; },
         false,
         {"game download: no usable install loaded, checking the hub's catalog"},
         gi::Auto::Checking,
         0},
        {"fetch never started",
         [](Fixture& f) {
             // The cell stays unset as in the row above, but the fetch is marked as over. The
             // decision must not wait for an outcome that cannot come, so it goes on without the
             // catalogue.
             f.pending = true;
             f.cells->SETTLED = true;
         },
         false,
         {"game download: catalog not read (the fetch did not run)"},
         gi::Auto::Decided,
         gdrive::game().sha256.empty() ? 1 : 0},
        {"folder hub",
         [](Fixture&) { setenv("MORVEK_HUB", "/srv/hub", 1); },
         false,
         {"game download: no usable install loaded, checking the hub's catalog",
          "game download: catalog not read (no catalog fetch yet)",
          "game download: a folder hub offers no download"},
         gi::Auto::Decided,
         1},
        // The build names the archive's digest or not; without one nothing is fetched.
        gdrive::game().sha256.empty()
            ? Branch{"built-in archive",
                     [](Fixture&) {},
                     false,
                     {"game download: catalog not read (no catalog fetch yet)",
                      "game download: not started (no SHA-256 of kovendar-ages-hu.zip is known)"},
                     gi::Auto::Decided,
                     1}
            : Branch{"built-in archive",
                     [](Fixture&) {},
                     false,
                     {"game download: catalog not read (no catalog fetch yet)",
                      "game download: the catalog offers kovendar-ages-hu.zip (44619982 bytes)"},
                     gi::Auto::Decided,
                     0},
        {"catalog without a digest",
         [](Fixture& f) {
             // The expected line names hub-game.zip, which shows that the hub's entry was taken up
             // and then refused, and not the built-in archive.
             f.cells->CATALOG.set(
                 with_game({"https://hub/game.zip", {}, 1234, "", "hub-game.zip"}));
         },
         false,
         {"game download: not started (no SHA-256 of hub-game.zip is known)"},
         gi::Auto::Decided,
         1},
    };
    for (const Branch& b : branches) {
        // A fresh fixture for each row clears the variables and slots that the row before it
        // changed.
        Fixture f;
        // The constructor leaves Decided, which would make each row pass through tick without a
        // decision.
        gi::AUTO.slot() = gi::Auto::Undecided;
        b.setup(f);
        // Rows that neither wait nor bring a catalogue get a failed fetch. Without an outcome in
        // the cell they would stay at Checking.
        if (!f.pending && !f.cells->CATALOG.is_set())
            f.cells->CATALOG.set(base::err(std::string("no catalog fetch yet")));
        testing::internal::CaptureStderr();
        // Two ticks, because a decision may take two: the folder hub row logs the check of the
        // catalogue first and its result after that. The second tick also shows that a settled
        // decision does not ask for the player's copy again.
        gi::tick(b.loaded ? std::optional<fs::path>(f.tmp / "Own") : std::nullopt, b.loaded);
        gi::tick(b.loaded ? std::optional<fs::path>(f.tmp / "Own") : std::nullopt, b.loaded);
        const std::string log = testing::internal::GetCapturedStderr();
        for (const auto& line : b.lines)
            EXPECT_NE(log.find(line), std::string::npos) << b.name << ": " << line << "\n" << log;
        EXPECT_EQ(gi::AUTO.slot(), b.after) << b.name;
        EXPECT_EQ(f.allow_calls, b.allow_calls) << b.name;
        // automatic() holds until the decision is made and also while its job runs. The built-in
        // archive with a known digest is the second kind: Decided, but with an automatic job in
        // the slot.
        EXPECT_EQ(gi::automatic(),
                  b.after != gi::Auto::Decided || (gi::JOB.slot() && gi::JOB.slot()->automatic))
            << b.name;
    }
}

TEST(GameImportJobs, TheCatalogEntryIsUsedOnlyWhenEveryAddressIsHttps) {
    for (const bool https : {true, false}) {
        Fixture f;
        // Starts in the middle of the decision, at the point where a tick reads the catalogue's
        // outcome.
        gi::AUTO.slot() = gi::Auto::Checking;
        // The main address is https in both rounds and only the mirror differs, so a single plain
        // http address is enough to turn the whole entry down.
        f.cells->CATALOG.set(with_game({"https://hub/game.zip",
                                        {https ? "https://mirror/game.zip" : "http://mirror/g.zip"},
                                        1234,
                                        std::string(64, 'a'),
                                        "hub-game.zip"}));
        testing::internal::CaptureStderr();
        gi::tick({}, false);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("game download: catalog read, game in it: yes"), std::string::npos);
        if (!https && gdrive::game().sha256.empty()) {
            // The built-in archive names no digest in this build: nothing is fetched.
            EXPECT_TRUE(job_gone());
            EXPECT_EQ(f.allow_calls, 1);
            continue;
        }
        ASSERT_FALSE(job_gone());
        EXPECT_TRUE(gi::JOB.slot()->automatic);
        // The size tells which archive was chosen: 1234 is the hub's entry, any other the built-in
        // one.
        EXPECT_EQ(gi::JOB.slot()->size, https ? 1234u : gdrive::game().size);
        // The automatic download fails: the player's own copy is looked for.
        const auto returns = f.frames_until(job_gone);
        EXPECT_TRUE(returns.back());
        // The copy is looked for once, in the course of the failed automatic download, and the
        // failure text is still kept for the player.
        EXPECT_EQ(f.allow_calls, 1);
        EXPECT_EQ(gi::download_failure(), "Download failed: offline.");
    }
}

// curl processes whose parent is this process.
int curl_children() {
    int n = 0;
    DIR* proc = opendir("/proc");
    // Without a /proc to read, the count is 0.
    if (!proc) return 0;
    while (dirent* e = readdir(proc)) {
        // Entries that are no processes fail to open or to parse, and the condition below skips
        // them.
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string pid, comm, state;
        long ppid = 0;
        // Splitting at spaces is enough here, since the name searched for has none; a name with a
        // space shifts the fields but cannot equal "(curl)". The state is read but not tested, so
        // a child that has ended and was not yet reaped counts too.
        if (stat >> pid >> comm >> state >> ppid && ppid == getpid() && comm == "(curl)") ++n;
    }
    closedir(proc);
    return n;
}

TEST(GameImportJobs, ARealDownloadIsVerifiedAndImported) {
    test_https::Server server;
    ASSERT_TRUE(server.up());
    Fixture f;
    // Replaces the fake with the real transport, so f.net->calls says nothing in this case.
    gi::REACH.slot().net = [] { return std::make_shared<gdrive::Http>(); };
    const fs::path zip = f.whole();
    fs::copy_file(zip, server.root() / "game.zip");
    const std::string bytes = read_file(zip);
    // Size and digest are taken from the very file the server hands out, so the check of the
    // download has to succeed.
    const auto archive = gdrive::Archive::at_urls({server.url("/game.zip")}, bytes.size(),
                                                  *update::sha256_file(zip), "game.zip");
    gi::tick({}, false);
    gi::start_archive(archive, false);
    ASSERT_FALSE(job_gone());
    // Shares the progress, since the slot is emptied with the end of the job and the byte count is
    // read after that.
    auto progress = gi::JOB.slot()->progress;
    const auto returns = f.frames_until(job_gone);
    EXPECT_TRUE(returns.back());
    EXPECT_TRUE(progress->downloaded());
    EXPECT_EQ(progress->bytes(), bytes.size());
    // A download is named by the game's title, where a picked archive is named by its file.
    EXPECT_EQ(notice_line(), "The game is updated: «Kovendar Ages». The saves stay.");
    // The archive holds no such file, so the import itself wrote the marker.
    EXPECT_EQ(read_file(f.unpack / ".morvek-owned"), ka::stored::OWNED_MARKER_TEXT);
    EXPECT_TRUE(fs::exists(f.unpack / "Pics" / "x.ugs.lz4"));
    // The downloaded archive is gone after the import, unlike a picked one, which belongs to the
    // player.
    EXPECT_FALSE(fs::exists(f.tmp / "cache" / "game-download.zip"));

    // A cancel against a slow server leaves no curl behind.
    gi::MODAL.slot().reset();
    gi::start_archive(
        gdrive::Archive::at_urls({server.url("/slow")}, 100000, std::string(64, '0'), "slow.zip"),
        false);
    ASSERT_FALSE(job_gone());
    auto slow = gi::JOB.slot()->progress;
    // The cancel is meant for a running curl, so the test waits until the child can be seen. The
    // pause after it gives the request time to get under way.
    f.frames_until([&] { return curl_children() > 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    slow->cancel();
    f.frames_until(job_gone);
    // Asked right after the job has left its slot: by then the child must have ended and been
    // reaped, as a zombie would still be counted.
    EXPECT_EQ(curl_children(), 0);
    EXPECT_FALSE(gi::MODAL.slot().has_value());
    EXPECT_FALSE(gi::DOWNLOAD_FAILURE.slot().has_value());
}

TEST(GameImportTexts, ProgressLinesAndStagedScenes) {
    // A megabyte is 1048576 bytes here: 10485760 gives 10.0 and 43000000 gives 41.0. The share is
    // 24.38 percent and is cut to 24.
    EXPECT_EQ(gi::download_line(10'485'760, 43'000'000),
              "Downloading the game: 10.0 / 41.0 MB, 24%.");
    // A total of zero gives 0% instead of a division by zero.
    EXPECT_EQ(gi::download_line(5, 0), "Downloading the game: 0.0 / 0.0 MB, 0%.");
    EXPECT_EQ(gi::unpack_line(50, 200), "Unpacking… 25%");
    // 300 of 200 would be 150 percent; the result is capped at 100.
    EXPECT_EQ(gi::percent(300, 200), 100u);

    using E = ka::game_import::Error;
    // The capital letter matters: this text is passed on unchanged, while the transport's own
    // "stalled" is replaced by a sentence.
    EXPECT_EQ(gi::error_text(E::of(E::Kind::DownloadFailed, "Stalled")),
              "Download failed: Stalled.");
    EXPECT_EQ(gi::error_text(E::of(E::Kind::Cancelled)), "The download was cancelled.");
    // For this kind the words come from the nested unpack error, which also brings the folder's
    // path.
    E no_room = E::of(E::Kind::Unpack);
    no_room.unpack = ka::unpack::UnpackError::no_room("/games/KA");
    EXPECT_EQ(gi::error_text(no_room),
              "Could not unpack: no room or no access to the folder /games/KA");
    {
        // The override is process-wide, so it is reset at the end of the block; the tests after it
        // expect English.
        i18n::OVERRIDE.slot() = i18n::Lang::Ru;
        EXPECT_NE(gi::error_text(E::of(E::Kind::NoAddress)),
                  "The game could not be downloaded from any address. Check the internet or try "
                  "a VPN, or install the game from an archive by hand.");
        EXPECT_NE(gi::download_line(1, 2), "Downloading the game: 0.0 / 0.0 MB, 50%.");
        // A picked pipe's reason reads in Russian too.
        EXPECT_EQ(gi::error_text(E::of(E::Kind::Unreadable, "not a regular file")),
                  "Не удаётся прочитать архив: это не обычный файл.");
        i18n::OVERRIDE.slot().reset();
    }

    struct Staged {
        const char* value;
        std::optional<std::uint64_t> pct;
    };
    // A leading plus is read and 150 is capped at 100, while -3 gives no value at all instead of
    // 0.
    for (const Staged& s : {Staged{"+5", 5}, Staged{"150", 100}, Staged{"-3", std::nullopt},
                            Staged{"ab", std::nullopt}, Staged{"", std::nullopt}}) {
        EnvVar snapshot("MORVEK_SNAPSHOT", "1");
        EnvVar scene("MORVEK_SCENE_UNPACKING", s.value);
        EXPECT_EQ(gi::snapshot_unpacking(), s.pct) << s.value;
    }
    // The scene holds a valid number this time, so the missing snapshot variable alone explains
    // the empty result.
    EnvVar no_snapshot("MORVEK_SNAPSHOT", std::nullopt);
    EnvVar scene("MORVEK_SCENE_UNPACKING", "50");
    EXPECT_EQ(gi::snapshot_unpacking(), std::nullopt);
}

// On a Russian screen the staged failure scene and the download's own
// reasons read in Russian, with no English word left in them.
TEST(GameImportTexts, RussianFailuresHoldNoEnglish) {
    // Looks for ASCII letters. Cyrillic letters in UTF-8 consist of bytes outside ASCII, so
    // Russian text never matches.
    const auto latin = [](std::string_view text) {
        return std::any_of(text.begin(), text.end(),
                           [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    };
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    {
        // The two variables stage the failure, so the text appears without a job or a transport.
        EnvVar snapshot("MORVEK_SNAPSHOT", "1");
        EnvVar scene("MORVEK_SCENE_DOWNLOAD_FAILED", "1");
        const auto shown = gi::download_failure();
        ASSERT_TRUE(shown);
        EXPECT_FALSE(latin(*shown)) << *shown;
    }
    using E = ka::game_import::Error;
    // Each reason is translated first and then placed in the error's sentence. If either
    // translation were missing, its English letters would be found.
    for (std::string_view why :
         {"the server did not give the file", "the archive on the server changed"}) {
        const std::string shown =
            gi::error_text(E::of(E::Kind::DownloadFailed, std::string(i18n::tr(why))));
        EXPECT_FALSE(latin(shown)) << shown;
    }
    i18n::OVERRIDE.slot().reset();
}

TEST(GameImportJobs, ATemporaryCopyGoesWithItsArchive) {
    TempDir tmp;
    write_file(tmp / "copy.zip", "x");
    {
        gi::Archive held(gi::Archive::TempCopy{-1, tmp / "copy.zip"});
        // The file has to outlive the move and be removed once the block ends, so ownership passes
        // to the new object and the move itself deletes nothing.
        gi::Archive moved(std::move(held));
        EXPECT_TRUE(fs::exists(tmp / "copy.zip"));
    }
    EXPECT_FALSE(fs::exists(tmp / "copy.zip"));
}

}  // namespace game_import_ui_tests
}  // namespace
