// Cloud saves in the program: a real offscreen start to the main menu whose
// remote configuration's kept copy names the stateful loopback cloud as the
// API and allows the cloud, with a temporary configuration folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../cloud/fake_local.h"
#include "../menu/menu_art_fixture.h"
#include "../shell/forget_window.h"
#include "../shell/task_fixture.h"
#include "cloud/account.h"
#include "cloud/worker.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "net/remote_config/config.h"
#include "net/server_status/status.h"
#include "rules/save/folders.h"
#include "rules/save/store_helpers.h"
#include "runtime/i18n.h"
#include "settings/settings.h"
#include "support/cloud_server.h"
#include "support/support.h"
#include "telemetry/hub.h"
#include "ui/bench/run.h"
#include "ui/cloud/store.h"
#include "ui/core/saves_move_busy.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/install/game_import.h"
#include "ui/shell/app/app.h"
#include "ui/shell/exit.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace cloud_program_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
namespace store = ui::cloud_store;

// Parentheses matter here: they give 64 times the letter c, while braces would make a string of
// two characters.
const std::string KEY(64, 'c');

// Runs the whole program against a loopback server with folders of its own. The environment
// variables are set while the fixture is constructed, SetUp then writes the files the program
// reads at its start, and each test creates its Task after that. Much of the state touched is
// process-wide, so TearDown has to put it back for the next test.
class CloudProgram : public ::testing::Test {
  protected:
    // An ASSERT that fails here skips the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(server.up());
        menu_art::write(dir / "art", true);
        write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        write_file(dir / "saves" / "audio.json", "{}");
        // The parent of the cloud folder is config/morvek, so the copy lands in
        // config/morvek/cache/remote-config.json. It has to exist before the task starts, and it
        // takes the server's address, which is why the server must be up first.
        write_file(cloud_dir().parent_path() / "cache" / "remote-config.json",
                   R"({"schema":1,"cloud":true,"api":[")" + server.url("") + R"("]})");
        ASSERT_TRUE(gfx_test::open_test_window(1280, 800));
        sharp_test::reset_context();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
    }
    void TearDown() override {
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui::saves_move::STATE.slot() = ui::saves_move::Closed{};
        // The first flag holds writes back for a performance test, the second for a saves move. A
        // test that stopped early may have left either one set.
        store::set_held(false, false);
        ui_test::forget_window();
        gfx::close_window();
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
        remote_config::testing::reset();
        // Stalled answers go out before the worker, started once a process
        // otherwise, is stopped for the next test's start.
        server.release();
        store::stop();
    }
    fs::path cloud_dir() const { return dir / "config" / "morvek" / "cloud"; }
    // Answers one variable with the art folder written in SetUp and passes other names to the
    // quiet hooks' own lookup. The lambda captures copies, because it outlives this function's
    // locals.
    ui::TaskHooks hooks() {
        ui::TaskHooks h = ui_test::quiet_hooks();
        const auto real = h.env;
        const std::string art = (dir / "art").string();
        h.env = [real, art](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "MORVEK_MENU_ART_DIR") return art;
            return real(name);
        };
        return h;
    }
    // Frames until `done` holds, at most about 20 seconds.
    template <class F>
    static bool frames_until(ui::Task& task, F done) {
        // The frame comes before the check, so at least one frame runs even if `done` holds
        // already. False means either that the task ended or that the time ran out. The sleep
        // gives the worker thread time between frames.
        for (int i = 0; i < 2000; ++i) {
            if (!task.frame()) return false;
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // `terminate` does nothing here, so `exit_with` returns and the test can look at what reached
    // the server and the disk.
    static ui::ExitHooks quiet_exit() {
        ui::ExitHooks h;
        h.log = [](std::string_view) {};
        h.step = [](std::string_view) {};
        h.profiling = [] { return false; };
        h.terminate = [](int) {};
        return h;
    }

    // The order of these members matters: the variables below are built from `dir`, so it has to
    // be declared before them, and they are destroyed before it.
    test_cloud::Server server;
    TempDir dir;
    EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    EnvVar config{"XDG_CONFIG_HOME", (dir / "config").string()};
    EnvVar hub{"MORVEK_HUB_DIR", (dir / "hub").string()};
    EnvVar no_telemetry{"MORVEK_TELEMETRY", "off"};
};

// No key is stored beforehand, so the store is active but has no account and must stay silent. The
// first request after `turn_on` has to be the creation of the account, and the key it yields is
// read back from the disk and not just from memory.
TEST_F(CloudProgram, TurningOnAFreshFolderCreatesTheAccount) {
    server.set({});
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ASSERT_TRUE(task.frame());
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    EXPECT_TRUE(store::active());
    EXPECT_FALSE(store::has_account());
    EXPECT_TRUE(server.requests().empty()) << "no sync without an account";
    store::turn_on();
    ASSERT_TRUE(frames_until(task, [] { return store::has_account(); }));
    const auto key = cloud::account::load_key(cloud_dir());
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 64u);
    EXPECT_TRUE(store::on());
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().front().method + " " + server.requests().front().path,
              "POST /v1/account");
}

TEST_F(CloudProgram, TheStartSyncsAndPulledValuesReachTheGame) {
    ASSERT_TRUE(cloud::account::store_key(cloud_dir(), KEY));
    // 100000 seconds is a little under 28 hours ahead, so the cloud's stamps are newer than
    // anything this device writes during the test.
    const std::uint64_t later = telemetry::now_secs() + 100000;
    test_cloud::State state;
    state.settings = morvek_wire::cloud::SyncedSettings{};
    // Values are kept as JSON text, so a string carries its own quotes inside the C++ string while
    // a number such as 2.5 has none.
    state.settings->values["language"] = {"\"ru\"", later};
    state.settings->values["walk_speed"] = {"2.5", later};
    server.set(state);
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ASSERT_TRUE(frames_until(task, [&] { return task.app().settings.walk_speed == 2.5f; }));
    ASSERT_TRUE(frames_until(task, [] { return i18n::lang() == i18n::Lang::Ru; }));
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    // The game's values can change before the sync's push is done. Waiting for the worker here
    // makes the files and the server's state below final.
    ASSERT_TRUE(store::finish(20s));
    // Further frames would show a pulled value being overwritten by the settings the program
    // already held.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    EXPECT_EQ(task.app().settings.walk_speed, 2.5f) << "kept past the frames";
    EXPECT_EQ(ui::audio::Settings::load().walk_speed, 2.5f);
    EXPECT_EQ(ui::language::Settings::load().language, "ru");
    const auto sent = server.requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().method + " " + sent.front().path, "GET /v1/saves");
    // The push of the same sync sent this device's values, the pulled ones kept.
    const auto after = server.state();
    ASSERT_TRUE(after.settings);
    // Both value and stamp must match: a push that stamped the pulled value anew would make it
    // look like a change made on this device.
    EXPECT_EQ(after.settings->values.at("walk_speed"),
              (morvek_wire::cloud::SettingValue{"2.5", later}));
    // The state given to the server had no such entry, so it can only have come from this device's
    // push.
    EXPECT_EQ(after.settings->values.count("hints_off"), 1u);
}

// The main menu's server line as drawn, with the drawn texts kept and the
// server status forgotten while it lives.
struct ServerLine {
    // Forces the text probe on, as the line is read from the drawn texts and not from the
    // program's state. The tests declare it before the task, so it outlives the task and its
    // frames.
    ServerLine() {
        server_status::testing::reset();
        ui::text_probe::detail::FORCE_ON.slot() = true;
    }
    ~ServerLine() {
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        server_status::testing::reset();
    }
    // Gives the first drawn text with the prefix, or an empty string if the line has not been
    // drawn, which a test can use to wait for it.
    std::string operator()() const {
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (d.text.starts_with("Server: ")) return d.text;
        return std::string();
    }
};

// The main menu's server line: the cloud client's link code while the client
// runs (in sync: online, though the last request to the own server failed),
// the last request's result once it stops.
TEST_F(CloudProgram, TheServerLineShowsTheCloudClientsLinkCode) {
    ASSERT_TRUE(cloud::account::store_key(cloud_dir(), KEY));
    server.set({});
    const ServerLine line;
    server_status::note(true);
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    // The snapshot is empty while no client has reported, so it is tested before its state is
    // read.
    ASSERT_TRUE(frames_until(task, [] {
        const auto shared = store::snapshot();
        return shared && shared->state == cloud::CloudState::Ready;
    }));
    // `frames_until` checks after drawing, so the client may have become ready after the last line
    // was drawn. One more frame draws the line from the new state.
    ASSERT_TRUE(task.frame());
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    EXPECT_EQ(line(), "Server: online");
    // With the client stopped there is no snapshot to take a link code from, so the next frame
    // falls back to the result noted before the start and shows "no link".
    store::stop();
    ASSERT_FALSE(store::snapshot());
    ASSERT_TRUE(task.frame());
    EXPECT_EQ(line(), "Server: no link");
}

// Without telemetry allowed the line says "Server: off" until an account is
// made in the run; then it follows the cloud client.
TEST_F(CloudProgram, TheServerLineFollowsAnAccountMadeInTheRun) {
    server.set({});
    const ServerLine line;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ASSERT_TRUE(frames_until(task, [&] { return !line().empty(); }));
    EXPECT_EQ(line(), "Server: off");
    store::turn_on();
    ASSERT_TRUE(frames_until(task, [] {
        const auto shared = store::snapshot();
        return store::has_account() && shared && shared->state == cloud::CloudState::Ready;
    }));
    // The account and the ready state can be reached after the frame was drawn, so the text is
    // waited for separately. On a timeout the message shows the line as it last stood.
    ASSERT_TRUE(frames_until(task, [&] { return line() == "Server: online"; })) << line();
}

// While the saves move is busy the pull takes the cloud's settings but
// writes them only once the move is over.
TEST_F(CloudProgram, APullDuringTheSavesMoveWritesItsSettingsAfterIt) {
    ASSERT_TRUE(cloud::account::store_key(cloud_dir(), KEY));
    test_cloud::State state;
    state.settings = morvek_wire::cloud::SyncedSettings{};
    // The stamp counts seconds and lies far in the future, so the cloud's value is newer than the
    // one on this device.
    state.settings->values["walk_speed"] = {"3.0", 4000000000};
    server.set(state);
    ui::saves_move::STATE.slot() = ui::saves_move::Picking{};
    // The sync can begin during startup, before a frame has passed the busy state on. Without the
    // hold set here, the worker could write the settings too early.
    store::set_held(false, true);  // as the first frame will say
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ASSERT_TRUE(frames_until(task, [] { return store::snapshot().has_value(); }));
    // The pull must be complete before the checks that nothing was written, or they would pass
    // just because it had not arrived yet.
    ASSERT_TRUE(store::finish(20s));
    ASSERT_TRUE(task.frame());
    EXPECT_NE(ui::audio::Settings::load().walk_speed, 3.0f);
    // The record of synced values has to wait together with the settings. Written ahead of them,
    // it would name a value the settings file does not hold yet.
    EXPECT_EQ(read_file(cloud_dir() / "synced.json").find("3.0"), std::string::npos);

    // One frame after the move closes must be enough, so the checks below follow it directly
    // without waiting.
    ui::saves_move::STATE.slot() = ui::saves_move::Closed{};
    ASSERT_TRUE(task.frame());
    EXPECT_EQ(ui::audio::Settings::load().walk_speed, 3.0f);
    EXPECT_NE(read_file(cloud_dir() / "synced.json").find("3.0"), std::string::npos);
}

// While a performance test runs, the pull's settings and a save the player
// downloads wait; the frame after the test has ended writes them.
TEST_F(CloudProgram, APullDuringAPerformanceTestWritesAfterIt) {
    ASSERT_TRUE(cloud::account::store_key(cloud_dir(), KEY));
    test_cloud::State state;
    state.settings = morvek_wire::cloud::SyncedSettings{};
    state.settings->values["walk_speed"] = {"3.0", 4000000000};
    state.saves.push_back(cloud_fakes::server_save("phone-1", cloud_fakes::PHONE, "kept"));
    server.set(state);
    // A run the frame steps leave be, as the staged pictures hold one.
    struct Ended {
        // The destructor also runs when a failed ASSERT leaves the test early, so the process-wide
        // run does not leak into the next test.
        ~Ended() { ui::bench::put_state(ui::bench::State{ui::bench::Idle{}}); }
    } ended;
    auto run = std::make_unique<ui::bench::Run>();
    run->staged = true;
    ui::bench::put_run(std::move(run));
    ASSERT_EQ(ui::bench::PHASE.slot(), ui::bench::Phase::Running);
    // Set before the task starts, because the pull may be finished before the first frame reports
    // the running test.
    store::set_held(true, false);  // as the first frame will say
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ASSERT_TRUE(frames_until(task, [] { return store::snapshot().has_value(); }));
    ASSERT_TRUE(store::finish(20s));
    // The download is submitted after the pull has finished, so two separate pieces of work are
    // held at once: settings from the sync and a save file the player asked for.
    store::submit(cloud::Job::download("phone-1"), true);
    ASSERT_TRUE(store::finish(20s));
    // This frame could deliver both results. The phase is checked again after it, since the checks
    // on the files mean nothing if the run has ended by itself.
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(ui::bench::PHASE.slot(), ui::bench::Phase::Running);
    EXPECT_NE(ui::audio::Settings::load().walk_speed, 3.0f);
    EXPECT_EQ(read_file(cloud_dir() / "synced.json").find("3.0"), std::string::npos);
    const auto manual = rules::save::manual_dir();
    ASSERT_TRUE(manual);
    // The error code makes a manual folder that does not exist yet count as an empty list instead
    // of throwing when it is opened.
    const auto received = [&] {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(*manual, ec))
            if (e.path().extension() == ".mvsave") out.push_back(e.path());
        return out;
    };
    EXPECT_TRUE(received().empty());

    // Cancelling ends the run, but the files are written by the frame that follows. That single
    // frame must deliver the settings, the synced record and the downloaded save.
    ui::bench::cancel(*task.app().table.bench_port(task.app()));
    ASSERT_TRUE(task.frame());
    EXPECT_EQ(ui::audio::Settings::load().walk_speed, 3.0f);
    EXPECT_NE(read_file(cloud_dir() / "synced.json").find("3.0"), std::string::npos);
    const auto files = received();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].filename().string().starts_with("cloud-")) << files[0];
    EXPECT_EQ(read_file(files[0]), "kept");
    // The downloaded file holds the save's bytes alone. Its title comes from a side file next to
    // it, so both have to be written.
    const auto side = store::parse_side(read_file(store::side_path(files[0])));
    ASSERT_TRUE(side);
    EXPECT_EQ(side->title, "save kept");
}

// The exit's last push takes the session save up; with the server stalling
// the exit goes on after four seconds.
TEST_F(CloudProgram, TheExitPushesTheSessionSave) {
    ASSERT_TRUE(cloud::account::store_key(cloud_dir(), KEY));
    server.set({});
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ASSERT_TRUE(frames_until(task, [] { return store::snapshot().has_value(); }));
    ASSERT_TRUE(store::finish(20s));
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    // The file is written after the start's sync has finished and no frame runs in between, so the
    // one save found on the server below was sent by the exit.
    save_test::write_small(rules::save::session_path(*games), save_test::meta("Session", 5000));
    // The server's state is read as soon as this returns, with no further waiting, so the push has
    // to be complete by then.
    ui::exit_with(task.app(), "quit", quiet_exit());
    const auto up = server.state();
    ASSERT_EQ(up.saves.size(), 1u);
    EXPECT_EQ(up.saves[0].meta.kind, morvek_wire::cloud::SaveKind::Session);
    EXPECT_EQ(up.saves[0].meta.name, "Session");
}

// The last push comes after the exit wrote the session's changed settings.
TEST_F(CloudProgram, TheExitsLastPushTakesTheSettingsItWrote) {
    ASSERT_TRUE(cloud::account::store_key(cloud_dir(), KEY));
    server.set({});
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ASSERT_TRUE(frames_until(task, [] { return store::snapshot().has_value(); }));
    ASSERT_TRUE(store::finish(20s));
    ASSERT_TRUE(task.app().audio);
    // The change is made in memory alone. The exit has to write it to the file and then push: a
    // push made before the write would miss the 2.5.
    task.app().settings.walk_speed = 2.5f;
    ui::exit_with(task.app(), "quit", quiet_exit());
    EXPECT_EQ(ui::audio::Settings::load().walk_speed, 2.5f);
    const auto up = server.state();
    ASSERT_TRUE(up.settings);
    const auto walk = up.settings->values.find("walk_speed");
    ASSERT_NE(walk, up.settings->values.end());
    EXPECT_EQ(walk->second.value, "2.5");
}

TEST_F(CloudProgram, TheExitWaitsAtMostFourSecondsForAStalledServer) {
    ASSERT_TRUE(cloud::account::store_key(cloud_dir(), KEY));
    server.set({});
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ASSERT_TRUE(frames_until(task, [] { return store::snapshot().has_value(); }));
    ASSERT_TRUE(store::finish(20s));
    // Taken once the start's sync is done, so the entry at this index is the first request the
    // exit makes.
    const std::size_t before = server.requests().size();
    // The last argument makes the server hold its answer back. It stays held until TearDown
    // releases it, so the exit cannot end early through a reply.
    server.fault("GET", "/v1/saves", {200, "{}", std::nullopt}, true);
    const auto t0 = std::chrono::steady_clock::now();
    ui::exit_with(task.app(), "quit", quiet_exit());
    const auto took = std::chrono::steady_clock::now() - t0;
    // The bounds leave room around the four seconds: under three the exit did not really wait, and
    // six or more would mean that the limit did not end the wait.
    EXPECT_GE(took, 3s) << "the push was waited for";
    EXPECT_LT(took, 6s);
    const auto sent = server.requests();
    // Guards the index below, which would be out of range had the exit sent nothing.
    ASSERT_GT(sent.size(), before);
    EXPECT_EQ(sent[before].method + " " + sent[before].path, "GET /v1/saves");
}

}  // namespace cloud_program_tests
}  // namespace
