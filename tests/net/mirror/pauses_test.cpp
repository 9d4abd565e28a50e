/*
 * Drives the record of throttled, stalled and slow hosts on two levels: Pauses directly, with
 * explicit instants, and the mirror functions, which share one record in the process. For the
 * latter the fixture swaps clock and sleep for fakes, so that waiting takes no real time and can
 * be measured exactly. The remaining tests cover the failure texts from which throttling and
 * statuses are read, and the removal of an old preference file.
 */
#include "net/mirror/pauses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/mirror/hosts.h"
#include "runtime/platform.h"
#include "support/support.h"

namespace {
namespace pauses_tests {

using namespace std::chrono_literals;
using mirror::Host;
using mirror::Instant;
using mirror::Pauses;

// The clock of the record in these tests: it moves only when asked or slept.
Instant fake_now_value{std::chrono::hours(1000)};
// Every sleep asked for, in order; the tests read both the number and the lengths.
std::vector<std::chrono::nanoseconds> slept;

Instant fake_now() {
    return fake_now_value;
}
// Moving the clock is what lets a wait end: with a clock that stood still, the pause would never
// run out.
void fake_sleep(std::chrono::nanoseconds d) {
    slept.push_back(d);
    fake_now_value += d;
}

class MirrorPauses : public ::testing::Test {
  protected:
    void SetUp() override {
        mirror::Hosts hosts;
        hosts.own = "own.example";
        mirror::set_hosts(hosts);
        mirror::testing::reset();
        mirror::testing::set_clock(fake_now, fake_sleep);
        // This list outlives a single test, so it is emptied here. The fake time is not set back,
        // which is why the tests measure differences and not fixed instants.
        slept.clear();
    }
    void TearDown() override {
        mirror::testing::set_clock(nullptr, nullptr);
        mirror::testing::reset();
        mirror::set_hosts(mirror::Hosts::built_in());
    }
    // Own and GitHub addresses of the same file, and below them one that belongs to neither kind
    // and for which nothing is ever recorded.
    static constexpr const char* OWN = "https://own.example/hub/quillane/morvek/a";
    static constexpr const char* GITHUB = "https://github.com/quillane/morvek/a";
    static constexpr const char* OTHER = "https://example.org/a";
};

double seconds(std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
}

TEST_F(MirrorPauses, ThrottlePausesGrowWithStrikesAndAreCapped) {
    const Instant t0{};
    struct Case {
        int strikes_before;
        std::optional<std::uint64_t> retry_after;
        double u;
        double pause;  // seconds
    };
    // Without Retry-After the pause is 2 s doubled for each earlier strike, capped at 60 s and
    // then scaled by 0.75 + 0.5 * u. Four strikes give 2 * 16 = 32 s at u = 0.5; five would give
    // 64, are cut to 60, and end at 45 or 75 s for u = 0 or 1. A Retry-After replaces the doubled
    // value but meets the same cap and scaling: 10 s at u = 0 becomes 7.5 s, whatever the strikes.
    const std::vector<Case> cases = {
        {0, std::nullopt, 0.0, 1.5},
        {0, std::nullopt, 1.0, 2.5},
        {0, std::nullopt, 0.5, 2.0},
        {1, std::nullopt, 0.5, 4.0},
        {4, std::nullopt, 0.5, 32.0},
        {5, std::nullopt, 0.0, 45.0},
        {5, std::nullopt, 1.0, 75.0},
        {9, std::nullopt, 0.5, 60.0},
        {0, 600, 0.5, 60.0},
        {0, 600, 1.0, 75.0},
        {3, 10, 0.0, 7.5},
        {0, 0, 0.7, 0.0},
        {0, std::nullopt, 7.0, 2.5},  // u clamped
    };
    for (const auto& c : cases) {
        Pauses record;
        // A Retry-After of 0 adds a strike without any pause, so the earlier calls cannot lengthen
        // the one being measured.
        for (int i = 0; i < c.strikes_before; ++i) Pauses::throttled(record, Host::Own, t0, 0, 0);
        const auto pause = Pauses::throttled(record, Host::Own, t0, c.retry_after, c.u);
        EXPECT_NEAR(seconds(pause), c.pause, 1e-6) << c.strikes_before << " " << c.u;
        EXPECT_EQ(record.pauses.at("own").strikes,
                  static_cast<std::uint32_t>(c.strikes_before + 1));
    }
    Pauses record;
    // Kinds without a key are never paused, even when the server names a delay.
    EXPECT_EQ(Pauses::throttled(record, Host::Other, t0, 30, 0.5), 0ns);
    EXPECT_TRUE(record.pauses.empty());
}

TEST_F(MirrorPauses, APauseNeverShortensAndAnsweringResets) {
    Pauses record;
    const Instant t0{};
    Pauses::throttled(record, Host::GitHub, t0, 60, 0.5);  // until t0 + 60 s
    // By itself this would end at t0 + 3 s, before the 60 s already set, so the end stays where it
    // is; the strike still counts.
    Pauses::throttled(record, Host::GitHub, t0 + 1s, 2, 0.5);
    EXPECT_EQ(record.pauses.at("github").until, t0 + 60s);
    EXPECT_EQ(record.pauses.at("github").strikes, 2U);
    record.answer(Host::GitHub);
    EXPECT_FALSE(record.paused(Host::GitHub, t0 + 2s));
    // Back to the 2 s of a first strike. Had the two earlier strikes survived the answer, it would
    // be 8 s.
    EXPECT_NEAR(seconds(Pauses::throttled(record, Host::GitHub, t0 + 2s, std::nullopt, 0.5)), 2.0,
                1e-6);
}

TEST_F(MirrorPauses, StallAndSlownessPerKind) {
    const Instant t0{};
    Pauses record;
    // A stall counts against the own host alone; for GitHub and others it leaves no trace.
    record.stall(Host::GitHub, t0);
    record.stall(Host::Other, t0);
    EXPECT_TRUE(record.pauses.empty());
    record.stall(Host::Own, t0);
    // A stall pauses for a fixed 60 s and adds no strike, so it does not lengthen a later throttle
    // pause.
    EXPECT_EQ(record.pauses.at("own"), (mirror::Pause{t0 + 60s, 0}));
    EXPECT_EQ(record.time_left(Host::Own, t0 + 10s), 50s);

    record.slowed(Host::Other, t0);
    EXPECT_TRUE(record.slow.empty());
    record.slowed(Host::GitHub, t0);
    record.slowed(Host::Own, t0 + 5s);
    // Slowness lasts 600 s from the moment it was noted and is kept apart from the pauses.
    EXPECT_EQ(record.slow.at("github"), t0 + 600s);
    EXPECT_EQ(record.slow.at("own"), t0 + 605s);
    // Answering ends the pause, not the slowness.
    record.answer(Host::Own);
    EXPECT_FALSE(record.paused(Host::Own, t0 + 10s));
    EXPECT_TRUE(record.held_back(Host::Own, t0 + 10s));
    // The end itself is no longer part of the period: exactly 605 s after t0 the host is free
    // again.
    EXPECT_FALSE(record.held_back(Host::Own, t0 + 605s));
}

TEST_F(MirrorPauses, HeldBackAgainstPaused) {
    mirror::slowed(GITHUB);
    EXPECT_TRUE(mirror::held_back(GITHUB));
    EXPECT_FALSE(mirror::paused(GITHUB));
    // A slow host is only held back, not paused, so waiting for it returns without a single sleep.
    mirror::wait_host(GITHUB, [] { return false; });
    EXPECT_TRUE(slept.empty());

    mirror::stalled(OWN);
    EXPECT_TRUE(mirror::paused(OWN));
    EXPECT_TRUE(mirror::held_back(OWN));

    mirror::throttled(OTHER, 30);
    mirror::slowed(OTHER);
    EXPECT_FALSE(mirror::held_back(OTHER));
    EXPECT_FALSE(mirror::paused(OTHER));

    const std::vector<std::string> list{OWN, OTHER, GITHUB, "https://example.net/b"};
    // Splits the list in two and keeps the given order within each part. The own host is held for
    // its stall, GitHub for its slowness; the two other hosts stay usable despite the calls just
    // above.
    const auto [usable, held] = mirror::usable_first(list);
    EXPECT_EQ(usable, (std::vector<std::string>{OTHER, "https://example.net/b"}));
    EXPECT_EQ(held, (std::vector<std::string>{OWN, GITHUB}));

    // One second past the 60 s of the stall.
    fake_now_value += 61s;
    EXPECT_FALSE(mirror::paused(OWN));
}

TEST_F(MirrorPauses, WaitingSleepsInShortStepsUntilThePauseEnds) {
    mirror::throttled(OWN, 1);  // 0.75 to 1.25 s
    const Instant start = fake_now();
    mirror::wait_host(OWN, [] { return false; });
    const auto waited = fake_now() - start;
    EXPECT_GE(waited, 750ms);
    EXPECT_LE(waited, 1250ms);
    // Sleeping in steps of at most 100 ms lets a cancel take effect soon instead of after the
    // whole pause.
    for (const auto d : slept) EXPECT_LE(d, 100ms);
    EXPECT_FALSE(mirror::paused(OWN));

    // A cancel ends the wait at once, and before the first look.
    mirror::throttled(OWN, 60);
    slept.clear();
    int asked = 0;
    // The question comes before each sleep: the first two answers are no and each is followed by a
    // sleep, the third is yes and ends the wait, hence two sleeps.
    mirror::wait_host(OWN, [&] { return ++asked >= 3; });
    EXPECT_EQ(slept.size(), 2U);
    mirror::wait_host(OWN, [] { return true; });
    EXPECT_EQ(slept.size(), 2U);
}

TEST_F(MirrorPauses, FailuresFeedTheRecord) {
    mirror::note_failure(OWN, "stalled", std::nullopt);
    EXPECT_TRUE(mirror::paused(OWN));
    mirror::note_failure(GITHUB, "stalled", std::nullopt);
    EXPECT_FALSE(mirror::paused(GITHUB));
    // The text itself shows a throttle, so the pause starts although the message is curl's and not
    // of the "HTTP 503" form.
    mirror::note_failure(GITHUB, "curl: (22) The requested URL returned error: 503", 600);
    EXPECT_TRUE(mirror::paused(GITHUB));
    mirror::answered(GITHUB);
    EXPECT_FALSE(mirror::paused(GITHUB));
    // A 404 is no throttle, so the delay passed with it is ignored.
    mirror::note_failure(GITHUB, "HTTP 404", 30);
    EXPECT_FALSE(mirror::paused(GITHUB));
}

TEST(MirrorTexts, ThrottleTexts) {
    struct Case {
        const char* text;
        bool throttle;
    };
    // The status must stand as a whole number, so 4290 is not 429, but the search goes on behind
    // it and finds a later match. "HTTP" is matched with its case.
    const std::vector<Case> cases = {
        {"HTTP 429", true},
        {"HTTP 503 retry-after 5", true},
        {"curl: (22) The requested URL returned error: 503", true},
        {"error: 429 too many", true},
        {"HTTP 4290", false},
        {"HTTP 4290 then HTTP 429", true},
        {"HTTP 500", false},
        {"http 429", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(mirror::is_throttle(c.text), c.throttle) << c.text;
}

TEST(MirrorTexts, StatusOutOfAFailureText) {
    using R = mirror::Reply;
    struct Case {
        const char* text;
        std::optional<R> reply;
    };
    // Unlike is_throttle, this reads only texts that begin with "HTTP ", so curl's messages give
    // nothing. The status has to fit 16 bits: 65535 passes and 65536 does not, while a plus sign
    // or extra spaces are tolerated. A delay that is not a number is dropped without losing the
    // status.
    const std::vector<Case> cases = {
        {"HTTP 503 retry-after 12", R{503, 12}},
        {"HTTP 503 retry-after soon", R{503, std::nullopt}},
        {"HTTP 429", R{429, std::nullopt}},
        {"HTTP +200", R{200, std::nullopt}},
        {"HTTP  304 ", R{304, std::nullopt}},
        {"HTTP -1", std::nullopt},
        {"HTTP 65536", std::nullopt},
        {"HTTP 65535", R{65535, std::nullopt}},
        {"HTTP x", std::nullopt},
        {"HTTP ", std::nullopt},
        {"http 503", std::nullopt},
        {"curl: (22) error: 503", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(mirror::http_reply(c.text), c.reply) << c.text;
}

TEST(MirrorTexts, ObsoletePreferenceIsRemoved) {
    const testing_support::TempDir dir;
    const testing_support::EnvVar config("XDG_CONFIG_HOME", dir.path().string());
    const auto cache = platform::cache_dir();
    ASSERT_TRUE(cache);
    const auto file = *cache / "mirror-pref.json";
    // The cache folder need not exist yet below the fresh temporary folder, and the file cannot be
    // written without it.
    std::filesystem::create_directories(file.parent_path());
    testing_support::write_file(file, "{}");
    mirror::remove_old_pref();
    EXPECT_FALSE(std::filesystem::exists(file));
    mirror::remove_old_pref();  // nothing left: no failure
}

}  // namespace pauses_tests
}  // namespace
