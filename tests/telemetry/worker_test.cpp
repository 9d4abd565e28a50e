/*
 * Runs the telemetry sender against a scripted local HTTPS server. Items enter through the hub, a
 * step picks one that is due and permitted and posts it, and the answer decides whether it is
 * dropped or kept with a later time. Tests then compare the outcome, the requests the server saw
 * and what is left in the queue. Most of them take single steps at a fixed time; one runs the
 * whole loop on a thread with a replaced clock and sleep. The final test covers starting and
 * stopping the process-wide hub.
 */
#include "telemetry/worker.h"

#include <gtest/gtest.h>

#include <atomic>

#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "record/record.h"
#include "support/https_server.h"
#include "support/support.h"
#include "wire/frame.h"

namespace telemetry::worker {
namespace {

namespace fs = std::filesystem;
using queue::Class;
using test_https::Scripted;
using testing_support::TempDir;

// Steps are given this fixed time, so waits and due times can be compared exactly.
constexpr std::uint64_t NOW = 1'700'000'000;

const std::vector<std::uint8_t> BODY{'{', '}'};

// A hub, a server and the list of base addresses for one test. Replacing bases sends the same step
// to another address, or to none.
struct Bench {
    TempDir dir;
    test_https::Server server;
    std::unique_ptr<Hub> hub;
    transport::Live live;
    std::vector<std::string> bases;

    Bench() {
        // Hosts and pauses set through mirror live outside the Bench, so it starts from a reset
        // state and not from what an earlier test set.
        mirror::testing::reset();
        auto made = Hub::open(dir.path(), 1 << 20);
        EXPECT_TRUE(made);
        hub = std::move(*made);
        bases = {server.url("")};
    }
    // Queues the fixed body "{}". A not_before of 0 is due at once. On a refusal the failure is
    // recorded and 0 returned.
    std::uint64_t queue_item(std::string path, Class klass, std::uint64_t not_before = 0,
                             std::optional<record::Value> header = {},
                             std::optional<std::string> token = {},
                             std::optional<std::string> after = {}) {
        auto seq = hub->enqueue_bytes(path, klass, BODY, std::move(header), std::move(token),
                                      std::move(after), not_before);
        EXPECT_TRUE(seq);
        return seq ? *seq : 0;
    }
    // The qualifier is needed, because inside the struct the plain name step means this member.
    Outcome step() { return worker::step(*hub, live, bases, NOW); }
    std::vector<queue::Meta> items() {
        std::lock_guard lock(hub->queue_lock());
        std::vector<queue::Meta> out;
        for (const auto& item : hub->queue().items()) out.push_back(item.meta);
        return out;
    }
    std::vector<std::string> posted() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) {
            if (r.method == "POST") out.push_back(r.path);
        }
        return out;
    }
};

TEST(TelemetrySender, AlwaysItemsGoWithoutConsentAndConsentItemsWait) {
    for (const Consent consent : {Consent::Unknown, Consent::No}) {
        Bench b;
        b.hub->set_consent(consent, CONSENT_VERSION);
        {
            // Queued before the answer was withdrawn: kept on disk, never sent.
            std::lock_guard lock(b.hub->queue_lock());
            // Pushed straight into the queue, past the hub's enqueue, to get a consent item on
            // disk while consent is not given.
            queue::Meta m;
            m.path = "/v1/events";
            m.klass = Class::Consent;
            ASSERT_TRUE(b.hub->queue().push(m, BODY));
        }
        b.queue_item("/v1/ping", Class::Always);
        b.server.script({{200, "{}"}});
        EXPECT_EQ(b.step(), Outcome(outcome::GoOn{}));
        // The held item does not make the sender wait: no time is due for it, so the outcome is
        // NothingToSend.
        EXPECT_EQ(b.step(), Outcome(outcome::NothingToSend{}));
        EXPECT_EQ(b.posted(), (std::vector<std::string>{"/v1/ping"}));
        ASSERT_EQ(b.items().size(), 1u);
        EXPECT_EQ(b.items()[0].path, "/v1/events");
        // Being passed over is not an attempt, so tries stays 0.
        EXPECT_EQ(b.items()[0].tries, 0u);
        const auto sent = b.server.requests().back();
        EXPECT_EQ(sent.body, "{}");
        EXPECT_EQ(sent.header("content-type"), "application/json");
        EXPECT_EQ(sent.header("x-morvek-version"), "1.7.1");
    }
}

TEST(TelemetrySender, TheCrashSaveWaitsForItsReportsId) {
    Bench b;
    b.hub->set_consent(Consent::Yes, CONSENT_VERSION);
    const record::Value header(record::Value::Object{{"kind", record::Value("save")}});
    // The save is queued before its report, so going by age alone would send it first. It names
    // "tok" in after and is held until the report with that token has an id.
    b.queue_item("/v1/crash/save", Class::Consent, 0, header, std::nullopt, std::string("tok"));
    b.queue_item("/v1/crash", Class::Consent, 0, std::nullopt, std::string("tok"));
    b.server.script({{200, R"({"id":"crash-9","ok":true})"}, {200, ""}});
    // Clears the wake left by queueing, so the check after the first step sees only a wake raised
    // by that step.
    ASSERT_TRUE(b.hub->take_wake());
    EXPECT_EQ(b.step(), Outcome(outcome::GoOn{}));  // the report, not the held save
    // The server's id is remembered under the report's token, which is how the held save finds it.
    EXPECT_EQ(b.hub->crash_ids(), (std::map<std::string, std::string>{{"tok", "crash-9"}}));
    EXPECT_TRUE(b.hub->take_wake());
    EXPECT_EQ(b.step(), Outcome(outcome::GoOn{}));
    EXPECT_EQ(b.posted(), (std::vector<std::string>{"/v1/crash", "/v1/crash/save"}));
    const std::string framed = b.server.requests().back().body;
    const std::vector<std::uint8_t> bytes(framed.begin(), framed.end());
    ASSERT_GE(bytes.size(), 4u);
    // A framed request is a four-byte length, lowest byte first, then the JSON header, then the
    // body. The top byte is widened before the shift, as shifting an int by 24 could overflow.
    const std::size_t n =
        bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::size_t(bytes[3]) << 24);
    // The learned id is put into the header at sending; the header queued above held only kind.
    EXPECT_EQ(framed.substr(4, n), R"({"crash_id":"crash-9","kind":"save"})");
    EXPECT_EQ(framed.substr(4 + n), "{}");
    EXPECT_TRUE(b.items().empty());
}

TEST(TelemetrySender, ADueNewerItemGoesBeforeAnOlderOneNotDue) {
    Bench b;
    b.queue_item("/v1/out", Class::Always, NOW + 50);
    b.queue_item("/v1/ping", Class::Always);
    b.server.script({{200, "{}"}});
    EXPECT_EQ(b.step(), Outcome(outcome::GoOn{}));
    EXPECT_EQ(b.posted(), (std::vector<std::string>{"/v1/ping"}));
    // The outcome counts seconds from now, NOW + 50 less NOW, and is not a point in time.
    EXPECT_EQ(b.step(), Outcome(outcome::Wait{50}));
}

TEST(TelemetrySender, AnswersDecideTheItemsFate) {
    struct Case {
        int status;
        std::optional<std::uint64_t> retry_after;
        bool kept;
        std::uint64_t wait_min, wait_max;  // of the outcome and not_before - NOW
        const char* line;
    };
    // 404 and 301 are final, while 408, 429 and the 5xx cases are retried. The first wait is 60
    // seconds give or take a quarter, so 45 to 75. A Retry-After of 3600 is longer and is used as
    // it is; one of 10 is shorter and does not cut the wait.
    const Case cases[] = {
        {404, {}, false, 0, 0, ": HTTP 404 refused the item, dropped"},
        {301, {}, false, 0, 0, ": HTTP 301 refused the item, dropped"},
        {408, {}, true, 45, 75, ": HTTP 408, retried later"},
        {429, {}, true, 45, 75, ": HTTP 429, retried later"},
        {502, {}, true, 45, 75, ": HTTP 502, retried later"},
        {503, 3600, true, 3600, 3600, ": HTTP 503, retried later"},
        {503, 10, true, 45, 75, ": HTTP 503, retried later"},
        {200, {}, false, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        Bench b;
        // The token matters for the last check: with it, an answer holding an id would be
        // remembered.
        b.queue_item("/v1/ping", Class::Always, 0, std::nullopt, std::string("tok"));
        b.server.script({{c.status, "", c.retry_after}});
        ::testing::internal::CaptureStderr();
        const Outcome got = b.step();
        const std::string log = ::testing::internal::GetCapturedStderr();
        SCOPED_TRACE(c.status);
        if (c.kept) {
            ASSERT_EQ(b.items().size(), 1u);
            const auto m = b.items()[0];
            EXPECT_EQ(m.tries, 1u);
            EXPECT_GE(m.not_before - NOW, c.wait_min);
            EXPECT_LE(m.not_before - NOW, c.wait_max);
            // The outcome and the stored time must agree, so that the loop wakes when the item
            // becomes due.
            EXPECT_EQ(got, Outcome(outcome::Wait{m.not_before - NOW}));
        } else {
            EXPECT_TRUE(b.items().empty());
            EXPECT_EQ(got, Outcome(outcome::GoOn{}));
        }
        if (c.line) {
            EXPECT_NE(log.find("telemetry: " + b.server.url("/v1/ping") + c.line),
                      std::string::npos)
                << log;
        } else {
            // A delivered item writes nothing to the log.
            EXPECT_EQ(log.find("telemetry:"), std::string::npos) << log;
        }
        EXPECT_TRUE(b.hub->crash_ids().empty());  // an empty 200 body remembers nothing
    }
}

TEST(TelemetrySender, NoAnswerRetriesWithTheBackoff) {
    Bench b;
    // Nothing is expected to listen on this port, so the attempt ends without any HTTP answer.
    b.bases = {"https://127.0.0.1:9"};
    b.queue_item("/v1/ping", Class::Always);
    const Outcome got = b.step();
    ASSERT_EQ(b.items().size(), 1u);
    EXPECT_EQ(b.items()[0].tries, 1u);
    // The wait is worked out from the tries before this attempt, 0, although the item now stores
    // 1.
    EXPECT_EQ(got, Outcome(outcome::Wait{retry_wait(*b.hub, 0)}));
}

TEST(TelemetrySender, NoServerLeavesTheItemAsItWas) {
    Bench b;
    b.queue_item("/v1/ping", Class::Always);
    // With no base to try, the item is left untouched.
    const std::vector<std::string> none;
    EXPECT_EQ(step(*b.hub, b.live, none, NOW), Outcome(outcome::NoServer{}));
    // The own server's mirror area is a host whose pauses are kept.
    mirror::Hosts hosts;
    // Cuts the port out of the server's address, so that own matches the host and port of the base
    // below.
    hosts.own = "127.0.0.1:" + b.server.url("").substr(std::string("https://127.0.0.1:").size());
    mirror::set_hosts(hosts);
    b.bases = {b.server.url("/hub")};
    // The host is paused for an hour, so the step finds no usable server, sends nothing and counts
    // no attempt.
    mirror::throttled(b.bases[0] + "/v1/ping", 3600);
    EXPECT_EQ(b.step(), Outcome(outcome::NoServer{}));
    EXPECT_EQ(b.items()[0].tries, 0u);
    EXPECT_TRUE(b.posted().empty());
}

TEST(TelemetrySender, UnreadableAndUnframableItemsAreDropped) {
    Bench b;
    const auto seq = b.queue_item("/v1/ping", Class::Always);
    // The file is overwritten behind the queue's back, so the item is still listed while its
    // header line is gone. Such an item could never be sent, so it is dropped and not retried.
    testing_support::write_file(b.dir / "queue" / queue::file_name(seq), "no line feed");
    EXPECT_EQ(b.step(), Outcome(outcome::GoOn{}));
    EXPECT_TRUE(b.items().empty());
    EXPECT_TRUE(b.posted().empty());
}

TEST(TelemetrySender, RetryWaitSpreadsAroundTheDoublingBase) {
    TempDir dir;
    auto h = std::move(*Hub::open(dir.path(), 1 << 20));
    for (std::uint32_t tries = 0; tries < 12; ++tries) {
        // The base doubles from 60 up to 8 tries and then stays at 60 * 256 = 15360. A quarter
        // either way gives the 11520 and 19200 checked below.
        const std::uint64_t base = 60ULL << std::min<std::uint32_t>(tries, 8);
        const std::uint64_t w = retry_wait(*h, tries);
        EXPECT_GE(w, base - base / 4) << tries;
        EXPECT_LE(w, base + base / 4) << tries;
        // Asking again gives the same wait: the spread is fixed for a hub and a try count, which
        // lets other tests compute the expected value.
        EXPECT_EQ(w, retry_wait(*h, tries));
    }
    EXPECT_GE(retry_wait(*h, 0), 45u);
    EXPECT_LE(retry_wait(*h, 0), 75u);
    EXPECT_GE(retry_wait(*h, 8), 11520u);
    EXPECT_LE(retry_wait(*h, 20), 19200u);
}

TEST(TelemetrySender, TheLoopWaitsForPermissionAndWakesOnAQueuedItem) {
    Bench b;
    std::atomic<bool> allowed{false};
    std::atomic<int> sleeps{0};
    std::atomic<bool> stop{false};
    Env env;
    env.allowed = [&] { return allowed.load(); };
    env.bases = [&] { return b.bases; };
    env.clock = [] { return NOW; };
    // A second of sleep is cut to 2 ms and counted, so the test can tell how long the loop
    // believes it has waited.
    env.sleep_second = [&] {
        ++sleeps;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    env.keep_going = [&] { return !stop.load(); };
    b.server.script({{200, "{}"}});
    std::thread loop([&] { run(*b.hub, b.live, env); });
    // Not allowed: nothing is sent while the loop sleeps its minute.
    while (sleeps.load() < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    b.queue_item("/v1/ping", Class::Always);
    // Permission comes after the item is queued, so the loop must notice both before it sends.
    allowed = true;
    // Gives up after about 10 seconds, so a loop that never sends fails the test and does not hang
    // it.
    for (int i = 0; i < 2000 && !b.items().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The flag must be set before the join, or the loop would not end. The join comes before the
    // checks, since the thread uses the test's locals by reference.
    stop = true;
    loop.join();
    EXPECT_TRUE(b.items().empty());
    EXPECT_EQ(b.posted(), (std::vector<std::string>{"/v1/ping"}));
    EXPECT_LT(sleeps.load(), 60);  // the queued item ended the first minute's wait
}

}  // namespace
}  // namespace telemetry::worker

namespace telemetry {
namespace {

TEST(TelemetryStart, OnlyExactlyOffSwitchesItOff) {
    testing_support::TempDir dir;
    // Points the configuration folder at the temporary one, so start creates its files there.
    testing_support::EnvVar config("XDG_CONFIG_HOME", dir.path().string());
    // Declared after dir and config, so it is destroyed before them: the sender stops while its
    // folder still exists, also when an ASSERT ends the test early.
    struct StopAtEnd {
        ~StopAtEnd() { stop(); }
    } stop_at_end;
    {
        testing_support::EnvVar off("MORVEK_TELEMETRY", "off");
        start(std::nullopt);
        EXPECT_EQ(hub(), nullptr);
        // Switched off, start does not even create the folder.
        EXPECT_FALSE(std::filesystem::exists(dir / "morvek" / "telemetry"));
    }
    // The comparison is exact, so "OFF" in capitals leaves telemetry on.
    testing_support::EnvVar upper("MORVEK_TELEMETRY", "OFF");
    // This and the next variable are cleared so that the caller's environment cannot change the
    // result.
    testing_support::EnvVar snapshot("MORVEK_SNAPSHOT", std::nullopt);
    testing_support::EnvVar scene("MORVEK_SCENE", std::nullopt);
    start(std::string("/games/ka"));
    ASSERT_NE(hub(), nullptr);
    EXPECT_EQ(hub()->folder(), dir / "morvek" / "telemetry");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "morvek" / "telemetry" / "queue"));
    EXPECT_EQ(ka_dir(), std::filesystem::path("/games/ka"));
    Hub* first = hub();
    // A second start while running keeps the existing hub and does not open another on the same
    // folder.
    start(std::nullopt);
    EXPECT_EQ(hub(), first);
    // Stopped, the sender ends and the next start opens the hub afresh.
    stop();
    EXPECT_EQ(hub(), nullptr);
    start(std::nullopt);
    // Only the folder is checked, as a new hub may land at the old one's address.
    ASSERT_NE(hub(), nullptr);
    EXPECT_EQ(hub()->folder(), dir / "morvek" / "telemetry");
}

}  // namespace
}  // namespace telemetry
