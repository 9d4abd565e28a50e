/*
 * Checks the crash report written when the process faults, from the formatter up to real faults.
 * The formatter tests fill a Report by hand and compare the exact text. The fault tests fork a
 * child that arms the handler with a record path and then crashes, and the parent reads the
 * signal, the record and the log. Arming must come before the fault, because the path is handed
 * over there. Records are parsed with the same Pending type that ordinary panics use, so both
 * kinds must keep one format.
 */
#include "runtime/telemetry/native.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "base/panic.h"
#include "base/thread.h"
#include "record/record.h"
#include "runtime/diag.h"
#include "runtime/telemetry/crash.h"
#include "support/child.h"
#include "support/support.h"

namespace telemetry::native {
namespace {

namespace fs = std::filesystem;
using testing_support::Env;
using testing_support::in_child;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

std::string formatted(const Report& r, std::size_t cap = REPORT_CAP) {
    std::string buf(cap, '\0');
    // format_report returns the number of bytes written, and 0 when the report does not fit, which
    // turns into an empty string here.
    const std::size_t n = format_report(buf.data(), cap, r);
    return buf.substr(0, n);
}

TEST(NativeReport, GoldenTexts) {
    // The addresses lie on both sides of the module base 0x5000 used below. 0x1000 is under it and
    // gets no module name, 0x5000 becomes morvek+0x0 and 0x5abc becomes morvek+0xabc.
    const std::uint64_t frames[] = {0x1000, 0x5000, 0x5abc};
    Report bare;
    bare.code = ACCESS_VIOLATION;
    bare.fault_address = 0x10;
    bare.time = 1700000000;
    // In the raw strings "\n" is a backslash and an n, the JSON escape, so the report itself is a
    // single line.
    EXPECT_EQ(
        formatted(bare),
        R"({"at":1700000000,"screen":"","panic_text":"native crash: Windows exception 0xC0000005)"
        R"(\nfault address: 0x0000000000000010\nmodule base: 0x0000000000000000\nframes:)"
        R"(\npanic hook: entered 0"})");

    Report framed = bare;
    framed.code = 0xC000001D;
    framed.fault_address = 0;
    framed.module_base = 0x5000;
    framed.frames = frames;
    framed.frame_count = 3;
    framed.hook_entries = 2;
    framed.screen = "world \"map\"\\";
    // The length is given by hand and covers all five bytes. The line break is written as an
    // escape, while 0x7f and 0x01 each become a space, hence the two spaces at the end of the
    // expected text.
    framed.panic_message = std::string_view("a\nb\x7f\x01", 5);
    EXPECT_EQ(
        formatted(framed),
        R"({"at":1700000000,"screen":"world \"map\"\\","panic_text":"native crash: Windows )"
        R"(exception 0xC000001D\nfault address: 0x0000000000000000\nmodule base: )"
        R"(0x0000000000005000\nframes:\n0x0000000000001000\n0x0000000000005000 morvek+0x0)"
        R"(\n0x0000000000005abc morvek+0xabc\npanic hook: entered 2\npanic message: a\nb  "})");

    // Without a module base no frame names it.
    Report no_base = framed;
    no_base.module_base = 0;
    EXPECT_EQ(formatted(no_base).find("morvek+"), std::string::npos);
}

// A report is written whole or not at all, since a cut one would not parse as JSON. A buffer of
// exactly the report's size is enough, so no room is needed for a closing zero byte.
TEST(NativeReport, FitsExactlyOrNotAtAll) {
    Report r;
    r.code = ACCESS_VIOLATION;
    const std::size_t whole = formatted(r).size();
    ASSERT_GT(whole, 0u);
    EXPECT_EQ(formatted(r, whole).size(), whole);
    EXPECT_EQ(formatted(r, whole - 1).size(), 0u);
    // A message long enough to pass the buffer by one byte.
    std::string message(REPORT_CAP, 'm');
    r.panic_message = message;
    // The marker counts its line break as two bytes, as it is written in the report. Each "m"
    // needs no escape and adds one byte, so taking away over - REPORT_CAP letters makes the report
    // fill the buffer exactly.
    const std::size_t over = whole + std::string("\\npanic message: ").size() + message.size();
    message.resize(message.size() - (over - REPORT_CAP));
    r.panic_message = message;
    EXPECT_EQ(formatted(r).size(), REPORT_CAP);
    message.push_back('m');
    // One more letter passes the buffer, and the answer is 0 bytes instead of a shortened message.
    r.panic_message = message;
    EXPECT_EQ(formatted(r).size(), 0u);
}

TEST(NativeArm, PathsOfTheBufferSize) {
    const auto o = in_child({}, [](std::string& out) {
        // A path of PATH_CAP bytes is refused and one of PATH_CAP - 1 is accepted. An empty path
        // and one with a zero byte inside are refused too.
        out += arm(std::string(PATH_CAP, 'a')) ? "1" : "0";
        out += arm("") ? "1" : "0";
        // The explicit length keeps the inner zero byte; without it the string would end at "a".
        out += arm(std::string("a\0b", 3)) ? "1" : "0";
        // ARMED is looked at before the good path is tried, to show that the refusals left it
        // unset.
        out += ARMED.load() ? "1" : "0";
        out += arm("/" + std::string(PATH_CAP - 2, 'a')) ? "1" : "0";
        out += ARMED.load() && MODULE_BASE.load() != 0 ? "1" : "0";
        return 0;
    });
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "000011");
}

// --- Faults in forked children ---------------------------------------------

// The record is written in place, never through a link planted at its name.
TEST(NativeFault, TheRecordIsNeverWrittenThroughALink) {
    TempDir dir;
    const fs::path record = dir / "crash-pending.json";
    write_file(dir / "victim", "kept\n");
    fs::create_symlink(dir / "victim", record);
    const auto o = in_child({}, [&](std::string&) {
        if (!arm(record.string())) return 3;
        // The handler is called directly, without a signal, so the child goes on to return 0.
        on_fault(ACCESS_VIOLATION, 0x10);
        return 0;
    });
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(read_file(dir / "victim"), "kept\n");
    // The link must also stay in place, not be replaced by a record.
    EXPECT_TRUE(fs::is_symlink(record));
}

struct Faulted {
    testing_support::Outcome outcome;
    std::string record;  // "" when none was written
    std::string log;
};

// Runs the fault in a child with its log and settings in a temporary folder, and reads the results
// before that folder is removed. Exit code 3 means arming failed and 4 means the fault came back.
// Neither is a death by signal, so the callers' signal checks catch both.
Faulted fault_in_child(const std::function<void()>& fault) {
    TempDir dir;
    const fs::path record = dir / "crash-pending.json";
    const Env env = {{"MORVEK_LOG", (dir / "morvek.log").string()},
                     {"XDG_CONFIG_HOME", (dir / "config").string()},
                     {"MORVEK_TELEMETRY", std::nullopt},
                     {"MORVEK_SNAPSHOT", std::nullopt},
                     {"MORVEK_SCENE", std::nullopt},
                     {"CI", "1"}};
    Faulted f;
    f.outcome = in_child(env, [&](std::string&) {
        diag::init();
        if (!arm(record.string())) return 3;
        fault();
        return 4;
    });
    f.record = fs::exists(record) ? read_file(record) : "";
    const fs::path pending = dir / "config" / "morvek" / "telemetry" / "crash-pending.json";
    // The armed path comes first. The ordinary panic record in the settings folder is used only
    // when the first is missing or empty, so a caller sees whichever one was written.
    if (f.record.empty() && fs::exists(pending)) f.record = read_file(pending);
    if (fs::exists(dir / "morvek.log")) f.log = read_file(dir / "morvek.log");
    return f;
}

// The volatile write keeps the compiler from dropping the store. The address shows up again in the
// report as the fault address.
void write_to_0x10() {
    *reinterpret_cast<volatile int*>(std::uintptr_t{0x10}) = 1;
}

// Volatile, so the compiler cannot work out how the recursion ends and must keep the test at each
// level.
volatile int DEPTH_LIMIT = 1 << 30;

// Deeper than any stack: the limit is never reached.
int recurse(int depth) {
    // Each level takes at least 512 bytes of stack, so a stack of 1 MiB is used up after about
    // 2000 levels.
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth >= DEPTH_LIMIT) return pad[0];
    // Adding after the call keeps it from being a tail call, which could be turned into a loop
    // that uses no stack.
    return recurse(depth + 1) + pad[0];
}

TEST(NativeFault, AnAccessViolationLeavesItsRecord) {
    const Faulted f = fault_in_child(write_to_0x10);
    EXPECT_EQ(f.outcome.signal, SIGSEGV);
    ASSERT_TRUE(f.record.starts_with("{\"at\":")) << f.record;
    auto pending = record::from_text<crash::Pending>(f.record);
    ASSERT_TRUE(pending) << f.record;
    EXPECT_TRUE(
        pending->panic_text.starts_with("native crash: Windows exception 0xC0000005\n"
                                        "fault address: 0x0000000000000010\n"))
        << pending->panic_text;
    const auto frames = pending->panic_text.find("\nframes:\n0x");
    EXPECT_NE(frames, std::string::npos) << pending->panic_text;
    EXPECT_NE(pending->panic_text.find(" morvek+0x"), std::string::npos) << pending->panic_text;
    // No panic came before this fault, so the hook count is 0 and no panic message follows it.
    EXPECT_TRUE(pending->panic_text.ends_with("\npanic hook: entered 0")) << pending->panic_text;
    // The log's own report is still written.
    EXPECT_NE(f.log.find("crash: exception 0xC0000005"), std::string::npos) << f.log;
}

TEST(NativeFault, AStackOverflowWritesFromTheSignalStack) {
    const Faulted f = fault_in_child([] {
        // The limit is lowered inside the child only, so the test runner keeps its own stack.
        rlimit small{1 << 20, 1 << 20};
        setrlimit(RLIMIT_STACK, &small);
        (void)recurse(0);
    });
    EXPECT_EQ(f.outcome.signal, SIGSEGV);
    // A handler needs stack for its own frame. With the normal stack used up, a record can exist
    // only if the handler ran on another one.
    auto pending = record::from_text<crash::Pending>(f.record);
    ASSERT_TRUE(pending) << f.record;
    EXPECT_TRUE(
        pending->panic_text.starts_with("native crash: Windows exception 0xC00000FD\n"
                                        "fault address: 0x0000000000000000\n"))
        << pending->panic_text;
}

TEST(NativeFault, AHandedOverPanicKeepsItsOwnRecord) {
    const Faulted f = fault_in_child([] {
        // The panic ends in the worker and the process aborts later from the main thread. The
        // record must still hold the panic's text, not a native crash report for the abort.
        auto t = base::spawn("worker", [] { base::panic("broken rule"); });
        (void)t.join();
        std::abort();
    });
    EXPECT_EQ(f.outcome.signal, SIGABRT);
    auto pending = record::from_text<crash::Pending>(f.record);
    ASSERT_TRUE(pending) << f.record;
    EXPECT_TRUE(pending->panic_text.starts_with("broken rule at ")) << pending->panic_text;
}

TEST(NativeFault, TwoThreadsFaultingLeaveOneRecord) {
    const Faulted f = fault_in_child([] {
        std::atomic<bool> go{false};
        std::thread a([&] {
            // Both threads spin until go is set, so that their faults come as close together as
            // possible. Starting them one by one could let the first end the process before the
            // second runs.
            while (!go) {
            }
            write_to_0x10();
        });
        std::thread b([&] {
            while (!go) {
            }
            write_to_0x10();
        });
        go = true;
        a.join();
        b.join();
    });
    EXPECT_EQ(f.outcome.signal, SIGSEGV);
    auto pending = record::from_text<crash::Pending>(f.record);
    // Two reports mixed together in one file would not parse, so a parsed record shows that one
    // thread wrote it alone.
    ASSERT_TRUE(pending) << f.record;
    EXPECT_NE(pending->panic_text.find("frames:\n0x"), std::string::npos) << pending->panic_text;
}

}  // namespace
}  // namespace telemetry::native
