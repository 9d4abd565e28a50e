/*
 * Checks which cloud jobs get through, how saves are marked, and how jobs wait until a worker
 * exists. Submitted jobs first go into the gate's waiting list, the first one launches a starter,
 * and the starter hands the list and a fresh Store to the worker, which must send them in order.
 * The loopback server's request log shows what was really sent. Cases without a worker or with a
 * refusing launcher show what happens when nothing takes the jobs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/thread.h"
#include "cloud/account.h"
#include "store_fixture.h"
#include "support/cloud_server.h"
#include "ui/cloud/store.h"

namespace {
namespace cloud_submit_tests {

using namespace cloud_store_test;
using namespace std::chrono_literals;
namespace store = ui::cloud_store;
using cloud::Job;
using Kind = Job::Kind;

using CloudSubmit = Folders;

TEST_F(CloudSubmit, SyncOffLetsOnlyTheAccountJobsThrough) {
    EnvVar allowed{"MORVEK_SCENE_CLOUD_ALLOWED", "1"};
    const std::vector<Kind> kinds = {Kind::CreateAccount, Kind::Link,    Kind::Redeem,
                                     Kind::DeleteAccount, Kind::Sync,    Kind::Pull,
                                     Kind::Push,          Kind::Refresh, Kind::Download};
    const auto passing = [&] {
        std::vector<Kind> out;
        for (Kind k : kinds)
            if (store::accepted(k)) out.push_back(k);
        return out;
    };
    // DeleteAccount is not among these: it is refused without an account and, further down, also
    // with one while sync is off.
    const std::vector<Kind> account = {Kind::CreateAccount, Kind::Link, Kind::Redeem};
    EXPECT_EQ(passing(), account) << "no account yet";
    EXPECT_FALSE(store::on());
    ASSERT_TRUE(cloud::account::store_key(cloud(), KEY));
    EXPECT_TRUE(store::has_account());
    EXPECT_TRUE(store::on());
    EXPECT_EQ(passing(), kinds);
    store::turn_off();
    EXPECT_EQ(read_file(cloud() / "off"), "off\n");
    EXPECT_FALSE(store::on());
    EXPECT_EQ(passing(), account);
    {
        EnvVar snapshot{"MORVEK_SNAPSHOT", "x.png"};
        EXPECT_FALSE(store::active());
        EXPECT_TRUE(passing().empty());
    }
    {
        EnvVar scene{"MORVEK_SCENE", "update"};
        EXPECT_TRUE(passing().empty());
    }
}

TEST(CloudMarks, NoWorkerNoMarkAndTheStagedNames) {
    EXPECT_EQ(store::mark_of("/saves/manual/cloud-1.mvsave"),
              std::make_pair(std::uint8_t{3}, std::uint8_t{0}));
    EXPECT_EQ(store::listed(), 0u);
    EXPECT_TRUE(store::finish(10ms));
    EnvVar snapshot{"MORVEK_SNAPSHOT", "x.png"};
    EnvVar scene{"MORVEK_SCENE_CLOUD", "saves"};
    struct Case {
        std::string file;
        std::uint8_t mark;
    };
    // With both variables set the mark follows the file name: wait- at the start gives 1, cloud-
    // gives 0, local.mvsave gives 2 and the other names 3. Case counts, and wai is shorter than
    // the prefix it resembles, so it must not match.
    for (const Case& c : std::vector<Case>{{"wait-a.mvsave", 1},
                                           {"cloud-00ff.mvsave", 0},
                                           {"local.mvsave", 2},
                                           {"x.mvsave", 3},
                                           {"wai", 3},
                                           {"Cloud.mvsave", 3}}) {
        EXPECT_EQ(store::mark_of("/saves/manual/" + c.file),
                  std::make_pair(c.mark, std::uint8_t{2}))
            << c.file;
    }
    EnvVar other{"MORVEK_SCENE_CLOUD", "linking"};
    EXPECT_EQ(store::mark_of("/saves/manual/wait-a.mvsave"),
              std::make_pair(std::uint8_t{3}, std::uint8_t{0}));
}

std::vector<std::string> sent(const test_https::Server& server) {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.method + " " + r.path);
    return out;
}

// A gate whose starter runs the real start against the loopback cloud.
class CloudStart : public Folders {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.up());
        ASSERT_TRUE(cloud::account::store_key(cloud(), KEY));
    }
    // The closures hold references to the gate, the counter and the fixture, and a pointer to
    // hold, so these must live until the detached starter is through. A null hold lets the starter
    // run at once.
    store::Launch launch(std::atomic<int>& launched, std::atomic<bool>* hold = nullptr) {
        return [this, &launched, hold](store::Gate& g) -> std::optional<std::string> {
            launched += 1;
            auto started = base::try_spawn("morvek-cloud-start", [this, &g, hold] {
                while (hold && hold->load()) std::this_thread::sleep_for(1ms);
                const std::vector<std::string> bases = {server_.url("")};
                cloud::start_worker(g.waiting, std::make_unique<store::Store>(), cloud(), bases);
            });
            // An error text means that no starter runs; nullopt means that one does. The thread is
            // detached, so the tests learn of its progress through the worker cell instead of a
            // join.
            if (!started) return started.error();
            started->detach();
            return std::nullopt;
        };
    }
    static bool wait_for_worker(store::Gate& g) {
        // Polls up to 2000 times at 5 ms, about ten seconds, for the starter to fill the cell; the
        // second check tells a filled cell from a timeout before finish is called on it.
        for (int i = 0; i < 2000 && g.waiting.cell.get() == nullptr; ++i)
            std::this_thread::sleep_for(5ms);
        return g.waiting.cell.get() != nullptr && g.waiting.cell.get()->finish(20s);
    }
    test_cloud::Server server_;
};

TEST_F(CloudStart, JobsBeforeTheWorkerReachItInOrder) {
    store::Gate gate;
    std::atomic<int> launched{0};
    std::atomic<bool> hold{true};
    const auto start = launch(launched, &hold);
    const std::vector<Kind> jobs = {Kind::Link, Kind::Refresh, Kind::Link, Kind::Link,
                                    Kind::Refresh};
    // While hold is true the starter keeps waiting, so all five jobs must pile up; the repeated
    // Link and Refresh are kept and not merged.
    for (Kind k : jobs) store::submit_to(gate, k, false, start);
    EXPECT_EQ(gate.waiting.jobs.size(), jobs.size());
    hold = false;
    ASSERT_TRUE(wait_for_worker(gate));
    store::submit_to(gate, Kind::Link, true, start);
    ASSERT_TRUE(gate.waiting.cell.get()->finish(20s));
    EXPECT_EQ(launched.load(), 1);
    EXPECT_EQ(sent(server_),
              (std::vector<std::string>{"POST /v1/link", "GET /v1/saves", "POST /v1/link",
                                        "POST /v1/link", "GET /v1/saves", "POST /v1/link"}));
}

TEST_F(CloudStart, ConcurrentSubmitsStartOneStarterAndLoseNoJob) {
    store::Gate gate;
    std::atomic<int> launched{0};
    const auto start = launch(launched);
    constexpr int THREADS = 4;
    constexpr int EACH = 8;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < EACH; ++i) {
                store::submit_to(gate, Kind::Link, false, start);
                // The short pauses at i = 0, 3 and 6 spread the submits out, so that some may meet
                // the waiting list and others the worker.
                if (i % 3 == 0) std::this_thread::sleep_for(1ms);
            }
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_TRUE(wait_for_worker(gate));
    EXPECT_EQ(launched.load(), 1);
    EXPECT_TRUE(gate.waiting.jobs.empty());
    // 4 * 8 = 32 equal requests: the jobs are alike, so this counts lost or doubled ones and
    // leaves order to the test above.
    EXPECT_EQ(sent(server_), std::vector<std::string>(THREADS * EACH, "POST /v1/link"));
}

TEST(CloudGate, AStarterThatDoesNotStartIsLoggedOnceAndTheJobsWait) {
    store::Gate gate;
    int launched = 0;
    const store::Launch refuse = [&](store::Gate&) -> std::optional<std::string> {
        launched += 1;
        return std::string("no threads left");
    };
    store::submit_to(gate, Kind::Sync, false, refuse);
    store::submit_to(gate, Kind::Push, false, refuse);
    // The refusal is remembered: the second submit does not try to launch again, yet its job still
    // joins the list behind the first.
    EXPECT_EQ(launched, 1);
    EXPECT_EQ(gate.waiting.jobs, (std::vector<Job>{Kind::Sync, Kind::Push}));
}

}  // namespace cloud_submit_tests
}  // namespace
