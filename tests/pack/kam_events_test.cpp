/*
 * Reads small TOML texts as raw event files and checks what comes out: the bytes of the 171-byte
 * records, the diagnostics of refused text, the split of flag scripts and a round trip of random
 * records. Texts that must read pass through events_of or event_of, which turn entries into
 * ka::kam::Event with to_event, and bytes_of cuts the slice to compare. Texts that must fail pass
 * through refusal, which hands the reader's error to the package loader so that line, message and
 * hint are checked together. The round trip starts from events instead: entry_of writes them as
 * TOML, and reading that text must give the same events and payload back.
 */
#include "pack/kam_events/kam_events.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pack/load/load.h"

namespace {
namespace kam_events_test {

using namespace pack::kam_events;
using ka::kam::Bytes;

// The events of a file that must read.
std::vector<ka::kam::Event> events_of(const std::string& text) {
    auto file = read(text);
    EXPECT_TRUE(file) << text << "\n" << (file ? "" : file.error().message);
    std::vector<ka::kam::Event> out;
    // EXPECT_TRUE lets the helper run on, and ASSERT_TRUE needs a function returning void, so a
    // failed read leaves here with an empty list before file->event is touched.
    if (!file) return out;
    // The TOML entry holds no title, question or message; to_event takes them as arguments, and
    // these tests have none to give.
    for (const auto& spec : file->event) out.push_back(spec.to_event("", "", ""));
    return out;
}

// Exactly one event is expected. With none, a default event is returned so that the caller fails
// on its comparison instead of indexing an empty vector.
ka::kam::Event event_of(const std::string& text) {
    auto events = events_of(text);
    EXPECT_EQ(events.size(), 1u) << text;
    return events.empty() ? ka::kam::Event{} : events[0];
}

// The one diagnostic the package loader gives a file that does not read.
pack::diag::Diagnostic refusal(const std::string& text) {
    auto file = read(text);
    EXPECT_FALSE(file) << text;
    pack::diag::Report report;
    if (!file) pack::load::report_unread(report, "maps/coast/events.kam.toml", text, file.error());
    // An empty report becomes a default diagnostic, so the caller compares fields and does not
    // index an empty list.
    return report.items.empty() ? pack::diag::Diagnostic{} : report.items[0];
}

// Takes n bytes of the written record from offset `at`. There is no range check, so at + n must
// not pass the record's end: the longest reach below is 163 + 8 = 171, exactly the record's size.
Bytes bytes_of(const ka::kam::Event& e, std::size_t at, std::size_t n) {
    const Bytes all = ka::kam::record_bytes(e);
    return Bytes(all.begin() + static_cast<std::ptrdiff_t>(at),
                 all.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// Each entry sets one or two values under a fresh [[event]] and compares only the slice where they
// must land, so a field that moves in the record or changes its width fails its own case.
TEST(PackKamEvents, ValuesLandAtTheirRecordBytes) {
    struct Case {
        std::string entry;
        // Offset from the start of the record, counted from 0.
        std::size_t at;
        Bytes expected;
    };
    // Numbers are stored low byte first: -500 is 0xFE0C and gives 0C FE, and 300 is 0x012C and
    // gives 2C 01. Arrays may be longer than their field: of five lanterns the first four are
    // kept, and the fourth building is dropped, leaving the next byte 0. A block may also be a
    // plain array, filled in field order, so conditions = [1, 2] sets squad_count and
    // army_strength. The slice for unknown_165 starts two bytes early, at 163, to show that
    // nothing spills in front of it.
    const std::vector<Case> cases = {
        {"conditions = { gold = -500 }", 21, {0x0C, 0xFE}},
        {"results = { gold = -500 }", 85, {0x0C, 0xFE}},
        {"results = { light_lanterns = [1, 2, 300, 0] }", 128, {1, 0, 2, 0, 0x2C, 1, 0, 0}},
        {"results = { light_lanterns = [1, 2, 3, 4, 5] }", 128, {1, 0, 2, 0, 3, 0, 4, 0}},
        {"results = { patrol_delta = -1 }", 17, {0xFF}},
        {"results = { activate_armies = [7, 9, 11] }", 121, {7, 9}},
        {"results = { relative_event = 65535, chained_event = 65535 }", 138, {0xFF, 0xFF}},
        {"conditions = { buildings = [1, 2, 3, 4] }", 30, {1, 2, 3, 0}},
        {"conditions = { happened_yes = [65535, 2] }", 57, {0xFF, 0xFF, 2, 0}},
        {"conditions = { defeated_armies = [5, 6] }", 54, {5, 6}},
        {"conditions = { army_at_home = 9 }", 146, {9}},
        {"conditions = [1, 2]", 11, {1, 0, 2, 0}},
        {"results = [3, -2]", 16, {3, 0xFE}},
        {"start_time = 4294967295", 2, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"unknown_23 = [1, 2, 3]", 23, {1, 2}},
        {"unknown_165 = [1, 2, 3, 4, 5, 6]", 163, {0, 0, 1, 2, 3, 4, 5, 6}},
        {"once = 7\nsubordinate = 8", 140, {8, 7}},
    };
    for (const auto& c : cases) {
        const ka::kam::Event e = event_of("[[event]]\n" + c.entry + "\n");
        // The expected bytes set the length of the slice, so zeros at the end of a case are
        // checked too.
        EXPECT_EQ(bytes_of(e, c.at, c.expected.size()), c.expected) << c.entry;
    }
}

TEST(PackKamEvents, AbsentAndEmptyBlocksAreZero) {
    // Three spellings of nothing: the keys left out, empty tables, and empty arrays. An empty
    // array is accepted for a whole block, although a short array is refused for a field such as
    // light_lanterns.
    for (const char* entry :
         {"", "conditions = {}\nresults = {}", "conditions = []\nresults = []"}) {
        const ka::kam::Event e = event_of(std::string("[[event]]\n") + entry + "\n");
        // The parentheses matter: Bytes(171, 0) is 171 zero bytes, while braces would list the two
        // bytes 171 and 0.
        EXPECT_EQ(ka::kam::record_bytes(e), Bytes(171, 0)) << entry;
        EXPECT_FALSE(e.flag_script);
        EXPECT_FALSE(e.picture);
    }
    // The texts are the caller's.
    auto file = read("[[event]]\n");
    ASSERT_TRUE(file);
    const auto e = file->event[0].to_event("Title", "Go?", "Gone.");
    EXPECT_EQ(e.title, "Title");
    EXPECT_EQ(e.question, "Go?");
    EXPECT_EQ(e.message, "Gone.");
}

// Having no events is not an error: both a text without the key and an empty array read as an
// empty list.
TEST(PackKamEvents, FilesWithoutEventsReadEmpty) {
    for (const char* text : {"", "event = []\n"}) {
        auto file = read(text);
        ASSERT_TRUE(file) << text;
        EXPECT_TRUE(file->event.empty());
    }
}

// Every text here must be refused. A case compares the line always, but the message and hint only
// when it gives a message.
TEST(PackKamEvents, RefusalsCarryTheReadersErrorAtItsLine) {
    struct Case {
        std::string text;
        std::uint32_t line;
        std::string message;
        // Left empty, it demands that the diagnostic has no hint.
        std::optional<std::string> hint;
    };
    const std::string head = "[[event]]\nkind = 1\n";  // lines 1 and 2
    // The message lists the keys in this order, so a key added, renamed or moved in the conditions
    // must be changed here as well.
    const std::string cond_keys =
        "expected one of `squad_count`, `army_strength`, `army_inactive`, `stats_check`, "
        "`level`, `gold`, `holiness_mana`, `buildings_check`, `buildings`, `buildings_owner`, "
        "`units_check`, `units`, `units_named`, `units_owner`, `artifacts_check`, `artifacts`, "
        "`artifacts_owner`, `defeated_check`, `defeated_armies`, `happened_yes_check`, "
        "`happened_yes`, `not_happened_check`, `not_happened`, `beaten_check`, "
        "`beaten_armies`, `happened_no_check`, `happened_no`, `meet_army`, `army_active`, "
        "`confirm_question`, `army_at_home`";
    // Here too the order counts. `title` is not among the keys, which is why an entry that carries
    // one is refused.
    const std::string event_keys =
        "expected one of `group_colour`, `kind`, `start_time`, `repeat`, `duration`, "
        "`archetype`, `conditions`, `results`, `subordinate`, `once`, `unknown_23`, "
        "`unknown_27`, `unknown_87`, `unknown_91`, `generate_battle_army`, `unknown_151`, "
        "`unknown_165`, `flags`";
    // Numbers are range-checked, not wrapped: 128 is one too many for i8 and 256 for u8. Neither
    // `1.0` nor `true` passes for an integer. Arrays that are too short are refused, unlike those
    // that are too long. A date and time in place of a table is seen as a table with one private
    // key, hence the unknown field error for conditions, while a date in place of a number is a
    // plain type error. `Gold` and `golds` are one edit from `gold` and earn a hint; `money` is
    // near nothing.
    const std::vector<Case> cases = {
        {head + "results = { light_lanterns = [70000, 0, 0, 0] }",
         3,
         "invalid value: integer `70000`, expected u16",
         {}},
        {head + "results = { light_lanterns = [1, 2, 3] }",
         3,
         "invalid length 3, expected an array of length 4",
         {}},
        {head + "[event.conditions]\nbuildings = [1, 2]",
         4,
         "invalid length 2, expected an array of length 3",
         {}},
        {head + "results = { activate_armies = 7 }",
         3,
         "invalid type: integer `7`, expected an array of length 2",
         {}},
        {head + "results = { activate_armies = [7] }",
         3,
         "invalid length 1, expected an array of length 2",
         {}},
        {head + "results = { patrol_delta = 128 }",
         3,
         "invalid value: integer `128`, expected i8",
         {}},
        {head + "results = { patrol_army = -1 }",
         3,
         "invalid value: integer `-1`, expected u8",
         {}},
        {head + "conditions = { gold = 40000 }",
         3,
         "invalid value: integer `40000`, expected i16",
         {}},
        {head + "conditions = { gold = 1.0 }",
         3,
         "invalid type: floating point `1`, expected i16",
         {}},
        {head + "conditions = { army_active = true }",
         3,
         "invalid type: boolean `true`, expected u8",
         {}},
        {head + "[event.conditions]\nGold = 5", 4, "unknown field `Gold`, " + cond_keys,
         "did you mean `gold`?"},
        {head + "[event.conditions]\ngolds = 5", 4, "unknown field `golds`, " + cond_keys,
         "did you mean `gold`?"},
        {head + "[event.conditions]\nmoney = 5", 4, "unknown field `money`, " + cond_keys, {}},
        {head + "\n[event.results]\nsquad_count = 1", 5, "", {}},
        {head + "title = \"x\"", 3, "unknown field `title`, " + event_keys, {}},
        {head + "kind = 2", 3, "", {}},  // a repeated key
        {head + "start_time = -1", 3, "invalid value: integer `-1`, expected u32", {}},
        {"[[event]]\nrepeat = 70000", 2, "invalid value: integer `70000`, expected u16", {}},
        {"[[event]]\nkind = 256", 2, "invalid value: integer `256`, expected u8", {}},
        {"[[event]]\nunknown_151 = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]",
         2,
         "invalid length 11, expected an array of length 12",
         {}},
        {"event = [\"x\"]", 1, "invalid type: string \"x\", expected struct EventSpec", {}},
        {"event = 3", 1, "invalid type: integer `3`, expected a sequence", {}},
        {head + "conditions = 5",
         3,
         "invalid type: integer `5`, expected struct ConditionsSpec",
         {}},
        {head + "flags = \"+a\"", 3, "invalid type: string \"+a\", expected struct FlagsSpec", {}},
        {head + "flags = { raw = 1 }", 3, "invalid type: integer `1`, expected a string", {}},
        {head + "conditions = 1979-05-27T07:32:00Z",
         3,
         "unknown field `$__toml_private_datetime`, " + cond_keys,
         {}},
        {head + "conditions = { gold = 1979-05-27 }", 3, "invalid type: date, expected i16", {}},
        {head + "results = { units_add = 07:32:00 }",
         3,
         "invalid type: time, expected an array of length 4",
         {}},
        {"other = 1", 1, "unknown field `other`, expected `event`", {}},
    };
    for (const auto& c : cases) {
        const auto d = refusal(c.text);
        EXPECT_EQ(d.line, c.line) << c.text;
        // The cases without a message are the repeated key, where only the line is compared, and
        // squad_count under results, whose wording is tested by its beginning after the loop.
        if (!c.message.empty()) {
            EXPECT_EQ(d.message, c.message) << c.text;
            EXPECT_EQ(d.hint, c.hint) << c.text;
        }
    }
    // squad_count is a key of the conditions only. The results must refuse it and list their own
    // keys, beginning with patrol_army.
    EXPECT_TRUE(refusal(head + "\n[event.results]\nsquad_count = 1")
                    .message.starts_with("unknown field `squad_count`, expected one of "
                                         "`patrol_army`, `patrol_delta`, "));
}

// Good entries before a bad one do not save the file, and the line counts from the top of the
// file, not of the entry.
TEST(PackKamEvents, OneBadEntryRefusesTheWholeFile) {
    const auto d = refusal(
        "[[event]]\nkind = 1\n\n[[event]]\nkind = 2\n\n[[event]]\n"
        "[event.results]\nmana = 1\nmana = 2\n");
    EXPECT_EQ(d.line, 10u);
    EXPECT_EQ(refusal("[[event]]\nkind = 1\n[[event]]\nonce = 300\n").line, 4u);
}

// The text splits at its first `=`. On the left, `+` gives set and `-` gives clear, and a name
// without a sign gives neither. On the right, a leading `/` gives slashed, and other text gives
// test. So `-bridge_open=/done` clears bridge_open with `done` slashed, and `a=b=c` only tests
// `b=c`.
TEST(PackKamEvents, FlagsSplitLikeAnOlderGameTitle) {
    using Part = std::optional<std::string>;
    struct Case {
        std::string raw;
        // Optional, because a part that is written but empty differs from one that is absent.
        Part set, clear, test, slashed;
    };
    const std::vector<Case> cases = {
        {"+bridge_open", "bridge_open", {}, {}, {}},
        {"-bridge_open=/done", {}, "bridge_open", {}, "done"},
        {"=", {}, {}, "", {}},
        {"a=b=c", {}, {}, "b=c", {}},
        {"+=x", "", {}, "x", {}},
        {"x=/", {}, {}, {}, ""},
        {"", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto e = event_of("[[event]]\nflags = { raw = \"" + c.raw + "\" }\n");
        ASSERT_TRUE(e.flag_script) << c.raw;
        // The whole raw text is kept beside its parts, so the comparison covers it as well.
        const ka::kam::FlagScript want{c.raw, c.set, c.clear, c.test, c.slashed};
        EXPECT_EQ(*e.flag_script, want) << c.raw;
    }
    // A flags table without raw is an empty script, unlike no flags at all.
    const auto empty = event_of("[[event]]\n[event.flags]\n");
    ASSERT_TRUE(empty.flag_script);
    EXPECT_EQ(*empty.flag_script, ka::kam::FlagScript{});
    EXPECT_FALSE(event_of("[[event]]\n").flag_script);
}

// --- Round trip ---------------------------------------------------------------

std::string list(std::initializer_list<long> values) {
    std::string out = "[";
    // A size above 1 means that a value already follows the bracket, so a comma is due: 1 and 2
    // give [1, 2].
    for (long v : values) out += (out.size() > 1 ? ", " : "") + std::to_string(v);
    return out + "]";
}

// Writes exactly N values, so the arrays of entry_of are never short enough to be refused.
template <class T, std::size_t N>
std::string list(const std::array<T, N>& a) {
    std::string out = "[";
    // std::to_string promotes a byte to int, so 65 is written as a number and not as a letter.
    for (std::size_t i = 0; i < N; ++i) out += (i ? ", " : "") + std::to_string(a[i]);
    return out + "]";
}

// The event holds these as one u16, the file as two bytes, low byte first: 513 is 0x0201 and
// becomes [1, 2].
std::string b2(std::uint16_t v) {
    return list({v & 0xFF, v >> 8});
}

// An events.kam.toml entry holding the fields of `e`, written as the import
// tool would.
std::string entry_of(const ka::kam::Event& e) {
    const auto& c = e.conditions;
    const auto& r = e.results;
    // Each header opens a new array element, so entries can simply be joined into one file.
    std::string t = "[[event]]\n";
    auto kv = [&](const char* key, const std::string& value) {
        t += std::string(key) + " = " + value + "\n";
    };
    auto n = [&](const char* key, long value) { kv(key, std::to_string(value)); };
    n("group_colour", e.group_colour);
    n("kind", e.kind);
    n("start_time", long(e.start_time));
    n("repeat", e.repeat);
    n("duration", e.duration);
    n("archetype", e.archetype);
    n("subordinate", e.subordinate);
    n("once", e.once);
    kv("unknown_23", b2(e.unknown_23));
    kv("unknown_27", b2(e.unknown_27));
    kv("unknown_87", b2(e.unknown_87));
    kv("unknown_91", b2(e.unknown_91));
    n("generate_battle_army", e.generate_battle_army);
    kv("unknown_151", list(e.unknown_151));
    kv("unknown_165", list(e.unknown_165));
    // An inline table leaves the [[event]] table current. The key is written only for an event
    // that has a script, so that an absent script comes back absent. The text is not escaped, so
    // it must hold no quote or backslash.
    if (e.flag_script) t += "flags = { raw = \"" + e.flag_script->text + "\" }\n";
    // The event's own keys must all stand above this header, since TOML puts what follows into
    // event.conditions.
    t += "[event.conditions]\n";
    n("squad_count", c.squad_count);
    n("army_strength", c.army_strength);
    n("army_inactive", c.army_inactive);
    n("stats_check", c.stats_check);
    n("level", c.level);
    n("gold", c.gold);
    n("holiness_mana", c.holiness_mana);
    n("buildings_check", c.buildings_check);
    kv("buildings", list(c.buildings));
    kv("buildings_owner", list(c.buildings_owner));
    n("units_check", c.units_check);
    kv("units", list(c.units));
    kv("units_named", list(c.units_named));
    kv("units_owner", list(c.units_owner));
    n("artifacts_check", c.artifacts_check);
    kv("artifacts", list(c.artifacts));
    kv("artifacts_owner", list(c.artifacts_owner));
    n("defeated_check", c.defeated_check);
    kv("defeated_armies", list(c.defeated_armies));
    n("happened_yes_check", c.happened_yes_check);
    kv("happened_yes", list(c.happened_yes));
    n("not_happened_check", c.not_happened_check);
    kv("not_happened", list(c.not_happened));
    n("beaten_check", c.beaten_check);
    kv("beaten_armies", list(c.beaten_armies));
    n("happened_no_check", c.happened_no_check);
    kv("happened_no", list(c.happened_no));
    n("meet_army", c.meet_army);
    n("army_active", c.army_active);
    n("confirm_question", c.confirm_question);
    n("army_at_home", c.army_at_home);
    // Ends the conditions. `gold` is a key in both blocks, and only the header above it tells
    // which one is meant.
    t += "[event.results]\n";
    n("patrol_army", r.patrol_army);
    n("patrol_delta", r.patrol_delta);
    n("relative_event", r.relative_event);
    n("relative_delay_hours", r.relative_delay_hours);
    n("cast_spell", r.cast_spell);
    n("picture", r.picture);
    n("experience", r.experience);
    n("gold", r.gold);
    n("mana", r.mana);
    kv("spells_learned", list(r.spells_learned));
    kv("units_add", list(r.units_add));
    kv("units_add_named", list(r.units_add_named));
    kv("units_remove", list(r.units_remove));
    kv("units_remove_named", list(r.units_remove_named));
    kv("artifacts_add", list(r.artifacts_add));
    kv("artifacts_remove", list(r.artifacts_remove));
    kv("activate_armies", list(r.activate_armies));
    n("deactivate_army", r.deactivate_army);
    n("completes_quest", r.completes_quest);
    n("delay_hours", r.delay_hours);
    kv("light_lanterns", list(r.light_lanterns));
    n("removed_units_to_army", r.removed_units_to_army);
    n("new_hero_class", r.new_hero_class);
    n("chained_event", r.chained_event);
    n("units_from_army", r.units_from_army);
    n("move_to_hero", r.move_to_hero);
    n("show_army", r.show_army);
    n("hero_one_hp", r.hero_one_hp);
    n("start_battle_with", r.start_battle_with);
    n("no_meeting", r.no_meeting);
    n("repeat_after_yes", r.repeat_after_yes);
    return t;
}

// Builds events from random records, writes them as TOML and reads them back. A key that entry_of
// or the reader drops or swaps shows up as an unequal event or payload.
TEST(PackKamEvents, RandomEventsComeBackFieldForFieldAndByteForByte) {
    // The seed is fixed and the generator's sequence is set by the standard, so a failure repeats
    // on the next run.
    std::mt19937 rng(20261228);
    // Mostly signs and separators, so that short strings often hit the splitting rules; none of
    // them needs escaping in TOML.
    const std::string flag_chars = "+-=/ab";
    for (int round = 0; round < 40; ++round) {
        ka::kam::Scenario scenario;
        // From 0 to 3 events, so the empty file is covered too.
        const int count = static_cast<int>(rng() % 4);
        for (int i = 0; i < count; ++i) {
            Bytes record(171);
            // Each byte is drawn over its full range, which also gives negative numbers and fills
            // the unknown fields.
            for (auto& b : record) b = static_cast<std::uint8_t>(rng());
            ka::kam::Event e;
            ka::kam::read_record(record, e);
            e.title = "title " + std::to_string(i);
            e.question = rng() % 2 ? "question" : "";
            e.message = "message " + std::to_string(round);
            // About two in three events get a script, of up to five characters.
            if (rng() % 3) {
                std::string raw;
                for (unsigned k = rng() % 6; k > 0; --k)
                    raw += flag_chars[rng() % flag_chars.size()];
                e.flag_script = ka::kam::FlagScript::from_title("%" + raw);
            }
            scenario.events.push_back(e);
        }
        std::string text;
        for (const auto& e : scenario.events) text += entry_of(e) + "\n";

        auto file = read(text);
        ASSERT_TRUE(file) << text << (file ? "" : file.error().message);
        // The loop below indexes file->event by the scenario's count, so the sizes must agree
        // first.
        ASSERT_EQ(file->event.size(), scenario.events.size());
        // Starts as a copy, so only the events can differ once they are replaced by those that
        // were read.
        ka::kam::Scenario back = scenario;
        for (std::size_t i = 0; i < back.events.size(); ++i) {
            const auto& e = scenario.events[i];
            back.events[i] = file->event[i].to_event(e.title, e.question, e.message);
        }
        EXPECT_EQ(back.events, scenario.events) << text;
        EXPECT_EQ(back.to_payload(), scenario.to_payload());
    }
}

}  // namespace kam_events_test
}  // namespace
