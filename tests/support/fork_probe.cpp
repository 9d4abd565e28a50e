// A small test program for the fork server's own test and for what the test
// support leaves behind: each case reports what its process saw to the file
// named by PROBE_OUT.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/support.h"

namespace {

// Made with the program's other static objects: in every test's own process.
struct Made {
    pid_t pid = getpid();
};
const Made MADE;

void report(const std::string& line) {
    const char* out = getenv("PROBE_OUT");
    ASSERT_NE(out, nullptr);
    std::ofstream(out, std::ios::app) << line << '\n';
}

TEST(Probe, Passes) {
    const char* value = getenv("PROBE_VALUE");
    report(std::string("value ") + (value ? value : "(unset)"));
    report("cwd " + std::filesystem::current_path().string());
    report("pid " + std::to_string(getpid()));
    report("parent " + std::to_string(getppid()));
    report("made " + std::to_string(MADE.pid));
    for (const char* name : {"XDG_CONFIG_HOME", "FONTCONFIG_FILE"}) {
        const char* dir = getenv(name);
        report(std::string(name) + " " + (dir ? dir : "(unset)"));
    }
}

// The folder kept for a failed test's leavings, used and left empty, or
// given a file.
TEST(Probe, KeepsNothing) {
    report("kept " + testing_support::kept_dir().string());
}

TEST(Probe, KeepsAFile) {
    testing_support::write_file(testing_support::kept_dir() / "left.txt", "to look at");
    report("kept " + testing_support::kept_dir().string());
}

// A death test's child, which ends with _exit.
TEST(Probe, EndsAChild) {
    EXPECT_EXIT(_exit(0), testing::ExitedWithCode(0), "");
}

// A death test whose child makes a test's folder, given a file, and ends
// without removing it.
TEST(Probe, EndsAChildWithAFolder) {
    const testing_support::TempDir dir;
    testing_support::write_file(dir / "left.txt", "scratch");
    EXPECT_EXIT(_exit(0), testing::ExitedWithCode(0), "");
}

TEST(Probe, Fails) {
    FAIL() << "as asked";
}

TEST(Probe, Aborts) {
    abort();
}

TEST(Probe, Sleeps) {
    report("pid " + std::to_string(getpid()));
    std::this_thread::sleep_for(std::chrono::seconds(30));
}

}  // namespace
