/*
 * Checks how the telemetry state is kept in state.json. Loading is all or nothing: a missing file
 * or a fault in it gives the default state, while missing and unknown keys are accepted. Saving
 * creates the folder, writes the known keys in a fixed layout and leaves no ".part" file behind.
 * The tests write or read the file directly and compare whole State values, and the last one
 * checks the form of new install ids.
 */
#include "runtime/telemetry/state.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/support.h"

namespace telemetry::state {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr const char* DEFAULT_FILE = R"({
  "install_id": null,
  "consent": "unknown",
  "asked_version": null,
  "last_ping_day": null,
  "crash_ids": {},
  "battle_offset": null,
  "links_out": []
})";

// Both folder levels are missing at first, so save has to create the parent as well.
TEST(TelemetryState, MissingFolderLoadsTheDefaultAndSaveCreatesIt) {
    TempDir dir;
    const auto folder = dir / "a" / "telemetry";
    EXPECT_EQ(load(folder), State{});
    ASSERT_TRUE(save(folder, State{}));
    EXPECT_EQ(read_file(folder / "state.json"), DEFAULT_FILE);
    EXPECT_FALSE(std::filesystem::exists(folder / "state.json.part"));
}

TEST(TelemetryState, FilesThatLoad) {
    TempDir dir;
    State no;
    // Only consent is set, so the one-key text also shows that missing keys take their defaults.
    no.consent = Consent::No;
    State full;
    full.install_id = std::string(32, 'a');
    full.consent = Consent::Yes;
    full.asked_version = "1.7.1";
    full.last_ping_day = 20000;
    full.crash_ids = {{"t1", "c1"}};
    // The pair is slot and then secs, as in the full text below.
    full.battle_offset = SlotOffset{5, 17};
    full.links_out = {"guide"};
    const struct {
        const char* text;
        State want;
    } cases[] = {
        {R"({"consent":"no"})", no},
        {R"({"consent":"no","x":1,"x":2})", no},  // unknown keys, even repeated, are skipped
        {R"({"install_id":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","consent":"yes","asked_version":"1.7.1",
            "last_ping_day":20000,"crash_ids":{"t1":"c1"},"battle_offset":{"slot":5,"secs":17},
            "links_out":["guide"]})",
         full},
    };
    for (const auto& c : cases) {
        write_file(dir / "state.json", c.text);
        EXPECT_EQ(load(dir.path()), c.want) << c.text;
    }
}

TEST(TelemetryState, AnyFaultGivesTheWholeDefault) {
    TempDir dir;
    // Several texts hold a valid "no" before the fault, and it must not survive in the result. A
    // known key given twice is a fault, though an unknown one may repeat. Half an offset, a
    // negative day and text after the closing brace are faults too.
    for (const char* text : {
             R"({"consent":"Yes"})",
             R"({"consent":"no","battle_offset":{"slot":5}})",
             R"({"consent":"no","consent":"no"})",
             R"({"consent":"no"} x)",
             R"({"consent":"no","last_ping_day":-1})",
             R"({"consent":"no","links_out":"guide"})",
             "not json",
             "",
         }) {
        write_file(dir / "state.json", text);
        EXPECT_EQ(load(dir.path()), State{}) << text;
    }
}

TEST(TelemetryState, SaveDropsUnknownKeysAndSortsMapAndSet) {
    TempDir dir;
    write_file(dir / "state.json", R"({"consent":"yes","x":1})");
    State record = load(dir.path());
    // "b" goes in before "a", and "zeta" before "alpha", so the sorted output cannot come from the
    // order of insertion.
    record.crash_ids["b"] = "2";
    record.crash_ids["a"] = "1";
    record.links_out.insert("zeta");
    record.links_out.insert("alpha");
    ASSERT_TRUE(save(dir.path(), record));
    const std::string text = read_file(dir / "state.json");
    EXPECT_EQ(text.find("\"x\""), std::string::npos);
    EXPECT_NE(text.find("\"crash_ids\": {\n    \"a\": \"1\",\n    \"b\": \"2\"\n  }"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"links_out\": [\n    \"alpha\",\n    \"zeta\"\n  ]"), std::string::npos)
        << text;
    // The file ends at the closing brace, without a line break.
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(load(dir.path()), record);
}

TEST(TelemetryState, InstallIdsAreThirtyTwoHexDigits) {
    TempDir dir;
    write_file(dir / "short", "0123456789");  // fewer than 16 bytes: the clock's digests
    const std::regex form("[0-9a-f]{32}");
    const std::string a = new_install_id();
    const std::string b = new_install_id();
    const std::string c = testing::install_id_from(dir / "short");
    // A file that cannot be found must still lead to a well-formed id.
    const std::string d = testing::install_id_from(dir / "missing");
    for (const auto& id : {a, b, c, d}) EXPECT_TRUE(std::regex_match(id, form)) << id;
    EXPECT_NE(a, b);
    // Neither file gives enough bytes, yet the two ids must differ, so the fallback may not be a
    // constant.
    EXPECT_NE(c, d);
}

}  // namespace
}  // namespace telemetry::state
