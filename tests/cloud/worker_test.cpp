/*
 * Drives the worker that runs account and sync jobs, against a loopback server and with a fake
 * clock, random source and log. The tests on the Worker fixture use no thread: they send a job to
 * the channel, call pass(), and read the published state, the pending count and the waiting retry.
 * Those on CloudHandle start the real thread through cloud::Cloud and have to wait with finish()
 * before they look at results. Book, fakes and published state are held by shared pointers, so a
 * test can change the worker's surroundings between jobs.
 */
#include "cloud/worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "cloud/account.h"
#include "cloud/fake_local.h"
#include "support/cloud_server.h"

namespace {
namespace worker_tests {

using namespace std::chrono_literals;
using cloud::CloudState;
using cloud::Job;
using cloud::Monotonic;
using cloud_fakes::Book;
using cloud_fakes::FakeLocal;
using test_https::Scripted;
using Kind = Job::Kind;
using Lines = std::vector<std::string>;

const std::string KEY(64, 'c');

// The clock, random source and log the worker is given: the clock moves
// only when told, the random numbers come from a list (0 once it is empty).
struct Fakes {
    // In the CloudHandle tests the sources are called on the worker's thread, hence the lock. It
    // is not recursive, so no source may call another one.
    std::mutex mutex;
    Monotonic now = Monotonic{} + 1000h;
    std::uint64_t unix = 1767225600;
    std::deque<std::uint64_t> random;
    Lines log;

    // Each function holds its own share of f, so the fakes live at least as long as the worker
    // that was given these sources.
    static cloud::Sources of(const std::shared_ptr<Fakes>& f) {
        cloud::Sources s;
        s.monotonic = [f] {
            std::lock_guard lock(f->mutex);
            return f->now;
        };
        s.unix_secs = [f] {
            std::lock_guard lock(f->mutex);
            return f->unix;
        };
        s.random = [f] {
            std::lock_guard lock(f->mutex);
            // 0 gives the shortest delay of a back-off, 48 s of 60. Tests that queue no numbers
            // count on it.
            if (f->random.empty()) return std::uint64_t{0};
            const std::uint64_t n = f->random.front();
            f->random.pop_front();
            return n;
        };
        s.log = [f](std::string_view line) {
            std::lock_guard lock(f->mutex);
            f->log.emplace_back(line);
        };
        return s;
    }
    Lines lines() {
        std::lock_guard lock(mutex);
        return log;
    }
};

Lines sent(const test_https::Server& server) {
    Lines out;
    for (const auto& r : server.requests()) out.push_back(r.method + " " + r.path);
    return out;
}

std::string error_of(const cloud::Shared& s) {
    return s.last_error ? cloud::api::display(*s.last_error) : "";
}

// A worker driven pass by pass on this thread, against the loopback cloud.
class Worker : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server_.up()); }

    void make(std::optional<std::string> key = KEY) {
        // Stored in the folder as well as handed over, since the worker also looks there for a key
        // when it runs a job.
        if (key) {
            ASSERT_TRUE(cloud::account::store_key(folder_.path(), *key));
        }
        published_->shared.has_account = key.has_value();
        published_->shared.state = key ? CloudState::Ready : CloudState::NoAccount;
        // Replaces an earlier worker together with its waiting retry and its back-off, while the
        // server, the book, the fakes and the pending count carry on.
        worker_.emplace(server_.url(""), folder_.path(), key,
                        std::make_unique<FakeLocal>(book_, saves_.path()),
                        cloud::http::platform_net(30), published_, pending_, Fakes::of(fakes_));
    }
    // Sends a job as the handle does and runs one pass.
    void run(Job job) {
        // The pass takes one off for the job it reads from the channel, so without this the
        // unsigned count would wrap below 0.
        pending_->fetch_add(1);
        jobs_.send(std::move(job));
        ASSERT_TRUE(worker_->pass(jobs_));
    }
    // Moves the clock to the retry's deadline and runs it.
    void run_retry() {
        ASSERT_TRUE(worker_->retry());
        // The fake clock stands still, so the retry falls due only through this step. The pending
        // count is left alone, because a waiting retry is not part of it.
        fakes_->now = worker_->retry()->first;
        ASSERT_TRUE(worker_->pass(jobs_));
    }
    cloud::Shared state() const { return published_->shared; }
    std::optional<Kind> retried() const {
        if (!worker_->retry()) return std::nullopt;
        return worker_->retry()->second.kind;
    }
    // Needs a waiting retry. The fake clock has not moved since the failure, so the difference is
    // the delay the worker chose, cut to whole seconds.
    std::chrono::seconds retry_delay() const {
        return std::chrono::duration_cast<std::chrono::seconds>(worker_->retry()->first -
                                                                fakes_->now);
    }
    void keep_save(const std::string& name, const std::string& content) {
        book_->saves->push_back(cloud_fakes::local_save(saves_.path(), name, content));
    }

    test_cloud::Server server_;
    testing_support::TempDir folder_;
    testing_support::TempDir saves_;
    std::shared_ptr<Book> book_ = std::make_shared<Book>();
    std::shared_ptr<Fakes> fakes_ = std::make_shared<Fakes>();
    std::shared_ptr<cloud::Published> published_ = std::make_shared<cloud::Published>();
    std::shared_ptr<std::atomic<std::uint64_t>> pending_ =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    base::Channel<Job> jobs_;
    // Declared last, so it is destroyed before the folders and the server it works with.
    std::optional<cloud::Worker> worker_;
};

// Each job's outcome as the screens see it.
TEST_F(Worker, StateAfterEachOutcome) {
    // Failures come in two kinds. 429 and 503 give NoConnection without a pause, and the Push is
    // retried while the Link is not. The conflict, the unknown save and the refused code give
    // SyncFailed and a pause, and no retry.
    const struct {
        const char* what;
        Job job;
        std::vector<std::tuple<const char*, const char*, Scripted>> faults;
        CloudState state;
        std::string error;
        bool paused;
        std::optional<Kind> retried;
    } cases[] = {
        {"a sync", Kind::Sync, {}, CloudState::Ready, "", false, std::nullopt},
        {"a busy server",
         Kind::Push,
         {{"GET", "/v1/saves", {503, ""}}},
         CloudState::NoConnection,
         "offline: HTTP 503 (retry after 0 s)",
         false,
         Kind::Push},
        {"no connection to a link",
         Kind::Link,
         {{"POST", "/v1/link", {429, ""}}},
         CloudState::NoConnection,
         "offline: HTTP 429 (retry after 0 s)",
         false,
         std::nullopt},
        {"a conflict",
         Kind::Pull,
         {{"GET", "/v1/marks", {409, R"({"error":"x"})"}}},
         CloudState::SyncFailed,
         "conflict: x",
         true,
         std::nullopt},
        {"an unknown save",
         Job::download("gone"),
         {},
         CloudState::SyncFailed,
         "not found",
         true,
         std::nullopt},
        {"a refused redeem",
         Job::redeem("ABCD-EFGH"),
         {{"POST", "/v1/link/redeem", {400, R"({"error":"expired"})"}}},
         CloudState::SyncFailed,
         "refused: expired",
         true,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh state for each row, so that the pause or error of one does not reach the next.
        published_ = std::make_shared<cloud::Published>();
        make();
        for (const auto& [method, path, reply] : c.faults) server_.fault(method, path, reply);
        run(c.job);
        const cloud::Shared s = state();
        EXPECT_EQ(s.state, c.state);
        EXPECT_EQ(error_of(s), c.error);
        EXPECT_EQ(s.paused, c.paused);
        EXPECT_EQ(retried(), c.retried);
        EXPECT_FALSE(s.refreshing);
        EXPECT_FALSE(s.downloading);
        EXPECT_EQ(pending_->load(), 0u);
    }
    const Lines log = fakes_->lines();
    // The log runs on through all rows, and the successful sync adds no line. A download is named
    // with its save's id, a redeem without its code.
    EXPECT_EQ(log,
              (Lines{"cloud: Push failed: offline: HTTP 503 (retry after 0 s)",
                     "cloud: Link failed: offline: HTTP 429 (retry after 0 s)",
                     "cloud: Pull failed: conflict: x", "cloud: Download gone failed: not found",
                     "cloud: Redeem failed: refused: expired"}));
}

TEST_F(Worker, ReportsAndListsArePublished) {
    make();
    keep_save("a", "a");
    test_cloud::State start;
    start.saves = {cloud_fakes::server_save("p1", cloud_fakes::PHONE, "p"),
                   cloud_fakes::server_save("n1", cloud_fakes::PHONE, "n", 1000, "3.0")};
    server_.set(start);

    run(Kind::Sync);
    cloud::Shared s = state();
    EXPECT_EQ(s.synced_at, fakes_->unix);
    EXPECT_EQ(s.marks.size(), 1u);
    EXPECT_EQ(s.marks.begin()->second, cloud::select::SaveState::InCloud);
    ASSERT_EQ(s.offers.size(), 1u);
    EXPECT_EQ(s.offers[0].id, "p1");
    ASSERT_EQ(s.too_new.size(), 1u);
    // The listing inside a sync does not raise this number. A Refresh does, and so does a
    // download, which fetches the list again after it has stored the save.
    EXPECT_EQ(s.list_serial, 0u);

    run(Kind::Refresh);
    EXPECT_EQ(state().list_serial, 1u);
    run(Job::download("p1"));
    s = state();
    EXPECT_EQ(s.list_serial, 2u);
    ASSERT_TRUE(s.downloaded);
    EXPECT_EQ(s.downloaded->first, "p1");
    EXPECT_EQ(s.downloaded->second, (saves_ / "got-0.mvsave").string());
    // The downloaded save is marked as in the cloud at once, not at the next sync.
    ASSERT_TRUE(s.marks.contains(s.downloaded->second));
    EXPECT_EQ(s.marks.at(s.downloaded->second), cloud::select::SaveState::InCloud);

    // Stored, but the list after it failed: both are kept.
    server_.fault("GET", "/v1/saves", {500, ""});
    run(Job::download("p1"));
    s = state();
    // The job did not reach its end, so the id is reported as failed although the file got-1 is
    // there. No retry waits, even though HTTP 500 reads as offline.
    EXPECT_EQ(s.download_failed, "p1");
    EXPECT_EQ(s.downloaded->second, (saves_ / "got-1.mvsave").string());
    EXPECT_FALSE(retried());
    run(Kind::Link);
    s = state();
    // The success of another kind of job does not clear the failure. The next good download does.
    EXPECT_EQ(s.download_failed, "p1");
    ASSERT_TRUE(s.link);
    EXPECT_EQ(s.link->code, "ABCD-EFGH");
    run(Job::download("p1"));
    EXPECT_FALSE(state().download_failed);
}

TEST_F(Worker, AFullPushIsPublishedNotRetried) {
    make();
    keep_save("a", "a");
    server_.fault("PUT", "/v1/saves", {413, ""});
    run(Kind::Sync);
    const cloud::Shared s = state();
    EXPECT_EQ(s.state, CloudState::CloudFull);
    EXPECT_EQ(error_of(s), "the cloud is full");
    // The push did run, so the time is set even though the upload was turned away. A full cloud
    // brings neither a retry nor a pause, so later sync jobs are not held up.
    EXPECT_EQ(s.synced_at, fakes_->unix);
    EXPECT_EQ(s.marks.begin()->second, cloud::select::SaveState::Waiting);
    EXPECT_FALSE(s.paused);
    EXPECT_FALSE(retried());
}

TEST_F(Worker, WithoutAKey) {
    make(std::nullopt);
    // Sync jobs without a key end quietly in NoAccount, while the jobs further down, which need an
    // account, fail as unauthorized. Neither kind sends a request.
    for (const Kind kind : {Kind::Sync, Kind::Pull, Kind::Push, Kind::Refresh}) {
        run(kind);
        EXPECT_EQ(state().state, CloudState::NoAccount);
    }
    EXPECT_EQ(sent(server_), Lines{});
    for (const Job& job : {Job(Kind::Link), Job(Kind::DeleteAccount), Job::download("p1")}) {
        run(job);
        EXPECT_EQ(error_of(state()), "unauthorized") << cloud::shown(job);
    }
    EXPECT_EQ(sent(server_), Lines{});
}

TEST_F(Worker, Accounts) {
    // With a key held, nothing is asked.
    make();
    run(Kind::CreateAccount);
    EXPECT_EQ(state().state, CloudState::Ready);
    EXPECT_EQ(sent(server_), Lines{});

    run(Kind::DeleteAccount);
    cloud::Shared s = state();
    EXPECT_FALSE(s.has_account);
    EXPECT_EQ(s.state, CloudState::NoAccount);
    // The key file goes with the account and the worker drops its client, so a later job finds a
    // key in neither place.
    EXPECT_FALSE(cloud::account::load_key(folder_.path()));
    EXPECT_FALSE(worker_->api());

    // Created again: the pending key becomes the account's.
    published_->shared.marks["x"] = cloud::select::SaveState::InCloud;
    run(Kind::CreateAccount);
    s = state();
    EXPECT_TRUE(s.has_account);
    EXPECT_EQ(s.state, CloudState::Ready);
    const auto key = cloud::account::load_key(folder_.path());
    ASSERT_TRUE(key);
    EXPECT_FALSE(std::filesystem::exists(folder_ / std::string(cloud::account::PENDING_FILE)));
    // Compares the whole body, which shows that the key on disk is the one the server was given
    // and that nothing else was sent with it.
    EXPECT_EQ(server_.requests().back().body, R"({"schema":1,"key":")" + *key + "\"}");

    // Planted, like the mark x above, to see that the deletion wipes what the old account had
    // published.
    published_->shared.too_new.resize(1);
    run(Kind::DeleteAccount);
    s = state();
    EXPECT_TRUE(s.marks.empty());
    EXPECT_TRUE(s.too_new.empty());

    test_cloud::State linked;
    linked.issued_key = std::string(64, 'd');
    server_.set(linked);
    run(Job::redeem("ABCD-EFGH"));
    EXPECT_EQ(cloud::account::load_key(folder_.path()), linked.issued_key);
    EXPECT_TRUE(state().has_account);
    for (const std::string& line : fakes_->lines()) EXPECT_EQ(line.find(KEY), std::string::npos);
}

// What a cloud session leaves behind and sends: no curl argument, log line
// or published text holds an account key or its recovery phrase, and no
// request names the home folder the saves live in.
TEST_F(Worker, ASessionShowsNoSecretAndNoHome) {
    // A wrapper found on PATH before the real curl. It adds each argument on a line of its own to
    // the file args beside it, then hands over to the real curl, so the requests still go out.
    const test_https::CurlOnPath curl(
        "printf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/args\"\nexec \"$REAL_CURL\" \"$@\"");
    // The home is the folder of the saves, so a request that named it would contain this path.
    const testing_support::EnvVar home("HOME", saves_.path().string());
    make();
    keep_save("a", "a save");
    test_cloud::State start;
    start.saves = {cloud_fakes::server_save("p1", cloud_fakes::PHONE, "p")};
    start.issued_key = std::string(64, 'd');
    server_.set(start);
    run(Kind::Sync);
    run(Job::download("p1"));
    run(Kind::Link);
    run(Kind::DeleteAccount);
    // Comes after the deletion because the job does nothing while a key is held.
    run(Kind::CreateAccount);
    run(Job::redeem("ABCD-EFGH"));
    run(Kind::Sync);

    std::vector<std::string> secrets;
    const auto created = cloud::account::load_key(folder_.path());
    ASSERT_TRUE(created);
    for (const std::string& key : {KEY, std::string(64, 'd'), *created}) {
        secrets.push_back(key);
        // The phrase can restore the account just as the key can, so it is searched for as well.
        auto phrase = cloud::account::phrase(key);
        ASSERT_TRUE(phrase) << phrase.error();
        secrets.push_back(*phrase);
    }
    const std::string args = testing_support::read_file(curl.dir() / "args");
    // Without this the search below would pass on an empty record, for instance if another curl
    // had run.
    ASSERT_NE(args.find("--url"), std::string::npos);
    Lines shown = fakes_->lines();
    shown.push_back(args);
    const cloud::Shared s = state();
    shown.push_back(error_of(s));
    for (const auto& e : s.errors) shown.push_back(e);
    for (const auto& text : shown) {
        for (const auto& secret : secrets) EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
    const auto requests = server_.requests();
    ASSERT_GT(requests.size(), 5u);
    for (const auto& r : requests) {
        std::string sent = r.path + "\n" + r.body;
        for (const auto& [name, value] : r.headers) sent += "\n" + name + ": " + value;
        EXPECT_EQ(sent.find(saves_.path().string()), std::string::npos) << sent;
        // Headers are left out here because the key belongs in one of them, x-morvek-key. The
        // search for the home folder does include them.
        EXPECT_EQ((r.path + r.body).find(KEY), std::string::npos) << r.path;
    }
}

// A key stored in the folder after the start (a restored phrase) is the one
// the next job sends, with or without a key held before.
TEST_F(Worker, AKeyStoredSinceTheStartIsUsed) {
    for (const std::optional<std::string>& held :
         {std::optional<std::string>(KEY), std::optional<std::string>()}) {
        SCOPED_TRACE(held ? "a key held" : "none held");
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directories(folder_.path());
        make(held);
        const std::string restored(64, 'e');
        // Written after make(), so the worker was built with KEY or with none and has to look in
        // the folder again before it runs the job.
        ASSERT_TRUE(cloud::account::store_key(folder_.path(), restored));
        const std::size_t before = server_.requests().size();
        run(Kind::Sync);
        EXPECT_TRUE(state().has_account);
        const auto all = server_.requests();
        // The first round's requests stay in the list, so only those from before onwards are
        // checked, and there must be at least one.
        ASSERT_GT(all.size(), before);
        for (std::size_t i = before; i < all.size(); ++i)
            EXPECT_EQ(all[i].header("x-morvek-key"), restored) << all[i].path;
    }
}

TEST_F(Worker, BusyWaitsItsRetryAfter) {
    make();
    server_.fault("GET", "/v1/saves", {429, "", 600});
    run(Kind::Push);
    // The server's wait wins over the worker's own delay, which would be 48 s here. The back-off
    // still begins at 60, for the next failure to double.
    EXPECT_EQ(retry_delay(), 600s);
    EXPECT_EQ(worker_->backoff(), 60u);
}

TEST_F(Worker, OnlyTheLatestConnectionFailureWaits) {
    make();
    server_.fault("GET", "/v1/saves", {503, ""});
    server_.fault("GET", "/v1/saves", {503, ""});
    run(Kind::Push);
    EXPECT_EQ(retried(), Kind::Push);
    run(Kind::Refresh);
    // There is room for one retry only, and the failed Refresh takes it from the Push. The Refresh
    // could run at all because the Push was not due yet.
    EXPECT_EQ(retried(), Kind::Refresh);
    EXPECT_EQ(pending_->load(), 0u);
}

// The delays of consecutive failures: the back-off doubles up to six hours
// and each delay lies within a fifth of it, set by the random number.
TEST_F(Worker, BackOffSeries) {
    // The delay is the back-off times (80 + random % 41) / 100: 0 gives 80 percent, 20 the
    // back-off itself, 40 gives 120 percent, and 41 starts over at 0, so 480 becomes 384. The
    // double of 15360, 30720, is cut to 21600, and with 40 the delay is 25920: the cap binds the
    // back-off, not the delay. UINT64_MAX % 41 is 15, hence 95 percent of 21600, or 20520.
    const struct {
        std::uint64_t random;
        std::uint64_t backoff;
        std::int64_t delay;
    } steps[] = {
        {0, 60, 48},
        {40, 120, 144},
        {20, 240, 240},
        {41, 480, 384},
        {81, 960, 1152},
        {0, 1920, 1536},
        {40, 3840, 4608},
        {20, 7680, 7680},
        {0, 15360, 12288},
        {40, 21600, 25920},
        {UINT64_MAX, 21600, 20520},
    };
    make();
    for (const auto& step : steps) {
        fakes_->random.push_back(step.random);
        server_.fault("GET", "/v1/saves", {503, ""});
    }
    // A sent job makes the first failure and retries make the others. Each step is checked before
    // the next retry runs, and the last one leaves its retry for the success below.
    run(Kind::Refresh);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(worker_->backoff(), steps[i].backoff);
        EXPECT_EQ(retry_delay().count(), steps[i].delay);
        if (i + 1 < std::size(steps)) run_retry();
    }
    EXPECT_EQ(pending_->load(), 0u);

    // The retry succeeds: the series starts again.
    run_retry();
    EXPECT_FALSE(retried());
    EXPECT_EQ(worker_->backoff(), 0u);
    EXPECT_EQ(state().state, CloudState::Ready);
    server_.fault("GET", "/v1/saves", {503, ""});
    run(Kind::Refresh);
    EXPECT_EQ(retry_delay(), 48s);
    EXPECT_EQ(pending_->load(), 0u);
}

// A due retry runs before the channel is read; one not yet due lets the
// channel's jobs run first.
TEST_F(Worker, ADueRetryRunsFirst) {
    make();
    server_.fault("GET", "/v1/saves", {503, ""});
    run(Kind::Refresh);
    pending_->fetch_add(1);
    jobs_.send(Kind::Link);
    fakes_->now = worker_->retry()->first;
    ASSERT_TRUE(worker_->pass(jobs_));
    EXPECT_EQ(sent(server_).back(), "GET /v1/saves");
    // The Link is still in the channel, and the retry that has just run was not counted.
    EXPECT_EQ(pending_->load(), 1u);
    ASSERT_TRUE(worker_->pass(jobs_));
    EXPECT_EQ(sent(server_).back(), "POST /v1/link");
    EXPECT_EQ(pending_->load(), 0u);
    jobs_.close();
    // A closed channel with nothing left in it, and no retry waiting, makes the pass answer false.
    EXPECT_FALSE(worker_->pass(jobs_));
}

// The handle with its thread.
class CloudHandle : public Worker {
  protected:
    cloud::Cloud start() {
        // EXPECT and not ASSERT, because ASSERT returns without a value, which does not compile in
        // a function that has a result.
        EXPECT_TRUE(cloud::account::store_key(folder_.path(), KEY));
        return cloud::Cloud::start(std::make_unique<FakeLocal>(book_, saves_.path()),
                                   cloud::http::platform_net(30), server_.url(""), folder_.path(),
                                   Fakes::of(fakes_));
    }
};

TEST_F(CloudHandle, PausedSyncJobsAreSkippedUntilThePlayerAsks) {
    auto cloud = start();
    EXPECT_EQ(cloud.snapshot().state, CloudState::Ready);
    EXPECT_TRUE(cloud.snapshot().has_account);
    server_.fault("GET", "/v1/saves", {409, R"({"error":"x"})"});
    cloud.request(Kind::Sync);
    ASSERT_TRUE(cloud.finish(20s));
    EXPECT_TRUE(cloud.snapshot().paused);

    // While paused, these are skipped with a log line and no request. The Link after them is no
    // sync job: it runs, and its success does not lift the pause.
    for (const Kind kind : {Kind::Sync, Kind::Pull, Kind::Push, Kind::Refresh}) cloud.request(kind);
    cloud.request(Kind::Link);
    ASSERT_TRUE(cloud.finish(20s));
    EXPECT_EQ(sent(server_), (Lines{"GET /v1/saves", "POST /v1/link"}));
    EXPECT_EQ(fakes_->lines(), (Lines{"cloud: Sync failed: conflict: x",
                                      "cloud: Sync skipped: paused after a failed sync",
                                      "cloud: Pull skipped: paused after a failed sync",
                                      "cloud: Push skipped: paused after a failed sync",
                                      "cloud: Refresh skipped: paused after a failed sync"}));
    EXPECT_TRUE(cloud.snapshot().paused);

    // The same kind of job was skipped a moment ago. Asked for by the player it lifts the pause,
    // and the state is Ready again once it succeeds.
    cloud.request_by_player(Kind::Refresh);
    ASSERT_TRUE(cloud.finish(20s));
    EXPECT_FALSE(cloud.snapshot().paused);
    EXPECT_EQ(cloud.snapshot().state, CloudState::Ready);
    EXPECT_EQ(sent(server_).back(), "GET /v1/saves");
}

TEST_F(CloudHandle, JobsRunOnceEachInTheOrderSent) {
    auto cloud = start();
    // Equal jobs are not merged, even side by side: three Refresh jobs fetch three lists, so
    // list_serial ends at 3.
    const std::vector<Job> jobs = {Kind::Refresh, Kind::Link, Kind::Refresh, Kind::Refresh,
                                   Kind::Link};
    for (const Job& job : jobs) cloud.request(job);
    ASSERT_TRUE(cloud.finish(20s));
    EXPECT_EQ(sent(server_), (Lines{"GET /v1/saves", "POST /v1/link", "GET /v1/saves",
                                    "GET /v1/saves", "POST /v1/link"}));
    EXPECT_EQ(cloud.snapshot().list_serial, 3u);
}

TEST_F(CloudHandle, FinishWaitsAtMostItsLimit) {
    auto cloud = start();
    EXPECT_TRUE(cloud.finish(0ms));
    // The last argument holds the answer back until release(), so the job cannot be done when
    // finish() gives up after 100 ms.
    server_.fault("GET", "/v1/saves", {200, R"({"saves":[],"used_bytes":0,"quota_bytes":0})"},
                  true);
    cloud.request(Kind::Refresh);
    EXPECT_FALSE(cloud.finish(100ms));
    server_.release();
    // Running out of time cancelled nothing: the same job completes now, and its list is counted
    // once.
    EXPECT_TRUE(cloud.finish(20s));
    EXPECT_EQ(cloud.snapshot().list_serial, 1u);
}

TEST_F(CloudHandle, MarksOfSaves) {
    auto cloud = start();
    keep_save("a", "a");
    cloud.request(Kind::Push);
    ASSERT_TRUE(cloud.finish(20s));
    const std::string path = (saves_ / "a.mvsave").string();
    // The number is 0 for the save just uploaded and 3 for a path that has no mark. The second
    // part is the state of the whole cloud, the same for both.
    EXPECT_EQ(cloud.mark_of(path), std::make_pair(std::uint8_t{0}, CloudState::Ready));
    EXPECT_EQ(cloud.mark_of("elsewhere"), std::make_pair(std::uint8_t{3}, CloudState::Ready));
}

TEST_F(CloudHandle, TheStarterHandsOverTheWaitingJobs) {
    EXPECT_TRUE(cloud::account::store_key(folder_.path(), KEY));
    const std::vector<std::string> bases = {server_.url(""), "https://127.0.0.1:1"};
    cloud::Waiting waiting;
    waiting.jobs = {Kind::Refresh, Kind::Link};

    // Without a folder or an address nothing starts and the jobs wait.
    cloud::start_worker(waiting, std::make_unique<FakeLocal>(book_, saves_.path()), std::nullopt,
                        bases, Fakes::of(fakes_));
    cloud::start_worker(waiting, std::make_unique<FakeLocal>(book_, saves_.path()), folder_.path(),
                        {}, Fakes::of(fakes_));
    // Neither call made a handle or took a job, so a later start finds both jobs still in their
    // order.
    EXPECT_EQ(waiting.cell.get(), nullptr);
    EXPECT_EQ(waiting.jobs.size(), 2u);

    cloud::start_worker(waiting, std::make_unique<FakeLocal>(book_, saves_.path()), folder_.path(),
                        bases, Fakes::of(fakes_));
    ASSERT_NE(waiting.cell.get(), nullptr);
    EXPECT_TRUE(waiting.jobs.empty());
    cloud::Cloud* first = waiting.cell.get();
    ASSERT_TRUE(first->finish(20s));
    EXPECT_EQ(sent(server_), (Lines{"GET /v1/saves", "POST /v1/link"}));

    // A second start leaves the first handle in the cell.
    waiting.jobs = {Kind::Link};
    cloud::start_worker(waiting, std::make_unique<FakeLocal>(book_, saves_.path()), folder_.path(),
                        bases, Fakes::of(fakes_));
    EXPECT_EQ(waiting.cell.get(), first);
    // The new job went to the worker already running: two requests before, three after.
    ASSERT_TRUE(first->finish(20s));
    EXPECT_EQ(sent(server_).size(), 3u);
}

}  // namespace worker_tests
}  // namespace
