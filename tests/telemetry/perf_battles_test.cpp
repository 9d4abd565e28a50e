/*
 * Checks two sources of uploads. In the first half frames and loads go into a perf::Collector,
 * take() hands out the gathered window, and perf::report turns it into a message for the hub. In
 * the second half a battle's header, start and facts are packed into an upload with a binary
 * record, which submit() queues to be held until a later time. Both need consent at the hub, and
 * the times are passed in, so the results do not hang on the clock.
 */
#include <gtest/gtest.h>

#include "record/record.h"
#include "rules/recording/file.h"
#include "support/support.h"
#include "telemetry/battles.h"
#include "telemetry/perf.h"

namespace telemetry {
namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;
namespace wire = morvek_wire::analytics;

// take() empties the collector, so this can be asked once for a set of frames. With no screen it
// returns a default instead of reading past the end.
wire::ScreenStats only(perf::Collector& c) {
    auto w = c.take();
    EXPECT_EQ(w.screens.size(), 1u);
    return w.screens.empty() ? wire::ScreenStats{} : w.screens[0];
}

TEST(PerfCollector, Percentiles) {
    struct Case {
        std::vector<std::pair<int, float>> frames;  // (count, ms)
        float median, p99, p999;
    };
    // Times come back rounded up to a step: 10.0 gives 10.25 and 16.6 gives 16.75. Of 1000 frames
    // the 99.9th percentile is the 999th, so one slow frame stays hidden and two show. The largest
    // time told is 600000, and a negative time or NaN falls into the lowest step, 0.25.
    const Case cases[] = {
        {{{1000, 16.6f}}, 16.75f, 16.75f, 16.75f},
        {{{999, 10.0f}, {1, 250.0f}}, 10.25f, 10.25f, 10.25f},
        {{{998, 10.0f}, {2, 250.0f}}, 10.25f, 10.25f, 250.0f},
        {{{1, 700000.0f}}, 600000.0f, 600000.0f, 600000.0f},
        {{{1, -3.0f}, {1, std::numeric_limits<float>::quiet_NaN()}}, 0.25f, 0.25f, 0.25f},
    };
    for (const auto& c : cases) {
        perf::Collector collector;
        std::chrono::nanoseconds t{0};
        for (const auto& [count, ms] : c.frames) {
            // The time stamp advances evenly, apart from the frame time under test, because the
            // percentiles come from ms alone.
            for (int i = 0; i < count; ++i) collector.frame(t += 16ms, ms, "world map");
        }
        const auto s = only(collector);
        EXPECT_EQ(s.median_ms, c.median);
        EXPECT_EQ(s.p99_ms, c.p99);
        EXPECT_EQ(s.p999_ms, c.p999);
    }
}

TEST(PerfCollector, WallTimeNamesAndLoads) {
    perf::Collector c;
    c.frame(1s, 5.0f, "battle");
    c.frame(1s + 500ms, 5.0f, "battle");
    c.frame(10s, 5.0f, "battle");  // a long gap counts one second
    c.frame(9s, 5.0f, "battle");   // the clock going back counts nothing
    // Battle and screens 0 to 13 fill the first 15 slots. The last slot is shared under the name
    // "other", so screens 14 and 15 are counted there together.
    for (int i = 0; i < 16; ++i) c.frame(20s, 1.0f, "screen " + std::to_string(i));
    ASSERT_EQ(c.slots().size(), 16u);
    EXPECT_EQ(c.slots()[14].name, "screen 13");
    EXPECT_EQ(c.slots()[15].name, "other");
    EXPECT_EQ(c.slots()[15].frames, 2u);  // the 16th and 17th names
    // More loads than a window keeps; the surplus is dropped without an error.
    for (int i = 0; i < 40; ++i) c.load("map", static_cast<std::uint32_t>(i));
    auto w = c.take();
    // Half a second, then one second for the long gap, make 1.5 seconds. The jump from 9s to 20s
    // adds nothing here, since time is counted for the screen of the arriving frame.
    EXPECT_FLOAT_EQ(w.screens[0].minutes, 1.5f / 60.0f);
    EXPECT_EQ(w.loads.size(), perf::MAX_LOADS);
    // The first take() left nothing behind, so a period is not reported twice.
    EXPECT_TRUE(c.take().screens.empty());
}

TEST(PerfReport, EmptyPeriodsAndBadIdsGiveNoReport) {
    const std::string id(32, 'a');
    wire::DeviceInfo device;
    device.os = "linux";
    EXPECT_FALSE(perf::report(id, device, {}, perf::Window{}, std::nullopt));
    perf::Collector c;
    // A load with no frames is enough to make the period worth a report.
    c.load("start", 120);
    auto w = c.take();
    EXPECT_FALSE(perf::report("nope", device, {}, w, std::nullopt));
    auto r = perf::report(id, device, {{"preset", "high"}}, w, std::nullopt);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->validate());
    EXPECT_EQ(r->loads, (std::vector<wire::LoadTime>{{"start", 120}}));
    TempDir dir;
    auto hub = std::move(*Hub::open(dir.path(), 1 << 20));
    EXPECT_FALSE(perf::enqueue(*hub, *r));  // no consent
    hub->set_consent(Consent::Yes, CONSENT_VERSION);
    r->install_id = hub->install_id();
    EXPECT_TRUE(perf::enqueue(*hub, *r));
}

// --- Battle uploads ---

struct Battle {
    rules::recording::header::ReplayHeader header;
    rules::recording::battle_start::BattleStart start;
    battles::Facts facts;
    // Fills in what pack() insists on, namely the map, its hash and a well-formed install id.
    // Tests take one of these away at a time to see it refused.
    Battle() {
        header.morvek = "1.7.1";
        header.map = "North.KAm";
        header.map_hash = 0xab;
        header.platform = "linux x86_64 64-bit";
        header.language = "en";
        // The one AI setting turned on, so that the packed upload can show it reaches the right
        // place among its three flags.
        header.settings.max_ai = true;
        start.ordinal = 1;
        facts.install_id = std::string(32, 'a');
        facts.game = "ka";
        facts.outcome = {wire::Side::Foe, 4, 2, 1};
        facts.started_at = 1'700'000'000;
        facts.ended_at = 1'700'000'060;
        facts.tags = {wire::BattleTag::Autobattle};
    }
    base::Result<battles::Packed, std::string> pack() const {
        return battles::pack(header, start, {}, facts);
    }
};

TEST(BattleUpload, Packing) {
    Battle b;
    auto one = b.pack();
    ASSERT_TRUE(one) << one.error();
    auto two = b.pack();
    ASSERT_TRUE(two);
    // Packing the same battle twice must give the same upload, with nothing in it from the clock
    // or from chance.
    EXPECT_EQ(one->upload, two->upload);
    EXPECT_EQ(one->upload.map_hash, "00000000000000ab");
    EXPECT_EQ(one->upload.record_len, one->record.size());
    EXPECT_EQ(one->upload.ai, (wire::BattleAi{false, true, false}));
    // The excerpt's records: the file head, then (kind, length, JSON) for the
    // replay header and the battle's start.
    const auto& bytes = one->record;
    ASSERT_GT(bytes.size(), rules::recording::file::FILE_HEAD);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), rules::recording::file::MAGIC);
    std::size_t at = rules::recording::file::FILE_HEAD;
    auto next_record = [&] {
        // The length is four bytes, lowest first, after the kind byte: 2c 01 00 00 is 300, and the
        // next record then starts 305 bytes on. The top byte is widened before the shift so that
        // it cannot land in an int's sign bit.
        const std::size_t n = bytes[at + 1] | (bytes[at + 2] << 8) | (bytes[at + 3] << 16) |
                              (std::size_t(bytes[at + 4]) << 24);
        std::string payload(bytes.begin() + static_cast<std::ptrdiff_t>(at + 5),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + 5 + n));
        at += 5 + n;
        return payload;
    };
    // Each call moves on by one record, so the reads must follow the order in the file: the replay
    // header, then the start.
    auto head = record::from_text<rules::recording::header::ReplayHeader>(next_record());
    ASSERT_TRUE(head);
    EXPECT_EQ(*head, b.header);
    auto start = record::from_text<rules::recording::battle_start::BattleStart>(next_record());
    ASSERT_TRUE(start);
    EXPECT_EQ(*start, b.start);

    Battle no_map;
    no_map.header.map.reset();
    EXPECT_EQ(no_map.pack().error(), "a battle with no map is not recorded");
    Battle no_hash;
    no_hash.header.map_hash.reset();
    EXPECT_EQ(no_hash.pack().error(), "a battle with no map hash is not recorded");
    Battle bad_id;
    bad_id.facts.install_id = "ABC";
    EXPECT_FALSE(bad_id.pack());
}

TEST(BattleUpload, SubmitHoldsToTheNextHourAndCapsASlot) {
    TempDir dir;
    auto hub = std::move(*Hub::open(dir.path(), 64 << 20));
    Battle b;
    auto packed = *b.pack();
    // Consent is looked at before anything else, even a broken record.
    battles::Packed broken = packed;
    // The upload still tells the old length, so the record no longer matches it.
    broken.record.clear();
    auto refused = battles::submit(*hub, broken, 7199);
    ASSERT_FALSE(refused);
    EXPECT_EQ(describe(refused.error()), "NoConsent");

    hub->set_consent(Consent::Yes, CONSENT_VERSION);
    auto mismatch = battles::submit(*hub, broken, 7199);
    ASSERT_FALSE(mismatch);
    EXPECT_EQ(describe(mismatch.error()), "Invalid(\"the record's length is not the header's\")");

    // 7199 is the last second of its hour, so the hold ends at 7200 plus the slot's offset of 0 to
    // 900 seconds. One second later the next hour counts, and the hold moves to 10800.
    const std::uint64_t early = battles::hold_until(*hub, 7199);
    EXPECT_GE(early, 7200u);
    EXPECT_LE(early, 7200u + 900);
    const std::uint64_t late = battles::hold_until(*hub, 7200);
    EXPECT_GE(late, 10800u);
    EXPECT_LE(late, 10800u + 900);

    packed.upload.install_id = hub->install_id();
    // The times 7000 to 7059 lie in the same hour and use up its 60 battles. The one at 7100 is
    // refused, while 7200 opens a new hour with a fresh count.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(battles::submit(*hub, packed, 7000 + i));
    auto capped = battles::submit(*hub, packed, 7100);
    ASSERT_FALSE(capped);
    EXPECT_EQ(describe(capped.error()), "BattleCap");
    EXPECT_TRUE(battles::submit(*hub, packed, 7200));

    std::lock_guard lock(hub->queue_lock());
    const auto& item = hub->queue().items().front();
    EXPECT_EQ(item.meta.path, "/v1/battles");
    // Asking about the later hour in between must not have changed this hour's offset.
    EXPECT_EQ(item.meta.not_before, early);
    // The upload travels as the item's header and the record's bytes as its body, unchanged.
    EXPECT_EQ(*item.meta.header, wire::to_value(packed.upload));
    auto body = hub->queue().body(item.meta.seq);
    EXPECT_EQ(*body, packed.record);
}

}  // namespace
}  // namespace telemetry
