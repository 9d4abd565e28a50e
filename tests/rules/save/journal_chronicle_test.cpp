/*
 * Checks the saved form of the journal and of the chronicle: the exact JSON text when written, the
 * defaults for keys left out and the error for bad input. Values go two ways, straight to text and
 * through a value tree, and both have to give the same value back, though the two may order map
 * keys differently. The chronicle's entry kinds are variants, each written under its own name.
 */
#include <gtest/gtest.h>

#include "support/record_support.h"

#include <string>
#include <string_view>

#include "record/record.h"
#include "rules/events/chronicle.h"
#include "rules/events/journal.h"

namespace {

namespace ch = rules::chronicle;
namespace jn = rules::journal;

using testing_support::error_of;

using testing_support::read_ok;

// Text written, read back and written again is the same, in both forms.
template <class T>
void expect_round_trip(const T& v) {
    const std::string text = record::to_text(v);
    const T back = read_ok<T>(text);
    EXPECT_EQ(back, v) << text;
    EXPECT_EQ(record::to_text(back), text);
    auto from_tree = record::from_value<T>(record::to_value(v));
    // Stops here on a failed read, since the comparison below dereferences the result.
    ASSERT_TRUE(from_tree) << record::message(from_tree.error());
    EXPECT_EQ(*from_tree, v);
}

// An entry with no story leaves the key out altogether, while the second entry writes it between
// event and chapter. Cyrillic letters are written as they are; newlines and quotes are escaped.
TEST(JournalRecord, StoryKeyOnlyWhenPresent) {
    jn::History h;
    h.chapter = 1;
    h.titles = {"", "Второй"};
    h.entries.push_back({jn::EntryKind::Rumour, 12, std::nullopt, 0, 1440, "T", "x\n\"y\""});
    h.entries.push_back({jn::EntryKind::Completed, 0, "q1", 1, 7, "", ""});
    EXPECT_EQ(record::to_text(h),
              R"({"entries":[{"kind":"Rumour","event":12,"chapter":0,"minutes":1440,"title":"T",)"
              R"("text":"x\n\"y\""},{"kind":"Completed","event":0,"story":"q1","chapter":1,)"
              R"("minutes":7,"title":"","text":""}],"chapter":1,"titles":["","Второй"]})");
    expect_round_trip(h);
}

TEST(JournalRecord, ReadingDefaultsAndErrors) {
    // The keys are out of order, story is null and `other` is unknown: order does not matter, null
    // counts as absent and the unknown key is skipped. The history's own chapter and titles are
    // left out and become 0 and empty.
    const auto h = read_ok<jn::History>(
        R"({"entries":[{"text":"b","title":"a","minutes":3,"chapter":2,"event":5,"kind":"Message",)"
        R"("story":null,"other":1}]})");
    EXPECT_EQ(h.chapter, 0u);
    EXPECT_TRUE(h.titles.empty());
    ASSERT_EQ(h.entries.size(), 1u);
    EXPECT_EQ(h.entries[0], (jn::Entry{jn::EntryKind::Message, 5, std::nullopt, 2, 3, "a", "b"}));

    struct Case {
        const char* text;
        const char* needle;
    };
    // Complete but for text, which has no default even though it may be an empty string.
    const char* entry_without =
        R"({"entries":[{"kind":"Quest","event":1,"chapter":0,"minutes":0,"title":""}]})";
    // 65536 is one past the largest unsigned 16-bit number. A key given twice is refused; neither
    // value wins silently.
    for (
        const Case& c : {
            Case{R"({"chapter": 1})", "missing field `entries`"},
            Case{entry_without, "missing field `text`"},
            Case{
                R"({"entries":[{"kind":"Done","event":1,"chapter":0,"minutes":0,"title":"","text":""}]})",
                "unknown variant `Done`"},
            Case{R"({"entries":[],"titles":[],"titles":[]})", "duplicate field `titles`"},
            Case{
                R"({"entries":[{"kind":"Quest","event":65536,"chapter":0,"minutes":0,"title":"","text":""}]})",
                "invalid value"},
        }) {
        EXPECT_NE(error_of<jn::History>(c.text).find(c.needle), std::string::npos)
            << c.text << " gave: " << error_of<jn::History>(c.text);
    }
}

// An empty answer or foe is written as null, but an unset after_pay is left out, and a value of 0
// is still written, so zero and unset stay apart. A variant with one field still names it, as in
// {"location":7}, and one without fields is a bare string.
TEST(ChronicleRecord, EveryEntryKindWritesItsForm) {
    struct Case {
        ch::EntryKind kind;
        const char* text;
    };
    // The index picks the alternative of TextRef by its position, 0 for an event number and 2 for
    // plain text, so reordering the alternatives would change what these cases build.
    const Case cases[] = {
        {ch::Text{ch::TextRef{std::in_place_index<0>, 4}, std::nullopt},
         R"({"Text":{"text":{"Event":4},"answer":null}})"},
        {ch::Text{ch::CatalogText{"k", {"a", "b"}}, true},
         R"({"Text":{"text":{"Catalog":{"key":"k","args":["a","b"]}},"answer":true}})"},
        {ch::Text{ch::TextRef{std::in_place_index<2>, "done"}, false},
         R"({"Text":{"text":{"Text":"done"},"answer":false}})"},
        {ch::Battle{{-1, 2}, std::nullopt, true, 3, 4},
         R"({"Battle":{"at":[-1,2],"foe":null,"won":true,"own_losses":3,"foe_losses":4}})"},
        {ch::Battle{{0, 0}, ch::ArmyFoe{255}, false, 0, 0},
         R"({"Battle":{"at":[0,0],"foe":{"Army":255},"won":false,"own_losses":0,"foe_losses":0}})"},
        {ch::Battle{{5, 6}, ch::Garrison{300}, true, 1, 0},
         R"({"Battle":{"at":[5,6],"foe":{"Garrison":300},"won":true,"own_losses":1,"foe_losses":0}})"},
        {ch::Captured{7}, R"({"Captured":{"location":7}})"},
        {ch::FirstVisit{8}, R"({"FirstVisit":{"location":8}})"},
        {ch::Hired{10, 3}, R"({"Hired":{"unit":10,"count":3}})"},
        {ch::Dismissed{11, 1}, R"({"Dismissed":{"unit":11,"count":1}})"},
        {ch::Fell{12, 2}, R"({"Fell":{"unit":12,"count":2}})"},
        {ch::LevelUp{-2}, R"({"LevelUp":{"level":-2}})"},
        {ch::SpellLearned{9}, R"({"SpellLearned":{"spell":9}})"},
        {ch::ArtefactFound{13}, R"({"ArtefactFound":{"item":13}})"},
        {ch::ArtefactBought{14}, R"({"ArtefactBought":{"item":14}})"},
        {ch::QuestTaken{15}, R"({"QuestTaken":{"quest":15}})"},
        {ch::QuestDone{16}, R"({"QuestDone":{"quest":16}})"},
        {ch::Noon{-100, 50, 20}, R"({"Noon":{"gold":-100,"income":50,"wages":20}})"},
        {ch::Noon{-100, 50, 20, 0},
         R"({"Noon":{"gold":-100,"income":50,"wages":20,"after_pay":0}})"},
        {ch::EarlierDaysNotRecorded{}, R"("EarlierDaysNotRecorded")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(record::to_text(c.kind), c.text);
        EXPECT_EQ(read_ok<ch::EntryKind>(c.text), c.kind) << c.text;
    }
}

TEST(ChronicleRecord, ChapterFormAndRoundTrip) {
    ch::Chapter c;
    c.title = "Map";
    c.from_minutes = 100;
    // Both entries have minute 150 and must stay in the order they were added.
    c.entries = {{150, ch::Captured{2}}, {150, ch::EarlierDaysNotRecorded{}}};
    c.route = {{1, 1}, {1, 2}};
    // Given as 9, 2, 5 and written as 2, 5, 9: visited comes out ascending. The days below are
    // ordered by number in the direct text, with 10 last.
    c.visited = {9, 2, 5};
    c.walk_days = {{3, 1}, {4, 2}, {10, 5}};
    EXPECT_EQ(record::to_text(c),
              R"({"title":"Map","from_minutes":100,"entries":[{"at_minutes":150,"kind":)"
              R"({"Captured":{"location":2}}},{"at_minutes":150,"kind":"EarlierDaysNotRecorded"}],)"
              R"("route":[[1,1],[1,2]],"visited":[2,5,9],"walk_days":{"3":1,"4":2,"10":5}})");
    // The value tree sorts day keys as bytes.
    const std::string tree = record::to_text(record::to_value(c));
    // Compared as bytes, "10" comes before "3" because the character 1 is less than 3.
    EXPECT_NE(tree.find(R"("walk_days":{"10":5,"3":1,"4":2})"), std::string::npos) << tree;
    // A default chapter stands beside the full one, so the round trip covers empty lists and an
    // empty map too.
    ch::Chronicle chronicle{{c, ch::Chapter{}}};
    expect_round_trip(chronicle);
}

TEST(ChronicleRecord, ReadingDefaultsAndErrors) {
    // An empty object is a complete chronicle with no chapters, while a chapter may leave out
    // visited and walk_days but not route.
    EXPECT_EQ(read_ok<ch::Chronicle>("{}"), ch::Chronicle{});
    const auto chapter =
        read_ok<ch::Chapter>(R"({"title":"","from_minutes":0,"entries":[],"route":[]})");
    EXPECT_TRUE(chapter.visited.empty() && chapter.walk_days.empty());
    // The writer puts null for an empty answer or foe, but a key that is not there at all reads
    // the same way.
    EXPECT_EQ(read_ok<ch::EntryKind>(R"({"Text":{"text":{"Event":1}}})"),
              ch::EntryKind(ch::Text{ch::TextRef{std::in_place_index<0>, 1}, std::nullopt}));
    EXPECT_EQ(read_ok<ch::EntryKind>(
                  R"({"Battle":{"at":[1,1],"won":false,"own_losses":0,"foe_losses":0}})"),
              ch::EntryKind(ch::Battle{{1, 1}, std::nullopt, false, 0, 0}));

    struct Case {
        const char* text;
        const char* needle;
    };
    // Fields may also come as a list by position, so [1] for Fell is reported as too short and not
    // as a wrong type, while a bare 3 for QuestDone is refused although it has a single field. A
    // route point takes two numbers and finds the third left over. Day keys have to be numbers in
    // quotes, and Army 256 is one past the 255 that reads back above.
    for (
        const Case& c : {
            Case{R"({"chapters":[{"title":"","from_minutes":0,"entries":[]}]})",
                 "missing field `route`"},
            Case{
                R"({"chapters":[{"title":"","from_minutes":0,"entries":[{"kind":"EarlierDaysNotRecorded"}],"route":[]}]})",
                "missing field `at_minutes`"},
            Case{
                R"({"chapters":[{"title":"","from_minutes":0,"entries":[{"at_minutes":1,"kind":"Hired"}],"route":[]}]})",
                "invalid type"},
            Case{
                R"({"chapters":[{"title":"","from_minutes":0,"entries":[{"at_minutes":1,"kind":{"Hired":{"unit":1}}}],"route":[]}]})",
                "missing field `count`"},
            Case{
                R"({"chapters":[{"title":"","from_minutes":0,"entries":[{"at_minutes":1,"kind":{"Fell":[1]}}],"route":[]}]})",
                "struct Fell with 2 elements"},
            Case{
                R"({"chapters":[{"title":"","from_minutes":0,"entries":[{"at_minutes":1,"kind":{"QuestDone":3}}],"route":[]}]})",
                "struct QuestDone"},
            Case{
                R"({"chapters":[{"title":"","from_minutes":0,"entries":[{"at_minutes":1,"kind":{"Text":{"text":{"Catalog":{"key":"k"}}}}}],"route":[]}]})",
                "missing field `args`"},
            Case{
                R"({"chapters":[{"title":"","from_minutes":0,"entries":[{"at_minutes":1,"kind":{"Battle":{"at":[1,1],"foe":{"Army":256},"won":true,"own_losses":0,"foe_losses":0}}}],"route":[]}]})",
                "invalid value"},
            Case{R"({"chapters":[{"title":"","from_minutes":0,"entries":[],"route":[[1,2,3]]}]})",
                 "trailing"},
            Case{
                R"({"chapters":[{"title":"","from_minutes":0,"entries":[],"route":[],"walk_days":{"x":1}}]})",
                "number in quotes"},
            Case{R"({"chapters":[],"chapters":[]})", "duplicate field `chapters`"},
        }) {
        const std::string e = error_of<ch::Chronicle>(c.text);
        EXPECT_NE(e.find(c.needle), std::string::npos) << c.text << " gave: " << e;
    }
}

}  // namespace
