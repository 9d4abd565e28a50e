#include "store_helpers.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <thread>

extern char** environ;

namespace {

using namespace save_test;

constexpr const char* TARGET_VAR = "MORVEK_SAVE_KILL_TARGET";

// A save of a few MiB of JSON, so that writing it takes a while.
std::string big_body(const std::string& name) {
    std::string pad;
    std::mt19937 rng(name.size());
    for (int i = 0; i < (1 << 20); ++i) pad.push_back(static_cast<char>('a' + rng() % 26));
    const std::string json = "{\"game\":{\"pad\":\"" + pad +
                             "\"},\"meta\":" + record::to_text(record::to_value(meta(name))) + "}";
    return *save::pack_with(json, 1);
}

// The writer the test below starts in a child process and kills: it writes
// two saves over one target, turn about, until it is killed.
TEST(SaveKill, ChildWritesUntilKilled) {
    const char* target = std::getenv(TARGET_VAR);
    if (target == nullptr) GTEST_SKIP() << "run by SaveKill.AKilledWriterLeavesAWholeSave";
    const std::string bodies[] = {big_body("A"), big_body("B")};
    for (unsigned i = 0;; ++i) {
        const auto& body = bodies[i % 2];
        (void)save::put_bytes(target, meta(i % 2 == 0 ? "A" : "B"), body);
    }
}

TEST(SaveKill, AKilledWriterLeavesAWholeSave) {
    testing_support::TempDir dir;
    const fs::path target = dir / "a.mvsave";
    ASSERT_TRUE(save::put_bytes(target, meta("old"), small_body(meta("old"))));
    const std::string var = std::string(TARGET_VAR) + "=" + target.string();
    std::vector<char*> env;
    // The child runs its one test whatever shard of a split run this is.
    for (char** e = environ; *e != nullptr; ++e)
        if (!std::string_view(*e).starts_with("GTEST_SHARD_") &&
            !std::string_view(*e).starts_with("GTEST_TOTAL_SHARDS="))
            env.push_back(*e);
    env.push_back(const_cast<char*>(var.c_str()));
    env.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe");
    std::string filter = "--gtest_filter=SaveKill.ChildWritesUntilKilled";
    char* argv[] = {self.data(), filter.data(), nullptr};
    std::mt19937 rng(7);
    int killed_while_writing = 0;
    for (int round = 0; round < 12; ++round) {
        const auto before = save::stamp_of(target);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
        // Wait until the child has replaced the target once, then kill it at
        // a random moment of its later writes.
        for (int i = 0; i < 500 && save::stamp_of(target) == before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        killed_while_writing += save::stamp_of(target) != before;
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const auto json = save::unpack(testing_support::read_file(target));
        ASSERT_TRUE(json) << "round " << round << ": " << save::message(json.error());
        const auto m = save::read_meta_json(*json);
        ASSERT_TRUE(m) << "round " << round;
        EXPECT_TRUE(m->name == "old" || m->name == "A" || m->name == "B") << m->name;
        // At most a stray temporary file is left, and it is never listed.
        for (const auto& e : fs::directory_iterator(dir.path())) {
            EXPECT_TRUE(e.path() == target || e.path().filename() == "a.tmp") << e.path();
        }
    }
    EXPECT_GT(killed_while_writing, 6);
}

}  // namespace
