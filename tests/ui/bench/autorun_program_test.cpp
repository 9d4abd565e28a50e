// The performance test's trigger file in the app's real task, in an
// offscreen window over a fixture install: a refused trigger leaves its
// error file, a good one starts one run, whose cancelling is written down
// too; and the trigger's text read line by line.
#include "ui/bench/autorun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../games/test_install.h"
#include "../shell/task_fixture.h"
#include "ka/install/locate.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/bench/run.h"
#include "ui/install/game_import.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"

namespace {
namespace autorun_program_tests {

namespace fs = std::filesystem;
namespace ba = ui::bench_autorun;
using testing_support::EnvVar;
using testing_support::TempDir;

// Reads the file in binary, so a byte order mark and CRLF line ends reach the comparisons as they
// are on disk. A file that can't be opened gives an empty string, not a failure, so each expected
// text below is a non-empty one.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(AutorunTrigger, Lines) {
    struct Case {
        const char* text;
        // With a value, the parse must succeed and equal it, and `error` stays unused; with
        // nullopt, the parse must fail with exactly `error`.
        std::optional<ba::Trigger> want;
        const char* error = "";
    };
    // The trigger the first case must give. Its map is "Valley" because a later map line replaces
    // an earlier one, the blanks around a name are dropped, and the empty "map=" after it does not
    // clear the choice.
    ba::Trigger all_pan;
    all_pan.all = true;
    all_pan.pan = true;
    all_pan.profile = true;
    all_pan.map = "Valley";
    all_pan.lab.swap_interval = 0;
    all_pan.lab.replay_floor = true;
    // The first case also puts two byte order marks, a comment, an empty line, CRLF ends and
    // blanks around words in front of the parser, none of which may count as a choice or an
    // unknown line. The failing cases fix the exact wording, since that text is what ends up in
    // the error file.
    const Case cases[] = {
        {"\xEF\xBB\xBF\xEF\xBB\xBF# a comment\r\n\r\n  all \r\npan\r\ndebug\r\nmap=Isle\r\nmap= "
         "Valley \r\nmap=\r\nswap-interval  0 \r\nreplay-floor\r\n",
         all_pan},
        {"mine", ba::Trigger{}},
        {"# only a comment\n\n", std::nullopt, "the file has no choice line"},
        {"ALL\n", std::nullopt, "the choice \"ALL\" is not all or mine"},
        {"mine\nswap-interval 2\n", std::nullopt, "the swap interval \"2\" is not 0 or 1"},
        {"mine\nswap-interval\n", std::nullopt, "unknown line \"swap-interval\""},
        {"mine\nfast \"now\"\n", std::nullopt, "unknown line \"fast \\\"now\\\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = ba::parse(c.text);
        if (c.want) {
            // A fatal check, because the next line dereferences the result; on failure the
            // parser's own message is printed.
            ASSERT_TRUE(got) << got.error();
            EXPECT_EQ(*got, *c.want);
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error(), c.error);
        }
    }
}

// Runs the real task against folders of the test's own. The state reset here lives outside the
// fixture, in slots shared by the whole process, so it is put back both before and after each
// test.
class AutorunProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // The install and both settings files must be on disk before a test calls startup(). The
        // environment already points at them, since the members are built before SetUp runs.
        test_install::write(dir / "Kovendar", test_install::with_tutorial());
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        ASSERT_TRUE(ui_test::open_offscreen(1280, 800));
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        ba::reset_for_tests();
        rules::save::clear_install();
        rules::save::forget_claims();
    }
    void TearDown() override {
        // Finishes the queued saves first, while the folder they go to still exists: the fixture's
        // members are destroyed only after TearDown.
        rules::save::finish_pending_writes();
        ba::reset_for_tests();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        gfx::close_window();
        ui::language::reset_for_tests();
        rules::save::clear_install();
        rules::save::forget_claims();
        i18n::set_lang(i18n::Lang::En);
    }
    // The program's folder below XDG_CONFIG_HOME, where the trigger is dropped and its .done and
    // .error files appear.
    fs::path app_dir() const { return dir / "config" / "morvek"; }

    // Must stay the first member: the variables below build their values from it, and being
    // destroyed in reverse order they go before the folder does.
    TempDir dir;
    EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    EnvVar ka{"MORVEK_KA_DIR", (dir / "Kovendar").string()};
    EnvVar config{"XDG_CONFIG_HOME", (dir / "config").string()};
};

TEST_F(AutorunProgram, ARefusedTriggerLeavesItsErrorFile) {
    // The capital M is what gets refused, as the choice is matched by case; the byte order mark
    // and the comment line before it are skipped.
    testing_support::write_file(app_dir() / "bench-autorun.txt", "\xEF\xBB\xBF# mine\r\nMine\r\n");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ui::ScreenId::MainMenu);
    EXPECT_FALSE(fs::exists(app_dir() / "bench-autorun.txt")) << "the trigger is taken";
    // The .done file holds the trigger's bytes unchanged, mark and CRLF included, even though the
    // trigger was refused.
    EXPECT_EQ(read(app_dir() / "bench-autorun.done"), "\xEF\xBB\xBF# mine\r\nMine\r\n");
    EXPECT_EQ(read(app_dir() / "bench-autorun.error"),
              "the trigger file: the choice \"Mine\" is not all or mine\n");
    EXPECT_EQ(ui::bench::PHASE.slot(), ui::bench::Phase::Idle);

    // A trigger dropped later in the same run is not looked at.
    testing_support::write_file(app_dir() / "bench-autorun.txt", "mine\n");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    EXPECT_TRUE(fs::exists(app_dir() / "bench-autorun.txt"));
}

TEST_F(AutorunProgram, AGoodTriggerStartsOneRunWhoseEndIsWrittenDown) {
    testing_support::write_file(app_dir() / "bench-autorun.txt", "mine\nmap=Valley\n");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    // Stops at the first frame that leaves Idle, so the checks below see the run just after its
    // start. Five frames without a start fall through to the fatal checks.
    for (int i = 0; i < 5 && ui::bench::PHASE.slot() == ui::bench::Phase::Idle; ++i)
        ASSERT_TRUE(task.frame());
    ASSERT_FALSE(fs::exists(app_dir() / "bench-autorun.error"))
        << read(app_dir() / "bench-autorun.error");
    EXPECT_TRUE(fs::exists(app_dir() / "bench-autorun.done"));
    ASSERT_EQ(ui::bench::PHASE.slot(), ui::bench::Phase::Running);
    EXPECT_TRUE(ba::FROM_FILE.slot());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());

    // The player cancels it.
    ui::bench::cancel(*app.table.bench_port(app));
    // No frame runs between the cancel and these checks, so the flag and the error file must both
    // change within the cancel call itself.
    EXPECT_FALSE(ba::FROM_FILE.slot());
    EXPECT_EQ(read(app_dir() / "bench-autorun.error"), "the run was cancelled\n");
    EXPECT_FALSE(fs::exists(app_dir() / "bench-autorun.finished"));
}

// A trigger naming a map the install's content cannot play, its units table
// cut: the test is refused with the ids it lacks, in the error file, and
// nothing runs; on the whole table the same map is measured.
TEST_F(AutorunProgram, AMapTheContentCannotPlayIsRefusedWithItsIds) {
    for (const test_install::Lacking& c : test_install::WATCH_TEST_CUTS) {
        SCOPED_TRACE(c.ids);
        // The whole folder goes, so no file of the preceding case's install can fill in for what
        // this one cuts.
        fs::remove_all(dir / "Kovendar");
        test_install::write(dir / "Kovendar", test_install::watch_test(c.cut));
        // The .done file of the preceding case would end the wait below at once, and its .error
        // file would be taken for this case's result. On the first pass neither exists, which
        // remove() accepts.
        fs::remove(app_dir() / "bench-autorun.error");
        fs::remove(app_dir() / "bench-autorun.done");
        testing_support::write_file(app_dir() / "bench-autorun.txt", "mine\nmap=Watch Test\n");
        // A trigger is looked at once in a run of the program, so each case needs that state
        // cleared before its own task starts.
        ba::reset_for_tests();
        {
            // The host and task live in a block of their own, so that both are gone before the
            // install's folder is forgotten below.
            ui::GfxHost host;
            ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
            task.startup();
            ui::App& app = task.app();
            for (int i = 0; i < 20 && !fs::exists(app_dir() / "bench-autorun.done"); ++i)
                ASSERT_TRUE(task.frame());
            ASSERT_TRUE(fs::exists(app_dir() / "bench-autorun.done")) << "the trigger is taken";
            for (int i = 0; i < 5; ++i) ASSERT_TRUE(task.frame());
            // Empty ids mark the case with nothing cut, the one where the run must start.
            if (c.ids.empty()) {
                EXPECT_FALSE(fs::exists(app_dir() / "bench-autorun.error"))
                    << read(app_dir() / "bench-autorun.error");
                EXPECT_EQ(ui::bench::PHASE.slot(), ui::bench::Phase::Running);
                EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
                // The run's phase outlives this task, so it is ended here and does not carry over
                // into the next case.
                ui::bench::cancel(*app.table.bench_port(app));
            } else {
                EXPECT_EQ(read(app_dir() / "bench-autorun.error"),
                          test_install::watch_test_refused(c.ids) + "\n");
                EXPECT_EQ(ui::bench::PHASE.slot(), ui::bench::Phase::Idle);
                EXPECT_EQ(app.screen.id(), ui::ScreenId::MainMenu);
                EXPECT_FALSE(app.game);
            }
            ASSERT_TRUE(task.frame());
        }
        // Forgets the install found for this case, so the next one looks at the folder written
        // afresh.
        ka::install::clear_base_dir();
        rules::save::clear_install();
    }
}

}  // namespace autorun_program_tests
}  // namespace
