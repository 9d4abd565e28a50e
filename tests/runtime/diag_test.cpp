/*
 * Checks the diagnostics from plain text formatting up to whole runs of a process: line stamps,
 * crash texts, log files, switches, panics, the fatal box and native faults. The formatting tests
 * call diag::format directly. Tests of whole runs hand a function and an environment to in_child,
 * then look at the exit code or signal, the standard error, the out string and the files left in a
 * temporary folder. This keeps crashes, changed variables and one-time set-up out of the test
 * process. In a child, diag::init has to come before anything that is expected to reach a log
 * file.
 */
#include "runtime/diag.h"
#include "runtime/diag/switches.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

#include "base/panic.h"
#include "base/thread.h"
#include "record/record.h"
#include "runtime/diag/format.h"
#include "runtime/diag/state.h"
#include "runtime/diag/text.h"
#include "runtime/telemetry/crash.h"
#include "runtime/telemetry/native.h"
#include "support/child.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
namespace fmtd = diag::format;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

using testing_support::Env;
using testing_support::in_child;
using testing_support::Outcome;

// The length of a stamp "[" seconds "] " at the start of a line whose
// seconds are right-aligned in 8 characters with `decimals` decimals, else 0.
std::size_t stamp_length(std::string_view line, std::size_t decimals) {
    if (!line.starts_with('[')) return 0;
    std::size_t close = line.find("] ");
    if (close == std::string_view::npos) return 0;
    // For "[   2.125] first" and 3 decimals, the "] " is at 9, the field has 8 characters, its
    // digits start at 3 and 3 characters follow the dot. The result is 11, the index where the
    // text starts.
    std::string_view field = line.substr(1, close - 1);
    if (field.size() < 8) return 0;
    std::size_t digits = field.find_first_not_of(' ');
    if (digits == std::string_view::npos) return 0;
    std::string_view number = field.substr(digits);
    std::size_t dot = number.find('.');
    // A leading dot, as in ".125", is refused because printf writes the 0 before it. The same test
    // fixes the number of decimals.
    if (dot == 0 || dot == std::string_view::npos || number.size() - dot - 1 != decimals) return 0;
    for (std::size_t i = 0; i < number.size(); ++i)
        if (i != dot && (number[i] < '0' || number[i] > '9')) return 0;
    // Padding only fills up to 8 characters, so a longer field such as 123456.500 has to start
    // with a digit.
    if (field.size() > 8 && digits != 0) return 0;
    return close + 2;
}

// The text of each log line without its stamp; fails on a line whose stamp
// is not "[" %8.3f "] ".
std::vector<std::string> unstamped(const std::string& log) {
    std::vector<std::string> out;
    for (std::string_view line : fmtd::split_lines(log)) {
        std::size_t n = stamp_length(line, 3);
        // Not fatal: a line without a stamp is reported and kept whole, as n is 0, and the lines
        // after it are still collected.
        EXPECT_NE(n, 0u) << "unstamped line: " << line;
        out.emplace_back(line.substr(n));
    }
    return out;
}

bool has_line(const std::vector<std::string>& lines, std::string_view want) {
    for (const auto& l : lines)
        if (l == want) return true;
    return false;
}

bool any_line_starts(const std::vector<std::string>& lines, std::string_view prefix) {
    for (const auto& l : lines)
        if (l.starts_with(prefix)) return true;
    return false;
}

// The text begins with " at ", so callers join it straight to a thread name without adding a
// space.
std::string where(const std::source_location& at) {
    return fmtd::location(at.file_name(), at.line());
}

// Every variable that would make a fatal box wait for nobody.
Env unattended_off() {
    // nullopt takes the variable out of the child's environment, so that a value set on the
    // machine running the tests cannot change a result.
    return {{"CI", std::nullopt},
            {"MORVEK_SNAPSHOT", std::nullopt},
            {"MORVEK_QUIT_AFTER", std::nullopt},
            {"MORVEK_TRAILER_SHOT", std::nullopt},
            {"MORVEK_TRAILER_FLY", std::nullopt},
            {"MORVEK_TRAILER_RECORD", std::nullopt}};
}

Env with(Env a, const Env& b) {
    // The entries of b go last, and the tests count on the later entry for a name winning:
    // DiagRun::env first unsets CI and then sets it to 1.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---------------------------------------------------------------------------
// Line formats

TEST(DiagFormat, LogLines) {
    struct Case {
        double seconds;
        std::string text;
        std::string want;
    };
    // Both \n and \r\n end a line, while a lone \r stays in the text. A final line end adds no
    // further line, so "a\n\nb" gives three stamped lines and "\n" gives one. Empty text gives
    // none. A number too wide for 8 characters widens the field and is not cut.
    const Case cases[] = {
        {2.125, "first\r\nsecond\n", "[   2.125] first\n[   2.125] second\n"},
        {0.0, "", ""},
        {1.0, "\n", "[   1.000] \n"},
        {3.5, "a\n\nb", "[   3.500] a\n[   3.500] \n[   3.500] b\n"},
        {0.25, "lone\rreturn", "[   0.250] lone\rreturn\n"},
        {0.0004, "\r\n", "[   0.000] \n"},
        {12345.678, "x", "[12345.678] x\n"},
        {123456.5, "wide", "[123456.500] wide\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(fmtd::log_lines(c.seconds, c.text), c.want) << c.text;
}

TEST(DiagFormat, PlayLines) {
    // Play lines use one decimal in the same 8 characters, so 0.04 becomes 0.0. The game date is
    // repeated on each line of a longer text.
    EXPECT_EQ(fmtd::play_lines(12.5, "Year 1, month 2, day 3, 14:00", "battle won"),
              "[    12.5] Year 1, month 2, day 3, 14:00 | battle won\n");
    EXPECT_EQ(fmtd::play_lines(0.04, "d1", "a\r\nb\n"), "[     0.0] d1 | a\n[     0.0] d1 | b\n");
    EXPECT_EQ(fmtd::play_lines(1, "d1", ""), "");
}

// The crash filter stamps its lines by hand; they must read like the log's.
TEST(DiagFormat, SignalSafeStampMatchesLogStamp) {
    // Several values sit at rounding edges: 999'999'999 ns must become 1.000 and not 0.999, while
    // 1'000'499'999 ns stays at 1.000. The last one needs more than 8 characters.
    const std::int64_t cases[] = {0,          2'125'000'000, 999'999'999,       1'000'499'999,
                                  59'999'000, 7'000'000'000, 12'345'678'900'000};
    for (std::int64_t nanos : cases) {
        char buf[32];
        std::size_t n = fmtd::stamp(buf, sizeof buf, nanos);
        std::string want = fmtd::log_lines(static_cast<double>(nanos) / 1e9, "x");
        // The buffer is read by the returned length, so the test does not rely on a terminating
        // zero.
        EXPECT_EQ(std::string(buf, n) + "x\n", want) << nanos;
    }
}

TEST(DiagFormat, ThresholdFromProfileText) {
    using U = unsigned __int128;
    struct Case {
        std::string text;
        std::optional<U> want;
    };
    const U max = ~U{0};
    // The smallest threshold is 2; 1 and 0 give no value. Spaces around the number are dropped,
    // including Unicode ones such as U+00A0 and U+3000, and a single plus sign may lead. An inner
    // space, a unit, a second sign or a stray byte voids the whole text. The two long numbers are
    // 2^128 - 1, which still fits, and the one after it.
    const Case cases[] = {
        {"40", 40},
        {"+40", 40},
        {"  40 \n", 40},
        {"\t+40\r\n", 40},
        {"\u00a040\u3000", 40},
        {"2", 2},
        {"1", std::nullopt},
        {"0", std::nullopt},
        {"-40", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"4 0", std::nullopt},
        {"40ms", std::nullopt},
        {"++40", std::nullopt},
        {"340282366920938463463374607431768211455", max},
        {"340282366920938463463374607431768211456", std::nullopt},
        {"4\xff", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = fmtd::threshold_from(c.text);
        EXPECT_EQ(got.has_value(), c.want.has_value()) << c.text;
        if (got && c.want) {
            EXPECT_TRUE(*got == *c.want) << c.text;
        }
    }
}

TEST(DiagFormat, QuotedDebugForm) {
    struct Case {
        std::string text, want;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"C:\\dir \"x\"", "\"C:\\\\dir \\\"x\\\"\""},
        {"a\nb\tc\r", "\"a\\nb\\tc\\r\""},
        {std::string("nul\0end", 7), "\"nul\\0end\""},
        {"esc\x1b", "\"esc\\u{1b}\""},
        {"Герой 'ок'", "\"Герой 'ок'\""},
        {"bad\xff", "\"bad\\xff\""},
    };
    for (const auto& c : cases) EXPECT_EQ(diag::text::quoted(c.text), c.want) << c.text;
}

TEST(DiagFormat, SummaryListsMorvekVariablesAndHidesSecrets) {
    fmtd::SummaryInputs in;
    in.system = "Linux 6.1.0 (x86_64)";
    in.log_path = fs::path("/home/u/.config/morvek/morvek.log");
    in.program = fs::path("/opt/mv/morvek");
    in.working_folder = std::nullopt;
    in.arguments = {"/opt/mv/morvek", "--studio", "my \"pack\""};
    // The MORVEK_ prefix is matched with its case, so morvek_log and XMORVEK_SIZE are left out.
    // The words that hide a value are matched in either case, as MORVEK_api_key shows. Listed
    // variables keep the order they are given in.
    in.environment = {
        {"PATH", "/usr/bin"},        {"MORVEK_LOG", "/tmp/a b.log"},  {"morvek_log", "lower"},
        {"XMORVEK_SIZE", "1"},       {"MORVEK_CLOUD_TOKEN", "t0k3n"}, {"MORVEK_api_key", "k"},
        {"MORVEK_DB_PASSWORD", "p"}, {"MORVEK_SECRET", "s"},          {"MORVEK_SIZE", "1280x800"}};
    EXPECT_EQ(fmtd::summary_text(in),
              "system: Linux 6.1.0 (x86_64)\n"
              "log: /home/u/.config/morvek/morvek.log\n"
              "program: Some(\"/opt/mv/morvek\")\n"
              "working folder: None\n"
              "arguments: [\"/opt/mv/morvek\", \"--studio\", \"my \\\"pack\\\"\"]\n"
              "MORVEK_LOG=\"/tmp/a b.log\"\n"
              "MORVEK_CLOUD_TOKEN=<redacted>\n"
              "MORVEK_api_key=<redacted>\n"
              "MORVEK_DB_PASSWORD=<redacted>\n"
              "MORVEK_SECRET=<redacted>\n"
              "MORVEK_SIZE=\"1280x800\"");
    // With nothing to list, the text ends after the arguments line without a line end. A missing
    // log path reads (none), unlike the None of the working folder.
    in.log_path.reset();
    in.environment.clear();
    in.arguments.clear();
    EXPECT_EQ(fmtd::summary_text(in),
              "system: Linux 6.1.0 (x86_64)\n"
              "log: (none)\n"
              "program: Some(\"/opt/mv/morvek\")\n"
              "working folder: None\n"
              "arguments: []");
}

// ---------------------------------------------------------------------------
// Crash texts

TEST(DiagCrashText, FaultHead) {
    struct Case {
        std::uint32_t code;
        std::uintptr_t address;
        std::string want;
    };
    // The code is padded to 8 upper-case hex digits; the address is lower-case and not padded. A
    // code without a description, such as the integer division by zero, ends after the address.
    // The last case expects 16 digits and so holds where pointers have 64 bits.
    const Case cases[] = {
        {fmtd::STACK_OVERFLOW, 0x7ffe12ab,
         "crash: exception 0xC00000FD at 0x7ffe12ab (stack overflow)"},
        {fmtd::ACCESS_VIOLATION, 0x55d0c0ffee,
         "crash: exception 0xC0000005 at 0x55d0c0ffee (access violation)"},
        {fmtd::ILLEGAL_INSTRUCTION, 0x10,
         "crash: exception 0xC000001D at 0x10 (illegal instruction: the processor lacks an "
         "instruction)"},
        {fmtd::DLL_NOT_FOUND, 1, "crash: exception 0xC0000135 at 0x1 (a DLL was not found)"},
        {fmtd::ENTRYPOINT_NOT_FOUND, 2,
         "crash: exception 0xC0000139 at 0x2 (an entry point was not found in a DLL)"},
        {fmtd::FAST_FAIL, 0xabc,
         "crash: exception 0xC0000409 at 0xabc (stack buffer overrun / fast fail)"},
        {fmtd::INTEGER_DIVIDE_BY_ZERO, 0xdead, "crash: exception 0xC0000094 at 0xdead"},
        {0x5, 0, "crash: exception 0x00000005 at 0x0"},
        {0xFFFFFFFF, UINTPTR_MAX, "crash: exception 0xFFFFFFFF at 0xffffffffffffffff"},
    };
    for (const auto& c : cases) {
        char buf[160];
        std::size_t n = fmtd::fault_head(buf, sizeof buf, c.code, c.address);
        EXPECT_EQ(std::string(buf, n), c.want);
    }
}

TEST(DiagCrashText, FaultHeadStaysInsideItsBuffer) {
    // Only 10 of the 16 bytes are offered. The text is cut there without a terminating zero, and
    // the # bytes behind it must survive, which would show a write past the given size.
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    std::size_t n = fmtd::fault_head(buf, 10, fmtd::ACCESS_VIOLATION, 0x1234);
    EXPECT_EQ(std::string(buf, n), "crash: exc");
    EXPECT_EQ(std::string(buf + 10, 6), "######");
}

TEST(DiagCrashText, SignalCodes) {
    struct Case {
        int sig;
        bool overflow;
        std::uint32_t want;
    };
    // A stack overflow arrives as SIGSEGV as well, so the signal number cannot tell the two apart
    // and the caller passes a flag. SIGTERM is not a fault and maps to 0.
    const Case cases[] = {
        {SIGSEGV, false, fmtd::ACCESS_VIOLATION},
        {SIGSEGV, true, fmtd::STACK_OVERFLOW},
        {SIGBUS, false, fmtd::ACCESS_VIOLATION},
        {SIGILL, false, fmtd::ILLEGAL_INSTRUCTION},
        {SIGFPE, false, 0xC0000094},
        {SIGABRT, false, fmtd::FAST_FAIL},
        {SIGTERM, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fmtd::code_for_signal(c.sig, c.overflow), c.want) << c.sig;
}

TEST(DiagCrashText, BoxText) {
    EXPECT_EQ(fmtd::box_text("bad thing at a.cpp:3", fs::path("/home/u/.config/morvek/morvek.log")),
              "Morvek has failed to run:\n\nbad thing at a.cpp:3\n\nDetails: "
              "/home/u/.config/morvek/morvek.log");
    EXPECT_EQ(fmtd::box_text("bad thing", std::nullopt), "Morvek has failed to run:\n\nbad thing");
}

TEST(DiagCrashText, BoxOnlyForAnInteractiveDesktop) {
    struct Case {
        std::vector<std::string> set;
        bool want;
    };
    // One display variable is needed, and each of the other names is enough to veto the box.
    // Presence is what counts, not a value. The callback stands in for the environment, so the
    // variables of the test process do not matter.
    const Case cases[] = {
        {{"DISPLAY"}, true},
        {{"WAYLAND_DISPLAY"}, true},
        {{}, false},
        {{"DISPLAY", "CI"}, false},
        {{"DISPLAY", "MORVEK_SNAPSHOT"}, false},
        {{"DISPLAY", "MORVEK_QUIT_AFTER"}, false},
        {{"WAYLAND_DISPLAY", "MORVEK_TRAILER_SHOT"}, false},
        {{"DISPLAY", "MORVEK_TRAILER_FLY"}, false},
        {{"DISPLAY", "MORVEK_TRAILER_RECORD"}, false},
        {{"CI"}, false},
    };
    for (const auto& c : cases) {
        auto is_set = [&](const char* name) {
            return std::find(c.set.begin(), c.set.end(), name) != c.set.end();
        };
        EXPECT_EQ(fmtd::box_allowed(false, is_set), c.want)
            << fmt::format("{}", fmt::join(c.set, ","));
        // With true as the first argument no box may open, not even for the cases that allow one
        // above.
        EXPECT_FALSE(fmtd::box_allowed(true, is_set)) << fmt::format("{}", fmt::join(c.set, ","));
    }
}

TEST(DiagCrashText, NoOpenGlMessages) {
    struct Case {
        std::string message;
        bool want;
    };
    // The place of the words matters: "Could not create GL context" counts at the start of a
    // message but not after "window: ", while WGL_ARB_pixel_format is found further in.
    const Case cases[] = {
        {"WGL: the driver does not appear to support OpenGL", true},
        {"failed: WGL_ARB_pixel_format is missing", true},
        {"Could not create GL context: BadValue", true},
        {"Couldn't find matching GLX visual", true},
        {"window: WGL: no", false},
        {"window: Could not create GL context", false},
        {"index out of range", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fmtd::no_gl(c.message), c.want) << c.message;
}

TEST(DiagCrashText, NoOpenGlAdviceShape) {
    auto lines = fmtd::split_lines(fmtd::no_gl_advice());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_FALSE(fmtd::no_gl_advice().ends_with('\n'));
    EXPECT_EQ(lines[2], "");
    for (int i : {0, 1}) EXPECT_NE(lines[i].find("OpenGL"), std::string_view::npos);
    EXPECT_TRUE(lines[0].starts_with("Не найден драйвер OpenGL."));
    EXPECT_TRUE(lines[3].starts_with("No OpenGL driver was found."));
    for (auto line : lines) EXPECT_EQ(line.find("http"), std::string_view::npos) << line;
    EXPECT_NE(lines[1].find("LIBGL_ALWAYS_SOFTWARE=1"), std::string_view::npos);
    EXPECT_NE(lines[4].find("LIBGL_ALWAYS_SOFTWARE=1"), std::string_view::npos);
}

TEST(DiagCrashText, SecretNames) {
    // A hiding word may be part of a longer one and in either case, so MORVEK_keyring is hidden
    // for its "key". PASS without the rest of PASSWORD hides nothing.
    for (const char* name : {"MORVEK_CLOUD_KEY", "MORVEK_API_TOKEN", "MORVEK_SECRET",
                             "MORVEK_DB_PASSWORD", "MORVEK_keyring"})
        EXPECT_TRUE(fmtd::secret_name(name)) << name;
    for (const char* name : {"MORVEK_LOG", "MORVEK_PROFILE", "MORVEK_SIZE", "MORVEK_PASS"})
        EXPECT_FALSE(fmtd::secret_name(name)) << name;
}

// ---------------------------------------------------------------------------
// The log files

class DiagRun : public ::testing::Test {
  protected:
    // A child starts from this process's switches: none left by a test before.
    DiagRun() { diag::testing::reset_switches(); }

    // Declared first because folder and log are built from it and members are initialised in order
    // of declaration. The two folder levels below it do not exist yet, so the program has to make
    // them.
    TempDir tmp;
    fs::path folder = tmp / "logs" / "deep";
    fs::path log = folder / "morvek.log";

    Env env() const {
        // unattended_off unsets CI and the entry here sets it again, so a panic in one of these
        // children opens no box. The configuration folder lies under tmp, which keeps the user's
        // own marker file and crash record out of the tests.
        return with(unattended_off(), {{"MORVEK_LOG", log.string()},
                                       {"CI", "1"},
                                       {"XDG_CONFIG_HOME", (tmp / "config").string()},
                                       {"MORVEK_TELEMETRY", std::nullopt},
                                       {"MORVEK_SCENE", std::nullopt}});
    }
    std::string file(const char* name) const { return read_file(folder / name); }
    bool exists(const char* name) const { return fs::exists(folder / name); }
};

// A second start in one process (a test's second run of the program) reads
// the log's place afresh: each start's log and play log land in its own
// folder, none in the other's.
TEST_F(DiagRun, ASecondStartInOneProcessKeepsFilesOfItsOwn) {
    const fs::path other = tmp / "other" / "morvek.log";
    const std::string second_log = other.string();
    auto run = in_child(env(), [&](std::string&) {
        diag::init();
        diag::log("first start");
        diag::play("Day 1", "first play");
        // Runs in the child, so the changed variable does not reach the tests that follow.
        setenv("MORVEK_LOG", second_log.c_str(), 1);
        diag::init();
        diag::log("second start");
        diag::play("Day 2", "second play");
        return 0;
    });
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(has_line(unstamped(file("morvek.log")), "first start"));
    EXPECT_FALSE(has_line(unstamped(file("morvek.log")), "second start"));
    EXPECT_NE(file("morvek-play.log").find("first play"), std::string::npos);
    EXPECT_EQ(file("morvek-play.log").find("second play"), std::string::npos);
    EXPECT_TRUE(has_line(unstamped(read_file(other)), "second start"));
    EXPECT_NE(read_file(other.parent_path() / "morvek-play.log").find("Day 2 | second play"),
              std::string::npos);
}

TEST_F(DiagRun, RunsMoveThePreviousLogsAside) {
    auto first = in_child(env(), [](std::string& out) {
        diag::init();
        out = diag::log_path().value_or("(none)").string();
        diag::log("first run");
        diag::play("Day 1", "first play");
        return 0;
    });
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, log.string());
    auto lines = unstamped(file("morvek.log"));
    // init writes the summary ahead of the first log call, with the path of the log as its second
    // line.
    EXPECT_EQ(lines.at(1), "log: " + log.string());
    EXPECT_TRUE(has_line(lines, "first run"));
    EXPECT_NE(first.err.find("] first run\n"), std::string::npos) << "the log also goes to stderr";
    std::string first_play = file("morvek-play.log");
    std::size_t stamp = stamp_length(first_play, 1);
    EXPECT_NE(stamp, 0u) << first_play;
    // The play log gets no summary, so a single stamped line is the whole file.
    EXPECT_EQ(first_play.substr(stamp), "Day 1 | first play\n");
    EXPECT_FALSE(exists("morvek.previous.log"));
    EXPECT_FALSE(exists("morvek-play.previous.log"));

    // Private to the user: made folders 0700, files 0600.
    struct stat st {};
    // The child had to make both logs and logs/deep, so both levels are checked. The mask drops
    // the file type bits that stat returns together with the permissions.
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((tmp / "logs").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const char* name : {"morvek.log", "morvek-play.log"}) {
        ASSERT_EQ(stat((folder / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }

    // A second run without a play line leaves the play log alone.
    auto second = in_child(env(), [](std::string&) {
        diag::init();
        diag::log("second run");
        return 0;
    });
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_TRUE(has_line(unstamped(file("morvek.previous.log")), "first run"));
    lines = unstamped(file("morvek.log"));
    EXPECT_TRUE(has_line(lines, "second run"));
    EXPECT_FALSE(has_line(lines, "first run"));
    EXPECT_NE(file("morvek-play.log").find("first play"), std::string::npos);
    EXPECT_FALSE(exists("morvek-play.previous.log"));

    // The first play line of a run moves the play log aside.
    auto third = in_child(env(), [](std::string&) {
        diag::init();
        diag::play("Day 9", "third play");
        diag::play("Day 9", "more");
        return 0;
    });
    ASSERT_EQ(third.code, 0) << third.err;
    // Each start moves the log of the run before it, so the second run's lines are now in the
    // previous log.
    EXPECT_TRUE(has_line(unstamped(file("morvek.previous.log")), "second run"));
    EXPECT_NE(file("morvek-play.previous.log").find("Day 1 | first play"), std::string::npos);
    std::string play = file("morvek-play.log");
    EXPECT_EQ(play.find("first play"), std::string::npos);
    EXPECT_NE(play.find("Day 9 | third play\n"), std::string::npos);
    EXPECT_NE(play.find("Day 9 | more\n"), std::string::npos);
}

TEST_F(DiagRun, LogFileNamesFollowMorvekLog) {
    // MORVEK_LOG names the log file itself and not its folder. The play log takes the folder from
    // it but keeps its own name.
    fs::path custom = folder / "run-7.txt";
    auto o = in_child(with(env(), {{"MORVEK_LOG", custom.string()}}), [](std::string&) {
        diag::init();
        diag::play("Day 1", "x");
        return 0;
    });
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(fs::exists(custom));
    EXPECT_TRUE(exists("morvek-play.log"));
    EXPECT_FALSE(exists("morvek.log"));
}

TEST_F(DiagRun, DefaultLogIsUnderTheConfigurationFolder) {
    fs::path config = tmp / "config";
    auto o =
        in_child(with(env(), {{"MORVEK_LOG", std::nullopt}, {"XDG_CONFIG_HOME", config.string()}}),
                 [](std::string& out) {
                     diag::init();
                     diag::log("here");
                     out = diag::log_path().value_or("(none)").string();
                     return 0;
                 });
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, (config / "morvek" / "morvek.log").string());
    EXPECT_TRUE(has_line(unstamped(read_file(config / "morvek" / "morvek.log")), "here"));
}

TEST_F(DiagRun, EmptyMorvekLogMakesNoFile) {
    // An empty value turns the files off, while an unset one gives the default place. HOME is an
    // empty folder and XDG_CONFIG_HOME is unset, so a fall-back to the default would leave
    // something in home for the check below to find.
    fs::path home = tmp / "home";
    fs::create_directories(home);
    auto o = in_child(
        with(env(),
             {{"MORVEK_LOG", ""}, {"HOME", home.string()}, {"XDG_CONFIG_HOME", std::nullopt}}),
        [](std::string& out) {
            diag::init();
            diag::log("only on stderr");
            diag::play("Day 1", "nowhere");
            out = diag::log_path() ? "some" : "none";
            return 0;
        });
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "none");
    EXPECT_TRUE(fs::is_empty(home));
    EXPECT_FALSE(fs::exists(tmp / "logs"));
    // The summary is still written to standard error and shows the missing file as (none).
    EXPECT_NE(o.err.find("] log: (none)\n"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("] only on stderr\n"), std::string::npos) << o.err;
}

// The log files open in place, never through a link planted at their names
// and only as plain files.
TEST(DiagLogFile, NeverThroughALink) {
    const TempDir dir;
    const fs::path victim = dir / "victim";
    write_file(victim, "a file a planted link points at\n");
    const fs::path log = dir / "logs" / "morvek.log";
    fs::create_directories(log.parent_path());
    fs::create_symlink(victim, log);
    // The error is the one an open gives when it refuses a link. The victim's text is compared
    // further down to show that it was neither emptied nor written.
    EXPECT_EQ(diag::create_log_file(log).error(), std::errc::too_many_symbolic_link_levels);
    // remove takes away the link itself and not the file it points at.
    fs::remove(log);
    // This target does not exist, so an open that followed the link would create it.
    fs::create_symlink(dir / "made-through-a-link", log);
    EXPECT_FALSE(diag::create_log_file(log));
    EXPECT_FALSE(fs::exists(dir / "made-through-a-link"));
    fs::remove(log);
    // A named pipe is not a link, so refusing links is not enough to keep it out; the kind of file
    // matters as well.
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    EXPECT_FALSE(diag::create_log_file(log));
    EXPECT_EQ(read_file(victim), "a file a planted link points at\n");

    fs::remove(log);
    write_file(log, "an old run\n");
    // A plain file is accepted and emptied: after one byte is written nothing of the old run is
    // left. The result is a raw descriptor, which the caller has to close.
    auto made = diag::create_log_file(log);
    ASSERT_TRUE(made);
    ASSERT_EQ(::write(*made, "x", 1), 1);
    ::close(*made);
    EXPECT_EQ(read_file(log), "x");
}

TEST_F(DiagRun, BeforeInitOnlyStandardError) {
    auto o = in_child(env(), [](std::string&) {
        // There is no log file before init. The play line may not create the folder, and the log
        // line must still reach standard error.
        diag::play("Day 1", "too early");
        diag::log("early line");
        return 0;
    });
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_NE(o.err.find("] early line\n"), std::string::npos) << o.err;
}

TEST_F(DiagRun, ReopenLogAfterAFailedStart) {
    // The log's folder is a file at start, so the log cannot be made; once
    // that is cleared, reopen_log makes it and writes the summary.
    write_file(tmp / "logs", "in the way");
    fs::path blocked = tmp / "logs" / "morvek.log";
    auto o = in_child(with(env(), {{"MORVEK_LOG", blocked.string()}}), [&](std::string&) {
        diag::init();
        diag::log("lost");
        fs::remove(tmp / "logs");
        diag::reopen_log();
        diag::log("after reopen");
        diag::reopen_log();  // open already: nothing changes
        diag::log("still the same file");
        return 0;
    });
    ASSERT_EQ(o.code, 0) << o.err;
    auto lines = unstamped(read_file(blocked));
    // A line logged while there was no file is not kept for later; the file starts at the reopen.
    EXPECT_FALSE(has_line(lines, "lost"));
    EXPECT_EQ(lines.at(1), "log: " + blocked.string());
    EXPECT_TRUE(has_line(lines, "after reopen"));
    EXPECT_TRUE(has_line(lines, "still the same file"));
    // The second reopen_log may neither empty the file, which would lose "after reopen", nor write
    // another summary, which would make this count 2.
    std::size_t summaries = 0;
    for (const auto& l : lines) summaries += l.starts_with("log: ");
    EXPECT_EQ(summaries, 1u);
}

TEST_F(DiagRun, SummaryMentionsOnlyMorvekVariables) {
    auto o = in_child(with(env(), {{"MORVEK_ZZ_TOKEN", "hunter2"},
                                   {"morvek_log", "lower"},
                                   {"MORVEK_ZZ_PLAIN", "shown \"here\""}}),
                      [](std::string&) {
                          diag::init();
                          return 0;
                      });
    ASSERT_EQ(o.code, 0) << o.err;
    std::string text = file("morvek.log");
    auto lines = unstamped(text);
    // The first five lines have fixed places: system, log, program, working folder and arguments.
    // The variables come after them and are looked up by content instead.
    EXPECT_TRUE(lines.at(0).starts_with("system: "));
    EXPECT_TRUE(lines.at(2).starts_with("program: Some(\"/"));
    EXPECT_TRUE(lines.at(3).starts_with("working folder: Some(\"/"));
    EXPECT_TRUE(lines.at(4).starts_with("arguments: [\"") && lines.at(4).ends_with("\"]"))
        << lines.at(4);
    EXPECT_TRUE(has_line(lines, "MORVEK_LOG=\"" + log.string() + "\""));
    EXPECT_TRUE(has_line(lines, "MORVEK_ZZ_TOKEN=<redacted>"));
    EXPECT_TRUE(has_line(lines, "MORVEK_ZZ_PLAIN=\"shown \\\"here\\\"\""));
    // The search covers the whole file, so the value may not slip in through some other line
    // either.
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find("morvek_log"), std::string::npos);
}

TEST_F(DiagRun, ConcurrentCallsKeepTheirLinesTogether) {
    auto o = in_child(env(), [](std::string&) {
        diag::init();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([t] {
                // Each call carries three lines that name the thread and the call, so lines of two
                // calls mixed together show up as a mismatch.
                for (int i = 0; i < 200; ++i)
                    diag::log(fmt::format("t{} {} a\nt{} {} b\nt{} {} c", t, i, t, i, t, i));
            });
        for (auto& th : threads) th.join();
        return 0;
    });
    ASSERT_EQ(o.code, 0) << o.err;
    auto lines = unstamped(file("morvek.log"));
    std::size_t calls = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only the first line of a call gets through. For "t2 17 a" head becomes "t2 17 " with its
        // space, and the next two lines must be head plus b and head plus c.
        if (!lines[i].starts_with('t') || !lines[i].ends_with(" a")) continue;
        std::string head = lines[i].substr(0, lines[i].size() - 1);
        // Fatal, because the two reads below would otherwise run past the end.
        ASSERT_LT(i + 2, lines.size());
        EXPECT_EQ(lines[i + 1], head + "b");
        EXPECT_EQ(lines[i + 2], head + "c");
        ++calls;
    }
    // 4 threads times 200 calls. The checks in the loop would not notice a call that is missing
    // altogether, so the count is needed too.
    EXPECT_EQ(calls, 800u);
}

// ---------------------------------------------------------------------------
// Switches read once from the environment

TEST_F(DiagRun, ProfilingAndSlowFrameThreshold) {
    struct Case {
        std::optional<std::string> env;
        std::optional<std::string> file;  // the "profile" marker's content
        std::string want;
    };
    // A usable number in the variable wins, then one in the marker file, then 100. "1" is below
    // the smallest threshold and just turns profiling on, so with "25" in the file the result is
    // 25. Either source turns profiling on by being there, even when empty. The last number passes
    // the 128-bit parse and is then cut to 2^64 - 1.
    const Case cases[] = {
        {"1", std::nullopt, "profiling=1 ms=100"},
        {"", std::nullopt, "profiling=1 ms=100"},
        {"40", std::nullopt, "profiling=1 ms=40"},
        {" +40 ", std::nullopt, "profiling=1 ms=40"},
        {"-40", std::nullopt, "profiling=1 ms=100"},
        {"1", "25\n", "profiling=1 ms=25"},
        {"nope", " 30 ", "profiling=1 ms=30"},
        {"50", "25", "profiling=1 ms=50"},
        {std::nullopt, "25\n", "profiling=1 ms=25"},
        {std::nullopt, "", "profiling=1 ms=100"},
        {std::nullopt, std::nullopt, "profiling=0 ms=100"},
        {"99999999999999999999999999", std::nullopt, "profiling=1 ms=18446744073709551615"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so the marker file of one cannot reach the next.
        TempDir config;
        if (c.file) write_file(config / "morvek" / "profile", *c.file);
        auto o = in_child(
            with(env(), {{"MORVEK_PROFILE", c.env}, {"XDG_CONFIG_HOME", config.path().string()}}),
            [](std::string& out) {
                out = fmt::format("profiling={:d} ms={}", diag::profiling(), diag::slow_frame_ms());
                return 0;
            });
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.out, c.want) << c.env.value_or("(unset)") << " / " << c.file.value_or("(none)");
    }
}

TEST(DiagSwitches, DebugAndForcedProfileTurnProfilingOn) {
    // The child starts from the switches of this process, and there is no DiagRun fixture here to
    // reset them.
    diag::testing::reset_switches();
    auto o = in_child({{"MORVEK_PROFILE", std::nullopt}, {"XDG_CONFIG_HOME", "/nonexistent"}},
                      [](std::string& out) {
                          out += fmt::format("{:d}", diag::profiling());
                          diag::set_debug(true);
                          out += fmt::format("{:d}{:d}", diag::debug_mode(), diag::profiling());
                          diag::set_debug(false);
                          diag::set_forced_profile(true);
                          out += fmt::format("{:d}{:d}", diag::debug_mode(), diag::profiling());
                          diag::set_forced_profile(false);
                          out += fmt::format("{:d}", diag::profiling());
                          return 0;
                      });
    ASSERT_EQ(o.code, 0) << o.err;
    // Read as 0, 11, 01, 0: off at the start, on through debug, on through the forced switch with
    // debug off, and off again once both are cleared. The configuration folder does not exist, so
    // no marker file interferes.
    EXPECT_EQ(o.out, "011010");
}

// ---------------------------------------------------------------------------
// Panics

TEST_F(DiagRun, WorkerPanicEndsOnlyThatThread) {
    // Two workers panic, one started by base::spawn and one by a plain std::thread. The second
    // needs run_root, because an exception that leaves the function of a std::thread ends the
    // whole process.
    auto o = in_child(env(), [](std::string& out) {
        diag::init();
        std::source_location at;
        auto joined = base::spawn("loader", [&] {
                          // Taken here and passed to panic, so that the test knows which place the
                          // report has to name. The worker writes it before join returns, so the
                          // read afterwards is no data race.
                          at = std::source_location::current();
                          base::panic(fmt::format("bad unit {}", 42), at);
                      }).join();
        out += where(at) + "\n";
        out += joined ? "joined ok\n" : "joined: " + joined.error() + "\n";
        // A thread started without the helper's name.
        std::thread([] { (void)base::run_root([] { base::panic("fixed text"); }); }).join();
        diag::log("main goes on");
        out += fmt::format("panicked={:d}\n", telemetry::native::PANICKED.load());
        return 0;
    });
    ASSERT_EQ(o.code, 0) << o.err;
    auto out = fmtd::split_lines(o.out);
    ASSERT_EQ(out.size(), 3u) << o.out;
    std::string at(out[0]);
    EXPECT_EQ(out[1], "joined: bad unit 42");
    // Still 1 after two panics: the value tells that a panic happened, not how many.
    EXPECT_EQ(out[2], "panicked=1");
    // The later panic's record replaced the first's.
    auto pending = record::from_text<telemetry::crash::Pending>(
        read_file(tmp / "config" / "morvek" / "telemetry" / "crash-pending.json"));
    ASSERT_TRUE(pending);
    EXPECT_TRUE(pending->panic_text.starts_with("fixed text at ")) << pending->panic_text;
    EXPECT_NE(pending->panic_text.find('\n'), std::string::npos);
    EXPECT_EQ(pending->screen, "");

    auto lines = unstamped(file("morvek.log"));
    EXPECT_TRUE(has_line(lines, "PANIC in thread 'loader'" + at + ": bad unit 42")) << at;
    EXPECT_TRUE(any_line_starts(lines, "PANIC in thread 'unnamed' at "));
    EXPECT_TRUE(has_line(lines, "backtrace:"));
    EXPECT_TRUE(has_line(lines, "main goes on"));
    // The exit line goes with a panic that ends the run, so it may not appear after a worker's.
    EXPECT_FALSE(has_line(lines, std::string(fmtd::EXIT_LINE)));
}

TEST_F(DiagRun, QuietSectionsGiveTheShortReport) {
    auto o = in_child(env(), [](std::string& out) {
        diag::init();
        std::source_location at;
        auto joined = base::spawn("sound-load", [&] {
                          // A quiet section hands back the result of its function.
                          int got = diag::quiet([] { return 7; });
                          if (got != 7) base::panic("quiet lost the result");
                          try {
                              // quiet changes the report and not the unwinding: base::Panic still
                              // leaves the section, and the caller has to catch it.
                              diag::quiet([&] {
                                  at = std::source_location::current();
                                  base::panic("no device", at);
                              });
                          } catch (const base::Panic&) {
                          }
                          // The section has ended: a panic now is a full one.
                          base::panic("after the section");
                      }).join();
        out += where(at) + "\n" + (joined ? "ok" : joined.error()) + "\n";
        // On the main thread too: no exit line, no box.
        base::set_main_thread();
        // Here the catch lies outside the section, in run_root, and the short report is still
        // expected. What counts is where the panic starts, not where it is caught.
        auto ran = base::run_root([] { diag::quiet([] { base::panic("main quiet"); }); });
        out += ran ? "ok" : ran.error();
        return 0;
    });
    ASSERT_EQ(o.code, 0) << o.err;
    auto out = fmtd::split_lines(o.out);
    ASSERT_EQ(out.size(), 3u) << o.out;
    EXPECT_EQ(out[1], "after the section");
    EXPECT_EQ(out[2], "main quiet");
    auto lines = unstamped(file("morvek.log"));
    EXPECT_TRUE(has_line(
        lines, "caught panic in thread 'sound-load'" + std::string(out[0]) + ": no device"));
    EXPECT_TRUE(any_line_starts(lines, "caught panic in thread 'main' at "));
    EXPECT_TRUE(any_line_starts(lines, "PANIC in thread 'sound-load' at "));
    // The one full report is for the panic after the section, which shows that a section also ends
    // when an exception leaves it.
    std::size_t full = 0;
    for (const auto& l : lines) full += l.starts_with("PANIC in thread");
    EXPECT_EQ(full, 1u);
    EXPECT_FALSE(has_line(lines, std::string(fmtd::EXIT_LINE)));
}

TEST_F(DiagRun, SoundOutputPanicsOffTheMainThreadAreOneLine) {
    auto o = in_child(env(), [](std::string&) {
        diag::init();
        // The report is made by hand with a chosen path and line, so the test needs no sound
        // device. It must come out as a single line without the PANIC head.
        auto t = base::spawn("mixer", [] {
            base::report_panic({"device vanished", "/src/ui/audio/output/imp.cpp", 88});
        });
        (void)t.join();
        return 0;
    });
    ASSERT_EQ(o.code, 0) << o.err;
    auto lines = unstamped(file("morvek.log"));
    EXPECT_TRUE(has_line(lines,
                         "audio: the sound thread stopped (no output device?) at "
                         "/src/ui/audio/output/imp.cpp:88: device vanished"));
    EXPECT_FALSE(any_line_starts(lines, "PANIC"));
}

TEST_F(DiagRun, ForeignExceptionsAreReportedAtTheThreadRoot) {
    auto o = in_child(env(), [](std::string& out) {
        diag::init();
        // Neither of these is a base::Panic. The text of a std::exception is used as the message;
        // the thrown int has none and becomes "(no message)". Both messages come back through join
        // and also reach the log.
        auto a = base::spawn("a", [] { throw std::runtime_error("owned text"); }).join();
        auto b = base::spawn("b", [] { throw 5; }).join();
        out = (a ? "ok" : a.error()) + "|" + (b ? "ok" : b.error());
        return 0;
    });
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "owned text|(no message)");
    auto lines = unstamped(file("morvek.log"));
    EXPECT_TRUE(any_line_starts(lines, "PANIC in thread 'a' at "));
    EXPECT_TRUE(any_line_starts(lines, "PANIC in thread 'b' at "));
    bool no_message = false;
    for (const auto& l : lines) no_message = no_message || l.ends_with(": (no message)");
    EXPECT_TRUE(no_message);
}

TEST_F(DiagRun, FirstPanicFillsTheCrashRecord) {
    struct Case {
        std::string first;
        std::string record;  // "{at}" stands for the first panic's location
    };
    // The record holds at most 200 bytes, and a line end, a DEL or a byte outside ASCII becomes
    // one space. Bytes 10 to 12 hold one of each, hence the three spaces in the expected record.
    // The 300-byte message fills it and leaves no room for the location, which the short message
    // below does get.
    std::string long_message(300, 'x');
    long_message[10] = '\n';
    long_message[11] = '\x7f';
    long_message[12] = '\xd0';
    std::string long_record(200, 'x');
    long_record.replace(10, 3, "   ");
    const Case cases[] = {
        {long_message, long_record},
        {"tab\there", "tab here{at}"},
    };
    for (const auto& c : cases) {
        auto o = in_child(env(), [&](std::string& out) {
            diag::init();
            namespace native = telemetry::native;
            std::source_location at;
            auto t = base::spawn("w", [&] {
                try {
                    at = std::source_location::current();
                    base::panic(c.first, at);
                } catch (const base::Panic&) {
                }
                // The second panic has to raise the entry count and leave the record of the first
                // one alone.
                base::panic("second");
            });
            (void)t.join();
            // The length is loaded first, with acquire, and then bounds the read of the buffer.
            std::size_t len = native::HOOK_MSG_LEN.load(std::memory_order_acquire);
            out = fmt::format("{}|{:d}|{}\n{}\n{}", native::HOOK_ENTRIES.load(),
                              native::HOOK_MSG_CLAIMED.load(), len,
                              std::string(native::HOOK_MSG_BUF, len), where(at));
            return 0;
        });
        ASSERT_EQ(o.code, 0) << o.err;
        auto out = fmtd::split_lines(o.out);
        // Three lines come out even for the message with a line end in it, because the record
        // holds a space in its place.
        ASSERT_EQ(out.size(), 3u) << o.out;
        std::string record = c.record;
        if (auto pos = record.find("{at}"); pos != std::string::npos)
            record.replace(pos, 4, out[2]);
        // Two panics entered, the record was claimed, and its length includes the location where
        // there was room for it.
        EXPECT_EQ(out[0], fmt::format("2|1|{}", record.size()));
        EXPECT_EQ(out[1], record);
    }
}

// ---------------------------------------------------------------------------
// The main thread's panic and the fatal box

class FatalBox : public DiagRun {
  protected:
    fs::path bin = tmp / "bin";
    fs::path box_out = tmp / "box-args";

    void SetUp() override {
        // A stand-in for zenity that records its arguments.
        write_file(bin / "zenity",
                   "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$BOX_OUT\"\n");
        // Without the execute permission the script could not be started in place of the real
        // program.
        fs::permissions(bin / "zenity", fs::perms::owner_all);
    }
    Env box_env() const {
        const char* path = std::getenv("PATH");
        return with(unattended_off(), {{"MORVEK_LOG", log.string()},
                                       {"PATH", bin.string() + ":" + (path ? path : "/usr/bin")},
                                       {"BOX_OUT", box_out.string()},
                                       {"DISPLAY", ":77"}});
    }
    std::vector<std::string> box_args() const {
        std::vector<std::string> args;
        // A missing file means that no box was opened and gives an empty list.
        if (!fs::exists(box_out)) return args;
        std::string all = read_file(box_out);
        std::size_t pos = 0;
        while (pos < all.size()) {
            // The script ends each argument with a zero byte, because the box text contains line
            // ends of its own.
            std::size_t end = all.find('\0', pos);
            args.push_back(all.substr(pos, end - pos));
            pos = end + 1;
        }
        return args;
    }
    static int main_panic(const std::string& message) {
        // The thread is marked as the main one before run_root, since only a panic there ends the
        // run. The code 101 tells that run_root returned an error; 0 would mean that the panic got
        // lost.
        base::set_main_thread();
        auto ran = base::run_root([&] {
            diag::init();
            base::panic(message);
        });
        return ran ? 0 : 101;
    }
};

TEST_F(FatalBox, MainThreadPanicEndsTheRunWithABox) {
    // The variable makes init itself panic, so the function below contains no panic of its own.
    auto o = in_child(with(box_env(), {{"MORVEK_CRASH_TEST", "panic"}}), [](std::string&) {
        base::set_main_thread();
        auto ran = base::run_root([] { diag::init(); });
        return ran ? 0 : 101;
    });
    EXPECT_EQ(o.code, 101) << o.err;
    auto lines = unstamped(file("morvek.log"));
    EXPECT_TRUE(any_line_starts(lines, "PANIC in thread 'main' at "));
    std::string panic_line;
    for (const auto& l : lines)
        if (l.starts_with("PANIC")) panic_line = l;
    EXPECT_TRUE(panic_line.ends_with(": MORVEK_CRASH_TEST=panic")) << panic_line;
    EXPECT_TRUE(has_line(lines, std::string(fmtd::EXIT_LINE)));
    // The location is whatever stands between the thread name and the message. Taking it from the
    // log spares the test a fixed source line. For "PANIC in thread 'main' at x.cpp:9:
    // MORVEK_CRASH_TEST=panic" it is " at x.cpp:9".
    std::string location = panic_line.substr(std::string("PANIC in thread 'main'").size());
    location =
        location.substr(0, location.size() - std::string(": MORVEK_CRASH_TEST=panic").size());
    // The box names the message, the location and the log path, in four arguments of fixed order.
    // With --no-markup zenity shows characters such as < and & as they are.
    EXPECT_EQ(box_args(), (std::vector<std::string>{
                              "--error", "--no-markup", "--title=Morvek has failed",
                              "--text=Morvek has failed to run:\n\nMORVEK_CRASH_TEST=panic" +
                                  location + "\n\nDetails: " + log.string()}));
}

TEST_F(FatalBox, UnattendedRunsShowNoBox) {
    for (const char* unattended : {"CI", "MORVEK_QUIT_AFTER", "MORVEK_SNAPSHOT"}) {
        // A file left by an earlier pass would look like a box opened by this one.
        fs::remove(box_out);
        auto o = in_child(with(box_env(), {{unattended, "1"}}),
                          [](std::string&) { return main_panic("stop here"); });
        EXPECT_EQ(o.code, 101) << unattended << o.err;
        EXPECT_FALSE(fs::exists(box_out)) << unattended;
        // Leaving out the box changes nothing else: the exit line and the code 101 remain.
        EXPECT_TRUE(has_line(unstamped(file("morvek.log")), std::string(fmtd::EXIT_LINE)));
    }
    fs::remove(box_out);
    // No variable marks this run as unattended, so the missing display alone has to keep the box
    // away.
    auto o =
        in_child(with(box_env(), {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}),
                 [](std::string&) { return main_panic("no display"); });
    EXPECT_EQ(o.code, 101) << o.err;
    EXPECT_FALSE(fs::exists(box_out));
}

TEST_F(FatalBox, NoOpenGlGivesTheAdvice) {
    auto o = in_child(box_env(), [](std::string&) {
        return main_panic("Could not create GL context: GLXBadFBConfig");
    });
    EXPECT_EQ(o.code, 101) << o.err;
    std::string advice(fmtd::no_gl_advice());
    // The log stamps each line, so the advice is not there in one piece. Its last line is searched
    // for instead.
    EXPECT_NE(file("morvek.log").find(std::string(fmtd::split_lines(advice)[4])),
              std::string::npos);
    auto args = box_args();
    ASSERT_EQ(args.size(), 4u);
    // The advice takes the place of the message, which follows in brackets and without its
    // location.
    EXPECT_EQ(args[3],
              "--text=Morvek has failed to run:\n\n" + advice +
                  "\n\n(Could not create GL context: GLXBadFBConfig)\n\nDetails: " + log.string());
}

TEST_F(FatalBox, WorkerPanicShowsNoBox) {
    // This environment would allow a box, so its absence comes from the panic being on a worker.
    auto o = in_child(box_env(), [](std::string&) {
        base::set_main_thread();
        diag::init();
        (void)base::spawn("worker", [] { base::panic("only this thread"); }).join();
        return 0;
    });
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_FALSE(fs::exists(box_out));
}

// ---------------------------------------------------------------------------
// Native faults

volatile int NEVER = -1;

// Recurses until the stack is used up. NEVER is volatile, so the compiler cannot tell whether the
// recursion ends, and reading pad after the call keeps it from becoming a loop. Each call takes at
// least 512 bytes, so a stack of 8 MiB lasts for no more than 16384 calls, long before n could
// wrap round to -1.
int deep(int n) {
    volatile char pad[512];
    pad[0] = static_cast<char>(n);
    if (n == NEVER) return 0;
    return deep(n + 1) + pad[0];
}

TEST_F(DiagRun, NativeFaultsAreReportedAndEndTheProcess) {
    struct Case {
        const char* name;
        Env extra;
        std::function<void()> fault;  // after init
        int signal;
        std::string head;  // up to the address
        std::string description;
    };
    // In the first case the variable makes init crash, so fault does nothing. The overflow is
    // tried on both kinds of thread because a signal handler needs an alternate stack once the
    // normal one is full, and on Linux that stack is set for each thread separately.
    const Case cases[] = {
        {"MORVEK_CRASH_TEST=crash",
         {{"MORVEK_CRASH_TEST", "crash"}},
         [] {},
         SIGSEGV,
         "crash: exception 0xC0000005 at 0x",
         " (access violation)"},
        {"abort",
         {},
         [] { std::abort(); },
         SIGABRT,
         "crash: exception 0xC0000409 at 0x",
         " (stack buffer overrun / fast fail)"},
        {"stack overflow on main",
         {},
         [] { (void)deep(0); },
         SIGSEGV,
         "crash: exception 0xC00000FD at 0x",
         " (stack overflow)"},
        {"stack overflow on a worker",
         {},
         [] { (void)base::spawn("deep", [] { (void)deep(0); }).join(); },
         SIGSEGV,
         "crash: exception 0xC00000FD at 0x",
         " (stack overflow)"},
    };
    for (const auto& c : cases) {
        auto o = in_child(with(env(), c.extra), [&](std::string&) {
            base::set_main_thread();
            auto ran = base::run_root([&] {
                diag::init();
                c.fault();
            });
            return ran ? 0 : 101;
        });
        // The process has to die of the original signal, so writing the report may not turn the
        // fault into a normal exit.
        EXPECT_EQ(o.signal, c.signal) << c.name << "\n" << o.err;
        auto lines = unstamped(file("morvek.log"));
        // lines.size() stands for not found. The ASSERT below then stops the test before anything
        // is indexed, and it also makes sure that two more lines follow the head.
        std::size_t head = lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].starts_with(c.head)) head = i;
        ASSERT_LT(head + 2, lines.size()) << c.name << "\n" << file("morvek.log");
        EXPECT_TRUE(lines[head].ends_with(c.description)) << lines[head];
        EXPECT_EQ(lines[head + 1], "backtrace:");
        EXPECT_FALSE(lines[head + 2].empty());
        // The head must reach standard error as well as the log file.
        EXPECT_NE(o.err.find(c.head), std::string::npos) << c.name;
    }
}

}  // namespace
