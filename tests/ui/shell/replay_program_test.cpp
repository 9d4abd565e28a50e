// The built program's "--replay" mode, run as a child process with no
// display and no install, as a CI job would run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/support.h"
#include "ui/games/test_install.h"

extern char** environ;

namespace replay_program_test {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

struct Exit {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the program in `dir` with these variables over a plain environment
// without a display, an install or the player's folders.
Exit run(const TempDir& dir, const std::vector<std::string>& args,
         const std::map<std::string, std::string>& vars = {}) {
    std::map<std::string, std::string> env_vars = {
        {"HOME", dir.path().string()},
        {"XDG_CONFIG_HOME", (dir / "config").string()},
        {"PATH", "/usr/bin:/bin"},
    };
    for (const auto& [k, v] : vars) env_vars[k] = v;
    std::vector<std::string> env;
    for (const auto& [k, v] : env_vars) env.push_back(k + "=" + v);
    std::vector<std::string> argv = {testing_support::program().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out_path = (dir / "stdout.txt").string();
    const std::string err_path = (dir / "stderr.txt").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
        std::vector<char*> a;
        std::vector<char*> e;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : env) e.push_back(s.data());
        e.push_back(nullptr);
        ::execve(a[0], a.data(), e.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Exit done;
    done.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    done.out = read_file(out_path);
    done.err = read_file(err_path);
    return done;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

const char* const LIST =
    "{\"op\":\"new_game\",\"map\":\"demo\",\"hero\":2}\n"
    "{\"op\":\"wait\",\"hours\":1}\n"
    "{\"op\":\"key\",\"key\":\"F9\"}\n"
    "{\"op\":\"wait\",\"hours\":24}\n"
    "{\"op\":\"ok\"}\n"
    "{\"op\":\"wait\",\"hours\":4}\n";

TEST(ReplayProgram, DemoListLinesFilesAndTracedRerun) {
    TempDir dir;
    write_file(dir / "list.jsonl", LIST);
    const Exit first = run(dir, {"--replay", "list.jsonl"});
    ASSERT_EQ(first.code, 0) << first.err;
    // Only the run's notes, nothing of a log.
    EXPECT_TRUE(first.err.starts_with("note: step 2: key F9: not applied\n")) << first.err;
    for (const auto& line : lines(first.err)) EXPECT_TRUE(line.starts_with("note: step ")) << line;
    const auto out = lines(first.out);
    ASSERT_EQ(out.size(), 6u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_TRUE(out[i].starts_with("{\"armies\":[")) << out[i];
        EXPECT_TRUE(out[i].ends_with("\"step\":" + std::to_string(i) + "}")) << out[i];
    }
    // No window, log or settings were made.
    EXPECT_FALSE(std::filesystem::exists(dir / "config"));

    // Byte-stable, whatever the planner's thread count.
    for (const char* threads : {"1", "4"}) {
        const Exit again = run(dir, {"--replay", "list.jsonl"}, {{"MORVEK_PLAN_THREADS", threads}});
        EXPECT_EQ(again.code, 0);
        EXPECT_EQ(again.out, first.out) << threads;
    }

    const Exit files = run(dir, {"--replay", "list.jsonl", "--out", "d", "--look"});
    ASSERT_EQ(files.code, 0) << files.err;
    EXPECT_TRUE(files.out.empty());
    const std::string states = read_file(dir / "d" / "morvek.jsonl");
    const std::string runs = read_file(dir / "d" / "morvek-run.jsonl");
    EXPECT_EQ(lines(states).size(), 6u);
    EXPECT_EQ(lines(runs).size(), 6u);
    EXPECT_NE(states.find("\"look\":{"), std::string::npos);

    const Exit traced = run(
        dir, {"--replay", "list.jsonl", "--out", "e", "--look", "--rng-from", "d/morvek.jsonl"});
    ASSERT_EQ(traced.code, 0) << traced.err;
    EXPECT_EQ(read_file(dir / "e" / "morvek.jsonl"), states);
    EXPECT_EQ(read_file(dir / "e" / "morvek-run.jsonl"), runs);
}

TEST(ReplayProgram, ExitStatuses) {
    TempDir dir;
    write_file(dir / "list.jsonl", LIST);
    write_file(dir / "bad.jsonl",
               std::string(LIST) + "{\"op\":\"new_game\",\"map\":\"x\",\"hero\":1}\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;  // its start
    };
    const std::vector<Case> cases = {
        {{"--map", "demo", "--replay"}, 2, "--replay needs an action list\n"},
        {{"--replay", "none.jsonl"}, 1, "replay: none.jsonl: No such file or directory\n"},
        {{"--replay", "list.jsonl", "--rng-from", "list.jsonl"},
         1,
         "replay: list.jsonl: line 1: no step\n"},
        // An install map with no install anywhere.
        {{"--replay", "bad.jsonl"}, 1, "replay: no Kovendar Ages install (set MORVEK_KA_DIR)\n"},
        // Read up to 256 MiB, an endless device too, and refused beyond.
        {{"--replay", "/dev/zero"}, 1, "--replay: /dev/zero is larger than 256 MiB\n"},
        {{"--replay", "huge.jsonl"}, 1, "--replay: huge.jsonl is larger than 256 MiB\n"},
        {{"--replay", "list.jsonl", "--rng-from", "huge.jsonl"},
         1,
         "--replay: huge.jsonl is larger than 256 MiB\n"},
    };
    // A sparse file one byte over the bound.
    write_file(dir / "huge.jsonl", "");
    std::filesystem::resize_file(dir / "huge.jsonl", (std::uint64_t{256} << 20) + 1);
    for (const auto& c : cases) {
        const Exit e = run(dir, c.args);
        EXPECT_EQ(e.code, c.code) << c.args.back();
        EXPECT_NE(e.err.find(c.err), std::string::npos) << e.err;
        EXPECT_TRUE(e.out.empty()) << e.out;
    }
}

// A list that starts a map the install's unit table cannot play ends at
// that action, with the ids, before any state is written: never a panic,
// and never the map played with its armies emptied.
TEST(ReplayProgram, AMapTheUnitTableCannotPlayEndsTheRun) {
    TempDir dir;
    write_file(dir / "list.jsonl",
               "{\"op\":\"new_game\",\"map\":\"Watch Test\",\"hero\":1}\n"
               "{\"op\":\"wait\",\"hours\":1}\n");
    for (const test_install::Lacking& c : test_install::WATCH_TEST_CUTS) {
        std::filesystem::remove_all(dir / "Kovendar");
        test_install::write(dir / "Kovendar", test_install::watch_test(c.cut));
        const Exit e =
            run(dir, {"--replay", "list.jsonl"}, {{"MORVEK_KA_DIR", (dir / "Kovendar").string()}});
        if (c.ids.empty()) {
            EXPECT_EQ(e.code, 0) << e.err;
            const auto out = lines(e.out);
            ASSERT_EQ(out.size(), 2u) << e.out;
            // The wolves are on the map.
            EXPECT_EQ(out[0].find("\"units\":[]"), std::string::npos) << out[0];
            continue;
        }
        EXPECT_EQ(e.code, 1) << c.ids << e.err;
        // The install's own lines come before it.
        EXPECT_TRUE(e.err.ends_with(
            "\nreplay: action 0: " + test_install::watch_test_refused(c.ids) + "\n"))
            << e.err;
        EXPECT_EQ(e.err.find("PANIC"), std::string::npos) << e.err;
        EXPECT_TRUE(e.out.empty()) << e.out;
    }
}

}  // namespace replay_program_test
