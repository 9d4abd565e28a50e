/*
 * Checks the text and rows that the cloud view builds from plain values: state, space and failure
 * lines, clock times, the list of saves under device headings, and the flags of the load screen's
 * cloud tab. Most tests pass values straight to a function and compare the result, while the
 * staged ones choose a scene through environment variables and read back the whole view. The clock
 * flags, the time zone and the language belong to the process, so a test that changes one either
 * puts it back or does so in a child process.
 */
#include "ui/cloud_view/view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/clock.h"

namespace {

namespace view = ui::cloud_view;
namespace api = cloud::api;
namespace wire = morvek_wire::cloud;
using cloud::CloudState;
using testing_support::EnvVar;

// While one of these lives, times are formatted on the fixed clock, so a picture or text does not
// depend on the machine's zone. The destructor clears the flag instead of restoring its earlier
// value, so two must not be nested: the inner one's end would unpin the outer's.
struct PinnedClock {
    PinnedClock() { ui::clock::fixed::FIXED = true; }
    ~PinnedClock() { ui::clock::fixed::FIXED = false; }
};

TEST(CloudView, StateLines) {
    PinnedClock pinned;
    struct Case {
        bool on;
        std::optional<view::WorkerState> state;
        std::optional<api::CloudError> error;
        std::string text;
    };
    // The switch is looked at first: with the cloud off, even a syncing worker gives "Off". An
    // error adds its reason only after SyncFailed and only for some kinds; Offline, Busy and Full
    // leave the bare "Sync error". Without a time, Ready still reads "Not synced yet", and with
    // one NoAccount reads as synced.
    const std::vector<Case> cases{
        {false, view::WorkerState{CloudState::Syncing, {}}, {}, "Off"},
        {false, std::nullopt, {}, "Off"},
        {true, std::nullopt, {}, "Not synced yet"},
        {true, view::WorkerState{CloudState::Syncing, {}}, {}, "Syncing…"},
        {true, view::WorkerState{CloudState::NoConnection, {}}, {}, "No connection"},
        {true, view::WorkerState{CloudState::CloudFull, {}}, {}, "The cloud is full"},
        {true, view::WorkerState{CloudState::SyncFailed, {}}, {}, "Sync error"},
        {true, view::WorkerState{CloudState::SyncFailed, {}}, api::Offline{"x"}, "Sync error"},
        {true, view::WorkerState{CloudState::SyncFailed, {}}, api::Busy{"HTTP 503", 5},
         "Sync error"},
        {true, view::WorkerState{CloudState::SyncFailed, {}}, api::Full{}, "Sync error"},
        {true, view::WorkerState{CloudState::SyncFailed, {}}, api::Conflict{"x"},
         "Sync error: conflict"},
        {true, view::WorkerState{CloudState::SyncFailed, {}}, api::NotFound{},
         "Sync error: no such save"},
        {true, view::WorkerState{CloudState::SyncFailed, {}}, api::Unauthorized{},
         "Sync error: key not accepted"},
        {true, view::WorkerState{CloudState::SyncFailed, {}}, api::Refused{"x"},
         "Sync error: request refused"},
        {true, view::WorkerState{CloudState::SyncFailed, {}}, api::BadAnswer{"x"},
         "Sync error: bad server answer"},
        {true, view::WorkerState{CloudState::Ready, 1700000000}, {}, "Synced 22:13"},
        {true, view::WorkerState{CloudState::NoAccount, 1700000000}, {}, "Synced 22:13"},
        {true, view::WorkerState{CloudState::Ready, {}}, {}, "Not synced yet"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view::state_line(c.on, c.state, c.error), c.text) << c.text;
    }
}

// A megabyte here is 1048576 bytes, so 1572864 gives 1.5. Use above the quota is shown as it is,
// not capped: 21495808 gives 20.5 of 20.
TEST(CloudView, SpaceLines) {
    EXPECT_EQ(view::space_line(false, 1572864), "Off");
    EXPECT_EQ(view::space_line(true, 0), "Using 0.0 of 20 MB");
    EXPECT_EQ(view::space_line(true, 1572864), "Using 1.5 of 20 MB");
    EXPECT_EQ(view::space_line(true, 20971520), "Using 20.0 of 20 MB");
    EXPECT_EQ(view::space_line(true, 21495808), "Using 20.5 of 20 MB");
}

// Unlike the reason inside a state line, a detail starts with a capital and carries the server's
// text where the error kind has one to show. Busy drops its text and reads like no error at all.
TEST(CloudView, FailureDetailsAndHelp) {
    EXPECT_EQ(view::failure_detail(std::nullopt), "Sync error");
    EXPECT_EQ(view::failure_detail(api::Busy{"HTTP 503", 0}), "Sync error");
    EXPECT_EQ(view::failure_detail(api::NotFound{}), "No such save");
    EXPECT_EQ(view::failure_detail(api::Unauthorized{}), "Key not accepted");
    EXPECT_EQ(view::failure_detail(api::Conflict{"older"}), "Conflict: older");
    EXPECT_EQ(view::failure_detail(api::BadAnswer{"size"}), "Bad server answer: size");

    // 200 characters are kept whole; one more is cut, counted in characters.
    std::string long_text;
    // Each pair is two characters in three bytes, so the text has 250 characters in 375 bytes.
    for (int i = 0; i < 125; ++i) long_text += "яz";
    // 300 bytes are 100 pairs, which is 200 characters. A limit counted in bytes would stop much
    // earlier and fail both checks below.
    const std::string first200 = long_text.substr(0, 300);
    EXPECT_EQ(view::failure_detail(api::Refused{long_text}), "Request refused: " + first200 + "…");
    EXPECT_EQ(view::failure_detail(api::Refused{first200}), "Request refused: " + first200);

    const std::string quota =
        "The cloud holds 20 MB per account: delete old saves to upload new ones.";
    EXPECT_EQ(view::state_help(std::nullopt), quota);
    // The reason comes first, then the advice to sync by hand, and the quota text closes the help
    // in both forms.
    EXPECT_EQ(view::state_help("Sync error"),
              "Sync error\nThe game does not try again by itself: press «Sync now».\n" + quota);
}

TEST(CloudView, ClockOnThePinnedClock) {
    PinnedClock pinned;
    // A zone three hours ahead of UTC is set to show that the pinned clock ignores it: 1700000000
    // stays 22:13, its UTC time. The minute before the epoch must wrap to 23:59 and not turn
    // negative.
    EnvVar tz{"TZ", "UTC-3"};
    tzset();
    EXPECT_EQ(view::hhmm(-60), "23:59");
    EXPECT_EQ(view::hhmm(0), "00:00");
    EXPECT_EQ(view::hhmm(1700000000), "22:13");
}

TEST(CloudViewDeathTest, ClockInTheLocalZone) {
    // The zone is set in a child, so no other test sees it.
    const auto run = [](const char* zone, std::int64_t secs, const char* want) {
        setenv("TZ", zone, 1);
        tzset();
        // The child inherits the parent's flags, and either one left on could keep the local zone
        // from being used.
        ui::clock::fixed::FIXED = false;
        ui::clock::SHOT = false;
        // The comparison travels back as the exit code, since the parent sees nothing else of the
        // child's result.
        std::exit(view::hhmm(secs) == want ? 0 : 1);
    };
    // POSIX zone signs run backwards: UTC-3 lies east, so 22:13 becomes 01:13 the next day, while
    // UTC+5:30 lies west and gives 16:43.
    EXPECT_EXIT(run("UTC-3", 1700000000, "01:13"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(run("UTC+5:30", 1700000000, "16:43"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(run("UTC-3", -60, "02:59"), ::testing::ExitedWithCode(0), "");
}

// The "#" keeps a device heading apart from a save's id, so one list of strings can show both the
// order and the grouping.
std::string heading_of(const view::CloudLine& line) {
    const auto* d = std::get_if<view::Device>(&line);
    return d ? "#" + d->heading : std::get<view::Save>(line).id;
}

std::vector<std::string> outline(const std::vector<view::CloudLine>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(heading_of(line));
    return out;
}

// Saves from the second list are marked as too new for this program but are sorted in among the
// same device's other saves, not listed apart.
TEST(CloudView, SampleListUnderItsDevices) {
    const auto [offers, newer] = view::sample_list();
    const auto lines = view::cloud_lines(offers, newer);
    EXPECT_EQ(outline(lines), (std::vector<std::string>{"#ПК", "newer-1", "pc-1", "#Телефон",
                                                        "phone-1", "phone-2"}));
    EXPECT_TRUE(std::get<view::Save>(lines[1]).too_new);
    EXPECT_FALSE(std::get<view::Save>(lines[2]).too_new);
    EXPECT_EQ(std::get<view::Save>(lines[1]).map, "Серая Гавань");
    EXPECT_EQ(std::get<view::Save>(lines[5]).title, "Continue");
}

TEST(CloudView, LinesOrderTitlesAndHeadings) {
    using wire::SaveKind;
    const auto entry = [](std::string id, std::string device_id, std::string device,
                          std::string name, SaveKind kind, std::uint64_t at) {
        return view::canned_entry(std::move(id), std::move(device_id), std::move(device),
                                  std::move(name), "map", kind, at, "1.5.2");
    };
    // Devices follow their newest save: d1 at 100, d2 at 60, d3 at 10. In d1 the tie puts "a"
    // before "b", and the empty label of "a" gives "Another device" although "b" has one.
    const std::vector<wire::SaveEntry> offers{
        entry("b", "d1", "ignored", "", SaveKind::Manual, 100),
        entry("a", "d1", "", "", SaveKind::Quick, 100),
        entry("c", "d2", "ignored", "Named", SaveKind::Session, 50),
        entry("d", "d3", "éclair", "", SaveKind::Session, 10),
    };
    // At 60 this entry is newer than "c" at 50, so a save too new to load still names its device.
    // Its label also checks that capitalizing may lengthen the text: "ß" becomes "SS".
    std::vector<wire::SaveEntry> too_new{entry("e", "d2", "ßmall", "", SaveKind::Manual, 60)};
    // Equal times go by id; a device's heading is its newest entry's label.
    const auto lines = view::cloud_lines(offers, too_new);
    EXPECT_EQ(outline(lines), (std::vector<std::string>{"#Another device", "a", "b", "#SSmall", "e",
                                                        "c", "#Éclair", "d"}));
    // An empty name falls back to a title for the save's kind; "Named" below is kept although it
    // is a session's.
    EXPECT_EQ(std::get<view::Save>(lines[1]).title, "Quick save");
    EXPECT_EQ(std::get<view::Save>(lines[2]).title, "Private save");
    EXPECT_EQ(std::get<view::Save>(lines[5]).title, "Named");
    EXPECT_TRUE(std::get<view::Save>(lines[4]).too_new);
    EXPECT_TRUE(view::cloud_lines({}, {}).empty());
}

// The names that mark the quick save and the session are the program's, so
// another device's are shown in this one's language; a player's name is not.
TEST(CloudView, MarkerNamesAreShownTranslated) {
    // The language is shared by the whole process. The checks are EXPECT, which go on after a
    // mismatch, so the English set at the end is still reached.
    i18n::set_lang(i18n::Lang::Ru);
    const auto title = [](std::string name, wire::SaveKind kind) {
        const auto lines = view::cloud_lines(
            {view::canned_entry("a", "d1", "ПК", std::move(name), "map", kind, 1, "1.5.2")}, {});
        // Index 0 is the device's heading, so the only save stands at 1.
        return std::get<view::Save>(lines.at(1)).title;
    };
    EXPECT_EQ(title("Quick save", wire::SaveKind::Quick), "Быстрое сохранение");
    EXPECT_EQ(title("Last session", wire::SaveKind::Session), "Последний сеанс");
    EXPECT_EQ(title("Quick save (copy)", wire::SaveKind::Manual), "Quick save (copy)");
    i18n::set_lang(i18n::Lang::En);
}

TEST(CloudView, StagedRowsAndTabs) {
    PinnedClock pinned;
    // Set for the whole test, with the scene variable changed around it for each case.
    EnvVar shot{"MORVEK_SNAPSHOT", "1"};
    struct Case {
        const char* scene;
        bool on;
        std::string state;
        std::string space;
    };
    for (const Case& c : std::vector<Case>{
             {"off", false, "Off", "Off"},
             {"full", true, "The cloud is full", "Using 20.0 of 20 MB"},
             {"failed", true, "Sync error: request refused", "Using 3.0 of 20 MB"},
             {"offline", true, "No connection", "Using 3.0 of 20 MB"},
             {"working", true, "Syncing…", "Using 3.0 of 20 MB"},
             {"link", true, "Synced 22:13", "Using 3.0 of 20 MB"},
             {"sample", true, "Synced 22:13", "Using 3.0 of 20 MB"},
         }) {
        EnvVar scene{"MORVEK_SCENE_CLOUD", c.scene};
        const auto v = view::view();
        EXPECT_EQ(v.on, c.on) << c.scene;
        EXPECT_TRUE(v.has_account) << c.scene;
        EXPECT_EQ(v.state_text, c.state) << c.scene;
        EXPECT_EQ(v.space_text, c.space) << c.scene;
        // A failure detail appears in the failed scene alone and a link code in the link scene
        // alone; the account is there in every scene, even with the cloud off.
        EXPECT_EQ(v.detail.has_value(), std::string(c.scene) == "failed") << c.scene;
        EXPECT_EQ(v.link_code.has_value(), std::string(c.scene) == "link") << c.scene;
    }
    {
        EnvVar scene{"MORVEK_SCENE_CLOUD", "link"};
        const auto v = view::view();
        ASSERT_TRUE(v.link_code);
        // Nine characters with the dash at index 4 make two groups of four. The size is asserted
        // first because the next line indexes into the code.
        ASSERT_EQ(v.link_code->size(), 9u);
        EXPECT_EQ((*v.link_code)[4], '-');
        EXPECT_GT(v.link_until, 1700000000u);
    }
    struct Tab {
        const char* scene;
        bool lines, loading, offline, downloading;
    };
    for (const Tab& t : std::vector<Tab>{{"cloud-empty", false, false, false, false},
                                         {"cloud-loading", false, true, false, false},
                                         {"cloud-offline", false, false, true, false},
                                         {"cloud-downloading", true, false, false, true},
                                         {"cloud", true, false, false, false}}) {
        EnvVar scene{"MORVEK_SCENE_CLOUD", t.scene};
        EXPECT_TRUE(view::cloud_tab_shown());
        const auto tab = view::cloud_tab(0);
        EXPECT_EQ(!tab.lines.empty(), t.lines) << t.scene;
        EXPECT_EQ(tab.loading, t.loading) << t.scene;
        EXPECT_EQ(tab.offline, t.offline) << t.scene;
        // Comparing whole optionals covers both outcomes: no download gives false, and so would a
        // download of some other save.
        EXPECT_EQ(tab.downloading == std::optional<std::string>("phone-1"), t.downloading)
            << t.scene;
    }
}

TEST(CloudView, TabFlagsAgainstTheListStamp) {
    cloud::Shared shared;
    // The stamp is the list's serial when the tab asked for it. While the two are equal no newer
    // list has come, so the tab is loading, or offline without a connection; after a failed sync
    // it is neither. Stamp 3 against serial 4 means the list arrived, and losing the connection no
    // longer matters.
    shared.list_serial = 4;
    struct Case {
        CloudState state;
        std::uint64_t stamp;
        bool loading, offline;
    };
    for (const Case& c : std::vector<Case>{{CloudState::Ready, 4, true, false},
                                           {CloudState::Syncing, 4, true, false},
                                           {CloudState::NoConnection, 4, false, true},
                                           {CloudState::SyncFailed, 4, false, false},
                                           {CloudState::Ready, 3, false, false},
                                           {CloudState::NoConnection, 3, false, false}}) {
        shared.state = c.state;
        const auto tab = view::tab_of(shared, c.stamp);
        EXPECT_EQ(tab.loading, c.loading) << int(c.state) << " " << c.stamp;
        EXPECT_EQ(tab.offline, c.offline) << int(c.state) << " " << c.stamp;
    }
    // Only the offers are taken, without the too-new save: three saves under two headings make the
    // five lines expected below.
    shared.offers = view::sample_list().first;
    shared.downloaded = std::pair<std::string, std::string>{"pc-1", "/saves/cloud-1.mvsave"};
    shared.download_failed = "phone-2";
    const auto tab = view::tab_of(shared, 0);
    EXPECT_EQ(tab.lines.size(), 5u);
    EXPECT_EQ(tab.downloaded, shared.downloaded);
    EXPECT_EQ(tab.download_failed, shared.download_failed);
}

}  // namespace
