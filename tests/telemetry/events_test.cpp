/*
 * Drives a Tracker with chosen times and reads back what reaches the Hub's queue. The tracker
 * gathers events in a pending list and keeps the open run in runs.json; a flush, a session's end
 * or enough pending events turns the list into queued JSON batches. Bench ties the two together
 * through one temporary folder, so a test can plant or inspect runs.json beside the tracker.
 * Events are compared after parsing the queued bodies, so a test that has not caused a flush looks
 * at pending() instead.
 */
#include "telemetry/events.h"

#include <gtest/gtest.h>

#include <limits>

#include "record/record.h"
#include "support/support.h"

namespace telemetry::events {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// The tests' starting time in seconds, to which they add small offsets. It must not be zero, since
// an event with time 0 is dropped.
constexpr std::uint64_t T = 1'700'000'000;

// The folder is declared before the hub, so it is destroyed after it: the hub is gone before its
// files are.
struct Bench {
    TempDir dir;
    std::unique_ptr<Hub> hub;
    explicit Bench(Consent consent = Consent::Yes) {
        hub = std::move(*Hub::open(dir.path(), 64 << 20));
        hub->set_consent(consent, CONSENT_VERSION);
    }
    // Each call makes a new tracker on the same folder, which picks up a runs.json already there.
    // Tests use this both to plant a run and to play a restart.
    Tracker tracker() const { return Tracker(dir.path()); }
    // The kinds of the events queued so far, batch by batch.
    std::vector<std::vector<std::string>> batches() {
        // The lock is held over the whole walk, because the items and their bodies have to belong
        // to the same state of the queue.
        std::lock_guard lock(hub->queue_lock());
        std::vector<std::vector<std::string>> out;
        for (const auto& item : hub->queue().items()) {
            auto body = hub->queue().body(item.meta.seq);
            auto v = record::parse(std::string(body->begin(), body->end()));
            std::vector<std::string> kinds;
            for (const auto& e : *v->find("events")->as_array())
                kinds.push_back(*e.find("kind")->as_string());
            out.push_back(kinds);
        }
        return out;
    }
    std::vector<std::string> kinds() {
        std::vector<std::string> out;
        for (const auto& batch : batches()) out.insert(out.end(), batch.begin(), batch.end());
        return out;
    }
    // The n-th event queued, across batches.
    record::Value nth(std::size_t n) {
        // Each batch that ends before the wanted event takes its size off n. With batches of 500,
        // 500 and 234, n = 600 becomes 100 and gives event 100 of the second batch. Past the last
        // event the result is a default Value.
        std::lock_guard lock(hub->queue_lock());
        for (const auto& item : hub->queue().items()) {
            auto body = hub->queue().body(item.meta.seq);
            auto v = record::parse(std::string(body->begin(), body->end()));
            const auto& events = *v->find("events")->as_array();
            if (n < events.size()) return events[n];
            n -= events.size();
        }
        return record::Value();
    }
    // Both positions count from zero, and at() throws when there is no such batch or event. The
    // event is returned by value, since the parsed body it lies in ends with this call.
    record::Value event(std::size_t batch, std::size_t at) {
        std::lock_guard lock(hub->queue_lock());
        auto body = hub->queue().body(hub->queue().items().at(batch).meta.seq);
        auto v = record::parse(std::string(body->begin(), body->end()));
        return (*v->find("events")->as_array()).at(at);
    }
};

MapStartFacts facts(std::string map = "North") {
    return {std::move(map), "00000000000000ab", "1", "original", {}};
}

// A run left on disk is loaded whatever the consent, as the tracker is built from the folder
// alone. The first calls that are given the hub then have to clear the run, the pending events,
// the window counts and the file.
TEST(PlayEvents, WithoutConsentNothingIsKept) {
    Bench b(Consent::No);
    testing_support::write_file(b.dir / "runs.json", R"({"map":"North"})");
    Tracker t = b.tracker();
    ASSERT_TRUE(t.run());
    t.map_start(*b.hub, T, facts());
    t.count_window(*b.hub, "hero");
    EXPECT_FALSE(t.run());
    EXPECT_TRUE(t.pending().empty());
    EXPECT_TRUE(t.windows().empty());
    EXPECT_FALSE(fs::exists(b.dir / "runs.json"));
    t.flush(*b.hub, T + 100);
    EXPECT_TRUE(b.batches().empty());
}

TEST(PlayEvents, FlushCutsBatchesOfFiveHundredInOrder) {
    Bench b;
    Tracker t = b.tracker();
    for (std::uint64_t i = 0; i < 1234; ++i) {
        // The day equals the event's index, so the checks below can tell from it where each event
        // landed.
        t.push({T + i, morvek_wire::analytics::Progress{static_cast<std::uint32_t>(i), 1, 1}});
    }
    t.push({0, morvek_wire::analytics::Progress{}});  // no time: dropped
    // push() does not flush by itself: the first batch below holds 500 events, although 200
    // pending ones are enough for the tracker's own event calls.
    t.flush(*b.hub, T + 5000);
    const auto batches = b.batches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].size(), 500u);
    EXPECT_EQ(batches[1].size(), 500u);
    EXPECT_EQ(batches[2].size(), 234u);
    // Batch 1 starts after 500 events, so its first day is 500. Batch 2 starts at 1000, so its
    // position 233 is day 1233, the last one pushed.
    EXPECT_EQ(*b.event(1, 0).find("day")->as_u64(), 500u);
    EXPECT_EQ(*b.event(2, 233).find("day")->as_u64(), 1233u);
}

TEST(PlayEvents, TwoHundredPendingFlushAtOnce) {
    Bench b;
    Tracker t = b.tracker();
    for (int i = 0; i < 200; ++i) {
        // Save version 11 is older than 12, so each call adds an event, and the 200th sends them
        // without a call to flush().
        t.older_save_loaded(*b.hub, T, morvek_wire::analytics::SaveSource::Manual, 11, 12);
    }
    EXPECT_TRUE(t.pending().empty());
    ASSERT_EQ(b.batches().size(), 1u);
    EXPECT_EQ(b.batches()[0].size(), 200u);
}

TEST(PlayEvents, IdleRunsCloseAfterSevenDaysAtTheirLastActivity) {
    // Both sides of the limit: one second short of it keeps the run, and exactly the limit closes
    // it.
    for (const std::uint64_t idle : {IDLE_CLOSE_SECS - 1, IDLE_CLOSE_SECS}) {
        Bench b;
        Tracker t = b.tracker();
        t.map_start(*b.hub, T, facts());
        t.tick(*b.hub, T + 30, true);
        // Nothing happens between the tick at T + 30 and this call, so starting the session is
        // what finds the idle run.
        t.session_start(*b.hub, T + 30 + idle, 800, 600, "original");
        if (idle < IDLE_CLOSE_SECS) {
            EXPECT_TRUE(t.run());
            continue;
        }
        EXPECT_FALSE(t.run());
        EXPECT_FALSE(fs::exists(b.dir / "runs.json"));
        t.flush(*b.hub, T + 30 + idle);
        EXPECT_EQ(b.kinds(), (std::vector<std::string>{"map_start", "map_end", "session_start"}));
        // The closing event carries the time of the last tick, not of its discovery. It therefore
        // says T + 30 and 30 seconds in the map, without the idle days.
        const auto end = b.nth(1);
        EXPECT_EQ(*end.find("outcome")->as_string(), "abandoned");
        EXPECT_EQ(*end.find("at")->as_u64(), T + 30);
        EXPECT_EQ(*end.find("seconds_in_map")->as_u64(), 30u);
    }
}

TEST(PlayEvents, RunsAndProgress) {
    Bench b;
    Tracker t = b.tracker();
    t.map_start(*b.hub, T, facts("North"));
    // Day 3 gives the first progress event and the next is due five days on, at day 8. Days 4 and
    // 7 add no event.
    for (const std::uint32_t day : {3u, 4u, 7u, 8u}) t.progress(*b.hub, T, day, 2, 5);
    EXPECT_EQ(t.run()->last_day, 8u);
    EXPECT_EQ(t.run()->last_progress_day, 8u);
    t.battle_ended(*b.hub, T, {morvek_wire::analytics::Side::Foe, 4, 2, 1});
    t.set_screen("hero");
    // Starting a map while another run is open closes that run first, as abandoned, with the
    // screen and battle it had last seen.
    t.map_start(*b.hub, T + 10, facts("South"));
    t.tick(*b.hub, T + 10 + 7200, true);  // two hours late: one minute counts
    EXPECT_EQ(t.run()->seconds_in_map, 60u);
    t.map_end(*b.hub, T + 7300, true);
    EXPECT_FALSE(t.run());
    t.flush(*b.hub, T + 7300);
    // The positions used with nth() below: 2 is the progress of day 8, 3 the end of North and 5
    // the end of South.
    EXPECT_EQ(b.kinds(), (std::vector<std::string>{"map_start", "progress", "progress", "map_end",
                                                   "map_start", "map_end"}));
    const auto abandoned = b.nth(3);
    EXPECT_EQ(*abandoned.find("outcome")->as_string(), "abandoned");
    EXPECT_EQ(*abandoned.find("last_screen")->as_string(), "hero");
    EXPECT_EQ(*abandoned.find("last_battle")->find("winner")->as_string(), "foe");
    EXPECT_EQ(*b.nth(2).find("day")->as_u64(), 8u);
    EXPECT_EQ(*b.nth(5).find("outcome")->as_string(), "loss");
}

TEST(PlayEvents, SessionsSavesAndCounters) {
    Bench b;
    Tracker t = b.tracker();
    // No session was started, so there is none to end and no event is made.
    t.session_end(*b.hub, T);
    EXPECT_TRUE(t.pending().empty());
    // A save of the current version, 12 against 12, is not an older one.
    t.older_save_loaded(*b.hub, T, morvek_wire::analytics::SaveSource::Quick, 12, 12);
    EXPECT_TRUE(t.pending().empty());
    t.older_save_loaded(*b.hub, T, morvek_wire::analytics::SaveSource::Quick, 11, 12);
    EXPECT_EQ(t.pending().size(), 1u);
    // A window without a name is not counted.
    t.count_window(*b.hub, "");
    for (int i = 0; i < 3; ++i) t.count_window(*b.hub, "dialog");
    EXPECT_EQ(t.windows(), (std::map<std::string, std::uint32_t>{{"dialog", 3}}));
    t.session_start(*b.hub, T, 800, 600, "original");
    // Ending the session flushes without being asked and puts the window counts after the
    // session's own end.
    t.session_end(*b.hub, T + 42);
    ASSERT_EQ(b.batches().size(), 1u);
    EXPECT_EQ(b.batches()[0], (std::vector<std::string>{"older_save_loaded", "session_start",
                                                        "session_end", "ui_counters"}));
    EXPECT_EQ(*b.event(0, 2).find("seconds")->as_u64(), 42u);
}

TEST(PlayEvents, CountsSaturate) {
    Bench b;
    // The file names just three fields, and the tracker still takes it as a run. In 32 bits
    // 4294967294 + 5 would wrap to 3, and the next day would then look long overdue for a progress
    // event.
    testing_support::write_file(
        b.dir / "runs.json",
        R"({"map":"North","last_progress_day":4294967294,"last_day":4294967294})");
    Tracker t = b.tracker();
    t.progress(*b.hub, T, 4294967295u, 1, 1);
    EXPECT_TRUE(t.pending().empty());  // the saturated +5 is never reached
    EXPECT_EQ(t.run()->last_day, 4294967295u);
}

TEST(PlayEvents, ARunSurvivesARestart) {
    Bench b;
    {
        Tracker t = b.tracker();
        t.map_start(*b.hub, T, facts());
        t.tick(*b.hub, T + 20, true);
        t.tick(*b.hub, T + 400, true);  // the 300-second save
    }
    const std::string saved = testing_support::read_file(b.dir / "runs.json");
    // rfind with position 0 tests for a prefix, so this pins the file's indentation and its first
    // two keys.
    EXPECT_EQ(saved.rfind("{\n  \"map\": \"North\",\n  \"map_hash\": \"00000000000000ab\"", 0), 0u)
        << saved;
    Tracker again = b.tracker();
    ASSERT_TRUE(again.run());
    // The first tick adds 20 seconds. The second comes 380 seconds later and adds the limit of 60,
    // which makes 80.
    EXPECT_EQ(again.run()->seconds_in_map, 80u);
    // No screen was set, so this is what a run starts with.
    EXPECT_EQ(again.run()->last_screen, "world map");
}

TEST(PlayEvents, DifferingSettings) {
    const auto current =
        record::parse(R"({"a":true,"b":"two words","c":[1],"d":2,"e":null,"f":"ok_1"})");
    const auto reference = record::parse(R"({"d":2,"z":1})");
    // Setting b is left out because its text has a space, and d because it equals the reference. A
    // list is told as "set" without its contents, null as "none", and a plain word as itself.
    // Setting z, which the current settings lack, is not reported.
    const auto got = differing_settings(*current, *reference);
    const std::vector<morvek_wire::analytics::Setting> want = {
        {"a", "on"}, {"c", "set"}, {"e", "none"}, {"f", "ok_1"}};
    EXPECT_EQ(got, want);
    // A value that is not an object has no settings to compare, and gives an empty list rather
    // than an error.
    EXPECT_TRUE(differing_settings(record::Value(1), *reference).empty());
    const auto part = record::parse(R"({"a":true,"b":"x y","c":[1],"d":2})");
    EXPECT_EQ(differing_settings(*part, *reference),
              (std::vector<morvek_wire::analytics::Setting>{{"a", "on"}, {"c", "set"}}));
}

}  // namespace
}  // namespace telemetry::events
