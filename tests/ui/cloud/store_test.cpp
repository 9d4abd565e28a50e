/*
 * Runs the cloud store against real folders under a temporary root and compares what lands on disk
 * with what the store reports back. Saves go in through store() or direct file writes and come out
 * through saves(), read() and side_of(); marks, hub entries and bench reports are checked the same
 * way, through their own files. One case goes further and pushes and pulls saves through a
 * loopback cloud server. Folders are chosen by environment variables, so a case that swaps one
 * must do so before the call that is to see it.
 */
#include "ui/cloud/store.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cloud/api.h"
#include "cloud/pack.h"
#include "cloud/sync.h"
#include "hub/installed.h"
#include "net/cloud_http/http.h"
#include "record/record.h"
#include "rules/save/format.h"
#include "rules/world/marks.h"
#include "store_fixture.h"
#include "support/cloud_server.h"

namespace {
namespace cloud_store_tests {

using namespace cloud_store_test;
namespace store = ui::cloud_store;
using cloud::sync::LocalSave;
using morvek_wire::cloud::SaveKind;

// The span borrows the string's storage, so the string must outlive it; callers pass named
// strings, not temporaries.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Directory iteration has no set order, so the names are sorted to make lists and their ends
// comparable. The order is textual, which matches numeric order only for names with equally many
// digits.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

using CloudStore = Folders;

TEST_F(CloudStore, TheSameBytesReceivedThriceTakeTheNextFreeNames) {
    store::Store s;
    const std::string body = save_test::small_body(save_test::meta(""));
    // The name comes from a hash of the bytes, printed as sixteen hex digits with leading zeros,
    // so equal bytes ask for the same name and need a suffix.
    const std::string hash = fmt::format("{:016x}", save::fnv1a(body));
    LocalSave from_phone;
    from_phone.device = "Телефон";
    from_phone.name = "Крепость \"Север\"";
    std::vector<std::string> paths;
    // Rounds 0, 1 and 2 must give the bare name, then -1, then -2: an existing file is not
    // overwritten, even by identical bytes.
    for (int i = 0; i < 3; ++i) {
        auto stored = s.store(from_phone, bytes_of(body));
        ASSERT_TRUE(stored) << stored.error();
        paths.push_back(*stored);
    }
    EXPECT_EQ(paths,
              (std::vector<std::string>{(manual() / ("cloud-" + hash + ".mvsave")).string(),
                                        (manual() / ("cloud-" + hash + "-1.mvsave")).string(),
                                        (manual() / ("cloud-" + hash + "-2.mvsave")).string()}));
    for (const std::string& p : paths) {
        EXPECT_EQ(read_file(p), body);
        EXPECT_EQ(read_file(p + ".cloud"), R"({"device":"Телефон","title":"Крепость \"Север\""})");
        EXPECT_EQ(store::side_of(p), (store::Side{"Телефон", "Крепость \"Север\""}));
    }
    // Written through temporaries that are gone: only the saves and their side files.
    EXPECT_EQ(names_in(manual()).size(), 6u);
    EXPECT_EQ(store::received_name(0xab, 0), "cloud-00000000000000ab.mvsave");

    // A save root that is a file: the folder's error, nothing written.
    EnvVar broken{"MORVEK_SAVE_DIR", (dir_ / "file").string()};
    write_file(dir_ / "file", "x");
    // The store object was made before the variable changed, so this also shows that the save root
    // is looked up at the call. No folder can be made below a regular file, hence the error.
    const auto failed = s.store(from_phone, bytes_of(body));
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().empty());
}

TEST_F(CloudStore, ListsManualQuickAndSessionSavesOfTheActiveGame) {
    auto quick = save_test::meta("Quick save", 3000);
    auto own = save_test::meta("Мой поход", 2000);
    own.scenario = save::MapRef{"Ring Of Fire", 7};
    auto received = save_test::meta("", 1000);
    received.scenario = save::PackRef{"pack", "1", 9, "", "Second Map"};
    save_test::write_small(manual() / "q.mvsave", quick);
    save_test::write_small(manual() / "own.mvsave", own);
    save_test::write_small(manual() / "cloud-1.mvsave", received);
    // The save itself has an empty title, so both name and device must come from this side file,
    // here in its array form.
    write_file(manual() / "cloud-1.mvsave.cloud", R"(["Телефон","Из облака"])");
    ASSERT_FALSE(save::set_pinned(manual() / "own.mvsave", true));
    auto session = save_test::meta("Session", 4000);
    save_test::write_small(save::session_path(saves()), session);

    store::Store s;
    auto listed = s.saves();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 4u);
    struct Row {
        std::string file, map, name, device;
        SaveKind kind;
        bool pinned;
    };
    // Expected order: the pinned save first although its 2000 is older than 3000, then the others
    // from newest to oldest, and the session last although its 4000 is the newest of all. Scenario
    // saves get a map key made from the map's name, with the package id in front for a package.
    const std::vector<Row> rows = {
        {"own.mvsave", save::map_slot_key_of_file("Ring Of Fire"), "Мой поход", "",
         SaveKind::Manual, true},
        {"q.mvsave", "demo", "Quick save", "", SaveKind::Quick, false},
        {"cloud-1.mvsave", save::map_slot_key_of_file("pack/Second Map"), "Из облака", "Телефон",
         SaveKind::Manual, false},
        {save::session_path(saves()).filename().string(), "demo", "Session", "", SaveKind::Session,
         false},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LocalSave& got = (*listed)[i];
        SCOPED_TRACE(rows[i].file);
        EXPECT_EQ(fs::path(got.path).filename().string(), rows[i].file);
        EXPECT_EQ(got.game, "ka");
        EXPECT_EQ(got.map, rows[i].map);
        EXPECT_EQ(got.name, rows[i].name);
        EXPECT_EQ(got.device, rows[i].device);
        EXPECT_EQ(got.kind, rows[i].kind);
        EXPECT_EQ(got.pinned, rows[i].pinned);
    }
    EXPECT_EQ((*listed)[1].saved_at, 3000u);

    // A mod in play names the game; a session file that does not read is left out.
    write_file(hub() / "active.json", R"({"mod":"north-realms"})");
    write_file(save::session_path(saves()), "not a save");
    listed = s.saves();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 3u);
    for (const LocalSave& got : *listed) EXPECT_EQ(got.game, "north-realms");
}

TEST_F(CloudStore, ReadsOnlySaveFilesInsideTheSaveFolder) {
    const std::string body = save_test::small_body(save_test::meta("a"));
    // The decoys below hold the same valid save body, so their refusal can only come from the path
    // or name, not from the contents.
    write_file(manual() / "a.mvsave", body);
    write_file(manual() / "a.txt", body);
    write_file(manual() / "a.mvsave.cloud", body);
    write_file(dir_ / "outside.mvsave", body);
    // The folder name only continues the text of the save folder's name, so a check by plain
    // string prefix would let this file in.
    write_file(dir_ / "savesx" / "b.mvsave", body);
    store::Store s;
    const auto as_text = [&](const fs::path& p) -> std::optional<std::string> {
        auto got = s.read(p.string());
        if (!got) return std::nullopt;
        return std::string(got->begin(), got->end());
    };
    EXPECT_EQ(as_text(manual() / "a.mvsave"), body);
    EXPECT_EQ(as_text(saves() / "." / "manual" / "a.mvsave"), body);
    // The two paths with dots climb out of the save folder to a file that exists, and the bare
    // a.mvsave is relative, so it is refused even though manual holds a file of that name.
    for (const fs::path& refused :
         {dir_ / "outside.mvsave", manual() / "a.txt", manual() / "a.mvsave.cloud",
          dir_ / "savesx" / "b.mvsave", saves() / ".." / "outside.mvsave",
          manual() / ".." / ".." / "outside.mvsave", manual() / "missing.mvsave",
          fs::path("a.mvsave")}) {
        EXPECT_EQ(as_text(refused), std::nullopt) << refused;
    }
}

TEST(CloudSide, BothFormsOfTheSideFile) {
    struct Case {
        std::string text;
        store::Side side;
    };
    // In the object form a missing field is left empty and unknown keys are skipped; in the array
    // form one or two strings are taken in the order device, title. Three entries, a wrong type,
    // text after the end or a cut-off object give an empty Side as a whole, not half of one.
    const std::vector<Case> cases = {
        {R"({"device":"Телефон","title":"Поход"})", {"Телефон", "Поход"}},
        {R"({"title":"Поход"})", {"", "Поход"}},
        {R"({"title":"Поход","extra":[1,2]})", {"", "Поход"}},
        {R"(["Телефон","Поход"])", {"Телефон", "Поход"}},
        {R"(["Телефон"])", {"Телефон", ""}},
        {"[]", {}},
        {"", {}},
        {R"(["a","b","c"])", {}},
        {R"({"device":5})", {}},
        {R"({"title":"Поход"} x)", {}},
        {"{", {}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        write_file(dir / "s.mvsave.cloud", c.text);
        EXPECT_EQ(store::side_of(dir / "s.mvsave"), c.side) << c.text;
    }
    EXPECT_EQ(store::side_of(dir / "missing.mvsave"), store::Side{});
    EXPECT_EQ(store::side_path("/a/b.mvsave"), fs::path("/a/b.mvsave.cloud"));
}

TEST_F(CloudStore, TheBenchFolderKeepsTheTwentyNewestReports) {
    morvek_wire::cloud::BenchReport report;
    report.version = "1.7.1";
    report.device.os = "linux";
    report.settings = {{"setup0", "first"}};
    report.scenes = {{"near", 16.5f, 30.25f, 720}};
    const fs::path bench = cloud() / "bench";
    for (std::uint64_t at = 1000; at < 1025; ++at) {
        report.at = at;
        write_file(bench / (std::to_string(at) + ".json"), record::to_text(report));
    }
    report.at = 1024;  // taken: written as 1025
    // The new report moves from 1024 to the free 1025, making 26 files; the six oldest, 1000 to
    // 1005, go, which leaves 1006 to 1025.
    store::bench_finished(report);
    const auto names = names_in(bench);
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "1006.json");
    EXPECT_EQ(names.back(), "1025.json");
    const std::string text = read_file(bench / "1025.json");
    // The time inside the text must follow the moved name: 1025, not the 1024 that was passed in.
    EXPECT_TRUE(text.starts_with(R"({"schema":1,"morvek":"1.7.1","at":1025,"device":{)")) << text;

    write_file(bench / "junk.json", "not a report");
    store::Store s;
    auto pending = s.bench_pending();
    ASSERT_EQ(pending.size(), 20u);
    EXPECT_EQ(pending.front().at, 1006u);
    EXPECT_EQ(pending.back().at, 1025u);
    EXPECT_EQ(pending.back().scenes, report.scenes);
    s.bench_sent(1025);
    s.bench_sent(5);
    EXPECT_EQ(s.bench_pending().size(), 19u);
    EXPECT_TRUE(fs::exists(bench / "junk.json"));
}

TEST_F(CloudStore, MarksGoThroughTheRunMarkRecords) {
    rules::marks::RunMark cheat;
    cheat.level = rules::marks::Level::Red;
    cheat.reason = rules::marks::Cheat{"gold"};
    {
        // These records go out of scope before the store is made, so what it reports comes from
        // what save() wrote.
        rules::marks::Records records;
        records.put_key("ring_of_fire", {cheat, "2026-01-02"});
        records.save();
    }
    store::Store s;
    const auto marks = s.marks();
    EXPECT_EQ(marks.schema, 1u);
    EXPECT_GT(marks.updated_at, 1700000000u);
    ASSERT_EQ(marks.maps.size(), 1u);
    const auto& got = marks.maps.at("ring_of_fire");
    EXPECT_EQ(got.level, morvek_wire::cloud::MarkLevel::Red);
    EXPECT_EQ(got.date, "2026-01-02");
    EXPECT_EQ(record::from_value<rules::marks::RunMark>(got.mark).value(), cheat);

    morvek_wire::cloud::Marks merged;
    merged.maps["ring_of_fire"] = got;
    merged.maps["north"] = {morvek_wire::cloud::MarkLevel::Green, "2026-02-03",
                            *record::parse(R"({"level":"green","reason":"Honest"})")};
    // A plain string is not a RunMark, so this entry alone must be dropped: three go in and two
    // are stored.
    merged.maps["bad"] = {morvek_wire::cloud::MarkLevel::Green, "2026-02-03",
                          record::Value("oops")};
    s.set_marks(merged);
    const auto records = rules::marks::Records::load();
    EXPECT_EQ(records.maps().size(), 2u);
    EXPECT_EQ(records.maps().at("ring_of_fire").mark, cheat);
    EXPECT_EQ(records.maps().at("north").date, "2026-02-03");
    EXPECT_EQ(records.maps().count("bad"), 0u);

    // Without a marks file: no marks, time 0.
    fs::remove(*rules::marks::Records::path());
    EXPECT_EQ(s.marks(), morvek_wire::cloud::Marks{});
}

TEST_F(CloudStore, TheHubListGivesKindsAndTheRecordsTime) {
    store::Store s;
    EXPECT_EQ(s.hub(), morvek_wire::cloud::HubList{});
    hub::Installed installed;
    // The entries are put in out of order and come out sorted by id. A campaign is reported as a
    // Map, and a version that was not set stays an empty string.
    installed.entries["b-mod"].kind = hub::Kind::Mod;
    installed.entries["b-mod"].version = "2.0";
    installed.entries["a-map"].kind = hub::Kind::Map;
    installed.entries["c-campaign"].kind = hub::Kind::Campaign;
    installed.entries["c-campaign"].version = "1";
    write_file(hub() / "installed.json", record::to_text(installed));
    const auto list = s.hub();
    using morvek_wire::cloud::HubKind;
    EXPECT_EQ(list.items,
              (std::vector<morvek_wire::cloud::HubItem>{{"a-map", HubKind::Map, ""},
                                                        {"b-mod", HubKind::Mod, "2.0"},
                                                        {"c-campaign", HubKind::Map, "1"}}));
    EXPECT_GT(list.updated_at, 1700000000u);
    EXPECT_EQ(list.schema, 1u);

    s.set_hub_offer(list);
    EXPECT_EQ(store::hub_offer(), list);
}

// A package save keeps the package's folder; its cloud copy names the package
// by id and map only, wherever the folder lies, and stays the same copy.
TEST_F(CloudStore, APackageSaveGoesToTheCloudWithoutItsFolder) {
    test_cloud::Server server;
    ASSERT_TRUE(server.up());
    cloud::api::Api api(cloud::http::platform_net(30), server.url(""), KEY);
    const TempDir other;  // another disk's folder
    // HOME is moved before the saves are written, so the first package folder lies under the home
    // folder and the second one outside it; neither may show up in the cloud.
    EnvVar home{"HOME", (dir_ / "home").string()};
    const fs::path folders[] = {dir_ / "home" / "packs" / "isles", other / "mods" / "isles"};
    fs::create_directories(manual());
    for (std::size_t i = 0; i < 2; ++i) {
        rules::game::Game game = save_test::demo_game();
        game.origin = save::PackRef{"isles", "1", 5, folders[i].string(), "Isles"};
        const std::string name = std::to_string(i);
        const auto put = save::put(manual() / (name + ".mvsave"), "P" + name, game);
        ASSERT_TRUE(put) << save::message(put.error());
    }
    const auto json_of = [](const std::string& save_bytes) {
        auto json = save::unpack(save_bytes);
        EXPECT_TRUE(json);
        return json ? *json : std::string();
    };
    // A stored body has two layers, the cloud packing outside and the save's own packing inside,
    // so both must be undone before the JSON can be searched.
    const auto cloud_json = [&](const test_cloud::Stored& stored) {
        const auto body = cloud::pack::unpack(bytes_of(stored.body));
        EXPECT_TRUE(body);
        return body ? json_of(std::string(body->begin(), body->end())) : std::string();
    };

    store::Store s;
    auto first = cloud::sync::push(api, s);
    ASSERT_TRUE(first) << cloud::api::display(first.error());
    EXPECT_EQ(first->uploaded, 2u);
    const auto uploaded = server.state().saves;
    ASSERT_EQ(uploaded.size(), 2u);
    for (const test_cloud::Stored& stored : uploaded) {
        const std::string json = cloud_json(stored);
        for (const fs::path& folder : folders) {
            EXPECT_EQ(json.find(folder.string()), std::string::npos) << folder;
        }
        EXPECT_EQ(json.find((dir_ / "home").string()), std::string::npos);
        EXPECT_NE(json.find(R"("id":"isles")"), std::string::npos);
        EXPECT_NE(json.find(R"("map":"Isles")"), std::string::npos);
    }
    // The local files keep their folders.
    EXPECT_NE(json_of(read_file(manual() / "1.mvsave")).find(folders[1].string()),
              std::string::npos);

    // The next sync finds both saves in the cloud as they are.
    auto second = cloud::sync::push(api, s);
    ASSERT_TRUE(second) << cloud::api::display(second.error());
    // Local files still name their folders and the cloud copies do not, so a match by the raw
    // local bytes would upload both again.
    EXPECT_EQ(second->uploaded, 0u);
    EXPECT_EQ(second->deleted, 0u);
    EXPECT_EQ(server.state().saves, uploaded);
    for (const auto& [path, mark] : second->marks) {
        EXPECT_EQ(mark, cloud::select::SaveState::InCloud) << path;
    }
    EXPECT_EQ(second->marks.size(), 2u);

    // Another device pulls a copy that names no folder and still loads its header.
    const TempDir phone;
    // Both variables are swapped so that the second store works on empty folders like another
    // device, while the server and the key stay the same.
    EnvVar phone_saves{"MORVEK_SAVE_DIR", (phone / "saves").string()};
    EnvVar phone_config{"XDG_CONFIG_HOME", (phone / "config").string()};
    store::Store t;
    auto pulled = cloud::sync::download(api, t, uploaded[1].id);
    ASSERT_TRUE(pulled) << cloud::api::display(pulled.error());
    const auto meta = save::read_meta(*pulled);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->scenario, (save::ScenarioRef{save::PackRef{"isles", "1", 5, "", "Isles"}}));
    const auto held = cloud::sync::hold(t);
    ASSERT_EQ(held.held.size(), 1u);
    EXPECT_EQ(held.held[0].raw_sha256, uploaded[1].meta.raw_sha256);
}

TEST_F(CloudStore, TheDeviceAndItsClock) {
    store::Store s;
    EXPECT_EQ(s.device(), "ПК");
    const std::string id = s.device_id();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(s.device_id(), id);
    // In POSIX zone strings the sign counts westward, so UTC-3 lies three hours east of UTC and
    // gives +10800. The tzset call is needed because the C library does not reliably pick up a
    // changed TZ by itself.
    EnvVar tz{"TZ", "UTC-3"};
    tzset();
    EXPECT_EQ(store::offset_at(1700000000), 3 * 3600);
    EnvVar west{"TZ", "UTC+5:30"};
    tzset();
    EXPECT_EQ(store::offset_at(1700000000), -(5 * 3600 + 1800));
}

}  // namespace cloud_store_tests
}  // namespace
