/*
 * Checks what a Hub queues and what it remembers in state.json. Most tests open a hub in a
 * temporary folder, make calls with explicit days, then look at the queue through paths() and
 * body_of() and at the record through state::load(). Several change or remove state.json under an
 * open hub, which has to notice it on the next call. The process also has one published hub and
 * one game id; tests that touch these depend on how the process was left before them.
 */
#include "telemetry/hub.h"

#include <gtest/gtest.h>

#include "record/record.h"
#include "support/support.h"
#include "wire/analytics.h"

namespace telemetry {
namespace {

namespace fs = std::filesystem;
using queue::Class;
using testing_support::TempDir;

// A failed open is reported with its error and gives a null pointer. EXPECT is used since
// GoogleTest's ASSERT macros cannot return from a function that has a result.
std::unique_ptr<Hub> open_hub(const fs::path& folder, std::uint64_t cap = 1 << 20) {
    auto made = Hub::open(folder, cap);
    EXPECT_TRUE(made) << (made ? "" : made.error());
    return made ? std::move(*made) : nullptr;
}

std::vector<std::string> paths(Hub& hub) {
    std::vector<std::string> out;
    std::lock_guard lock(hub.queue_lock());
    for (const auto& item : hub.queue().items()) out.push_back(item.meta.path);
    return out;
}

// A body that cannot be read gives an empty string, so the caller's comparison fails with a
// readable message. A position past the end throws.
std::string body_of(Hub& hub, std::size_t at) {
    std::lock_guard lock(hub.queue_lock());
    auto body = hub.queue().body(hub.queue().items().at(at).meta.seq);
    return body ? std::string(body->begin(), body->end()) : "";
}

// An empty JSON object as a body. enqueue_bytes takes it although it is no valid batch of events;
// enqueue_token is the call that checks a message.
const std::vector<std::uint8_t> SOME{'{', '}'};

// Needs a process in which no hub is published and the game id has not been changed yet.
TEST(TelemetryHub, WithoutAHubOnlyTheGameIdIsKept) {
    ASSERT_EQ(hub(), nullptr);
    EXPECT_EQ(game_id(), "ka");
    set_active_mod_lookup([] { return std::optional<std::string>("north"); });
    // With false the lookup's answer is not used and the id stays; with true it becomes the game
    // id, still without a hub.
    install_loaded(false);
    EXPECT_EQ(game_id(), "ka");
    install_loaded(true);
    EXPECT_EQ(game_id(), "north");
    EXPECT_EQ(hub(), nullptr);
}

TEST(TelemetryHub, OnePingADay) {
    TempDir dir;
    auto h = open_hub(dir.path());
    // The comparison looks at the value inside the result. A bare EXPECT_TRUE would ask whether
    // the call succeeded, and a ping that is not due succeeds too, with false.
    EXPECT_EQ(h->ping_if_due(20000, "ka", "en"), true);
    EXPECT_EQ(h->ping_if_due(20000, "ka", "en"), false);
    EXPECT_EQ(h->ping_if_due(20001, "north", "ru"), true);
    ASSERT_EQ(paths(*h), (std::vector<std::string>{"/v1/ping", "/v1/ping"}));
    const std::string id = h->install_id();
    // The whole text is compared, so the order of the fields, the version and the platform are all
    // fixed here.
    EXPECT_EQ(body_of(*h, 1), "{\"schema\":1,\"install_id\":\"" + id +
                                  "\",\"morvek\":\"1.7.1\",\"platform\":\"linux x86_64 64-bit\","
                                  "\"game\":\"north\",\"lang\":\"ru\",\"day\":20001}");
}

TEST(TelemetryHub, PublishedHubPingsOnceADayFromTheContext) {
    TempDir dir;
    ASSERT_TRUE(publish(open_hub(dir.path())));
    // Taken back at the end: the process's later tests start their own.
    struct Unpublish {
        // Runs also when an ASSERT leaves the test early. The object is declared after the folder
        // and so destroyed before it, which takes the hub back while its folder still exists.
        ~Unpublish() { unpublish(); }
    } unpublish_at_end;
    // A second hub is refused while one is published, and the first stays in place: the pings
    // below are looked for in hub().
    EXPECT_FALSE(publish(open_hub(dir / "other")));
    set_context("ka", "en");
    set_context("ka", "en");
    EXPECT_EQ(paths(*hub()), (std::vector<std::string>{"/v1/ping"}));
}

TEST(TelemetryHub, ConsentDecidesConsentItemsOnly) {
    TempDir dir;
    auto h = open_hub(dir.path());
    for (const Consent answer : {Consent::Unknown, Consent::No}) {
        // Unknown is what a fresh folder gives, so it is tested as found rather than set.
        if (answer != Consent::Unknown) h->set_consent(answer, CONSENT_VERSION);
        auto refused = h->enqueue_bytes("/v1/events", Class::Consent, SOME, {}, {}, {}, 0);
        ASSERT_FALSE(refused);
        EXPECT_EQ(describe(refused.error()), "NoConsent");
    }
    // Pings and link-outs are queued even after a No.
    EXPECT_TRUE(h->ping_if_due(1, "ka", "en"));
    EXPECT_TRUE(h->link_out("guide-en", "game-desktop", 1));
    EXPECT_EQ(paths(*h), (std::vector<std::string>{"/v1/ping", "/v1/out"}));

    h->set_consent(Consent::Yes, CONSENT_VERSION);
    ASSERT_TRUE(h->enqueue_bytes("/v1/events", Class::Consent, SOME, {}, {}, {}, 0));
    // Repeating the same answer must leave the queued consent item alone: ping, link-out and
    // events still make three.
    h->set_consent(Consent::Yes, CONSENT_VERSION);
    EXPECT_EQ(paths(*h).size(), 3u);
    // Withdrawing consent takes the waiting consent items out of the queue at once and leaves the
    // other two.
    h->set_consent(Consent::No, CONSENT_VERSION);
    EXPECT_EQ(paths(*h), (std::vector<std::string>{"/v1/ping", "/v1/out"}));
    EXPECT_EQ(state::load(dir.path()).asked_version, "1.7.1");

    // A consent item left from a run whose answer is gone is dropped on opening.
    h->set_consent(Consent::Yes, CONSENT_VERSION);
    ASSERT_TRUE(h->enqueue_bytes("/v1/perf", Class::Consent, SOME, {}, {}, {}, 0));
    fs::remove(dir / "state.json");
    // A second hub is opened on the folder, as a new run would do, and finds the queue but no
    // answer to go with it.
    EXPECT_EQ(paths(*open_hub(dir.path())), (std::vector<std::string>{"/v1/ping", "/v1/out"}));
}

TEST(TelemetryHub, QuestionDueUntilAnswered) {
    TempDir dir;
    auto h = open_hub(dir.path());
    EXPECT_TRUE(h->question_due());
    h->set_consent(Consent::No, CONSENT_VERSION);
    EXPECT_FALSE(h->question_due());
    // An answer given to another version still counts as an answer, so the question does not come
    // back.
    h->set_consent(Consent::Yes, "0.1");
    EXPECT_FALSE(h->question_due());
    EXPECT_EQ(h->consent_now(), Consent::Yes);
    // With the record gone the open hub asks again, so it goes by the file and not by an answer
    // held in memory.
    fs::remove(dir / "state.json");
    EXPECT_TRUE(h->question_due());
}

// The lines "the state is not saved" in a log.
std::vector<std::string> unsaved_lines(const std::string& log) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = log.find("telemetry: the state is not saved: ", at)) != std::string::npos) {
        // The search goes on from the line's end, so each line is found once. For a last line
        // without a newline, end is npos: substr takes the rest and the next find stops the loop.
        const std::size_t end = log.find('\n', at);
        out.push_back(log.substr(at, end - at));
        at = end;
    }
    return out;
}

// A record that cannot be written back is logged once for each failure,
// however many operations meet it; the operations' results stand, and an
// answer that is not stored says so.
TEST(TelemetryHub, AFailingSaveIsLoggedOnceUntilItChanges) {
    TempDir dir;
    auto h = open_hub(dir.path());
    // A hundred calls that each meet the failing save. They must still give their normal results
    // and add no more than one log line between them.
    const auto many = [&] {
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(h->question_due());
            EXPECT_EQ(h->consent(), Consent::Unknown);
        }
    };
    testing::internal::CaptureStderr();
    // A folder where the temporary goes.
    fs::create_directories(dir / "state.json.part" / "x");
    many();
    // The answer could not be stored, so the call says so, and the consent read by many()
    // afterwards is still Unknown.
    EXPECT_FALSE(h->set_consent(Consent::Yes, CONSENT_VERSION));
    // An id is handed out even though it cannot be saved.
    EXPECT_EQ(h->install_id().size(), 32u);
    many();
    // Another failure: a folder where the record goes.
    fs::remove_all(dir / "state.json.part");
    fs::create_directories(dir / "state.json" / "x");
    many();
    // Written again, then the first failure anew.
    fs::remove_all(dir / "state.json");
    // This save succeeds, which ends the run of failures: the next one is logged again even though
    // its text has been seen before.
    EXPECT_TRUE(h->set_consent(Consent::No, CONSENT_VERSION));
    EXPECT_FALSE(h->question_due());
    fs::create_directories(dir / "state.json.part" / "x");
    EXPECT_FALSE(h->question_due());
    EXPECT_FALSE(h->set_consent(Consent::Yes, CONSENT_VERSION));
    // The failed Yes has not replaced the stored No.
    EXPECT_EQ(h->consent(), Consent::No);
    const auto lines = unsaved_lines(testing::internal::GetCapturedStderr());
    // One line each for the blocked temporary, the blocked record and the blocked temporary again,
    // so the first and third are equal and the second differs.
    ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_EQ(lines[0], lines[2]);
    EXPECT_NE(lines[0].find("state.json.part"), std::string::npos) << lines[0];
}

TEST(TelemetryHub, LinkOutsAreRecordedEvenWhenRefused) {
    TempDir dir;
    auto h = open_hub(dir.path());
    ASSERT_TRUE(h->link_out("guide-en", "game-desktop", 5));
    ASSERT_TRUE(h->link_out("guide-en", "game-desktop", 5));
    EXPECT_NE(body_of(*h, 0).find("\"first\":true"), std::string::npos);
    EXPECT_NE(body_of(*h, 1).find("\"first\":false"), std::string::npos);
    // The capital letter makes the name invalid. It is recorded before the message is checked, so
    // it appears among links_out below while the queue stays at two items.
    auto bad = h->link_out("Guide", "game-desktop", 5);
    ASSERT_FALSE(bad);
    EXPECT_TRUE(std::holds_alternative<refused::Invalid>(bad.error()));
    EXPECT_EQ(describe(bad.error()).rfind("Invalid(\"", 0), 0u) << describe(bad.error());
    EXPECT_EQ(state::load(dir.path()).links_out, (std::set<std::string>{"Guide", "guide-en"}));
    EXPECT_EQ(paths(*h).size(), 2u);
}

TEST(TelemetryHub, DeleteMyDataAndNewInstallId) {
    TempDir dir;
    auto h = open_hub(dir.path());
    h->set_consent(Consent::Yes, CONSENT_VERSION);
    ASSERT_TRUE(h->ping_if_due(7, "ka", "en"));
    ASSERT_TRUE(h->link_out("guide-en", "game-desktop", 7));
    ASSERT_TRUE(h->enqueue_bytes("/v1/events", Class::Consent, SOME, {}, {}, {}, 0));
    h->remember_crash_id("tok", "c-1");
    const std::string first = h->install_id();

    // A new id drops the queued consent item and forgets the day of the last ping. The ping and
    // link-out already queued stay, and so does the crash id.
    const std::string second = h->new_install_id();
    EXPECT_NE(second, first);
    EXPECT_EQ(paths(*h), (std::vector<std::string>{"/v1/ping", "/v1/out"}));
    EXPECT_EQ(h->crash_ids().size(), 1u);
    EXPECT_FALSE(state::load(dir.path()).last_ping_day);

    // Returns the id being deleted, which the request needs, as the hub goes on under a new one.
    // Everything else waiting in the queue is dropped in its favour.
    auto old = h->delete_my_data();
    ASSERT_TRUE(old);
    EXPECT_EQ(*old, second);
    ASSERT_EQ(paths(*h), (std::vector<std::string>{"/v1/install/delete"}));
    EXPECT_EQ(body_of(*h, 0), "{\"schema\":1,\"install_id\":\"" + second + "\"}");
    const state::State after = state::load(dir.path());
    EXPECT_NE(h->install_id(), second);
    EXPECT_TRUE(after.crash_ids.empty());
    EXPECT_FALSE(after.last_ping_day);
    // The names of followed links and the consent answer outlive the deletion; crash ids and the
    // ping day do not.
    EXPECT_EQ(after.links_out, (std::set<std::string>{"guide-en"}));
    EXPECT_EQ(after.consent, Consent::Yes);
}

TEST(TelemetryHub, AnEditedInstallIdMakesPingsInvalid) {
    TempDir dir;
    testing_support::write_file(dir / "state.json", R"({"install_id":"ABC"})");
    // An id of the wrong form is kept as it stands and not replaced, so each message built with it
    // fails its check.
    auto h = open_hub(dir.path());
    auto ping = h->ping_if_due(3, "ka", "en");
    ASSERT_FALSE(ping);
    EXPECT_TRUE(std::holds_alternative<refused::Invalid>(ping.error()));
    // The day is recorded before the ping is built: not tried again today.
    EXPECT_EQ(h->ping_if_due(3, "ka", "en"), false);
    // The delete request would carry the same bad id, so it is refused and the id is not changed.
    EXPECT_FALSE(h->delete_my_data());
    EXPECT_EQ(h->install_id(), "ABC");
}

TEST(TelemetryHub, BattleSlotOffsetIsKeptForItsSlot) {
    TempDir dir;
    auto h = open_hub(dir.path());
    const std::uint64_t seed = fnv1a64(h->install_id());
    const std::int64_t secs = h->battle_offset(500, seed);
    EXPECT_GE(secs, 0);
    EXPECT_LE(secs, 900);
    // The remainder by 901 gives 0 to 900, both ends included.
    EXPECT_EQ(secs, static_cast<std::int64_t>(mix(mix(500) ^ seed) % 901));
    (void)h->new_install_id();
    // The new id would give another seed, yet slot 500 keeps its number because the stored offset
    // is used while the slot is the same.
    EXPECT_EQ(h->battle_offset(500, fnv1a64(h->install_id())), secs);
    const std::int64_t next = h->battle_offset(501, seed);
    // The record holds a single slot, so asking for 501 has replaced 500.
    EXPECT_EQ(state::load(dir.path()).battle_offset, (state::SlotOffset{501, next}));
}

TEST(TelemetryHub, MessagesAreCheckedBeforeQueuing) {
    TempDir dir;
    auto h = open_hub(dir.path());
    h->set_consent(Consent::Yes, CONSENT_VERSION);
    morvek_wire::analytics::EventBatch batch;
    batch.install_id = "nope";
    batch.morvek = "1.7.1";
    // The batch is refused for its install id before it reaches the queue. With the hub's own id
    // the same batch is taken.
    auto refused = h->enqueue_token("/v1/events", Class::Consent, batch, std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(std::holds_alternative<refused::Invalid>(refused.error()));
    batch.install_id = h->install_id();
    auto queued = h->enqueue_token("/v1/events", Class::Consent, batch, std::string("tok"));
    ASSERT_TRUE(queued);
    std::lock_guard lock(h->queue_lock());
    EXPECT_EQ(h->queue().items().back().meta.token, "tok");
    // Queuing leaves one wake to be taken, and taking it clears it.
    EXPECT_TRUE(h->take_wake());
    EXPECT_FALSE(h->take_wake());
}

TEST(TelemetryHub, RefusalLogForms) {
    // These texts go to the log, so their exact form is fixed, including the quotes around an
    // inner message.
    EXPECT_EQ(describe(refused::Queue{queue::TooBig{9, 8}}), "Queue(TooBig { len: 9, cap: 8 })");
    EXPECT_EQ(describe(refused::Queue{queue::Io{"disk"}}), "Queue(Io(\"disk\"))");
    EXPECT_EQ(describe(refused::BattleCap{}), "BattleCap");
}

}  // namespace
}  // namespace telemetry
