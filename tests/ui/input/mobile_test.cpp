// The handheld archive search and unpacking state: scans at most every 5 s,
// the staged archives and job, and the collection of a finished worker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "ui/input/mobile.h"

namespace {
namespace mobile_tests {

namespace m = ui::mobile;

struct MobileArchives : ::testing::Test {
    int scans = 0;
    void SetUp() override {
        reset();
        m::FINDER.slot() =
            m::Finder{[] { return std::vector<std::filesystem::path>{"/downloads"}; },
                      [this](const std::vector<std::filesystem::path>& dirs) {
                          ++scans;
                          ka::unpack::Found f;
                          f.path = dirs.front() / "game.zip";
                          f.name = "game.zip";
                          return std::vector<ka::unpack::Found>{f};
                      }};
    }
    void TearDown() override {
        reset();
        m::FINDER.slot() = m::default_finder();
    }
    static void reset() {
        m::ARCHIVES.slot().clear();
        m::NEXT_SCAN.slot() = 0.0;
        m::FAKED.slot() = false;
        m::UNPACK.slot() = m::Idle{};
        m::RECHECK.slot() = false;
    }
    // Ticks until the running job is collected (at most 10 s).
    static void collect() {
        for (int i = 0; i < 1000 && m::job_running(); ++i) {
            m::unpack_tick();
            if (m::job_running()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(m::job_running());
    }
};

TEST_F(MobileArchives, ScansAtMostEveryFiveSeconds) {
    m::look_for_archives(100.0, false);
    m::look_for_archives(104.9, false);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(m::archive_names(), std::vector<std::string>{"game.zip"});
    m::look_for_archives(105.0, false);
    EXPECT_EQ(scans, 2);
    // Forced: at once, and the next scan moves 5 s on.
    m::look_for_archives(106.0, true);
    EXPECT_EQ(scans, 3);
    m::look_for_archives(110.5, false);
    EXPECT_EQ(scans, 3);
    EXPECT_DOUBLE_EQ(m::NEXT_SCAN.slot(), 111.0);
}

TEST_F(MobileArchives, StagedArchivesAndJob) {
    m::snapshot_archives(", a,, b", true, 42);
    EXPECT_EQ(m::archive_names(), (std::vector<std::string>{" a", " b"}));
    EXPECT_EQ(m::ARCHIVES.slot()[0].path, " a");
    EXPECT_EQ(m::unpack_percent(), 42u);
    // No real scan replaces them, and the staged job is never collected.
    m::look_for_archives(1000.0, true);
    EXPECT_EQ(scans, 0);
    m::poll(2000.0);
    EXPECT_TRUE(m::job_running());
    EXPECT_EQ(m::unpack_percent(), 42u);

    reset();
    m::snapshot_archives(",a,,b", false, 0);
    EXPECT_EQ(m::archive_names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(m::job_running());
    EXPECT_EQ(m::unpack_percent(), std::nullopt);
}

TEST_F(MobileArchives, PatchesAreNotNamed) {
    m::snapshot_archives("game.zip,fix.zip", false, 0);
    m::ARCHIVES.slot()[1].kind = ka::unpack::FoundKind::Patch;
    EXPECT_EQ(m::archive_names(), std::vector<std::string>{"game.zip"});
}

TEST_F(MobileArchives, WorkerEndings) {
    // Well: idle, and the next poll scans at once.
    std::atomic<bool> go{false};
    auto job = m::start_job("unpack-test", [&](auto& done, auto& total) {
        total = 10;
        while (!go) std::this_thread::yield();
        done = 10;
        return m::Outcome{};
    });
    ASSERT_TRUE(job);
    m::UNPACK.slot() = m::Running{std::move(*job)};
    m::NEXT_SCAN.slot() = 1e9;
    // While it runs the poll neither scans nor rechecks.
    m::poll(0.0);
    m::poll(0.0);
    EXPECT_TRUE(m::job_running());
    EXPECT_EQ(scans, 0);
    go = true;
    collect();
    EXPECT_TRUE(std::holds_alternative<m::Idle>(m::UNPACK.slot()));
    EXPECT_TRUE(m::RECHECK.slot());
    m::poll(0.0);
    EXPECT_EQ(scans, 1);
    EXPECT_FALSE(m::RECHECK.slot());

    // An unpacking error stays as the failure.
    job = m::start_job("unpack-test", [](auto&, auto&) {
        return m::Outcome(base::err(ka::unpack::UnpackError::no_room("/sd")));
    });
    ASSERT_TRUE(job);
    m::UNPACK.slot() = m::Running{std::move(*job)};
    collect();
    EXPECT_EQ(m::unpack_failure(), ka::unpack::UnpackError::no_room("/sd"));
    EXPECT_FALSE(m::RECHECK.slot());

    // A worker that throws is told as a message, never a crash.
    job = m::start_job("unpack-test",
                       [](auto&, auto&) -> m::Outcome { throw std::runtime_error("boom"); });
    ASSERT_TRUE(job);
    m::UNPACK.slot() = m::Running{std::move(*job)};
    collect();
    EXPECT_EQ(m::unpack_failure(),
              ka::unpack::UnpackError::failed("the unpacking stopped unexpectedly"));
}

TEST_F(MobileArchives, Percentages) {
    m::Job job;
    job.done->store(0);
    job.total->store(0);
    m::UNPACK.slot() = m::Running{std::move(job)};
    EXPECT_EQ(m::unpack_percent(), 0u);
    auto& running = std::get<m::Running>(m::UNPACK.slot());
    running.job.total->store(3'000'000'000ull);
    running.job.done->store(2'999'999'999ull);
    EXPECT_EQ(m::unpack_percent(), 99u);
}

}  // namespace mobile_tests
}  // namespace
