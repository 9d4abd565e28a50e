// The build thread's scheduling over stages held at gates: the newest job
// wins, a superseded job's check is skipped, and the thread ends when the
// channels close. Also built under ThreadSanitizer (named `Tsan.…`).
#include "studio/worker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "ka/install.h"
#include "pack/load/package.h"
#include "studio/newpkg.h"
#include "studio/workspace.h"
#include "support/support.h"

namespace {
namespace worker_test {

using namespace studio;
using namespace std::chrono_literals;
using worker::Done;
using worker::FastDone;
using worker::SlowDone;

// Stages that log what they run (a job is known by its `lang`) and wait at
// a closed gate until the test opens it.
class Gated : public build::Stages {
  public:
    // The values index `closed_` and `arrived_`, so a new stage needs both arrays made longer.
    enum Stage { Fast = 0, Check = 1, Unreached = 2 };

    // The job's map is passed through to the result, which lets a test see whether the worker
    // carries it on. The package is empty, since the other stages here do not read it.
    base::Result<build::Fast, pack::files::LoadError> fast(build::Job job) override {
        arrive(Fast, "fast " + job.lang);
        // The failure comes after `arrive`, so a failing job is still logged and counted.
        if (job.lang == "fail") return base::err(pack::files::LoadError{"cannot load", ""});
        build::Fast f;
        f.map = job.map;
        f.package = std::make_shared<const pack::load::Package>();
        return f;
    }
    std::vector<pack::diag::Diagnostic> check(const pack::load::Package&,
                                              const ka::install::KaInstall*) override {
        arrive(Check, "check");
        return {pack::diag::Diagnostic{"a.toml", "checked"}};
    }
    std::optional<std::vector<build::Site>> unreached(const pack::load::Package&,
                                                      const std::string& map) override {
        arrive(Unreached, "unreached " + map);
        return std::vector<build::Site>(1);
    }

    // Closing needs no notification, because it can only make a waiter go on waiting. It holds a
    // stage only if it happens before that stage passes its gate, so the tests close first and
    // send afterwards.
    void close(Stage s) {
        std::lock_guard lock(m_);
        closed_[s] = true;
    }
    void open(Stage s) {
        {
            // The lock ends before the notification, so a woken stage can take the mutex at once.
            std::lock_guard lock(m_);
            closed_[s] = false;
        }
        cv_.notify_all();
    }
    // Waits until `n` stages of kind `s` have begun.
    void wait_arrived(Stage s, int n) {
        // The count runs from the construction of the object, not from the last closing of the
        // gate. `ASSERT_TRUE` returns from the enclosing function, which therefore has to be void.
        std::unique_lock lock(m_);
        ASSERT_TRUE(cv_.wait_for(lock, 10s, [&] { return arrived_[s] >= n; }));
    }
    // Returns a copy made under the lock, since the build thread may still be appending.
    std::vector<std::string> log() {
        std::lock_guard lock(m_);
        return log_;
    }

  private:
    // Logs and counts before waiting at the gate, so once `wait_arrived` returns, the entry of the
    // held stage is already in the log. The wait releases `m_`, which lets the test call `open`,
    // `close` and `log` in the meantime.
    void arrive(Stage s, std::string what) {
        std::unique_lock lock(m_);
        log_.push_back(std::move(what));
        ++arrived_[s];
        cv_.notify_all();
        cv_.wait(lock, [&] { return !closed_[s]; });
    }

    // Guards the gates, the counts and the log, which the test thread and the build thread share.
    std::mutex m_;
    // Serves both directions, arrivals for the test and openings for the stage. Hence `notify_all`
    // and a predicate on each wait.
    std::condition_variable cv_;
    bool closed_[3] = {false, false, false};
    int arrived_[3] = {0, 0, 0};
    std::vector<std::string> log_;
};

// The tag goes into `lang`, where `Gated::fast` reads it. Passing `std::nullopt` as the map makes
// a job without a map.
build::Job job(std::string tag, std::optional<std::string> map = "main") {
    build::Job j;
    j.lang = std::move(tag);
    j.map = std::move(map);
    return j;
}

// "fast N", "fast N: error", "slow N" for each result, in order.
std::string shown(const Done& d) {
    if (const auto* f = std::get_if<FastDone>(&d))
        return "fast " + std::to_string(f->generation) +
               (std::holds_alternative<pack::files::LoadError>(f->result) ? ": error" : "");
    // `std::get` throws if the variant holds anything but a `SlowDone`, so an unexpected kind of
    // result fails the test.
    return "slow " + std::to_string(std::get<SlowDone>(d).generation);
}

// Gives up at the first receive that brings nothing within 10 seconds. The list is then shorter
// than `n`, and the caller's comparison shows which results did arrive.
std::vector<std::string> results(worker::Worker& w, std::size_t n) {
    std::vector<std::string> out;
    while (out.size() < n) {
        auto d = w.recv_timeout(10s);
        if (!d) break;
        out.push_back(shown(*d));
    }
    return out;
}

// Hands the stages of a test, which outlive the worker, to the thread.
class Ref : public build::Stages {
  public:
    // Keeps only a reference, so the object behind it has to live until the thread has ended.
    explicit Ref(build::Stages& to) : to_(to) {}
    base::Result<build::Fast, pack::files::LoadError> fast(build::Job job) override {
        return to_.fast(std::move(job));
    }
    std::vector<pack::diag::Diagnostic> check(const pack::load::Package& p,
                                              const ka::install::KaInstall* install) override {
        return to_.check(p, install);
    }
    std::optional<std::vector<build::Site>> unreached(const pack::load::Package& p,
                                                      const std::string& map) override {
        return to_.unreached(p, map);
    }

  private:
    build::Stages& to_;
};

// The worker takes ownership of its stages, yet the tests need theirs afterwards to work the gates
// and read the log. Giving away a `Ref` allows both. Declare the `Gated` before the worker, so
// that the worker is destroyed first.
worker::Worker start(Gated& stages) {
    return worker::Worker::start(std::make_unique<Ref>(stages));
}

// With a burst of 3, job 1 is held in its fast stage while generations 2, 3 and 4 arrive as j0, j1
// and j2. Expected are fast 1, fast 4 and slow 4. Job 1 still reports its fast result, but its
// check is skipped because newer jobs are waiting by then.
TEST(StudioWorker, JobsQueuedWhileBusyBuildOnlyTheNewest) {
    for (const int burst : {3, 50}) {
        SCOPED_TRACE(burst);
        Gated gated;
        Gated* stages = &gated;
        auto w = start(gated);
        stages->close(Gated::Fast);
        w.send(1, job("a"));
        // Without this wait the burst could arrive before job 1 is taken up, and job 1 would be
        // passed over as well.
        stages->wait_arrived(Gated::Fast, 1);
        for (int i = 0; i < burst; ++i) w.send(2 + i, job("j" + std::to_string(i)));
        stages->open(Gated::Fast);
        // The loop numbers its jobs from 2, so the last one is 2 + burst - 1.
        const std::string last = std::to_string(1 + burst);
        EXPECT_EQ(results(w, 3),
                  (std::vector<std::string>{"fast 1", "fast " + last, "slow " + last}));
        EXPECT_EQ(stages->log(),
                  (std::vector<std::string>{"fast a", "fast j" + std::to_string(burst - 1), "check",
                                            "unreached main"}));
    }
}

// Job 1 is overtaken one stage later than in the test above: its check has begun and runs to its
// end, but no slow 1 is sent.
TEST(StudioWorker, AJobQueuedDuringTheCheckDropsItsReport) {
    Gated gated;
    Gated* stages = &gated;
    auto w = start(gated);
    stages->close(Gated::Check);
    w.send(1, job("a"));
    stages->wait_arrived(Gated::Check, 1);
    w.send(2, job("b", std::nullopt));
    stages->open(Gated::Check);
    EXPECT_EQ(results(w, 3), (std::vector<std::string>{"fast 1", "fast 2", "slow 2"}));
    EXPECT_EQ(stages->log(), (std::vector<std::string>{"fast a", "check", "fast b", "check"}))
        << "no unreached search for the superseded job, none for a job without a map";
}

// Follows a failing job and then one without a map through a single worker, which also shows that
// a failed job leaves the thread running.
TEST(StudioWorker, WhatTheResultsCarry) {
    Gated stages;
    auto w = start(stages);
    w.send(1, job("fail"));
    auto failed = w.recv_timeout(10s);
    ASSERT_TRUE(failed);
    EXPECT_EQ(std::get<pack::files::LoadError>(std::get<FastDone>(*failed).result).message,
              "cannot load");
    // The next result received is this job's fast one, so the failed job has sent no slow result.
    w.send(2, job("b", std::nullopt));
    auto fast = w.recv_timeout(10s);
    ASSERT_TRUE(fast);
    // A successful build sits behind a `unique_ptr` in the result. The reference points into
    // `fast`, which has to stay alive while it is used.
    const auto& built = std::get<std::unique_ptr<build::Fast>>(std::get<FastDone>(*fast).result);
    EXPECT_FALSE(built->map);
    auto slow = w.recv_timeout(10s);
    ASSERT_TRUE(slow);
    const auto& s = std::get<SlowDone>(*slow);
    EXPECT_EQ(s.generation, 2u);
    EXPECT_EQ(s.slow.report.at(0).message, "checked");
    EXPECT_FALSE(s.slow.map);
    // Empty means that no search ran, as opposed to a search that found nothing, which gives an
    // empty list.
    EXPECT_FALSE(s.slow.unreached);
    EXPECT_EQ(stages.log(), (std::vector<std::string>{"fast fail", "fast b", "check"}));
    // The slow result is the last one of a job, so the channel is empty now.
    EXPECT_FALSE(w.try_recv());
}

TEST(StudioWorker, ClosingTheJobChannelEndsTheThread) {
    worker::Jobs jobs;
    worker::Results done;
    Gated stages;
    // Runs the loop directly on a plain thread, so the test holds both channels and can close one
    // by itself.
    std::thread t([&] { worker::serve(jobs, done, stages); });
    jobs.send({1, job("a")});
    EXPECT_TRUE(done.recv_for(10s));
    jobs.close();
    // This is the real check: the join returns only if `serve` does, and a loop that ignored the
    // closed channel would hang here.
    t.join();
    SUCCEED();
}

TEST(StudioWorker, AFailedSendEndsTheThread) {
    worker::Jobs jobs;
    worker::Results done;
    Gated stages;
    // Closed before `serve` starts, so the first result cannot be delivered. The job channel stays
    // open, which leaves the failed send as the reason to return.
    done.close();
    jobs.send({1, job("a")});
    jobs.send({2, job("b")});
    worker::serve(jobs, done, stages);  // returns after the first result
    // Both jobs were queued beforehand, so only the newer one is built. Its check does not follow,
    // as the send of its fast result failed.
    EXPECT_EQ(stages.log(), std::vector<std::string>{"fast b"});
}

TEST(StudioWorker, TheScreenDroppedDuringAStageEndsItAfterTheStage) {
    Gated stages;
    // The optional lets the test destroy the worker at a chosen point, before the end of the
    // scope.
    std::optional<worker::Worker> w(start(stages));
    stages.close(Gated::Check);
    w->send(1, job("a"));
    stages.wait_arrived(Gated::Check, 1);
    // Destroying the worker blocks this thread while the check is held, so another thread has to
    // open the gate.
    std::thread opener([&] {
        std::this_thread::sleep_for(50ms);
        stages.open(Gated::Check);
    });
    // Waits for the check in progress; the thread is gone after it.
    w.reset();
    opener.join();
    // The job has a map, yet no unreached search follows the check: the thread stops between
    // stages.
    EXPECT_EQ(stages.log(), (std::vector<std::string>{"fast a", "check"}));
}

// The real stages on the thread over a package written here and an install
// with its one unit: the fast result's package is read and installed on this
// thread while the build thread goes on checking it.
TEST(StudioWorker, TheRealStagesOnTheThread) {
    testing_support::TempDir tmp;
    Workspace ws = std::move(*Workspace::open(*newpkg::create(tmp.path(), "p")));
    auto w = worker::Worker::start();
    // An install with the new package's raiders, the bandits (unit 62).
    auto install = std::make_shared<ka::install::KaInstall>();
    install->units.emplace_back().global_index = 62;
    // The generation is the caller's number and comes back unchanged in both results.
    w.send(7, ws.job("main", "en", install));
    auto fast = w.recv_timeout(60s);
    ASSERT_TRUE(fast);
    auto& done = std::get<FastDone>(*fast);
    EXPECT_EQ(done.generation, 7u);
    auto& built = std::get<std::unique_ptr<build::Fast>>(done.result);
    ASSERT_TRUE(built->package);
    EXPECT_TRUE(built->package->maps.count("main"));
    ASSERT_TRUE(built->compiled);
    EXPECT_TRUE(std::holds_alternative<build::Compiled>(*built->compiled));
    // The build is moved out here, so `built` is not used afterwards. The package it points to is
    // shared with the check still running.
    const auto installed = ws.install_fast(std::move(*built));
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->map, "main");

    auto slow = w.recv_timeout(60s);
    ASSERT_TRUE(slow);
    auto& s = std::get<SlowDone>(*slow);
    EXPECT_EQ(s.generation, 7u);
    EXPECT_EQ(s.slow.map, "main");
    // Present but empty: the search ran, as the job names a map, and found nothing.
    ASSERT_TRUE(s.slow.unreached);
    EXPECT_TRUE(s.slow.unreached->empty());
    // Reads the report before it is moved into the workspace below. Diagnostics under the error
    // level are accepted.
    for (const auto& d : s.slow.report)
        EXPECT_NE(d.severity, pack::diag::Severity::Error) << d.file << ": " << d.message;
    ws.install_slow(std::move(s.slow.report));
}

}  // namespace worker_test
}  // namespace
