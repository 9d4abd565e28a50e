/*
 * Pins the JSON form of game events, which is what a saved or recorded event has to keep. Each
 * event is an object with a single key naming its variant, and the tests read texts into an Event,
 * write them back and compare. Reading is looser than writing: it takes record fields in another
 * order or as a plain array and skips unknown ones, while the direct writer keeps one fixed order
 * and the value tree sorts its keys. Refusals are checked by a part of the message, and optional
 * foes, debug texts and copies follow at the end.
 */
#include "rules/game/events.h"

#include "record/record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rules::game {
namespace {

// "(read: <text written back>)" or the reader's error message.
template <class T>
std::string read_back(const std::string& json) {
    // Success and failure both come back as text, so a failed comparison shows the reader's own
    // message instead of a bare false.
    auto v = record::from_text<T>(json);
    if (!v) return record::message(v.error());
    return "(read: " + record::to_text(*v) + ")";
}

// The comparison is on exact text, so field order and the lack of spaces count as well as the
// values. Renaming or reordering a field breaks it.
TEST(Events, ExamplesReadBackAndWriteTheSameText) {
    const char* texts[] = {
        R"({"Arrived":12})",
        R"({"Encounter":3})",
        R"({"Met":0})",
        R"({"Captured":7})",
        R"({"NewDay":{"day":12,"income":40,"wages":55,"mana_wages":0,"unpaid":2,)"
        R"("deserted":[17,17],"gold":10,"mana_total":3}})",
        R"({"Script":{"Fired":{"event":4,"message":true}}})",
        R"({"Script":"LoopGuard"})",
        R"({"Script":{"QuestCompleted":{"quest":2,"by":9}}})",
        R"({"Battle":{"text":"Orcs beat the guards","tile":[-3,8],"at":2880}})",
        R"({"LevelUp":[0,3]})",
        R"({"Tribute":{"at":4,"paid":{"Gold":150},"mana":0}})",
        R"({"Tribute":{"at":4,"paid":{"Gold":-5},"mana":0}})",
        R"({"Tribute":{"at":1,"paid":{"Item":90},"mana":6}})",
        R"({"SpellCast":{"spell":7,"target":"Own","outcome":"Interrupted"}})",
        R"({"SpellCast":{"spell":7,"target":{"Army":2},)"
        R"("outcome":{"Done":{"hits":-12,"killed":3,"destroyed":true}}}})",
        R"({"EventSpell":{"spell":30}})",
        R"({"Package":{"id":"intro","choices":["Yes","No"]}})",
    };
    for (const std::string text : texts) {
        EXPECT_EQ(read_back<Event>(text), "(read: " + text + ")") << text;
    }
}

TEST(Events, ReadValues) {
    EXPECT_EQ(*record::from_text<Event>(R"({"Captured":7})"), Event{Captured{7}});
    EXPECT_EQ(*record::from_text<Event>(R"({"LevelUp":[2,5]})"), Event{(LevelUp{2, 5})});
    // The keys stand in another order than the fields, yet each value reaches its own: at is 9,
    // the payment is item 3 and mana is 1.
    EXPECT_EQ(*record::from_text<Event>(R"({"Tribute":{"mana":1,"paid":{"Item":3},"at":9}})"),
              Event{(Tributed{9, Item{3}, 1})});
    // A record may also come as an array, matched by position in the order the writer uses: day
    // 12, income 40, wages 55, mana_wages 0, unpaid 2, then the deserters, gold 10 and mana_total
    // 3.
    const auto report = record::from_text<Event>(R"({"NewDay":[12,40,55,0,2,[17,17],10,3]})");
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(std::get<DayReport>(*report), (DayReport{12, 40, 55, 0, 2, {17, 17}, 10, 3}));
}

TEST(Events, RefusedForms) {
    // Only the kind of error and its key are pinned: the message's position
    // belongs to the reader.
    struct Case {
        const char* json;
        const char* contains;
    };
    // Arrays must fit exactly: one value too few is reported as an invalid length, one too many as
    // trailing characters. Numbers must fit their field, so -1 is refused for Arrived and
    // 2147483648, one past the int32 maximum, for LevelUp. A repeated or missing field is an
    // error, not a default.
    const Case cases[] = {
        {R"("Arrived")", "invalid type"},
        {R"({"Arrived":1,"Met":2})", "single key"},
        {R"({"LevelUp":[0]})", "invalid length 1"},
        {R"({"LevelUp":[0,1,2]})", "trailing characters"},
        {R"({"Arrive":1})",
         "unknown variant `Arrive`, expected one of `Arrived`, `Encounter`, "
         "`Met`, `Captured`, `NewDay`, `Script`, `Battle`, `LevelUp`, "
         "`Tribute`, `SpellCast`, `EventSpell`, `Package`"},
        {R"({"NewDay":{"day":12,"income":40,"wages":55,"mana_wages":0,"deserted":[],"gold":1,)"
         R"("mana_total":3}})",
         "missing field `unpaid`"},
        {R"({"NewDay":{"day":1,"day":2,"income":40,"wages":55,"mana_wages":0,"unpaid":0,)"
         R"("deserted":[],"gold":1,"mana_total":3}})",
         "duplicate field `day`"},
        {R"({"NewDay":[12,40,55,0,2,[17,17],10]})", "invalid length 7"},
        {R"({"Tribute":{"at":4,"paid":"Gold","mana":0}})", "invalid type"},
        {R"({"Tribute":[4,{"Gold":1}]})", "invalid length 2"},
        {R"({"Arrived":-1})", "invalid value"},
        {R"({"LevelUp":[0,2147483648]})", "invalid value"},
        {R"({"Battle":{"text":"x","tile":[1,2]}})", "missing field `at`"},
        {R"({"Package":{"id":"x"}})", "missing field `choices`"},
        {R"({"Script":{"Nope":1}})", "unknown variant `Nope`"},
        {R"({"EventSpell":{"spell":1.5}})", "invalid type"},
    };
    for (const auto& c : cases) {
        const auto v = record::from_text<Event>(c.json);
        // ASSERT rather than EXPECT, since the next line reads the error, which exists only when
        // reading failed.
        ASSERT_FALSE(v.has_value()) << c.json;
        EXPECT_NE(record::message(v.error()).find(c.contains), std::string::npos)
            << c.json << " gave " << record::message(v.error());
    }
}

// An unknown field is skipped with its whole nested value and is gone when the event is written
// back. Unknown variant names, in contrast, are refused.
TEST(Events, UnknownKeysOfRecordsAreDropped) {
    EXPECT_EQ(read_back<Event>(R"({"NewDay":{"day":12,"note":{"a":[1]},"income":40,"wages":55,)"
                               R"("mana_wages":0,"unpaid":2,"deserted":[],"gold":10,)"
                               R"("mana_total":3}})"),
              R"((read: {"NewDay":{"day":12,"income":40,"wages":55,"mana_wages":0,"unpaid":2,)"
              R"("deserted":[],"gold":10,"mana_total":3}}))");
}

TEST(Events, ValueTreeSortsKeysByBytes) {
    // The direct text would start with day, income, wages. The tree orders by bytes instead, so
    // day comes before deserted because 'a' is less than 'e', and the record inside the variant is
    // sorted too.
    const Event e = DayReport{12, 40, 55, 0, 2, {17, 17}, 10, 3};
    EXPECT_EQ(record::to_text(record::to_value(e)),
              R"({"NewDay":{"day":12,"deserted":[17,17],"gold":10,"income":40,"mana_total":3,)"
              R"("mana_wages":0,"unpaid":2,"wages":55}})");
    const Event t = Tributed{4, Gold{150}, 0};
    EXPECT_EQ(record::to_text(record::to_value(t)),
              R"({"Tribute":{"at":4,"mana":0,"paid":{"Gold":150}}})");
    // The tree reads back to the same event.
    EXPECT_EQ(*record::from_value<Event>(record::to_value(e)), e);
}

// An empty optional is null in both directions. Index 0 is a real foe and must not be confused
// with none.
TEST(Foes, OptionalFoeForms) {
    using Maybe = std::optional<Foe>;
    EXPECT_EQ(*record::from_text<Maybe>("null"), Maybe{});
    EXPECT_EQ(*record::from_text<Maybe>(R"({"Army":3})"), Maybe{Army{3}});
    EXPECT_EQ(*record::from_text<Maybe>(R"({"Garrison":0})"), Maybe{Garrison{0}});
    EXPECT_EQ(record::to_text(Maybe{Garrison{5}}), R"({"Garrison":5})");
    EXPECT_EQ(record::to_text(Maybe{}), "null");
    // A variant name alone is refused, because the foe's index is missing.
    EXPECT_FALSE(record::from_text<Maybe>(R"("Army")").has_value());
    EXPECT_FALSE(record::from_text<Maybe>(R"({"Fort":1})").has_value());
}

TEST(Tributes, DebugText) {
    EXPECT_EQ(debug(Tribute{Gold{150}}), "Gold(150)");
    EXPECT_EQ(debug(Tribute{Gold{-5}}), "Gold(-5)");
    EXPECT_EQ(debug(Tribute{Item{12}}), "Item(12)");
}

TEST(Events, CopiesAreDeep) {
    Event a = triggers::PendingDialog{"d", {"one", "two"}};
    Event b = a;
    // Growing the list in the copy must leave two choices in the first event, and the two then
    // compare unequal.
    std::get<triggers::PendingDialog>(b).choices.push_back("three");
    EXPECT_EQ(std::get<triggers::PendingDialog>(a).choices.size(), 2u);
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace rules::game
