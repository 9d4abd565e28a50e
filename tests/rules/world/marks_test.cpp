/*
 * These tests cover how a run's mark is built up, written as JSON, and kept per map in a marks
 * file. The first part works on values in memory: dates, the merging and regrading of marks, and
 * the text forms. The MarksFile tests then point MORVEK_SAVE_DIR at a temporary folder and drive
 * load, save and record_victory against real files. There a victory passes through a load, a
 * comparison with the stored mark and, if it is better, a save through a temporary sibling file.
 * Damaged input must cost as little as possible: one record, or a file that is set aside instead
 * of overwritten.
 */
#include "rules/world/marks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/regular_file.h"
#include "record/record.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using rules::marks::Cheat;
using rules::marks::civil;
using rules::marks::Date;
using rules::marks::Honest;
using rules::marks::Level;
using rules::marks::Record;
using rules::marks::Records;
using rules::marks::regrade;
using rules::marks::Rule;
using rules::marks::RunMark;
using rules::marks::Setting;
using rules::marks::Unknown;
using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Keeps the cases short: without further arguments a mark is Honest and has no settings.
RunMark mark(Level level, rules::marks::Reason reason = Honest{},
             std::vector<std::pair<std::string, std::string>> settings = {}) {
    return RunMark{level, std::move(reason), std::move(settings)};
}

// Day 0 is 1970-01-01, and days before it count down through the same Gregorian rules, back past
// year 0.
TEST(Civil, DaysToDates) {
    struct Case {
        std::int64_t days;
        Date date;
    };
    // Day 59 is 1 March because January and February 1970 have 31 + 28 days. Day 11016 checks that
    // 2000 is a leap year, and -719469 that year 0 is one too. A step of -146097 days is one full
    // 400-year cycle, so it lands on 1 January 1570 again, and one day less crosses into 1569.
    const Case cases[] = {
        {0, {1970, 1, 1}},       {-1, {1969, 12, 31}},      {59, {1970, 3, 1}},
        {11016, {2000, 2, 29}},  {20154, {2025, 3, 7}},     {19000, {2022, 1, 8}},
        {-719468, {0, 3, 1}},    {-719469, {0, 2, 29}},     {2932896, {9999, 12, 31}},
        {-146097, {1570, 1, 1}}, {-146098, {1569, 12, 31}},
    };
    for (const auto& c : cases) EXPECT_EQ(civil(c.days), c.date) << c.days;
}

// date_text takes seconds and cuts them to whole days of 86400: adding 86399 stays on 7 March, and
// one second more is 8 March.
TEST(Civil, DateTextIsTheUtcDay) {
    EXPECT_EQ(rules::marks::date_text(20154LL * 86400), "2025-03-07");
    EXPECT_EQ(rules::marks::date_text(20154LL * 86400 + 86399), "2025-03-07");
    EXPECT_EQ(rules::marks::date_text(20155LL * 86400), "2025-03-08");
    // A clock before 1970 counts as 1970-01-01.
    EXPECT_EQ(rules::marks::date_text(-5), "1970-01-01");
    EXPECT_EQ(rules::marks::date_text(-86400 * 400LL), "1970-01-01");
    // The value depends on the clock, so just the shape YYYY-MM-DD can be checked here.
    const std::string today = rules::marks::today();
    ASSERT_EQ(today.size(), 10u);
    EXPECT_EQ(today[4], '-');
    EXPECT_EQ(today[7], '-');
}

// Noting "a" again changes its value where it stands instead of appending a second pair, so names
// stay unique and "a" remains before "b". Level and reason are left alone.
TEST(RunMark, NoteSettingKeepsThePlaceOfTheFirst) {
    RunMark m = mark(Level::Green);
    m.note_setting("a", "1");
    m.note_setting("b", "2");
    m.note_setting("a", "3");
    EXPECT_EQ(m.settings, (decltype(m.settings){{"a", "3"}, {"b", "2"}}));
    EXPECT_EQ(m.level, Level::Green);
    EXPECT_EQ(m.reason, rules::marks::Reason(Honest{}));
}

// The worse level brings its own reason along, so the two always describe the same event: green
// absorbing a red gold cheat becomes red for gold.
TEST(RunMark, AbsorbTakesTheWorseLevelAndNewSettings) {
    RunMark green = mark(Level::Green, Honest{}, {{"x", "1"}});
    green.absorb(mark(Level::Red, Cheat{"gold"}));
    EXPECT_EQ(green.level, Level::Red);
    EXPECT_EQ(green.reason, rules::marks::Reason(Cheat{"gold"}));

    RunMark red = mark(Level::Red, Cheat{"god"}, {{"x", "1"}});
    // Settings merge even when the other mark is better. The own value wins for a shared name, so
    // "x" stays "1", and the new "y" goes to the end.
    red.absorb(mark(Level::Green, Unknown{}, {{"x", "2"}, {"y", "3"}}));
    EXPECT_EQ(red.level, Level::Red);
    EXPECT_EQ(red.reason, rules::marks::Reason(Cheat{"god"}));
    EXPECT_EQ(red.settings, (decltype(red.settings){{"x", "1"}, {"y", "3"}}));

    // Equal levels keep the own reason.
    RunMark fixes = mark(Level::Fixes, Rule{"a"});
    fixes.absorb(mark(Level::Fixes, Rule{"b"}));
    EXPECT_EQ(fixes.reason, rules::marks::Reason(Rule{"a"}));
}

// Grey is the one level that regrade resolves, to Green or Fixes. Settings decide first, by name
// and value: the same "Battle AI strength" gives Fixes with one value and Green with "Normal".
TEST(RunMark, Regrade) {
    using S = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        RunMark in;
        Level level;
        rules::marks::Reason reason;
    };
    // Without settings the reason decides. Unknown becomes Green, while Honest, Cheat and Rule
    // become Fixes and stay as they are. A Setting reason depends on its name: "Keep formation
    // after battle" is harmless, so the mark turns Green and its reason Honest, whereas "Zoom"
    // gives Fixes. In the three-setting row the formation entry is passed over, and "Experience on
    // promotion" is the first that counts.
    const Case cases[] = {
        {mark(Level::Grey, Honest{}, S{{"Battle AI strength", "Maximum (Morvek)"}}), Level::Fixes,
         Setting{"Battle AI strength"}},
        {mark(Level::Grey, Honest{}, S{{"Battle AI strength", "Normal"}}), Level::Green, Honest{}},
        // The first fix in list order names the reason.
        {mark(Level::Grey, Rule{"r"},
              S{{"Keep formation after battle", "on"},
                {"Experience on promotion", "kept"},
                {"Experience on promotion: kept", "on"}}),
         Level::Fixes, Setting{"Experience on promotion"}},
        // A setting outside both lists lowers the mark but keeps the reason.
        {mark(Level::Grey, Rule{"r"}, S{{"Unit battle participation", "x"}, {"Zoom", "2"}}),
         Level::Fixes, Rule{"r"}},
        {mark(Level::Grey, Unknown{}), Level::Green, Unknown{}},
        {mark(Level::Grey, Honest{}), Level::Fixes, Honest{}},
        {mark(Level::Grey, Cheat{"c"}), Level::Fixes, Cheat{"c"}},
        {mark(Level::Grey, Rule{"r"}), Level::Fixes, Rule{"r"}},
        {mark(Level::Grey, Setting{"Battle AI strength"}), Level::Fixes,
         Setting{"Battle AI strength"}},
        {mark(Level::Grey, Setting{"Experience on promotion: kept"}), Level::Fixes,
         Setting{"Experience on promotion: kept"}},
        {mark(Level::Grey, Setting{"Keep formation after battle"}), Level::Green, Honest{}},
        {mark(Level::Grey, Setting{"Zoom"}), Level::Fixes, Setting{"Zoom"}},
        // Other levels never change.
        {mark(Level::Yellow, Unknown{}), Level::Yellow, Unknown{}},
        {mark(Level::Green, Setting{"Zoom"}), Level::Green, Setting{"Zoom"}},
        {mark(Level::Red, Cheat{""}), Level::Red, Cheat{""}},
    };
    for (const auto& c : cases) {
        const RunMark out = regrade(c.in);
        EXPECT_EQ(out.level, c.level) << record::to_text(c.in);
        EXPECT_EQ(out.reason, c.reason) << record::to_text(c.in);
        // Regrading may change level and reason, but the recorded settings must come through
        // untouched.
        EXPECT_EQ(out.settings, c.in.settings);
    }
}

// A reason without a value is written as a bare string and one with a value as an object with a
// single key. Settings are pairs in an array, which keeps their order, and the key is left out
// when there are none.
TEST(RunMarkJson, WrittenForm) {
    EXPECT_EQ(record::to_text(mark(Level::Green)), R"({"level":"green","reason":"Honest"})");
    EXPECT_EQ(record::to_text(mark(Level::Red, Cheat{"gold"})),
              R"({"level":"red","reason":{"Cheat":"gold"}})");
    // The expected text contains a closing bracket followed by a quote, which would end a plain
    // raw string early; hence the x delimiter on its last part.
    EXPECT_EQ(record::to_text(mark(Level::Fixes, Setting{"Battle AI strength"},
                                   {{"Battle AI strength", "Maximum (Morvek)"}})),
              R"({"level":"fixes","reason":{"Setting":"Battle AI strength"},)"
              R"x("settings":[["Battle AI strength","Maximum (Morvek)"]]})x");
    const RunMark m = mark(Level::Yellow, Rule{"Six equipment cells"}, {{"a", "b"}, {"c", ""}});
    EXPECT_EQ(record::from_text<RunMark>(record::to_text(m)).value(), m);
}

// A level that cannot be understood reads as Yellow instead of failing the mark. That covers wrong
// case, numbers, null and nested values, and the reader must still get past such a value to reach
// the reason after it.
TEST(RunMarkJson, LevelIsReadTolerantly) {
    struct Case {
        const char* level;
        Level expected;
    };
    const Case cases[] = {
        {R"("green")", Level::Green},
        {R"("fixes")", Level::Fixes},
        {R"("grey")", Level::Grey},
        {R"("red")", Level::Red},
        {R"("yellow")", Level::Yellow},
        {R"("Green")", Level::Yellow},
        {"2", Level::Yellow},
        {"null", Level::Yellow},
        {R"({"a":[1]})", Level::Yellow},
    };
    for (const auto& c : cases) {
        const auto m = record::from_text<RunMark>(std::string(R"({"level":)") + c.level +
                                                  R"(,"reason":"Unknown"})");
        ASSERT_TRUE(m) << c.level << ": " << record::message(m.error());
        EXPECT_EQ(m->level, c.expected) << c.level;
        EXPECT_TRUE(m->settings.empty());
    }
}

// Unlike the level, a reason is never guessed: an unknown name, a value of the wrong type, a
// missing value or two keys at once reject the mark. So do a missing level or reason and a
// settings pair with one element.
TEST(RunMarkJson, ReasonAndRequiredKeysAreStrict) {
    const char* bad[] = {
        R"({"level":"green","reason":"Sneaky"})",
        R"({"level":"green","reason":{"Cheat":1}})",
        R"({"level":"green","reason":"Cheat"})",
        R"({"level":"green","reason":{"Honest":null,"Unknown":null}})",
        R"({"level":"green"})",
        R"({"reason":"Honest"})",
        R"({"level":"green","reason":"Honest","settings":[["a"]]})",
    };
    for (const char* text : bad) EXPECT_FALSE(record::from_text<RunMark>(text)) << text;
    // The mark inside is fine; the record fails for its date alone, and the error names that
    // field.
    const auto r = record::from_text<Record>(R"({"mark":{"level":"red","reason":"Honest"}})");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "missing field `date`");
}

// The result tells whether the mark was stored. Just a strictly better one replaces the old, so an
// equal Yellow keeps the first date, a Red changes nothing, and Fixes takes over with its own
// date. The various spellings of "map" share one lower-case key.
TEST(Records, RecordVictoryKeepsTheBestMark) {
    Records r;
    EXPECT_TRUE(r.record_victory("Map", mark(Level::Yellow), "2025-01-01"));
    EXPECT_FALSE(r.record_victory("MAP", mark(Level::Yellow), "2025-02-02"));
    EXPECT_FALSE(r.record_victory("map", mark(Level::Red), "2025-02-02"));
    ASSERT_NE(r.get("mAp"), nullptr);
    EXPECT_EQ(r.get("map")->date, "2025-01-01");
    EXPECT_TRUE(r.record_victory("map", mark(Level::Fixes), "2025-03-03"));
    EXPECT_EQ(*r.get("MAP"), (Record{mark(Level::Fixes), "2025-03-03"}));
    EXPECT_EQ(r.maps().size(), 1u);
    EXPECT_EQ(r.maps().begin()->first, "map");
}

// ASCII lower-casing would not be enough, since map names may be Cyrillic or carry umlauts.
TEST(Records, KeysAreLowerCasedByUnicodeRules) {
    Records r;
    EXPECT_TRUE(r.record_victory("Ёлки ÄÖ", mark(Level::Green), "d"));
    EXPECT_NE(r.get("ёлки äö"), nullptr);
    EXPECT_EQ(r.maps().begin()->first, "ёлки äö");
    // The one full mapping that is longer than the simple one.
    EXPECT_TRUE(r.record_victory("\u0130", mark(Level::Green), "d"));
    // U+0130 becomes two code points, i and a combining dot, so a key can have more code points
    // than the name it came from.
    EXPECT_NE(r.maps().find("i\u0307"), r.maps().end());
    // put_key stores as given, so an upper-case key is never found.
    r.put_key("Upper", Record{mark(Level::Green), "d"});
    // get lower-cases the name before looking it up, so both calls search for "upper" while the
    // stored key is "Upper".
    EXPECT_EQ(r.get("Upper"), nullptr);
    EXPECT_EQ(r.get("upper"), nullptr);
    r.put_key("lower", Record{mark(Level::Red), "d"});
    EXPECT_NE(r.get("LOWER"), nullptr);
}

// A campaign takes the worst record of its maps. Both b and c are Red, and b wins as the first in
// the list, hence date "2". One map without a record, or no maps at all, gives no result.
TEST(Records, Campaign) {
    Records r;
    r.put_key("a", Record{mark(Level::Fixes), "1"});
    r.put_key("b", Record{mark(Level::Red, Cheat{"first"}), "2"});
    r.put_key("c", Record{mark(Level::Red, Cheat{"second"}), "3"});
    const std::vector<std::string> abc = {"a", "b", "c"};
    const auto worst = r.campaign(abc);
    ASSERT_TRUE(worst);
    EXPECT_EQ(worst->date, "2");
    const std::vector<std::string> with_missing = {"a", "b", "x"};
    EXPECT_FALSE(r.campaign(with_missing));
    EXPECT_FALSE(r.campaign({}));
}

// Fixes the exact layout of the file: maps sorted by key, so "a" comes first although "b" was put
// first, an indent of two spaces, and the mark before the date.
TEST(Records, TextForm) {
    Records r;
    r.put_key("b", Record{mark(Level::Fixes, Setting{"Battle AI strength"},
                               {{"Battle AI strength", "Maximum (Morvek)"}}),
                          "2025-03-07"});
    r.put_key("a", Record{mark(Level::Green), "2024-01-02"});
    const std::string text = r.to_json();
    EXPECT_EQ(text,
              "{\n"
              "  \"maps\": {\n"
              "    \"a\": {\n"
              "      \"mark\": {\n"
              "        \"level\": \"green\",\n"
              "        \"reason\": \"Honest\"\n"
              "      },\n"
              "      \"date\": \"2024-01-02\"\n"
              "    },\n"
              "    \"b\": {\n"
              "      \"mark\": {\n"
              "        \"level\": \"fixes\",\n"
              "        \"reason\": {\n"
              "          \"Setting\": \"Battle AI strength\"\n"
              "        },\n"
              "        \"settings\": [\n"
              "          [\n"
              "            \"Battle AI strength\",\n"
              "            \"Maximum (Morvek)\"\n"
              "          ]\n"
              "        ]\n"
              "      },\n"
              "      \"date\": \"2025-03-07\"\n"
              "    }\n"
              "  }\n"
              "}");
    // The round trip is exact because neither mark is Grey; reading would regrade a Grey one.
    EXPECT_EQ(Records::from_json(text), r);
}

// Reading regrades as it goes, so the grey record with reason Unknown arrives as Green. A record
// with a bad reason or no date is dropped alone, and keys that are not known, such as "extra", are
// ignored.
TEST(Records, ReadingRegradesAndSkipsBadRecords) {
    EXPECT_TRUE(Records::from_json("{}").maps().empty());
    EXPECT_TRUE(Records::from_json(R"({"other":1})").maps().empty());
    const Records r = Records::from_json(
        R"({"maps":{)"
        R"("grey":{"mark":{"level":"grey","reason":"Unknown"},"date":"d1"},)"
        R"("bad reason":{"mark":{"level":"red","reason":"Sneaky"},"date":"d2"},)"
        R"("no date":{"mark":{"level":"red","reason":"Honest"}},)"
        R"("ok":{"mark":{"level":"red","reason":{"Cheat":"x"}},"date":"d3"}},"extra":[]})");
    ASSERT_EQ(r.maps().size(), 2u);
    EXPECT_EQ(*r.get("grey"), (Record{mark(Level::Green, Unknown{}), "d1"}));
    EXPECT_EQ(*r.get("ok"), (Record{mark(Level::Red, Cheat{"x"}), "d3"}));
    // Texts that are no records file at all.
    for (const char* text : {"", "[]", "{\"maps\":[]}", "{\"maps\":{}", "nul", "\"maps\""}) {
        // parse reports the failure, while from_json turns it into empty records; a caller that
        // must tell a broken file from an empty one needs parse.
        EXPECT_FALSE(Records::parse(text)) << text;
        EXPECT_TRUE(Records::from_json(text).maps().empty()) << text;
    }
}

// Members initialise in the order declared, and each depends on those above it: the folder, the
// path in it, the variable that points there, the file. The saves folder itself is not created, so
// tests that write files by hand call create_directories first.
class MarksFile : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path saves = dir / "saves" / "deeper";
    EnvVar env{"MORVEK_SAVE_DIR", saves.string()};
    fs::path file = saves / "marks.json";
};

// Starts without the folder, so the first victory has to create both levels of it. The name
// "Campaign/One" is just a key, not a path, and is lower-cased like others.
TEST_F(MarksFile, VictoryIsStoredWithTodaysDate) {
    EXPECT_EQ(Records::path(), file);
    EXPECT_TRUE(Records::load().maps().empty());
    rules::marks::record_victory("Campaign/One", mark(Level::Yellow, Rule{"Free units"}));
    ASSERT_TRUE(fs::exists(file));
    const Records r = Records::load();
    ASSERT_NE(r.get("campaign/one"), nullptr);
    EXPECT_EQ(r.get("campaign/one")->date, rules::marks::today());
    EXPECT_EQ(r.get("campaign/one")->mark.level, Level::Yellow);
    // The file must hold precisely what to_json gives, with nothing added.
    EXPECT_EQ(read_file(file), r.to_json());
    EXPECT_FALSE(fs::exists(saves / "marks.json.tmp"));

    // A later, equal mark leaves the file alone; a better one replaces it.
    write_file(file, read_file(file));  // same text, so only the content matters
    rules::marks::record_victory("campaign/one", mark(Level::Yellow));
    // The second Yellow came with the reason Honest; finding the old Rule shows that an equal mark
    // did not replace the stored one.
    EXPECT_EQ(Records::load().get("campaign/one")->mark.reason,
              rules::marks::Reason(Rule{"Free units"}));
    rules::marks::record_victory("campaign/one", mark(Level::Green));
    EXPECT_EQ(Records::load().get("campaign/one")->mark.level, Level::Green);
}

TEST_F(MarksFile, HalfWrittenTemporaryFileNeverReplacesTheMarks) {
    Records r;
    r.put_key("a", Record{mark(Level::Red), "2020-01-01"});
    r.save();
    const std::string good = read_file(file);
    // A write that died half way leaves only the temporary sibling behind.
    write_file(saves / "marks.json.tmp", good.substr(0, good.size() / 2));
    // load reads marks.json alone, so the cut-off sibling neither counts as data nor damages the
    // result.
    EXPECT_EQ(Records::load(), r);
    EXPECT_EQ(read_file(file), good);
    // The next save goes through the temporary file again and leaves none.
    r.put_key("b", Record{mark(Level::Green), "2021-01-01"});
    r.save();
    EXPECT_FALSE(fs::exists(saves / "marks.json.tmp"));
    EXPECT_EQ(Records::load(), r);

    // A save that cannot finish its temporary file leaves the marks whole.
    const std::string before = read_file(file);
    // A folder under the temporary name cannot be opened for writing, which makes the save fail
    // before it reaches marks.json. save must return normally and leave the old bytes in place.
    fs::create_directory(saves / "marks.json.tmp");
    Records other;
    other.put_key("c", Record{mark(Level::Green), "2022-01-01"});
    other.save();
    EXPECT_EQ(read_file(file), before);
}

// The victory loads, adds and saves, so it runs with the unusable "a" in the file. "b" must
// survive that cycle, and "c" must be stored beside it.
TEST_F(MarksFile, OneBadRecordLosesOnlyItself) {
    fs::create_directories(saves);
    write_file(file, R"({"maps":{"a":{"mark":{"level":"red","reason":"Sneaky"},"date":"1"},)"
                     R"("b":{"mark":{"level":"fixes","reason":"Honest"},"date":"2"}}})");
    rules::marks::record_victory("c", mark(Level::Green));
    const Records r = Records::load();
    EXPECT_EQ(r.get("a"), nullptr);
    ASSERT_NE(r.get("b"), nullptr);
    ASSERT_NE(r.get("c"), nullptr);
}

// load moves a file it cannot parse to marks.json.bad and goes on with no records. Left in place,
// it would be overwritten by the next victory and its text lost.
TEST_F(MarksFile, UnreadableFileIsSetAside) {
    fs::create_directories(saves);
    const std::string broken = R"({"maps":{"a":{"mark":)";
    write_file(file, broken);
    EXPECT_TRUE(Records::load().maps().empty());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_file(saves / "marks.json.bad"), broken);
    rules::marks::record_victory("b", mark(Level::Green));
    // The new marks file must not disturb the copy that was set aside.
    EXPECT_EQ(read_file(saves / "marks.json.bad"), broken);
    EXPECT_NE(Records::load().get("b"), nullptr);
}

// A pipe (never waited on) and a file past the records' bound are set aside
// whole like a damaged file, and the next victory writes a fresh one.
TEST_F(MarksFile, AFileThatCannotBeReadWholeIsSetAside) {
    fs::create_directories(saves);
    const fs::path aside = saves / "marks.json.bad";
    for (const bool pipe : {true, false}) {
        if (pipe) {
            // Opening a pipe for reading normally blocks until a writer appears, so load has to
            // recognise it before reading or this test would hang.
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else {
            write_file(file, "{}");
            // Grows the file to one byte past the bound, so its size alone rules it out.
            fs::resize_file(file, base::RECORD_CAP + 1);
        }
        EXPECT_TRUE(Records::load().maps().empty()) << pipe;
        EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << pipe;
        if (pipe) {
            // Still being a pipe shows that the entry itself was moved, not its contents copied.
            EXPECT_EQ(fs::status(aside).type(), fs::file_type::fifo);
        } else {
            EXPECT_EQ(fs::file_size(aside), base::RECORD_CAP + 1);
        }
        rules::marks::record_victory("b", mark(Level::Green));
        EXPECT_NE(Records::load().get("b"), nullptr) << pipe;
        // Clears both names so that the second round checks its own file and not what the first
        // left.
        fs::remove(aside);
        fs::remove(file);
    }
}

// Neither save nor load may throw when the folder is impossible. The records stay usable in
// memory, and the file in the way is not replaced.
TEST_F(MarksFile, WriteFailureKeepsRecordsInMemory) {
    // A file where the folder should be: the folder cannot be made.
    fs::create_directories(dir.path() / "saves");
    write_file(saves, "not a folder");
    Records r;
    r.put_key("a", Record{mark(Level::Green), "1"});
    r.save();
    EXPECT_EQ(r.maps().size(), 1u);
    EXPECT_EQ(read_file(saves), "not a folder");
    EXPECT_TRUE(Records::load().maps().empty());
}

// Uses no fixture, because MarksFile would point MORVEK_SAVE_DIR at its own folder. The fallback
// adds morvek/saves below XDG_CONFIG_HOME.
TEST(MarksFolder, EmptyVariableFallsBackToTheConfigurationFolder) {
    TempDir dir;
    EnvVar save{"MORVEK_SAVE_DIR", ""};
    EnvVar config{"XDG_CONFIG_HOME", dir.path().string()};
    EXPECT_EQ(Records::path(), dir / "morvek" / "saves" / "marks.json");
}

}  // namespace
