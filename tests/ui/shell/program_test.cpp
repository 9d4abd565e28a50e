// The built program, run as a player or a script would run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "gfx/image.h"
#include "program_run.h"
#include "runtime/i18n.h"
#include "support/support.h"

namespace {

using testing_support::TempDir;

using program_run::finish_program;
using program_run::Ran;
using program_run::start_program;

Ran run_program(const TempDir& dir, std::vector<std::string> args,
                std::map<std::string, std::string> vars, std::vector<std::string> wrapper = {}) {
    return finish_program(dir,
                          start_program(dir, std::move(args), std::move(vars), std::move(wrapper)));
}

bool has_xvfb() {
    return ::access("/usr/bin/xvfb-run", X_OK) == 0;
}

// xvfb-run searching a free display from `first`: tests running side by side
// start apart, since two searches from one number can pick the same display
// (the second then fails on the first's cookie); so do two suites run at
// once, each from its own band of numbers chosen by the process id.
std::vector<std::string> xvfb_run(int first) {
    const int band = 1000 + static_cast<int>(::getpid() % 300) * 100;
    return {"xvfb-run", "-a", "-n", std::to_string(band + first), "-s", "-screen 0 1280x800x24"};
}

// The log's lines without their time stamps.
std::vector<std::string> lines_of(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        auto close = line.find("] ");
        out.push_back(close == std::string::npos ? line : line.substr(close + 2));
    }
    return out;
}

// Whether `want` appears in `lines` in this order (other lines may come between).
::testing::AssertionResult in_order(const std::vector<std::string>& lines,
                                    const std::vector<std::string>& want) {
    std::size_t at = 0;
    for (const auto& w : want) {
        while (at < lines.size() && lines[at] != w) ++at;
        if (at == lines.size())
            return ::testing::AssertionFailure() << "missing or out of order: " << w;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

const std::vector<std::string> STEP_LINES = {
    "-- opening the window (1280x800, OpenGL)",
    "-- first black frame shown",
    "-- fonts loaded",
    "-- loading the art and sounds",
    "-- started",
    "-- first frame shown",
    "-- quitting",
};

const std::vector<std::string> EXIT_LINES = {
    "exit: path: MORVEK_QUIT_AFTER frames reached",
    "exit: frame probe summary",
    "exit: frame probe done, waiting for the autosave writer",
    "exit: autosave writer done, app shutdown (replay, session slot, music, settings)",
    "exit: closing the replay",
    "exit: replay closed, session end done",
    "exit: stopping the music",
    "exit: music stopped, changed settings written",
    "exit: app shutdown done",
    "exit: hiding the window",
    "exit: window hidden",
    "exit: releasing morvek.lock",
    "exit: morvek.lock released, update restart check",
    "exit: flushing the standard output and error",
    "exit: ending the process now (the last line of a clean exit)",
};

void expect_clean_quit(const Ran& ran) {
    EXPECT_EQ(ran.code, 0) << ran.err;
    auto lines = lines_of(ran.log);
    EXPECT_TRUE(in_order(lines, STEP_LINES)) << ran.log;
    std::vector<std::string> exits;
    for (const auto& l : lines)
        if (l.starts_with("exit: ")) exits.push_back(l);
    EXPECT_EQ(exits, EXIT_LINES);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), EXIT_LINES.back());
    bool window_line = false;
    for (const auto& l : lines)
        if (l.starts_with("-- window open: ")) window_line = true;
    EXPECT_TRUE(window_line);
}

TEST(Program, QuitAfterThreeFrames) {
    TempDir dir;
    expect_clean_quit(run_program(dir, {}, {{"MORVEK_QUIT_AFTER", "3"}}));
}

// Telemetry starts with the program: one ping queued in its own folder,
// none at all when switched off.
TEST(Program, TelemetryQueuesTheDaysPing) {
    for (const char* setting : {"", "off"}) {
        TempDir dir;
        expect_clean_quit(
            run_program(dir, {}, {{"MORVEK_QUIT_AFTER", "3"}, {"MORVEK_TELEMETRY", setting}}));
        const auto queue = dir / "morvek" / "telemetry" / "queue";
        std::vector<std::string> items;
        if (std::filesystem::exists(queue)) {
            for (const auto& entry : std::filesystem::directory_iterator(queue)) {
                items.push_back(testing_support::read_file(entry.path()));
            }
        }
        if (*setting) {
            EXPECT_FALSE(std::filesystem::exists(dir / "morvek" / "telemetry"));
            continue;
        }
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].rfind("{\"seq\":1,\"path\":\"/v1/ping\",\"class\":\"always\"", 0), 0u)
            << items[0];
        EXPECT_NE(items[0].find("\"game\":\"ka\""), std::string::npos) << items[0];
    }
}

// With consent the session's play events and the performance report are
// queued at exit; without it neither is, and no map run is kept.
TEST(Program, PlayAnalyticsFollowConsent) {
    for (const char* consent : {"yes", "no"}) {
        SCOPED_TRACE(consent);
        TempDir dir;
        const auto telemetry = dir / "morvek" / "telemetry";
        std::filesystem::create_directories(telemetry);
        testing_support::write_file(telemetry / "state.json",
                                    std::string(R"({"consent":")") + consent + "\"}");
        expect_clean_quit(
            run_program(dir, {}, {{"MORVEK_QUIT_AFTER", "5"}, {"MORVEK_TELEMETRY", ""}}));
        std::map<std::string, std::string> queued;  // path -> body
        for (const auto& entry : std::filesystem::directory_iterator(telemetry / "queue")) {
            const std::string item = testing_support::read_file(entry.path());
            const auto path_at = item.find("\"path\":\"") + 8;
            queued[item.substr(path_at, item.find('"', path_at) - path_at)] =
                item.substr(item.find('\n') + 1);
        }
        EXPECT_FALSE(std::filesystem::exists(telemetry / "runs.json"));
        if (std::string(consent) == "no") {
            EXPECT_EQ(queued.size(), 1u);
            EXPECT_TRUE(queued.count("/v1/ping"));
            continue;
        }
        ASSERT_TRUE(queued.count("/v1/events"));
        const std::string& events = queued["/v1/events"];
        EXPECT_NE(events.find("\"kind\":\"session_start\""), std::string::npos) << events;
        EXPECT_NE(events.find("\"kind\":\"session_end\""), std::string::npos) << events;
        EXPECT_EQ(events.find("\"kind\":\"map_start\""), std::string::npos) << events;
        ASSERT_TRUE(queued.count("/v1/perf"));
        const std::string& perf = queued["/v1/perf"];
        EXPECT_NE(perf.find("\"screen\":\"main menu\""), std::string::npos) << perf;
        EXPECT_NE(perf.find("\"what\":\"start\""), std::string::npos) << perf;
        EXPECT_NE(perf.find("\"os\":\"linux\""), std::string::npos) << perf;
    }
}

// The crash reports in the telemetry folder's send queue.
std::vector<std::string> crash_reports(const std::filesystem::path& telemetry) {
    std::vector<std::string> reports;
    for (const auto& entry : std::filesystem::directory_iterator(telemetry / "queue")) {
        const std::string item = testing_support::read_file(entry.path());
        if (item.find("\"path\":\"/v1/crash\"") != std::string::npos) reports.push_back(item);
    }
    return reports;
}

// A crash leaves its record; the next start, with consent given, queues
// its report with the previous log's tail and no home path.
TEST(Program, ACrashIsReportedAtTheNextStart) {
    const struct {
        const char* test;
        const char* text;
    } cases[] = {
        {"crash", "native crash: Windows exception 0xC0000005"},
        {"panic", "MORVEK_CRASH_TEST=panic at "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.test);
        TempDir dir;
        const auto telemetry = dir / "morvek" / "telemetry";
        std::filesystem::create_directories(telemetry);
        testing_support::write_file(telemetry / "state.json", R"({"consent":"yes"})");
        const std::map<std::string, std::string> vars = {
            {"HOME", dir.path().string()}, {"CI", "1"}, {"MORVEK_TELEMETRY", ""}};
        auto crash_vars = vars;
        crash_vars["MORVEK_CRASH_TEST"] = c.test;
        const Ran crashed = run_program(dir, {}, crash_vars);
        EXPECT_NE(crashed.code, 0);
        const std::string record = testing_support::read_file(telemetry / "crash-pending.json");
        EXPECT_NE(record.find(c.text), std::string::npos) << record;

        auto next = vars;
        next["MORVEK_QUIT_AFTER"] = "3";
        expect_clean_quit(run_program(dir, {}, next));
        EXPECT_FALSE(std::filesystem::exists(telemetry / "crash-pending.json"));
        const std::vector<std::string> reports = crash_reports(telemetry);
        ASSERT_EQ(reports.size(), 1u);
        const std::string& report = reports[0];
        EXPECT_NE(report.find(c.text), std::string::npos) << report;
        EXPECT_NE(report.find("\"log\":[\""), std::string::npos) << report;
        EXPECT_NE(report.find("<home>"), std::string::npos) << report;
        EXPECT_EQ(report.find(dir.path().string()), std::string::npos) << report;
    }
}

// With a pipe at MORVEK_LOG no log moves aside, and a link planted at the
// previous log's name beside it is not followed: the report is queued
// without the text of the file it points at.
TEST(Program, ACrashReportReadsNoLinkAtThePreviousLog) {
    TempDir dir;
    const auto telemetry = dir / "morvek" / "telemetry";
    std::filesystem::create_directories(telemetry);
    testing_support::write_file(telemetry / "state.json", R"({"consent":"yes"})");
    const auto logs = dir / "logs";
    std::filesystem::create_directories(logs);
    ASSERT_EQ(::mkfifo((logs / "morvek.log").c_str(), 0600), 0);
    const std::string marker = "a line of someone else's file";
    testing_support::write_file(dir / "secret.txt", marker + "\n");
    ::chmod((dir / "secret.txt").c_str(), 0600);
    std::filesystem::create_symlink(dir / "secret.txt", logs / "morvek.previous.log");
    const std::map<std::string, std::string> vars = {
        {"HOME", dir.path().string()},
        {"CI", "1"},
        {"MORVEK_TELEMETRY", ""},
        {"MORVEK_LOG", (logs / "morvek.log").string()}};

    auto crash_vars = vars;
    crash_vars["MORVEK_CRASH_TEST"] = "panic";
    EXPECT_NE(run_program(dir, {}, crash_vars).code, 0);
    ASSERT_TRUE(std::filesystem::exists(telemetry / "crash-pending.json"));
    auto next = vars;
    next["MORVEK_QUIT_AFTER"] = "3";
    const Ran ran = run_program(dir, {}, next);
    EXPECT_EQ(ran.code, 0) << ran.err;

    const std::vector<std::string> reports = crash_reports(telemetry);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("MORVEK_CRASH_TEST=panic at "), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("\"log\":[]"), std::string::npos) << reports[0];
    EXPECT_EQ(reports[0].find(marker), std::string::npos) << reports[0];
    EXPECT_TRUE(std::filesystem::is_symlink(logs / "morvek.previous.log"));
    EXPECT_EQ(testing_support::read_file(dir / "secret.txt"), marker + "\n");
}

// The ".env" of the working folder is read before the window opens: its
// frame limit and window size are used, while a variable the caller set wins.
TEST(Program, TheDotEnvFileSetsWhatTheEnvironmentLacks) {
    TempDir dir;
    testing_support::write_file(dir / ".env",
                                "MORVEK_QUIT_AFTER=2\nMORVEK_SIZE=640x480\nMORVEK_SCENE_QUIET=\n");
    pid_t pid =
        start_program(dir, {}, {{"MORVEK_QUIT_AFTER", ""}, {"MORVEK_SCENE_QUIET", "1"}}, {});
    // Without the file's limit the run would not end by itself.
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Peeks without reaping, so the pid stays this child's until it is waited for.
        siginfo_t info{};
        ended = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid;
    }
    if (!ended) ::kill(pid, SIGTERM);
    Ran ran = finish_program(dir, pid);
    std::string file = std::filesystem::canonical(dir / ".env").string();
    auto lines = lines_of(ran.log);
    EXPECT_EQ(ran.code, 0);
    EXPECT_TRUE(in_order(lines, {".env: " + file, "  MORVEK_QUIT_AFTER=\"2\"",
                                 "  MORVEK_SCENE_QUIET already set, the file's value is not used",
                                 "-- opening the window (640x480, OpenGL)",
                                 "exit: path: MORVEK_QUIT_AFTER frames reached"}))
        << ran.log;
}

// A crash in the middle of a game import leaves the old game folder set aside
// as "KovendarAges.old"; the next start puts it back before anything reads it.
TEST(Program, AnInterruptedImportIsPutBackAtStart) {
    TempDir dir;
    const auto program = dir / "app" / "morvek";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(testing_support::program(), program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    testing_support::write_file(dir / "app" / "KovendarAges.old" / "Rus_Units.ini", "[1]\r\n");
    Ran ran = finish_program(
        dir, start_program(dir, {}, {{"MORVEK_QUIT_AFTER", "1"}}, {}, program.string()));
    EXPECT_EQ(ran.code, 0) << ran.log;
    EXPECT_TRUE(std::filesystem::exists(dir / "app" / "KovendarAges" / "Rus_Units.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "app" / "KovendarAges.old"));
}

TEST(Program, QuitAfterThreeFramesUnderXvfb) {
    if (!has_xvfb()) GTEST_SKIP() << "no xvfb-run";
    TempDir dir;
    expect_clean_quit(run_program(dir, {}, {{"MORVEK_QUIT_AFTER", "3"}, {"SDL_VIDEODRIVER", "x11"}},
                                  xvfb_run(120)));
}

// A close request (SDL turns SIGTERM into one) ends the run in order.
TEST(Program, RunsFramesUntilClosed) {
    TempDir dir;
    pid_t pid = start_program(dir, {}, {}, {});
    bool shown = false;
    for (int i = 0; i < 200 && !shown; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::error_code ec;
        if (std::filesystem::exists(dir / "morvek.log", ec))
            shown = testing_support::read_file(dir / "morvek.log").find("-- first frame shown") !=
                    std::string::npos;
    }
    ::kill(pid, SIGTERM);
    Ran ran = finish_program(dir, pid);
    ASSERT_TRUE(shown) << ran.log;
    EXPECT_EQ(ran.code, 0);
    EXPECT_TRUE(in_order(lines_of(ran.log),
                         {"-- first frame shown", "exit: path: window closed or quit requested",
                          "exit: ending the process now (the last line of a clean exit)"}))
        << ran.log;
}

// What becomes of a refused file of the program's own.
enum class Fate : std::uint8_t {
    Left,          // as it was
    Deleted,       // gone
    LeftOrGone,    // as it was, or deleted
    LeftOrRecord,  // as it was, or replaced by a small regular record
    Unchecked,
};

struct BadFile {
    const char* what;
    std::string file;  // under the run's folder (its configuration folder)
    Fate fate;
    std::string logged_pipe;  // a log line's part for the pipe, "" for none
    std::string logged_huge;  // and for the 3 GiB file
};

std::ostream& operator<<(std::ostream& out, const BadFile& c) {
    return out << c.what;
}

// The program's own files and the working folder's .env, each as a pipe
// with no writer and as a 3 GiB sparse file, read before or just after the
// first frame.
const BadFile BAD_FILES[] = {
    {"dot_env", ".env", Fate::Left, "", ""},
    {"audio_json", "saves/audio.json", Fate::Unchecked,
     "exists but cannot be read (not a regular file)", "could not be read (the file is too long)"},
    {"settings_json", "saves/settings.json", Fate::Unchecked, "", ""},
    {"hub_cache", "hub/cache/index.json", Fate::Unchecked, "", ""},
    {"telemetry_state", "morvek/telemetry/state.json", Fate::LeftOrRecord, "", ""},
    {"telemetry_queue_item", "morvek/telemetry/queue/00000000000000000005.item", Fate::Deleted, "",
     ""},
    {"telemetry_runs", "morvek/telemetry/runs.json", Fate::LeftOrGone, "", ""},
    {"hub_active", "hub/active.json", Fate::Left, "", ""},
    {"hub_installed", "hub/installed.json", Fate::Left, "", ""},
    {"remote_config_cache", "morvek/cache/remote-config.json", Fate::Left, "", ""},
    {"remembered_install", "morvek/install", Fate::Left, "", ""},
    {"desktop_user_dirs", "user-dirs.dirs", Fate::Left, "", ""},
};

class BadFileAtStart : public ::testing::TestWithParam<std::tuple<BadFile, bool>> {};

// The file as a pipe or a 3 GiB sparse file under a 4 GiB address space,
// telemetry at its default and pointed at a loopback port that refuses: the
// first frame is shown, nothing runs out of memory, SIGTERM ends the run (a
// run that blocks is killed) and the file is left as its reader leaves a
// damaged one.
TEST_P(BadFileAtStart, DoesNotHoldTheFirstFrame) {
    const auto& [c, pipe] = GetParam();
    TempDir dir;
    const auto file = dir / c.file;
    std::filesystem::create_directories(file.parent_path());
    const auto config_cache = dir / "morvek/cache/remote-config.json";
    if (file != config_cache) {
        std::filesystem::create_directories(config_cache.parent_path());
        testing_support::write_file(
            config_cache, R"({"schema":1,"api":["https://127.0.0.1:1"],"telemetry":true})");
    }
    constexpr std::uintmax_t HUGE_SIZE = std::uintmax_t{3} << 30;
    if (pipe) {
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
        testing_support::write_file(file, "");
        std::filesystem::resize_file(file, HUGE_SIZE);
    }
    const std::map<std::string, std::string> vars = {
        {"MORVEK_TELEMETRY", ""},
        {"MORVEK_SAVE_DIR", (dir / "saves").string()},
        {"MORVEK_HUB", "https://127.0.0.1:1"},
        {"MORVEK_HUB_DIR", (dir / "hub").string()},
    };
    const pid_t pid =
        start_program(dir, {}, vars, {"prlimit", "--as=" + std::to_string(4ull << 30)});
    bool shown = false;
    for (int i = 0; i < 200 && !shown; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::error_code ec;
        if (std::filesystem::exists(dir / "morvek.log", ec))
            shown = testing_support::read_file(dir / "morvek.log").find("-- first frame shown") !=
                    std::string::npos;
    }
    // A little longer: the readers just after the first frame.
    if (shown) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(pid, SIGTERM);
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        siginfo_t info{};
        ended = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) ::kill(pid, SIGKILL);
    Ran ran = finish_program(dir, pid);
    EXPECT_TRUE(shown) << ran.log;
    EXPECT_TRUE(ended) << "SIGTERM did not end the run";
    EXPECT_EQ(ran.code, 0) << ran.err;
    const std::string& logged = pipe ? c.logged_pipe : c.logged_huge;
    if (!logged.empty()) {
        EXPECT_NE(ran.log.find(logged), std::string::npos) << ran.log;
    }
    EXPECT_EQ(ran.log.find("bad_alloc"), std::string::npos) << ran.log;
    EXPECT_EQ(ran.err.find("bad_alloc"), std::string::npos) << ran.err;

    struct stat st {};
    const bool there = ::lstat(file.c_str(), &st) == 0;
    const bool as_it_was =
        there &&
        (pipe ? S_ISFIFO(st.st_mode)
              : S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) == HUGE_SIZE);
    switch (c.fate) {
        case Fate::Left:
            EXPECT_TRUE(as_it_was);
            break;
        case Fate::Deleted:
            EXPECT_FALSE(there);
            break;
        case Fate::LeftOrGone:
            EXPECT_TRUE(as_it_was || !there);
            break;
        case Fate::LeftOrRecord:
            EXPECT_TRUE(as_it_was || (there && S_ISREG(st.st_mode) && st.st_size < 65536));
            break;
        case Fate::Unchecked:
            break;
    }
    // The 3 GiB settings file is moved aside whole; a pipe stays where it is.
    if (!pipe && c.file == "saves/audio.json") {
        std::error_code ec;
        EXPECT_EQ(std::filesystem::file_size(dir / "saves/audio.json.bad", ec), HUGE_SIZE)
            << ec.message();
    }
}

INSTANTIATE_TEST_SUITE_P(Program, BadFileAtStart,
                         ::testing::Combine(::testing::ValuesIn(BAD_FILES), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<BadFileAtStart::ParamType>& row) {
                             return std::string(std::get<0>(row.param).what) +
                                    (std::get<1>(row.param) ? "_AsAPipe" : "_As3GiB");
                         });

// A pipe as the settings file is named on the main menu's notice as not a
// regular file, in the player's language.
TEST(Program, ASettingsFileThatIsNotARegularFileIsNamedOnTheMenu) {
    struct Case {
        const char* lang;
        i18n::Lang told_in;
    };
    for (const Case& c :
         {Case{"en_GB.UTF-8", i18n::Lang::En}, Case{"ru_RU.UTF-8", i18n::Lang::Ru}}) {
        SCOPED_TRACE(c.lang);
        TempDir dir;
        const auto file = dir / "saves/audio.json";
        std::filesystem::create_directories(file.parent_path());
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        const auto texts = dir / "texts.txt";
        Ran ran = run_program(dir, {},
                              {{"LC_ALL", ""},
                               {"LC_MESSAGES", ""},
                               {"LANG", c.lang},
                               {"MORVEK_SAVE_DIR", (dir / "saves").string()},
                               {"MORVEK_HUB", "https://127.0.0.1:1"},
                               {"MORVEK_HUB_DIR", (dir / "hub").string()},
                               {"MORVEK_TEXT_PROBE", texts.string()},
                               {"MORVEK_SNAPSHOT", (dir / "menu.png").string()},
                               {"MORVEK_SNAPSHOT_FRAMES", "10"}});
        EXPECT_EQ(ran.code, 0) << ran.err;
        i18n::set_lang(c.told_in);
        const std::string told = i18n::fill(
            i18n::tr("The settings file {path} is not a regular file. It is left as it is, and "
                     "the settings of this run will not be saved."),
            {{"path", file.string()}});
        i18n::set_lang(i18n::Lang::En);
        // The notice may be wrapped: its lines one after another.
        const std::string drawn = testing_support::read_file(texts);
        std::string joined;
        for (std::size_t at = 0; at < drawn.size();) {
            std::size_t end = drawn.find('\n', at);
            if (end == std::string::npos) end = drawn.size();
            const std::string_view line(drawn.data() + at, end - at);
            const std::size_t tab = line.rfind('\t');
            joined += " ";
            joined += line.substr(tab == std::string_view::npos ? 0 : tab + 1);
            at = end + 1;
        }
        EXPECT_NE(joined.find(" " + told), std::string::npos) << drawn;
        EXPECT_TRUE(std::filesystem::is_fifo(file));
    }
}

TEST(Program, TheWindowIsCalledMorvekUnderXvfb) {
    if (!has_xvfb() || ::access("/usr/bin/xwininfo", X_OK) != 0) GTEST_SKIP() << "no X tools";
    TempDir dir;
    const std::string script =
        "\"$0\" & p=$!; i=0; while [ $i -lt 100 ]; do "
        "xwininfo -root -tree 2>/dev/null | grep -q '\"Morvek\"' && break; sleep 0.1; "
        "i=$((i+1)); done; xwininfo -root -tree > windows.txt 2>&1; kill -TERM $p; wait $p";
    std::vector<std::string> wrapper = xvfb_run(140);
    wrapper.insert(wrapper.end(), {"sh", "-c", script});
    Ran ran = run_program(dir, {}, {{"SDL_VIDEODRIVER", "x11"}}, wrapper);
    EXPECT_EQ(ran.code, 0) << ran.err;
    std::string windows = testing_support::read_file(dir / "windows.txt");
    EXPECT_NE(windows.find("\"Morvek\": (\"morvek\""), std::string::npos) << windows;
    EXPECT_NE(ran.log.find("exit: path: window closed or quit requested"), std::string::npos)
        << ran.log;
}

// A shot file that is missing, a folder, a pipe with no writer or a 3 GiB
// sparse file (under a 4 GiB address space): its message and exit code 2 at
// once, before the log and the window.
TEST(Program, UnreadableShotFileEndsBeforeAnyWindow) {
    const struct {
        const char* what;
        std::string shot;
        std::function<void(const std::filesystem::path&)> make;
        std::string error;
    } cases[] = {
        {"no file", "nosuch.txt", [](const std::filesystem::path&) {}, "No such file or directory"},
        {"a folder", ".", [](const std::filesystem::path&) {}, "Is a directory"},
        {"a pipe", "pipe.shot",
         [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "not a regular file"},
        {"a 3 GiB file", "huge.shot",
         [](const std::filesystem::path& f) {
             testing_support::write_file(f, "");
             std::filesystem::resize_file(f, std::uintmax_t{3} << 30);
         },
         "the file is too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.make(dir / c.shot);
        const pid_t pid = start_program(dir, {"--trailer", c.shot}, {},
                                        {"prlimit", "--as=" + std::to_string(4ull << 30)});
        const bool ended = program_run::ends_within(pid, std::chrono::seconds(20));
        if (!ended) ::kill(pid, SIGKILL);
        const Ran ran = finish_program(dir, pid);
        EXPECT_TRUE(ended) << "the run waited on its shot file";
        EXPECT_EQ(ran.code, 2);
        EXPECT_EQ(ran.err, c.shot + ": cannot read the shot file: " + c.error + "\n");
        // Diagnostics (and so the window) never started.
        EXPECT_FALSE(ran.log_exists);
    }
}

TEST(Program, AShotScriptWithProblemsListsThemAllBeforeAnyWindow) {
    TempDir dir;
    testing_support::write_file(dir / "bad.shot",
                                "# a shot with three faults\n"
                                "size 1921x1080\n"
                                "at 2s Pitch=40\n"
                                "walk 1s 3,4\n");
    Ran ran = run_program(dir, {"--trailer", "bad.shot"}, {});
    EXPECT_EQ(ran.code, 2);
    EXPECT_EQ(ran.err,
              "bad.shot:\n"
              "  line 2: size: 1921x1080: width 16 to 5120 and height 16 to 2160, both even\n"
              "  line 3: at: `Pitch`: no such key (pitch, fov, dist, fit, bend, flat, radius, "
              "width, ahead, behind, near, yaw, eye, height, horizon, zoom, target, ease)\n"
              "  map: the shot names no map (`map <name>` or `save <file>`)\n");
    EXPECT_FALSE(ran.log_exists);
}

TEST(Program, AWindowThatCannotBeMadeIsFatalWithTheLibrarysText) {
    TempDir dir;
    Ran ran = run_program(dir, {}, {{"SDL_VIDEODRIVER", "bogus"}, {"CI", "1"}});
    EXPECT_EQ(ran.code, 101);
    EXPECT_NE(ran.log.find("PANIC in thread 'main'"), std::string::npos) << ran.log;
    EXPECT_NE(ran.log.find(": bogus not available"), std::string::npos) << ran.log;
    EXPECT_EQ(ran.log.find("-- window open"), std::string::npos);
}

void expect_snapshot(bool xvfb) {
    TempDir dir;
    std::string path = (dir / "a.png").string();
    std::map<std::string, std::string> vars = {{"MORVEK_SNAPSHOT", path},
                                               {"MORVEK_SNAPSHOT_FRAMES", "5"}};
    std::vector<std::string> wrapper;
    if (xvfb) {
        vars["SDL_VIDEODRIVER"] = "x11";
        wrapper = xvfb_run(160);
    }
    Ran ran = run_program(dir, {}, vars, wrapper);
    EXPECT_EQ(ran.code, 0) << ran.err;
    auto picture = gfx::read_png(path);
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_EQ(picture->width, 1280u);
    EXPECT_EQ(picture->height, 800u);
    for (std::size_t i = 3; i < picture->bytes.size(); i += 4) ASSERT_EQ(picture->bytes[i], 255);
    auto size = std::filesystem::file_size(path);
    auto lines = lines_of(ran.log);
    EXPECT_TRUE(in_order(lines,
                         {
                             "exit: writing the snapshot to " + path + " (4096000 bytes of RGBA)",
                             "exit: snapshot written: Some(" + std::to_string(size) +
                                 ") bytes on disk, synced: true",
                             "exit: path: snapshot taken (MORVEK_SNAPSHOT), the run ends",
                         }))
        << ran.log;
}

TEST(Program, SnapshotIsAnOpaquePictureOfTheWindow) {
    expect_snapshot(false);
}

TEST(Program, SnapshotUnderXvfb) {
    if (!has_xvfb()) GTEST_SKIP() << "no xvfb-run";
    expect_snapshot(true);
}

TEST(Program, StudioErrorsEndWithCodeTwo) {
    TempDir dir;
    Ran missing = run_program(dir, {"--studio"}, {});
    EXPECT_EQ(missing.code, 2);
    // The log's lines go to the standard error stream too; the message is last.
    EXPECT_TRUE(missing.err.ends_with(
        "\n--studio: name a package folder (examples/packs/hello-story is not here)\n"))
        << missing.err;
    EXPECT_NE(missing.log.find("-- started"), std::string::npos);
    EXPECT_EQ(missing.log.find("exit: "), std::string::npos);

    // A named folder that is not there: the studio's own error.
    Ran named = run_program(dir, {"--editor", "--studio", "packs/mine"}, {});
    EXPECT_EQ(named.code, 2);
    EXPECT_TRUE(named.err.ends_with("\n--studio: packs/mine is not a folder\n")) << named.err;
}

// The editor opened at start shows under its notice: the map's green and
// the notice's text in the picture of its fifth frame.
TEST(Program, TheEditorOptionShowsTheEditorUnderItsNotice) {
    TempDir dir;
    const std::string path = (dir / "e.png").string();
    Ran ran = run_program(dir, {"--editor"},
                          {{"MORVEK_SNAPSHOT", path}, {"MORVEK_SNAPSHOT_FRAMES", "5"}});
    EXPECT_EQ(ran.code, 0) << ran.err;
    auto picture = gfx::read_png(path);
    ASSERT_TRUE(picture) << picture.error();
    ASSERT_EQ(picture->width, 1280u);
    // The canvas's grass beside the notice and the toolbar's fill above it.
    const auto px = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &picture->bytes[(std::size_t{y} * picture->width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto grass = px(100, 600);
    EXPECT_GT(grass[1], grass[0] + 30) << "green at (100, 600)";
    const auto bar = px(1000, 30);
    EXPECT_LT(bar[0], 60);
    EXPECT_LT(bar[1], 60);
    const auto notice = px(640, 420);
    EXPECT_LT(notice[1], grass[1] - 40) << "the notice's dark surface in the middle";
}

TEST(Program, SnapshotSeries) {
    TempDir dir;
    std::string path = (dir / "s.png").string();
    Ran ran = run_program(dir, {},
                          {{"MORVEK_SNAPSHOT", path},
                           {"MORVEK_SNAPSHOT_SERIES", "3:10"},
                           {"MORVEK_SIZE", "320x200"}});
    EXPECT_EQ(ran.code, 0) << ran.err;
    for (const char* name : {"s-000.png", "s-010.png", "s-020.png"})
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(path));
    std::size_t writes = 0;
    for (const auto& l : lines_of(ran.log))
        if (l.starts_with("exit: writing the snapshot to ")) {
            ++writes;
            EXPECT_EQ(l, "exit: writing the snapshot to " + (dir / "s-020.png").string() +
                             " (256000 bytes of RGBA)");
        }
    EXPECT_EQ(writes, 1u);
    EXPECT_NE(ran.log.find("-- opening the window (320x200, OpenGL)"), std::string::npos);
}

TEST(Program, AProfiledRunWritesTheFrameCsvAndTheSummary) {
    TempDir dir;
    Ran ran = run_program(dir, {},
                          {{"MORVEK_PROFILE", "1"},
                           {"MORVEK_PROFILE_FRAMES", "frames.csv"},
                           {"MORVEK_QUIT_AFTER", "5"}});
    expect_clean_quit(ran);
    // The fifth frame ends the run before the profiler sees it.
    std::string csv = testing_support::read_file(dir / "frames.csv");
    std::vector<std::string> rows;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 5u) << csv;
    EXPECT_TRUE(rows[0].starts_with("frame,kind,work_ms,total_ms,tick,")) << rows[0];
    EXPECT_TRUE(rows[1].starts_with("1,other,")) << rows[1];
    EXPECT_TRUE(rows[4].starts_with("4,other,")) << rows[4];
    EXPECT_TRUE(rows[4].ends_with(",main menu")) << rows[4];
    auto lines = lines_of(ran.log);
    std::size_t device = 0, gl = 0, display = 0, summary = 0, sampled = 0;
    bool after_exit_line = false;
    for (const auto& l : lines) {
        device += l.starts_with("device: os=linux ");
        gl += l.starts_with("gl: vendor=");
        display += l.starts_with("display: screen=1280x800 ");
        if (l == "exit: frame probe summary") after_exit_line = true;
        if (l.starts_with("frame probe ")) {
            EXPECT_TRUE(after_exit_line) << l;
            EXPECT_NE(l.find(" other[main menu] n=4 | "), std::string::npos) << l;
            ++summary;
        }
        sampled += l.find("gpu-sample ") != std::string::npos;
    }
    EXPECT_EQ(device, 1u);
    EXPECT_EQ(gl, 1u);
    EXPECT_EQ(display, 1u);
    EXPECT_EQ(summary, 1u) << ran.log;
    // MORVEK_PROFILE alone never samples the GPU.
    EXPECT_EQ(sampled, 0u);
    EXPECT_NE(ran.log.find("profile: frame_cap setting=0 in_use=0 "), std::string::npos);
}

}  // namespace
