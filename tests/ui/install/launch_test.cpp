// The launch's catalogue fetch: once per run and never in a snapshot run,
// the first attempt and its retries against the loopback HTTPS server, no
// hub folder, a stop during a wait, the freshest catalogue, and the newest
// one with the hub screen's downloads.
#include "ui/install/launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "hub/mock.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace launch_tests {

namespace launch = ui::launch;
using namespace std::chrono_literals;
using testing_support::EnvVar;
using testing_support::TempDir;

// A fixed base time, so that recorded fetch times can be compared exactly and don't depend on the
// real clock.
const launch::Clock::time_point T0{std::chrono::hours(24 * 365 * 56)};

// Polls up to 3000 times with 10 ms between, about 30 s, before giving up. The assertion leaves
// just this helper when it fails; the calling test carries on.
void wait_settled(const launch::Cells& cells) {
    for (int i = 0; i < 3000 && !cells.SETTLED.load(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(cells.SETTLED.load());
}

// A hub folder, the mock hub served over HTTPS as the environment's source,
// and a clock that moves an hour on every reading.
struct Remote {
    // The server comes before the source variable because that one's value is built from the
    // server's address.
    test_https::Server server;
    TempDir hub_dir;
    EnvVar snapshot{"MORVEK_SNAPSHOT", std::nullopt};
    EnvVar source{"MORVEK_HUB", server.url("")};
    int readings = 0;
    int dirs = 0;
    // The callbacks hold a pointer to this object, so it must outlive any fetch started with them.
    // Three waits of zero keep the three retries but take out the delay.
    launch::Deps deps() {
        launch::Deps d;
        d.dir = [this] {
            ++dirs;
            return std::optional(hub_dir.path());
        };
        // The counter goes up before it is used, so the first reading is T0 + 1h and the second T0
        // + 2h. An expected T0 + 1h therefore also proves that the clock was read for the first
        // time.
        d.now = [this] { return T0 + std::chrono::hours(++readings); };
        d.waits = {0ms, 0ms, 0ms};
        return d;
    }
    Remote() { EXPECT_TRUE(server.up() && hub::mock::build(server.root())); }
};

TEST(LaunchFetch, OnceARunAndNeverInASnapshotRun) {
    {
        EnvVar snapshot("MORVEK_SNAPSHOT", "");
        auto cells = std::make_unique<launch::Cells>();
        // With the snapshot variable set, start refuses before marking the run as started, so
        // neither flag changes.
        EXPECT_FALSE(launch::start(*cells, {}));
        EXPECT_FALSE(cells->STARTED.load());
        EXPECT_FALSE(cells->SETTLED.load());
    }
    Remote remote;
    auto cells = std::make_unique<launch::Cells>();
    EXPECT_TRUE(launch::start(*cells, remote.deps()));
    // The second start is turned down while the cells are already in use; the single folder lookup
    // checked below shows that it fetched nothing.
    EXPECT_FALSE(launch::start(*cells, remote.deps()));
    // The fetch may still be running when start returns, so the cells and the counters are looked
    // at after this wait.
    wait_settled(*cells);
    EXPECT_EQ(remote.dirs, 1);
    const auto* first = cells->CATALOG.get();
    ASSERT_TRUE(first && *first) << (first ? first->error() : "unset");
    EXPECT_NE((*first)->entry("varnel-mock"), nullptr);
    ASSERT_TRUE(cells->FETCHED_AT.get());
    EXPECT_EQ(*cells->FETCHED_AT.get(), T0 + 1h);
    // A first attempt that succeeds needs no retry, so this cell stays unset.
    EXPECT_FALSE(cells->RETRIED.is_set());
    const auto fresh = launch::fresh(*cells);
    ASSERT_TRUE(fresh);
    // The addresses are compared, not the contents: fresh hands out a pointer into the cell, which
    // is valid as long as the cells live.
    EXPECT_EQ(fresh->first, &**first);
    EXPECT_EQ(fresh->second, T0 + 1h);
}

TEST(LaunchFetch, AFailureThenASuccessOnRetryTwo) {
    Remote remote;
    // Two answers are queued for two attempts: the first fetch takes one and retry 1 the other.
    // Retry 2 then reads the mock hub's real index.
    remote.server.answer("/index.json", {404, "gone"});
    remote.server.answer("/index.json", {404, "gone"});
    auto cells = std::make_unique<launch::Cells>();
    ::testing::internal::CaptureStderr();
    // Calling work directly runs the fetch and its retries to the end on this thread, so the
    // captured log is complete without waiting.
    launch::work(*cells, remote.deps());
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(cells->SETTLED.load());
    const auto* first = cells->CATALOG.get();
    ASSERT_TRUE(first);
    // The first result stays a failure even after a retry succeeds; the retried catalogue has a
    // cell of its own.
    ASSERT_FALSE(*first);
    EXPECT_FALSE(cells->FETCHED_AT.is_set());
    EXPECT_NE(log.find("hub catalog: retry 1 failed: " + first->error()), std::string::npos) << log;
    EXPECT_NE(log.find("hub catalog: the first fetch failed (" + first->error() +
                       "); retry 2 read the fresh catalog"),
              std::string::npos)
        << log;
    // The third wait is left over, because the retries end with the first success.
    EXPECT_EQ(log.find("retry 3"), std::string::npos) << log;
    const auto* retried = cells->RETRIED.get();
    ASSERT_TRUE(retried);
    EXPECT_NE(retried->catalog.entry("varnel-mock"), nullptr);
    // This is the first reading of the clock, so the two failed attempts did not take one.
    EXPECT_EQ(retried->at, T0 + 1h);
    const auto fresh = launch::fresh(*cells);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->first, &retried->catalog);
    EXPECT_EQ(fresh->second, T0 + 1h);
}

TEST(LaunchFetch, WithoutAHubFolderEveryAttemptFails) {
    // No Remote is used here, so the test clears the snapshot variable itself; otherwise start
    // could refuse to run.
    EnvVar snapshot("MORVEK_SNAPSHOT", std::nullopt);
    auto cells = std::make_unique<launch::Cells>();
    launch::Deps deps;
    // An empty optional stands for no hub folder, and every attempt asks again.
    deps.dir = [] { return std::optional<std::filesystem::path>(); };
    deps.waits = {0ms, 0ms, 0ms};
    ::testing::internal::CaptureStderr();
    // The capture begins before this call and ends after the wait, so lines from all three retries
    // fall within it.
    ASSERT_TRUE(launch::start(*cells, deps));
    wait_settled(*cells);
    const std::string log = ::testing::internal::GetCapturedStderr();
    const auto* first = cells->CATALOG.get();
    ASSERT_TRUE(first && !*first);
    EXPECT_EQ(first->error(), "no folder for the hub");
    // The retries are numbered from 1, one for each entry in the waits.
    for (const char* number : {"1", "2", "3"})
        EXPECT_NE(log.find(std::string("hub catalog: retry ") + number +
                           " failed: no folder for the hub"),
                  std::string::npos)
            << log;
    EXPECT_FALSE(cells->RETRIED.is_set());
    EXPECT_FALSE(launch::fresh(*cells));
}

TEST(LaunchFetch, AStopDuringAWaitEndsTheRetriesAtOnce) {
    auto cells = std::make_unique<launch::Cells>();
    int attempts = 0;
    // The waits keep their defaults here, since the test needs a first wait long enough to be
    // interrupted.
    launch::Deps deps;
    deps.dir = [&] {
        ++attempts;
        return std::optional<std::filesystem::path>();
    };
    const auto began = std::chrono::steady_clock::now();
    std::thread retrying([&] { launch::retry(*cells, deps, "first"); });
    // Gives the thread time to get into its first wait before the stop arrives.
    std::this_thread::sleep_for(50ms);
    launch::stop(*cells);
    // The join also makes the plain attempts counter readable from this thread.
    retrying.join();
    // The first wait is 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
    // The folder is looked up once an attempt begins, so zero means that the stop ended the loop
    // before the first retry.
    EXPECT_EQ(attempts, 0);
    EXPECT_FALSE(cells->RETRIED.is_set());
}

TEST(LaunchFetch, FreshWithoutAnyCatalog) {
    launch::Cells cells;
    EXPECT_FALSE(launch::fresh(cells));
    cells.CATALOG.set(base::err(std::string("offline")));
    EXPECT_FALSE(launch::fresh(cells));
    // A cell takes one value. The later set returns false and the stored error remains, which is
    // why a retry can't simply overwrite the first result.
    EXPECT_FALSE(cells.CATALOG.set(hub::Catalog{}));
    EXPECT_FALSE(*cells.CATALOG.get());
}

// The hub screen's downloads against the launch's: the one that came last
// is the newest, whichever wrote it.
TEST(LaunchFetch, TheNewestIsTheLastCatalogueRead) {
    // The one entry's id names the source, so the tests can tell which catalogue came back.
    const auto named = [](std::string id) {
        hub::Catalog c;
        c.format = 1;
        c.entries.emplace_back().id = std::move(id);
        return c;
    };
    const auto newest_id = [](const launch::Cells& cells) -> std::string {
        const auto got = launch::newest(cells);
        return got ? got->entries.at(0).id : "none";
    };
    {
        launch::Cells cells;
        EXPECT_EQ(newest_id(cells), "none");
        cells.CATALOG.set(named("launch"));
        cells.FETCHED_AT.set(T0);
        EXPECT_EQ(newest_id(cells), "launch");
        // Unlike the launch's own cells, the kept catalogue can be replaced: the second call wins
        // over the first.
        launch::keep(cells, named("refresh-1"));
        launch::keep(cells, named("refresh-2"));
        EXPECT_EQ(newest_id(cells), "refresh-2");
        // Fresh looks past the screen's downloads, while newest has just returned "refresh-2" from
        // the same cells.
        EXPECT_EQ(launch::fresh(cells)->first->entries.at(0).id, "launch")
            << "the launch's offers keep the launch's own";
    }
    {
        // The first launch read failed; the screen read one, then a retry.
        launch::Cells cells;
        cells.CATALOG.set(base::err(std::string("offline")));
        launch::keep(cells, named("screen"));
        EXPECT_EQ(newest_id(cells), "screen");
        // The retry is set after the screen's catalogue and so becomes the newest. Arrival
        // decides, not the kind of source, as the next keep takes the place back.
        cells.RETRIED.set(launch::Retried{named("retry"), T0});
        EXPECT_EQ(newest_id(cells), "retry");
        launch::keep(cells, named("refresh"));
        EXPECT_EQ(newest_id(cells), "refresh");
    }
}

}  // namespace launch_tests
}  // namespace
