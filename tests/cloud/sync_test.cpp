/*
 * Runs push, pull and download of cloud::sync against a loopback server and checks both ends
 * afterwards. A Device is the local side: files in a temporary folder, and a Book shared with
 * FakeLocal through which tests set the input and read what was written back. The Sync fixture
 * holds the server, the parts of a client and a position in the server's request list, so that one
 * server can serve many scenes. Each scene first sets up device, server state and faults, then
 * makes the call, then compares requests, report and state. The session title is checked without a
 * server.
 */
#include "cloud/sync.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cloud/fake_local.h"
#include "support/cloud_server.h"
#include "wire/samples.h"

namespace {
namespace sync_tests {

namespace sync = cloud::sync;
namespace wire = morvek_wire::cloud;
using cloud::select::SaveState;
using namespace cloud_fakes;
using test_https::Scripted;
using Lines = std::vector<std::string>;

// The parentheses matter: std::string{64, 'a'} would be read as a list of characters and give a
// string of two.
const std::string KEY(64, 'a');

// A save of this device or another, of this version unless told.
test_cloud::Stored mine(std::string id, const std::string& content, std::uint64_t at = 1000,
                        std::string morvek = "1.7.1") {
    return server_save(std::move(id), DEVICE, content, at, std::move(morvek));
}
test_cloud::Stored phones(std::string id, const std::string& content,
                          std::string morvek = "1.7.1") {
    return server_save(std::move(id), PHONE, content, 1000, std::move(morvek));
}

std::vector<std::string> ids_of(const std::vector<test_cloud::Stored>& saves) {
    std::vector<std::string> out;
    for (const auto& s : saves) out.push_back(s.id);
    return out;
}
std::vector<std::string> ids_of(const std::vector<wire::SaveEntry>& saves) {
    std::vector<std::string> out;
    for (const auto& s : saves) out.push_back(s.id);
    return out;
}

// The requests the server received, as "METHOD path".
Lines sent(const test_https::Server& server) {
    Lines out;
    for (const auto& r : server.requests()) out.push_back(r.method + " " + r.path);
    return out;
}

// This device: its save files in a folder of their own, the rest in a book.
struct Device {
    // Declared before local, which is built from this folder and the book: members are initialised
    // in the order they stand here.
    testing_support::TempDir dir;
    std::shared_ptr<Book> book = std::make_shared<Book>();
    FakeLocal local{book, dir.path()};

    // Filled so that a push has something to send in each step of REST. A scene that wants a step
    // left out empties its part, as the last one does with the hub.
    Device() {
        book->hub = wire_samples::hub_list();
        book->marks = wire_samples::marks();
        book->settings = wire_samples::synced_settings();
        book->bench = {wire_samples::bench_report()};
    }
    // Has to give the path that local_save used: the report's marks are keyed by file path, while
    // the scenes use the short name.
    std::string path(const std::string& name) const { return (dir / (name + ".mvsave")).string(); }
    void keep(const std::string& name, const std::string& content, std::uint64_t at = 2000) {
        // FakeLocal shares the book, so a save added now is seen by the next call. The book must
        // hold a list here, not the none that stands for a failed listing.
        book->saves->push_back(local_save(dir.path(), name, content, at));
    }
};

class Sync : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server_.up()); }
    cloud::api::Api api() const { return {net_, server_.url(""), KEY}; }
    // The requests since the last call.
    Lines fresh() {
        // Copies the whole list and leaves out the first seen_ entries. The server's list may only
        // grow between calls: were it cleared, the start of the copy would lie past its end.
        Lines all = sent(server_);
        Lines out(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
        seen_ = all.size();
        return out;
    }

    test_cloud::Server server_;
    std::shared_ptr<cloud::http::Net> net_ = cloud::http::platform_net(30);
    std::size_t seen_ = 0;
};

const Lines REST = {"PUT /v1/marks", "PUT /v1/settings", "PUT /v1/hub", "POST /v1/bench"};

Lines then(Lines first, const Lines& more = REST) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

struct Scene {
    const char* what;
    // Fills the device's saves and the server's start, and plants faults.
    std::function<void(Device&, test_cloud::State&, const test_https::Server&)> setup;
    Lines requests;
    // In the server's order. The first upload of a scene appears as up-1, after the saves that
    // were there.
    std::vector<std::string> server_after;  // the server's save ids
    std::uint64_t uploaded = 0;
    // Deletions the server carried out. One answered 404 is not counted, though the push goes on
    // as if it were done.
    std::uint64_t deleted = 0;
    bool full = false;
    Lines errors;
    // InCloud means that the server holds this device's copy, Waiting that the save was chosen but
    // is not up yet, LocalOnly that the limits left no place for it.
    std::map<std::string, SaveState> marks;  // by save name
    // Other devices' saves that this version can read and whose content is not on the device yet.
    std::vector<std::string> offers;
    // Saves of a newer version, this device's own included, such as s3 in the first scene.
    std::vector<std::string> too_new;
};

TEST_F(Sync, PushScenes) {
    using State = test_cloud::State;
    using Server = test_https::Server;
    // Exactly as many saves as the account may hold. Declared before the scenes, one of which
    // captures it by reference.
    std::vector<std::string> crowd;
    for (std::uint64_t i = 0; i < cloud::select::MAX_SAVES; ++i)
        crowd.push_back("p" + std::to_string(i));
    const Scene scenes[] = {
        {"no local saves: this device's saves of this program and older go, the rest is sent",
         [](Device&, State& s, const Server&) {
             // With no local save to match, s1 of this version and s2 of an older one are deleted.
             // s3 is this device's as well but of a newer version, so it stays and is reported as
             // too new. p1 is offered, p2 is too new.
             s.saves = {mine("s1", "a"), mine("s2", "b", 1000, "1.6.0"),
                        mine("s3", "c", 1000, "1.8.0"), phones("p1", "d"),
                        phones("p2", "e", "2.0")};
         },
         then({"GET /v1/saves", "DELETE /v1/saves/s1", "DELETE /v1/saves/s2"}),
         {"s3", "p1", "p2"},
         0,
         2,
         false,
         {},
         {},
         {"p1"},
         {"s3", "p2"}},
        {"one unreadable save: nothing of this device is deleted",
         [](Device& d, State& s, const Server&) {
             d.keep("a", "a");
             d.book->saves->push_back(
                 {.path = (d.dir / "gone.mvsave").string(), .game = "ka", .map = "m", .name = "g"});
             // No file was written for the save called gone, so its digest is unknown and either
             // of these could be its copy. Neither is deleted, and the readable save still goes
             // up.
             s.saves = {mine("s1", "old"), mine("s2", "old")};
         },
         then({"GET /v1/saves", "PUT /v1/saves"}),
         {"s1", "s2", "up-1"},
         1,
         0,
         false,
         {},
         {{"a", SaveState::InCloud}},
         {},
         {}},
        {"a failed listing: nothing is deleted or uploaded",
         [](Device& d, State& s, const Server&) {
             // None is a listing that failed. An empty list would say that there are no saves, and
             // s1 and s2 would be deleted as in the first scene.
             d.book->saves = std::nullopt;
             s.saves = {mine("s1", "a"), mine("s2", "b")};
         },
         then({"GET /v1/saves"}),
         {"s1", "s2"},
         0,
         0,
         false,
         {},
         {},
         {},
         {}},
        {"two equal digests: the later goes",
         [](Device& d, State& s, const Server&) {
             d.keep("a", "a");
             // s2 goes although its time, 100, is before the 500 of s1: later means further down
             // the server's list.
             s.saves = {mine("s1", "a", 500), mine("s2", "a", 100)};
         },
         then({"GET /v1/saves", "DELETE /v1/saves/s2"}),
         {"s1"},
         0,
         1,
         false,
         {},
         {{"a", SaveState::InCloud}},
         {},
         {}},
        {"a newer save of this device takes a place of the device",
         [](Device& d, State& s, const Server&) {
             d.book->saves_per_device = 2;
             d.keep("new", "n", 3000);
             d.keep("old", "o", 1000);
             // The device has two places and s1, which this version leaves alone, holds one. The
             // other goes to the save of time 3000, so the one of time 1000 stays local.
             s.saves = {mine("s1", "x", 1000, "1.8.0")};
         },
         then({"GET /v1/saves", "PUT /v1/saves"}),
         {"s1", "up-1"},
         1,
         0,
         false,
         {},
         {{"new", SaveState::InCloud}, {"old", SaveState::LocalOnly}},
         {},
         {"s1"}},
        {"newer saves of this device take the bytes",
         [](Device& d, State& s, const Server&) {
             d.keep("a", "a");
             for (const char* id : {"s1", "s2", "s3"}) {
                 s.saves.push_back(mine(id, id, 1000, "1.8.0"));
                 // Only the recorded size grows, the content stays two characters long. Three
                 // saves of this size leave no bytes for a, so it is not even chosen: LocalOnly,
                 // not Waiting.
                 s.saves.back().meta.size = wire::SAVE_MAX;
             }
         },
         then({"GET /v1/saves"}),
         {"s1", "s2", "s3"},
         0,
         0,
         false,
         {},
         {{"a", SaveState::LocalOnly}},
         {},
         {"s1", "s2", "s3"}},
        {"a deletion answered not found counts as done",
         [](Device& d, State& s, const Server& server) {
             d.book->saves_per_device = 1;
             d.keep("a", "a");
             s.saves = {mine("s1", "gone")};
             // The fault answers in place of the server, which therefore still lists s1
             // afterwards. The push takes the place as free and uploads, without an error line and
             // with deleted at 0.
             server.fault("DELETE", "/v1/saves/s1", {404, R"({"error":"no such save"})"});
         },
         then({"GET /v1/saves", "DELETE /v1/saves/s1", "PUT /v1/saves"}),
         {"s1", "up-1"},
         1,
         0,
         false,
         {},
         {{"a", SaveState::InCloud}},
         {},
         {}},
        {"a displaced save makes room",
         [](Device& d, State& s, const Server&) {
             d.book->saves_per_device = 1;
             d.keep("new", "n", 3000);
             d.keep("old", "o", 1000);
             // s1 is the copy of old. The one place goes to new, so old is no longer chosen and s1
             // is deleted before the upload, which keeps the device within its limit.
             s.saves = {mine("s1", "o")};
         },
         then({"GET /v1/saves", "DELETE /v1/saves/s1", "PUT /v1/saves"}),
         {"up-1"},
         1,
         1,
         false,
         {},
         {{"new", SaveState::InCloud}, {"old", SaveState::LocalOnly}},
         {},
         {}},
        {"a full cloud: nothing more is sent, the marks and offers still come",
         [](Device& d, State& s, const Server& server) {
             d.keep("a", "a");
             s.saves = {phones("p1", "p")};
             // A 413 is neither an error line nor a failed push: the report says full, the save
             // waits, and the steps of REST are left out.
             server.fault("PUT", "/v1/saves", {413, ""});
         },
         {"GET /v1/saves", "PUT /v1/saves"},
         {"p1"},
         0,
         0,
         true,
         {},
         {{"a", SaveState::Waiting}},
         {"p1"},
         {}},
        {"the account's saves at their limit: full without an upload",
         [&](Device& d, State& s, const Server&) {
             d.keep("a", "a");
             // These hold the same content as the local a, yet a is Waiting: a copy of another
             // device does not count as this device's. None is offered, as the content is already
             // here.
             for (const std::string& id : crowd) s.saves.push_back(phones(id, "a"));
         },
         {"GET /v1/saves"},
         crowd,
         0,
         0,
         true,
         {},
         {{"a", SaveState::Waiting}},
         {},
         {}},
        {"content already in the cloud is not uploaded again",
         [](Device& d, State& s, const Server&) {
             d.keep("a", "a");
             s.saves = {mine("s1", "a"), phones("p1", "a")};
         },
         then({"GET /v1/saves"}),
         {"s1", "p1"},
         0,
         0,
         false,
         {},
         {{"a", SaveState::InCloud}},
         {},
         {}},
        {"a refused deletion and upload are error lines",
         [](Device& d, State& s, const Server& server) {
             d.keep("a", "a");
             s.saves = {mine("s1", "gone")};
             server.fault("DELETE", "/v1/saves/s1", {409, R"({"error":"in use"})"});
             // Refusals that concern one save, here 409 and 400, become error lines in the order
             // met, and the push carries on through its remaining steps.
             server.fault("PUT", "/v1/saves", {400, R"({"error":"map: empty"})"});
         },
         then({"GET /v1/saves", "DELETE /v1/saves/s1", "PUT /v1/saves"}),
         {"s1"},
         0,
         0,
         false,
         {"conflict: in use", "refused: map: empty"},
         {{"a", SaveState::Waiting}},
         {},
         {}},
        {"a hub list never installed is not sent",
         [](Device& d, State&, const Server&) { d.book->hub = {}; },
         {"GET /v1/saves", "PUT /v1/marks", "PUT /v1/settings", "POST /v1/bench"},
         {},
         0,
         0,
         false,
         {},
         {},
         {},
         {}},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        Device device;
        State start;
        // Runs before set(), as it fills start. It may plant faults too, and set() has to leave
        // those in place.
        scene.setup(device, start, server_);
        server_.set(start);

        auto client = api();
        auto report = sync::push(client, device.local);
        ASSERT_TRUE(report) << cloud::api::display(report.error());
        EXPECT_EQ(fresh(), scene.requests);
        const State after = server_.state();
        EXPECT_EQ(ids_of(after.saves), scene.server_after);
        EXPECT_EQ(report->uploaded, scene.uploaded);
        EXPECT_EQ(report->deleted, scene.deleted);
        EXPECT_EQ(report->full, scene.full);
        EXPECT_EQ(report->errors, scene.errors);
        std::map<std::string, SaveState> marks;
        for (const auto& [name, state] : scene.marks) marks[device.path(name)] = state;
        EXPECT_EQ(report->marks, marks);
        EXPECT_EQ(ids_of(report->offers), scene.offers);
        EXPECT_EQ(ids_of(report->too_new), scene.too_new);
        // The reported total has to describe the account after the push, with its deletions and
        // uploads, and not the listing it began with.
        std::uint64_t used = 0;
        for (const auto& s : after.saves) used += s.meta.size;
        EXPECT_EQ(report->used_bytes, used);

        // What the rest of the push left on both sides.
        const bool rest = !scene.full;
        EXPECT_EQ(after.marks.has_value(), rest);
        EXPECT_EQ(device.book->set_marks.size(), rest ? 1u : 0u);
        // The device is told the time of the bench report that was sent, and nothing when a full
        // cloud cut the push short.
        EXPECT_EQ(device.book->sent,
                  rest ? std::vector<std::uint64_t>{wire_samples::bench_report().at}
                       : std::vector<std::uint64_t>{});
        EXPECT_EQ(after.bench.size(), rest ? 1u : 0u);
    }
}

TEST_F(Sync, PushWithoutDeviceIdSendsNothing) {
    Device device;
    // Without an id the device's own saves could not be told from the others, so the push is
    // refused before its first request.
    device.book->device_id.clear();
    auto client = api();
    const auto report = sync::push(client, device.local);
    ASSERT_FALSE(report);
    EXPECT_EQ(cloud::api::display(report.error()), "refused: this device has no id");
    EXPECT_EQ(fresh(), Lines{});
}

// A failure that is not one save's ends the push where it stands; what was
// done stays done.
TEST_F(Sync, PushEndsAtFailuresOfTheRun) {
    // The reply decides how far a failure reaches: 503, 401 and 500 stop the run, while 400, 404
    // and 409 for a single save did not in the scenes above. The rows fail in the deletion, the
    // upload and the settings, so each leaves more work done than the one before.
    const struct {
        const char* method;
        const char* path;
        // Status, body, then the seconds to wait, which show as 0 when left out.
        Scripted reply;
        const char* shown;
        Lines requests;
        std::vector<std::string> server_after;
    } cases[] = {
        {"DELETE",
         "/v1/saves/s1",
         {503, "", 30},
         "offline: HTTP 503 (retry after 30 s)",
         {"GET /v1/saves", "DELETE /v1/saves/s1"},
         {"s1"}},
        {"PUT",
         "/v1/saves",
         {401, ""},
         "unauthorized",
         {"GET /v1/saves", "DELETE /v1/saves/s1", "PUT /v1/saves"},
         {}},
        {"PUT",
         "/v1/settings",
         {500, ""},
         "offline: HTTP 500 (retry after 0 s)",
         {"GET /v1/saves", "DELETE /v1/saves/s1", "PUT /v1/saves", "PUT /v1/marks",
          "PUT /v1/settings"},
         {"up-1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Device device;
        device.keep("a", "a");
        test_cloud::State start;
        start.saves = {mine("s1", "gone")};
        server_.set(start);
        server_.fault(c.method, c.path, c.reply);
        auto client = api();
        const auto report = sync::push(client, device.local);
        ASSERT_FALSE(report);
        EXPECT_EQ(cloud::api::display(report.error()), c.shown);
        EXPECT_EQ(fresh(), c.requests);
        EXPECT_EQ(ids_of(server_.state().saves), c.server_after);
    }
}

TEST_F(Sync, PullMergesMarksAndSettingsAndOffersTheHub) {
    Device device;
    device.keep("a", "a");
    device.book->marks = {};
    // Red is dated a year after the server's Green, and still Green is kept: in this merge the
    // later date does not win.
    device.book->marks.maps["Isle"] = {wire::MarkLevel::Red, "2026-01-01", nullptr};
    // Each value carries a time, and the later one wins key by key: ru at 60 replaces en at 50,
    // while the local 0.5 at 90 stands against the server's 1 at 80.
    device.book->settings = {1, {{"ui.lang", {"en", 50}}, {"audio.music", {"0.5", 90}}}};
    test_cloud::State start;
    // p1 has the content of the local a and is left out, p2 is offered, and p3 is of a newer
    // version.
    start.saves = {phones("p1", "a"), phones("p2", "b"), phones("p3", "c", "9.0")};
    start.marks = wire::Marks{};
    start.marks->maps["Isle"] = {wire::MarkLevel::Green, "2025-01-01", nullptr};
    start.marks->maps["Zed"] = {wire::MarkLevel::Grey, "", nullptr};
    start.settings = wire::SyncedSettings{1, {{"ui.lang", {"ru", 60}}, {"audio.music", {"1", 80}}}};
    start.hub = wire_samples::hub_list();
    server_.set(start);

    auto client = api();
    const auto report = sync::pull(client, device.local, 1767225600);
    ASSERT_TRUE(report) << cloud::api::display(report.error());
    EXPECT_EQ(fresh(),
              (Lines{"GET /v1/saves", "GET /v1/marks", "GET /v1/settings", "GET /v1/hub"}));
    EXPECT_EQ(ids_of(report->offers), (std::vector<std::string>{"p2"}));
    EXPECT_EQ(ids_of(report->too_new), (std::vector<std::string>{"p3"}));
    // A pull reports no marks, not even for a, whose content is in the listing.
    EXPECT_TRUE(report->marks.empty());
    EXPECT_EQ(device.book->marks.updated_at, 1767225600u);
    EXPECT_EQ(device.book->marks.maps.at("Isle").level, wire::MarkLevel::Green);
    EXPECT_EQ(device.book->marks.maps.count("Zed"), 1u);
    EXPECT_EQ(device.book->settings.values.at("ui.lang").value, "ru");
    EXPECT_EQ(device.book->settings.values.at("audio.music").value, "0.5");
    EXPECT_EQ(device.book->offers, std::vector<wire::HubList>{wire_samples::hub_list()});

    // A hub list without items is no offer.
    start.hub = wire::HubList{1, 1767225600, {}};
    server_.set(start);
    ASSERT_TRUE(sync::pull(client, device.local, 1767225600));
    EXPECT_EQ(device.book->offers.size(), 1u);
}

TEST_F(Sync, Download) {
    // 04:05 UTC on 2026-01-01; the device is three hours east.
    const std::uint64_t at = 1767225600 + 4 * 3600 + 5 * 60;
    auto session = phones("p-session", "evening");
    session.meta.kind = wire::SaveKind::Session;
    session.meta.saved_at = at;
    auto quick = phones("p-quick", "quick");
    quick.meta.kind = wire::SaveKind::Quick;
    quick.meta.pinned = true;
    auto unsure = phones("p-unsure", "one");
    // The recorded hash belongs to other bytes, so the mismatch shows only once the content has
    // arrived, and nothing may be stored then.
    unsure.meta.raw_sha256 = sha_of("another");
    test_cloud::State start;
    start.saves = {session,
                   quick,
                   unsure,
                   mine("s-own", "mine"),
                   phones("p-new", "x", "1.8"),
                   phones("p-known", "known")};
    server_.set(start);

    const struct {
        const char* id;
        std::string outcome;  // the path's name, or the error
        std::optional<LocalSave> stored;
    } cases[] = {
        {"p-session", "got-0.mvsave",
         LocalSave{.game = "ka",
                   .map = "demo",
                   .name = "Продолжить (phone, 07:05)",
                   .device = "phone",
                   .saved_at = at}},
        {"p-quick", "got-1.mvsave",
         LocalSave{.game = "ka",
                   .map = "demo",
                   .name = "save quick",
                   .device = "phone",
                   .saved_at = 1000,
                   .pinned = true,
                   .kind = wire::SaveKind::Quick}},
        {"p-known", "known.mvsave", std::nullopt},
        {"s-own", "refused: this device's own save", std::nullopt},
        {"p-new", "refused: a newer Morvek's save: update Morvek first", std::nullopt},
        {"p-unsure", "bad answer: the save's content differs from its raw hash", std::nullopt},
        {"p-gone", "not found", std::nullopt},
    };
    Device device;
    device.book->offset_secs = 3 * 3600;
    // The same content as p-known: that download answers with the path of this file and stores no
    // second copy.
    device.keep("known", "known");
    auto client = api();
    // Running count of stored files: a row that expects a save raises it by one, and the others,
    // failed or already known, must leave it as it was.
    std::size_t stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto got = sync::download(client, device.local, c.id);
        EXPECT_EQ(got ? std::filesystem::path(*got).filename().string()
                      : cloud::api::display(got.error()),
                  c.outcome);
        if (c.stored) {
            ASSERT_EQ(device.book->stored.size(), ++stored);
            EXPECT_EQ(device.book->stored.back().first, *c.stored);
        }
        EXPECT_EQ(device.book->stored.size(), stored);
    }
    // What is stored is the unpacked content, not the body as it was sent.
    EXPECT_EQ(device.book->stored[0].second, "evening");
}

// Only the time of day is shown, so time and offset wrap around 86400 seconds. 59 s past midnight
// less 60 gives 23:59, and 0 less three days and an hour gives 23:00, so a negative sum must still
// land within the day. At the extremes UINT64_MAX is 25215 s into its day and INT64_MIN comes to
// 30592, together 55807 s or 15:30:07. Cast to the offset's type, UINT64_MAX would turn into -1
// and the sum would overflow.
TEST(SyncTitle, SessionTimesOfDay) {
    const struct {
        std::uint64_t saved_at;
        std::int64_t offset;
        const char* title;
    } cases[] = {
        {7 * 3600 + 5 * 60, 0, "Продолжить (ПК, 07:05)"},
        {1767225600 + 59, -60, "Продолжить (ПК, 23:59)"},
        {86399, 1, "Продолжить (ПК, 00:00)"},
        {0, -86400 * 3 - 3600, "Продолжить (ПК, 23:00)"},
        {UINT64_MAX, INT64_MIN, "Продолжить (ПК, 15:30)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sync::session_title("ПК", c.saved_at, c.offset), c.title) << c.saved_at;
    }
}

}  // namespace sync_tests
}  // namespace
