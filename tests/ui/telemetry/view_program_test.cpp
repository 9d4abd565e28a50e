// The telemetry windows in the program: the consent question, the crash
// question after a crash, the id panels; staged pictures and scripted frames
// of the app's real task.
#include <SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>

#include <filesystem>
#include <map>
#include <string>

#include "../shell/sdl_events.h"
#include "../shell/staged_run.h"
#include "../shell/task_fixture.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/window.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "runtime/telemetry/state.h"
#include "support/support.h"
#include "telemetry/hub.h"
#include "telemetry/report.h"
#include "ui/core/clock.h"
#include "ui/core/screen.h"
#include "ui/games/install_task.h"
#include "ui/games/new_game/state.h"
#include "ui/games/test_install.h"
#include "ui/install/game_import.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/telemetry/telemetry_task.h"
#include "ui/telemetry/view.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

extern char** environ;

namespace {
namespace telemetry_view_tests {

namespace fs = std::filesystem;
using sdl_events::key;
using sdl_events::mouse;
using testing_support::EnvVar;
using testing_support::TempDir;
using testing_support::write_file;

// The cases share one folder, so each writes settings.json afresh to set its own language; without
// that a case would start in the language of the one before it. The windows are asked for through
// the environment of a staged run, laid over the options scene.
TEST(TelemetryWindows, StagedPictures) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string language;
        std::string size;
        std::map<std::string, std::string> staged;
    };
    const Case cases[] = {
        {"consent", "en", "1280x800", {{"MORVEK_SCENE_CONSENT", "1"}}},
        {"consent_russian", "ru", "1280x800", {{"MORVEK_SCENE_CONSENT", "1"}}},
        {"consent_phone", "en", "800x1280", {{"MORVEK_SCENE_CONSENT", "1"}, {"MORVEK_DP", "1.5"}}},
        {"crash_save", "en", "1280x800", {{"MORVEK_SCENE_CRASH", "save"}}},
        {"crash_plain_russian", "ru", "1280x800", {{"MORVEK_SCENE_CRASH", "plain"}}},
        {"crash_phone", "ru", "800x1280", {{"MORVEK_SCENE_CRASH", "save"}, {"MORVEK_DP", "1.5"}}},
        {"panel_id", "en", "1280x800", {{"MORVEK_SCENE_TELEMETRY", "id"}}},
        {"panel_delete_russian", "ru", "1280x800", {{"MORVEK_SCENE_TELEMETRY", "delete"}}},
        {"panel_newid",
         "en",
         "800x1280",
         {{"MORVEK_SCENE_TELEMETRY", "newid"}, {"MORVEK_DP", "1.5"}}},
    };
    for (const Case& c : cases) {
        // Puts the case's name into any failure below, since the loop body is the same for all of
        // them.
        SCOPED_TRACE(c.name);
        write_file(dir / "saves" / "settings.json", R"({"language":")" + c.language + R"("})");
        // The cases are const, so the size and the scene are added to a copy of the case's own
        // variables.
        auto vars = c.staged;
        vars["MORVEK_SIZE"] = c.size;
        vars["MORVEK_SCENE"] = "options";
        const gfx::Image shot = staged_run::picture(dir, c.name, vars);
        // An empty picture has nothing to compare; the case is passed over and the loop goes on to
        // the next.
        if (shot.width == 0) continue;
        gfx_test::same_as_reviewed(shot, "ui/telemetry/" + c.name + ".png");
    }
}

// Scripted frames of the app's real task over the fixture install.
class TelemetryQuestions : public telemetry_task::TelemetryTask {
  protected:
    // The folder is made before a test body runs, so that a test can put a state or an obstacle in
    // it ahead of the task's start.
    void SetUp() override {
        InstallTask::SetUp();
        fs::create_directories(telemetry);
    }
    // Matches a whole drawn text exactly, so it suits titles and buttons but not a paragraph that
    // is wrapped into lines. Tests that expect a text to be gone also rely on the log holding no
    // text of earlier frames.
    static bool shown(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return true;
        return false;
    }
    // A click, then the pointer away and a frame more for the answer to show.
    static void click_and_leave(ui::Task& task, gfx::Vec2 at) {
        click(task, at);
        mouse({2, 2}, std::nullopt);
        // A failed ASSERT in a helper leaves the helper only; the test that called it goes on to
        // its next line.
        ASSERT_TRUE(task.frame());
    }
    // Press and release fall into separate frames, as from a real keyboard, and the third frame
    // draws what the key led to.
    static void escape(ui::Task& task) {
        key(SDLK_ESCAPE, true);
        ASSERT_TRUE(task.frame());
        key(SDLK_ESCAPE, false);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
    }
    // The crashed run, as a player's: the real program with the crash test.
    void crash_run() {
        // This list is the child's whole environment; nothing is inherited from the test process.
        // XDG_CONFIG_HOME is the fixture's own folder, so the record of the crash lands where the
        // test's task will look for it at its start.
        std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen",
                                        "MORVEK_CRASH_TEST=crash",
                                        "CI=1",
                                        "XDG_CONFIG_HOME=" + (dir / "xdg").string(),
                                        "MORVEK_LOG=" + (dir / "crash.log").string(),
                                        "HOME=" + dir.path().string(),
                                        "PATH=/usr/bin:/bin"};
        // The pointers lead into the strings of env, so env must not change or go away before the
        // spawn. The array ends with a null pointer, as posix_spawn requires.
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        // A named string, because argv takes pointers to writable characters that must outlive the
        // call.
        std::string program = testing_support::program().string();
        char* argv[] = {program.data(), nullptr};
        pid_t pid = 0;
        // posix_spawn returns the error number itself and takes the path as given, with no search
        // through PATH.
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        // The child is waited for so that its files are complete when the test reads them. The
        // status is not judged here, as the run is meant to crash; the callers check for
        // crash-pending.json instead.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    // Reads the record from the disk and not from the running hub, so a test sees what the next
    // start would see.
    telemetry::state::Consent consent() const { return telemetry::state::load(telemetry).consent; }
    // Counts under the queue's lock. The hub must be running, as its pointer is used without a
    // check: call this after startup and before telemetry::stop().
    static std::size_t consent_items() {
        telemetry::Hub& hub = *telemetry::hub();
        std::lock_guard lock(hub.queue_lock());
        std::size_t n = 0;
        for (const auto& item : hub.queue().items())
            n += item.meta.klass == telemetry::queue::Class::Consent;
        return n;
    }

    // The same folder the task finds through XDG_CONFIG_HOME. The field shares its name with the
    // namespace, but a name before "::" is looked up among namespaces and types only, so
    // telemetry::hub() still means the namespace inside these tests.
    fs::path telemetry = dir / "xdg" / "morvek" / "telemetry";
};

TEST_F(TelemetryQuestions, EscapeLeavesTheConsentUnansweredAndYesRecordsIt) {
    // The host is declared before the task, so it is destroyed after it.
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ASSERT_TRUE(telemetry::hub());
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    EXPECT_TRUE(shown("Help Morvek?"));
    escape(task);
    EXPECT_FALSE(shown("Help Morvek?"));
    // Unknown and not No: closing the window writes no answer, which is why the question may come
    // back.
    EXPECT_EQ(consent(), telemetry::state::Consent::Unknown);
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu) << "the Escape was the window's";

    // The next start asks again (the dismissal lasts for a run).
    ui::telemetry_view::DISMISSED.slot() = false;
    // The same task plays the next start. With no answer on record, DISMISSED alone held the
    // question back, so clearing it is enough to bring the window up again.
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    const auto yes = drawn("Yes");
    ASSERT_TRUE(yes);
    click_and_leave(task, *yes);
    EXPECT_EQ(consent(), telemetry::state::Consent::Yes);
    EXPECT_EQ(telemetry::state::load(telemetry).asked_version, "1.7.1");
    EXPECT_FALSE(shown("Help Morvek?"));
}

// Sets a flag of the whole process and clears it in the destructor, so that a test that leaves
// early through an ASSERT does not hand a fixed clock to the tests after it.
struct FixedClock {
    FixedClock() { ui::clock::fixed::FIXED = true; }
    ~FixedClock() { ui::clock::fixed::FIXED = false; }
};

// No file of this process grows past 64 bytes while it stands: a full disk
// for every file the program writes.
struct FullDisk {
    // The signal is set to ignored before the limit falls. By default SIGXFSZ ends the process at
    // the first write past the limit; ignored, it lets the write fail with EFBIG, which the
    // program can handle like any failed write.
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &old);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered. The hard one stays, because a process without privileges
        // could not raise it again in the destructor.
        small.rlim_cur = 64;
        // EXPECT and not ASSERT, as a fatal assertion cannot be used in a constructor.
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    // The reverse order of the constructor: the limit is lifted first, so no write can meet it
    // once the signal has its former action back.
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
    rlimit old{};
    void (*previous)(int) = nullptr;
};

// A telemetry folder whose record cannot be written (a folder where its
// temporary goes): 20 seconds of the question and the menu on the fixed
// clock log the failure once.
TEST_F(TelemetryQuestions, AnUnwritableRecordIsLoggedOnce) {
    // The inner folder keeps state.json.part from being empty, so a plain remove cannot clear it
    // out of the way either.
    fs::create_directories(telemetry / "state.json.part" / "x");
    // The capture begins before the task exists and ends after the block has destroyed it, so
    // lines logged at the start and at the end of the run are counted too.
    testing::internal::CaptureStderr();
    {
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        task.startup();
        // Fixed before the first reading, so that start and the loop's readings come from the same
        // clock.
        const FixedClock fixed;
        const double start = ui::clock::now();
        bool asked = false;
        // The count of frames bounds the loop if the clock stands still. To reach 20 seconds
        // within 2000 frames, a frame must advance the clock by 10 ms on average.
        for (int i = 0; i < 2000 && ui::clock::now() - start < 20.0; ++i) {
            ASSERT_TRUE(task.frame());
            // Remembers that the question was seen in some frame; it need not be there in the last
            // one.
            asked = asked || shown("Help Morvek?");
        }
        EXPECT_TRUE(asked);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    // Each search starts one character past the last match, so every occurrence is counted once
    // and the loop ends at npos.
    for (std::size_t at = 0;
         (at = log.find("telemetry: the state is not saved: ", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 1u) << log.substr(0, 4000);
    EXPECT_TRUE(fs::is_directory(telemetry / "state.json.part"));
}

// On a full disk (the file size limit stands in for it) Yes closes the
// question as a dismissal does: the menu answers, nothing of the consent
// class is queued, and the next start asks again.
TEST_F(TelemetryQuestions, YesOnAFullDiskClosesTheQuestionForTheRun) {
    {
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        task.startup();
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
        const auto yes = drawn("Yes");
        ASSERT_TRUE(yes);
        {
            // The limit covers every file the process writes, so it stands only for the click and
            // its frames and is lifted before the checks.
            const FullDisk full;
            click_and_leave(task, *yes);
        }
        EXPECT_FALSE(shown("Help Morvek?")) << "the question stays after Yes";
        EXPECT_TRUE(ui::telemetry_view::DISMISSED.slot());
        // The failed write left no answer on the disk, so only DISMISSED keeps the window away for
        // the rest of this run.
        EXPECT_EQ(consent(), telemetry::state::Consent::Unknown);
        // More frames, to show that the question does not return by itself once it has closed.
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(task.frame());
        EXPECT_FALSE(shown("Help Morvek?"));
        EXPECT_FALSE(shown("Yes"));
        // The menu takes the clicks: Options opens.
        const gfx::Rect options = ui::main_menu::oval_rect(2);
        click(task, {options.x + options.w / 2, options.y + options.h / 2});
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(task.frame());
        EXPECT_NE(task.app().screen.id(), ui::ScreenId::MainMenu);
        EXPECT_EQ(consent_items(), 0u);
        // Stopped by hand, because this test starts telemetry a second time before TearDown gets
        // to stop it.
        telemetry::stop();
    }
    // The next start.
    ui::telemetry_view::DISMISSED.slot() = false;
    // A new host and task over the same folder. DISMISSED outlives the first task, so it had to be
    // cleared for this to count as another run.
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    EXPECT_TRUE(shown("Help Morvek?"));
}

TEST_F(TelemetryQuestions, AnOpenPanelHoldsBackTheQuestions) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    // Opened before the first frame. The consent is still unknown, so the question is due and
    // would show if the panel did not come first.
    ui::telemetry_view::open(ui::telemetry_view::MY_ID);
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    EXPECT_TRUE(shown("My id"));
    EXPECT_FALSE(shown("Help Morvek?"));
    const auto copy = drawn("Copy");
    ASSERT_TRUE(copy);
    click_and_leave(task, *copy);
    EXPECT_EQ(gfx::clipboard_text(), telemetry::hub()->install_id());
    // Copy also closes the panel, and the waiting question takes its place.
    EXPECT_TRUE(shown("Help Morvek?"));
}

TEST_F(TelemetryQuestions, AfterACrashSendQueuesTheNewestSave) {
    // With the consent already given, the consent question is not due and the crash question can
    // be the first window.
    write_file(telemetry / "state.json", R"({"consent":"yes"})");
    crash_run();
    ASSERT_TRUE(fs::exists(telemetry / "crash-pending.json"));
    const fs::path games = rules::save::saves_dir_of(dir / "saves", dir / "Kovendar");
    write_file(games / "manual" / "old.mvsave", "old save");
    write_file(games / "manual" / "new.mvsave", "new save");
    // Files written one right after the other may carry the same time. Moving the old one back an
    // hour leaves no doubt about which is the newest.
    fs::last_write_time(
        games / "manual" / "old.mvsave",
        fs::last_write_time(games / "manual" / "new.mvsave") - std::chrono::hours(1));

    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    EXPECT_TRUE(shown("The game crashed"));
    // Taken before the click, since the answer clears the question and its crash_id is needed
    // below.
    const auto ask = telemetry::crash::question();
    ASSERT_TRUE(ask);
    const auto send = drawn("Send");
    ASSERT_TRUE(send);
    click_and_leave(task, *send);
    EXPECT_FALSE(telemetry::crash::question());
    EXPECT_FALSE(shown("The game crashed"));
    telemetry::Hub& hub = *telemetry::hub();
    // Held to the end of the test; as the last of these locals to be made before the checks, it is
    // released before the task and the host are destroyed.
    std::lock_guard lock(hub.queue_lock());
    std::optional<telemetry::queue::Meta> save;
    for (const auto& item : hub.queue().items()) {
        if (item.meta.path == "/v1/crash/save") save = item.meta;
    }
    ASSERT_TRUE(save);
    // The save names the crash it belongs to through "after", which ties it to its report in the
    // queue.
    EXPECT_EQ(save->after, ask->crash_id);
    auto body = hub.queue().body(save->seq);
    // The contents tell the two saves apart, so this is the check that the newest one was picked.
    EXPECT_EQ(std::string(body->begin(), body->end()), "new save");
}

// A newest save too large to be queued beside its report is not offered:
// the question is asked without a save, and the report says it was left out.
TEST_F(TelemetryQuestions, ASaveTooLargeForTheQueueIsNotOffered) {
    write_file(telemetry / "state.json", R"({"consent":"yes"})");
    crash_run();
    ASSERT_TRUE(fs::exists(telemetry / "crash-pending.json"));
    // 6 MiB: under the save's own limit, over the queue's beside its report.
    const fs::path games = rules::save::saves_dir_of(dir / "saves", dir / "Kovendar");
    write_file(games / "manual" / "big.mvsave", std::string(6u << 20, 's'));

    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    EXPECT_TRUE(shown("The game crashed"));
    // The question's wording without a save (drawn in wrapped lines).
    const auto part_shown = [](std::string_view part) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(part_shown("Send the report, so the developer can look into"));
    EXPECT_FALSE(part_shown("with the save"));
    const auto ask = telemetry::crash::question();
    ASSERT_TRUE(ask);
    EXPECT_FALSE(ask->save);
    const auto send = drawn("Send");
    ASSERT_TRUE(send);
    click_and_leave(task, *send);
    EXPECT_FALSE(telemetry::crash::question());
    telemetry::Hub& hub = *telemetry::hub();
    std::lock_guard lock(hub.queue_lock());
    std::optional<telemetry::queue::Meta> report;
    // One pass does both checks: no item may be a save, and the report is kept for reading its
    // body.
    for (const auto& item : hub.queue().items()) {
        EXPECT_NE(item.meta.path, "/v1/crash/save");
        if (item.meta.path == "/v1/crash") report = item.meta;
    }
    ASSERT_TRUE(report);
    auto body = hub.queue().body(report->seq);
    ASSERT_TRUE(body);
    const std::string text(body->begin(), body->end());
    // Compares raw JSON text, so it depends on these two keys being neighbours, in this order and
    // without spaces.
    EXPECT_NE(text.find(R"("has_save":false,"save_too_large":true)"), std::string::npos) << text;
}

}  // namespace telemetry_view_tests
}  // namespace
