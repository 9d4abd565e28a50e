/*
 * Checks the rules that join two sides of a sync, and the version comparison, as pure functions on
 * values built in place. Marks and settings are both merged key by key, and a key found on one
 * side only is kept. They part on ties: equal marks stay local, equal settings go to the server.
 * Most cases are rows of a table, so a new rule is usually a new row.
 */
#include "cloud/merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace merge_tests {

namespace merge = cloud::merge;
using morvek_wire::cloud::MarkLevel;
using morvek_wire::cloud::MarkRecord;
using morvek_wire::cloud::Marks;
using morvek_wire::cloud::SettingValue;
using morvek_wire::cloud::SyncedSettings;

Marks marks_of(std::uint64_t updated_at, std::map<std::string, MarkRecord> maps) {
    return {1, updated_at, std::move(maps)};
}

TEST(MergeMarks, OneMapOnBothSides) {
    // The third value names the side and takes no part in the choice. It makes the two records
    // unequal even when level and date agree, so the comparison shows which one was kept.
    const MarkRecord local_green{MarkLevel::Green, "2026-01-01", "local"};
    const struct {
        const char* what;
        MarkRecord local;
        MarkRecord remote;
        bool remote_wins;
    } cases[] = {
        {"local green, remote red", local_green, {MarkLevel::Red, "2026-02-01", "remote"}, false},
        {"local red, remote green",
         {MarkLevel::Red, "2026-02-01", "local"},
         {MarkLevel::Green, "2025-01-01", "remote"},
         true},
        {"fixes over grey",
         {MarkLevel::Grey, "2026-02-01", "local"},
         {MarkLevel::Fixes, "", "remote"},
         true},
        {"grey over yellow",
         {MarkLevel::Grey, "", "local"},
         {MarkLevel::Yellow, "2027-01-01", "remote"},
         false},
        {"same level, remote later", local_green, {MarkLevel::Green, "2026-01-02", "remote"}, true},
        {"same level, remote earlier",
         local_green,
         {MarkLevel::Green, "2025-12-31", "remote"},
         false},
        {"same level and date, other marks",
         local_green,
         {MarkLevel::Green, "2026-01-01", "remote"},
         false},
        {"a date extending the other is greater",
         local_green,
         {MarkLevel::Green, "2026-01-01T10", "remote"},
         true},
        {"bytes, not letters: lower case after upper",
         {MarkLevel::Yellow, "Z", "local"},
         {MarkLevel::Yellow, "a", "remote"},
         true},
    };
    // The level decides first, whatever the dates: local green from January beats remote red from
    // February. Only equal levels compare dates, as plain bytes, so "2026-01-01T10" is above its
    // own prefix and "a" (0x61) above "Z" (0x5A). A full tie keeps the local record.
    for (const auto& c : cases) {
        const auto merged =
            merge::merge_marks(marks_of(1, {{"m", c.local}}), marks_of(1, {{"m", c.remote}}), 5);
        ASSERT_EQ(merged.maps.size(), 1U);
        EXPECT_EQ(merged.maps.at("m"), c.remote_wins ? c.remote : c.local) << c.what;
    }
}

TEST(MergeMarks, MapsOfOneSideAndTheTime) {
    const MarkRecord a{MarkLevel::Grey, "2026-01-01", nullptr};
    const MarkRecord b{MarkLevel::Red, "", 3};
    const auto local = marks_of(100, {{"only here", a}, {"both", a}});
    const auto remote = marks_of(200, {{"only there", b}, {"both", b}});
    // The map "both" is grey locally and red remotely, and grey stays. Maps known to one side pass
    // through unchanged.
    const auto merged = merge::merge_marks(local, remote, 150);
    EXPECT_EQ(merged.schema, 1U);
    EXPECT_EQ(merged.maps, (std::map<std::string, MarkRecord>{
                               {"both", a}, {"only here", a}, {"only there", b}}));

    // The merged time is the greatest of both sides and the third argument: 100, 200 and 150 give
    // 200, and 999 gives 999. Swapping the sides changes nothing, so the time never runs
    // backwards.
    EXPECT_EQ(merge::merge_marks(local, remote, 150).updated_at, 200U);
    EXPECT_EQ(merge::merge_marks(local, remote, 0).updated_at, 200U);
    EXPECT_EQ(merge::merge_marks(remote, local, 0).updated_at, 200U);
    EXPECT_EQ(merge::merge_marks(local, remote, 999).updated_at, 999U);
    // The schema of the result is set anew and not copied, so 7 on both sides still gives 1.
    Marks stale = local;
    stale.schema = 7;
    EXPECT_EQ(merge::merge_marks(stale, stale, 0).schema, 1U);
    EXPECT_TRUE(merge::merge_marks({}, {}, 0).maps.empty());
}

TEST(MergeSettings, LaterChangeWinsAndTiesGoToTheServer) {
    const SyncedSettings local{1,
                               {{"audio.music", {"0.5", 10}},
                                {"ui.lang", {"en", 30}},
                                {"tie", {"mine", 20}},
                                {"local only", {"x", 1}}}};
    const SyncedSettings remote{1,
                                {{"audio.music", {"0.9", 11}},
                                 {"ui.lang", {"ru", 29}},
                                 {"tie", {"theirs", 20}},
                                 {"remote only", {"", 0}}}};
    // Each name is decided alone by its change time: music goes remote (11 over 10), language
    // stays local (30 over 29), and the tie at 20 goes to the server. A time of 0 and an empty
    // value do not drop a setting found on one side.
    const auto merged = merge::merge_settings(local, remote);
    EXPECT_EQ(merged.schema, 1U);
    EXPECT_EQ(merged.values, (std::map<std::string, SettingValue>{{"audio.music", {"0.9", 11}},
                                                                  {"local only", {"x", 1}},
                                                                  {"remote only", {"", 0}},
                                                                  {"tie", {"theirs", 20}},
                                                                  {"ui.lang", {"en", 30}}}));
}

TEST(NewerVersion, Table) {
    const struct {
        const char* version;
        const char* against;
        bool newer;
    } cases[] = {
        {"1.7.10", "1.7.9", true},  // numbers, not texts
        {"1.7.9", "1.7.10", false},
        {"2", "1.7.1", true},
        {"1.7.1.1", "1.7.1", true},
        {"1.8", "1.7.1", true},
        {"1.7", "1.7.0", false},
        {"1.7.0", "1.7", false},
        {"1.7.1", "1.7.1", false},
        {"1.7.0", "1.7.1", false},
        {"01.7.2", "1.7.1", true},
        {"+1.7.2", "1.7.1", true},
        {" 1 . 7 . 2 ", "1.7.1", true},
        {"1.7.\xC2\xA0"
         "2",
         "1.7.1", true},
        {"18446744073709551615", "1", true},
        {"18446744073709551616", "1", false},  // over 2^64 - 1
        {"1.8-beta", "1.7.1", false},
        {"1.8", "1.7-beta", false},
        {"", "1.7.1", false},
        {"2", "", false},
        {"1..8", "1.7.1", false},
        {"2.", "1.7.1", false},
        {".2", "1.7.1", false},
        {"+", "1", false},
        {"-2", "1", false},
        {"2 0", "1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(merge::newer_version(c.version, c.against), c.newer)
            << c.version << " against " << c.against;
    }
}

}  // namespace merge_tests
}  // namespace
