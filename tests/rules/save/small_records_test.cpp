/*
 * Reads three saved records, CheatState, AiStats and TriggerState, from JSON text and writes them
 * back. Good input is compared by value with an expected record, and bad input goes through
 * expect_failures, which looks for a part of the error. Written text is compared as a whole
 * string, so key order and spacing are pinned along with the values. The round trips then read
 * that same text and compare the result with the starting record.
 */
#include <gtest/gtest.h>

#include "support/record_support.h"

#include <string>
#include <string_view>

#include "record/record.h"
#include "rules/game/cheats.h"
#include "rules/records/stats.h"
#include "rules/records/trigger_state.h"

namespace {

using rules::ai::AiStats;
using rules::cheats::CheatState;
using rules::triggers::Ending;
using rules::triggers::PendingDialog;
using rules::triggers::TriggerState;

// The error of reading `text` as T, empty when it reads.
using testing_support::error_of;

// One input that must be refused. The needle is matched as a substring, so the rest of the message
// can change without breaking the case.
struct Failure {
    const char* text;
    const char* needle;  // a part of the error
};

// T cannot be deduced from the cases, so each caller names the record type.
template <class T>
void expect_failures(std::initializer_list<Failure> cases) {
    for (const Failure& c : cases) {
        // An input that reads gives an empty error, in which a non-empty needle is not found, so
        // wrongly accepted text fails here as well.
        const std::string e = error_of<T>(c.text);
        EXPECT_NE(e.find(c.needle), std::string::npos) << c.text << " gave: " << e;
    }
}

TEST(CheatStateRecord, ReadsObjectAndArrayForms) {
    const CheatState expected{.used = true, .god = false, .speed = 1};
    // The second object changes the key order and holds the unknown key x twice: unknown keys are
    // skipped and may repeat, while a repeated known key is an error. The first array stops after
    // the three required fields, and noclip, peace and routes take their defaults.
    for (const char* text : {R"({"used": true, "god": false, "speed": 1})",
                             R"({"speed":1,"god":false,"used":true,"x":[1,{}],"x":2})",
                             "[true, false, 1]", "[true,false,1,false,false,false]"}) {
        auto r = record::from_text<CheatState>(text);
        // The result is dereferenced next, so a failed read has to end the test here.
        ASSERT_TRUE(r) << text << ": " << record::message(r.error());
        EXPECT_EQ(*r, expected) << text;
    }
}

TEST(CheatStateRecord, WritesEveryKeyInOrderAndReadsBack) {
    // One flag is false to show that false values are written too, not left out.
    const CheatState all{
        .used = true, .god = true, .speed = 20, .noclip = true, .peace = false, .routes = true};
    const std::string text = record::to_text(all);
    EXPECT_EQ(text,
              R"({"used":true,"god":true,"speed":20,"noclip":true,"peace":false,"routes":true})");
    EXPECT_EQ(record::from_text<CheatState>(text).value(), all);
    // Going through to_value loses the field order: the keys come out alphabetically, god first,
    // where the direct text starts with used.
    EXPECT_EQ(record::to_text(record::to_value(all)),
              R"({"god":true,"noclip":true,"peace":false,"routes":true,"speed":20,"used":true})");
}

TEST(CheatStateRecord, Errors) {
    // A wrong kind of number and a number out of range give different errors: 1.0 is an invalid
    // type although it is whole, while -1 and 4294967296, one above the 32-bit maximum, are
    // invalid values. Two array elements are too few for the three required fields, and a seventh
    // is trailing.
    expect_failures<CheatState>({
        {R"({"speed": 1})", "missing field `used`"},
        {R"({"used": true, "speed": 1})", "missing field `god`"},
        {"[true, false]", "struct CheatState with 6 elements"},
        {"[true, false, 1, false, false, false, true]", "trailing"},
        {R"({"used": true, "god": false, "speed": 1.0})", "invalid type"},
        {R"({"used": true, "god": false, "speed": -1})", "invalid value"},
        {R"({"used": true, "god": false, "speed": 4294967296})", "invalid value"},
        {R"({"used": true, "god": false, "god": false, "speed": 1})", "duplicate field `god`"},
        {R"({"used": 1, "god": false, "speed": 1})", "invalid type"},
        {"null", "struct CheatState"},
        {"", "EOF"},
    });
}

TEST(AiStatsRecord, MissingCountersAreZero) {
    struct Case {
        const char* text;
        AiStats expected;
    };
    // Key names are case-sensitive, so Battles is an unknown key and battles stays 3. Arrays fill
    // the fields in order: [1, 2] sets battles and captures and leaves the other four at zero.
    for (const Case& c : {
             Case{"{}", {}},
             Case{"[]", {}},
             Case{R"({"battles": 3, "Battles": 9})", {.battles = 3}},
             Case{"[1, 2]", {.battles = 1, .captures = 2}},
             Case{R"({"paths": 4294967295, "hired": 7})", {.hired = 7, .paths = 4294967295u}},
         }) {
        auto r = record::from_text<AiStats>(c.text);
        ASSERT_TRUE(r) << c.text << ": " << record::message(r.error());
        EXPECT_EQ(*r, c.expected) << c.text;
    }
    // Six different values, so that two swapped fields would show in the text.
    const AiStats s{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(record::to_text(s),
              R"({"battles":1,"captures":2,"respawns":3,"hired":4,"bought":5,"paths":6})");
    EXPECT_EQ(record::from_text<AiStats>(record::to_text(s)).value(), s);
    expect_failures<AiStats>({
        {R"({"paths": -1})", "invalid value"},
        {R"({"paths": 1, "paths": 1})", "duplicate field `paths`"},
        {"[1,2,3,4,5,6,7]", "trailing"},
        {R"("x")", "struct AiStats"},
    });
}

// Names and numbers go in unsorted, zeta before alpha and 9 before 3, so the sorted text expected
// below cannot come from insertion order.
TriggerState busy_state() {
    TriggerState t;
    t.vars["zeta"] = {std::int64_t{-5}};
    t.vars["alpha"] = {true};
    t.fired = {"t2", "t1"};
    t.rng = 77;
    t.dialogs = {PendingDialog{"intro", {"yes", "no"}}};
    t.spawned = {9, 3};
    t.ended = Ending::Defeat;
    return t;
}

TEST(TriggerStateRecord, WritesSortedMapsAndSetsAndReadsBack) {
    const TriggerState t = busy_state();
    const std::string text = record::to_text(t);
    EXPECT_EQ(text,
              R"({"vars":{"alpha":{"Bool":true},"zeta":{"Int":-5}},"fired":["t1","t2"],"rng":77,)"
              R"("dialogs":[{"id":"intro","choices":["yes","no"]}],"spawned":[3,9],)"
              R"("ended":"Defeat"})");
    auto back = record::from_text<TriggerState>(text);
    ASSERT_TRUE(back) << record::message(back.error());
    EXPECT_EQ(*back, t);
    EXPECT_EQ(record::to_text(*back), text);
    EXPECT_FALSE(t.saved_empty());
}

TEST(TriggerStateRecord, ReadsWithDefaultsAndLeavesUnsavedPartsEmpty) {
    struct Case {
        const char* text;
        TriggerState expected;
    };
    TriggerState victory;
    victory.ended = Ending::Victory;
    TriggerState one_fired;
    one_fired.fired = {"a"};
    TriggerState later_var;
    later_var.vars["v"] = {std::int64_t{2}};
    // An ending reads from its bare name or from an object with a null payload, and null means no
    // ending. Repeats inside the containers are accepted: the second "a" collapses into the set,
    // and the later value of v, 2, wins over 1.
    for (const Case& c : {
             Case{"{}", {}},
             Case{"[]", {}},
             Case{R"({"ended": "Victory"})", victory},
             Case{R"({"ended": {"Victory": null}})", victory},
             Case{R"({"ended": null, "rng": 0})", {}},
             Case{R"({"fired": ["a", "a"]})", one_fired},
             Case{R"({"vars": {"v": {"Int": 1}, "v": {"Int": 2}}})", later_var},
         }) {
        auto r = record::from_text<TriggerState>(c.text);
        ASSERT_TRUE(r) << c.text << ": " << record::message(r.error());
        EXPECT_EQ(*r, c.expected) << c.text;
        EXPECT_TRUE(r->arrivals.empty() && r->lost_buildings.empty() && !r->trace) << c.text;
    }
    EXPECT_TRUE(TriggerState{}.saved_empty());
    TriggerState only_unsaved;
    // Buildings lost are not part of the written text, so they do not count against saved_empty.
    only_unsaved.lost_buildings = {4};
    EXPECT_TRUE(only_unsaved.saved_empty());
}

TEST(TriggerStateRecord, Errors) {
    // Each variable is an object with exactly one key, Int or Bool, that names its type; a bare
    // "Int" lacks its value and two keys are ambiguous. Spawned numbers end at 255, so 256 is
    // refused. Repeating vars itself is an error, unlike repeating a name within it.
    expect_failures<TriggerState>({
        {R"({"ended": "victory"})", "unknown variant `victory`"},
        {R"({"spawned": [256]})", "invalid value"},
        {R"({"vars": {}, "vars": {}})", "duplicate field `vars`"},
        {R"({"vars": {"v": "Int"}})", "invalid type: unit variant, expected newtype variant"},
        {R"({"vars": {"v": 1}})", "invalid type: integer `1`, expected variant identifier"},
        {R"({"vars": {"v": "Float"}})", "unknown variant `Float`, expected one of `Int`, `Bool`"},
        {R"({"vars": {"v": {"Float": 1}}})", "unknown variant `Float`"},
        {R"({"vars": {"v": {"Int": 1, "Bool": true}}})", "single key"},
        {R"({"vars": {"v": {"Int": true}}})", "invalid type"},
        {R"({"dialogs": [{"id": "a"}]})", "missing field `choices`"},
        {R"({"dialogs": [{"choices": []}]})", "missing field `id`"},
        {R"({"rng": 4294967296})", "invalid value"},
        {"7", "struct TriggerState"},
    });
}

}  // namespace
