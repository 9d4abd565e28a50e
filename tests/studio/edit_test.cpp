// Map entry locators, labels, spans, the entry lookup and the value helpers.
#include "studio/edit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pack/map/map.h"

namespace {
namespace edit_test {

using namespace studio::edit;
namespace st = studio::toml;

// Merely a label carried into the locators; the functions here get the text itself and no such
// file is opened.
const std::string FILE_PATH = "maps/m1/map.toml";

// `index` counts from 0 within one kind, so a hero behind three armies still has index 0.
Locator loc(Kind kind, std::optional<std::string> id, std::size_t index) {
    return Locator{FILE_PATH, kind, std::move(id), index};
}

// A failure and a text without entries both give an empty list; the recorded failure is what tells
// them apart.
std::vector<Span> spans_ok(std::string_view text) {
    auto list = spans(FILE_PATH, text);
    EXPECT_TRUE(list) << (list ? "" : list.error());
    return list ? *list : std::vector<Span>{};
}

// `end` is exclusive. The result is a view into `text`, which must outlive it.
std::string_view slice(std::string_view text, const Span& s) {
    return text.substr(s.start, s.end - s.start);
}

// Small map files covering the span rule's cases.
const std::vector<std::string> FIXTURES = {
    "",
    "title = \"t\"\n[victory]\nkind = \"defeat_all\"\n",
    "[[army]]\nid = \"a\"\n\n[[army]]\nid = \"b\"\n\n[[army]]\nid = \"c\"\n\n[hero]\ncell = [1, "
    "2]\n",
    "[[army]]\nid = \"guards\"\ncell = [1, 1]\n[[army]]\nid = 7\ncell = [2, 2]\n",
    "[[army]]\nid = \"a\"\ncell = [1, 1]\n[[army.troops]]\nunit = \"x\"\ncount = 3 # "
    "c\n\n[[army]]\nid = \"b\"\n",
    "# about the point\n[[point]]\nid = \"p\"\ncell = [3, 4] # where\n# after\n\n[[object]]\ncell "
    "= [0, 0]\n",
    "hero = { cell = [1, 1] }\n[[object]]\nkind = \"tree\"\ncell = [1, 2]\n",
    "[[hero]]\ncell = [1, 1]\n[[hero]]\ncell = [2, 2]\n",
    "[hero]\ncell = [1, 1]\n[hero.ext]\nx = 1\n\n[[building]]\nid = \"castle\"\ncell = [\n  4,\n  "
    "5,\n]\n",
    "[[army]]\r\nid = \"c\"\r\ncell = [1, 1]\r\n\r\n[[point]]\r\ncell = [2, 2]\r\n",
};

TEST(StudioEdit, SpanOrderAndLocators) {
    EXPECT_TRUE(spans_ok(FIXTURES[0]).empty());
    // A title and a `[victory]` table are not entries of the map, so they have no spans.
    EXPECT_TRUE(spans_ok(FIXTURES[1]).empty());

    // The hero is looked up first but listed in file order.
    const auto three = spans_ok(FIXTURES[2]);
    ASSERT_EQ(three.size(), 4u);
    EXPECT_EQ(three[0].locator, loc(Kind::Army, "a", 0));
    EXPECT_EQ(three[2].locator, loc(Kind::Army, "c", 2));
    EXPECT_EQ(three[3].locator, loc(Kind::Hero, std::nullopt, 0));
    // The slice ends at the closing bracket, without the line end behind it.
    EXPECT_EQ(slice(FIXTURES[2], three[3]), "[hero]\ncell = [1, 2]");

    // A string id names the entry; any other id leaves it to its index.
    const auto two = spans_ok(FIXTURES[3]);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].locator, loc(Kind::Army, "guards", 0));
    EXPECT_EQ(two[1].locator, loc(Kind::Army, std::nullopt, 1));
    EXPECT_EQ(two[0].locator.name(), "army guards");
    // Names count from 1: the army at index 1 whose id is the integer 7 is shown as `#2`.
    EXPECT_EQ(two[1].locator.name(), "army #2");
}

TEST(StudioEdit, SpanCoverage) {
    // A child array of tables belongs to its army, up to its last value.
    const auto nested = spans_ok(FIXTURES[4]);
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(slice(FIXTURES[4], nested[0]),
              "[[army]]\nid = \"a\"\ncell = [1, 1]\n[[army.troops]]\nunit = \"x\"\ncount = 3");

    // Comments above the header and behind the last value are gaps.
    const auto point = spans_ok(FIXTURES[5]);
    ASSERT_EQ(point.size(), 2u);
    EXPECT_EQ(slice(FIXTURES[5], point[0]), "[[point]]\nid = \"p\"\ncell = [3, 4]");

    // An inline hero has no span; a hero array lists its tables by index.
    const auto inline_hero = spans_ok(FIXTURES[6]);
    ASSERT_EQ(inline_hero.size(), 1u);
    EXPECT_EQ(inline_hero[0].locator.kind, Kind::Object);
    const auto heroes = spans_ok(FIXTURES[7]);
    ASSERT_EQ(heroes.size(), 2u);
    EXPECT_EQ(heroes[1].locator, loc(Kind::Hero, std::nullopt, 1));
    auto doc = st::Document::parse(FIXTURES[7]);
    ASSERT_TRUE(doc);
    // The spans list a hero array, but the lookup wants a single `[hero]` table and treats the
    // array as if there were none.
    const auto hero = table_ref(doc->root(), loc(Kind::Hero, std::nullopt, 0));
    ASSERT_FALSE(hero);
    EXPECT_EQ(hero.error(), "the map has no [hero] table");

    // A sub-table of the hero and a multi-line value.
    const auto sub = spans_ok(FIXTURES[8]);
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(slice(FIXTURES[8], sub[0]), "[hero]\ncell = [1, 1]\n[hero.ext]\nx = 1");
    // The closing bracket on its own line is still part of the value, so the span runs to it and
    // not to the last number.
    EXPECT_EQ(slice(FIXTURES[8], sub[1]), "[[building]]\nid = \"castle\"\ncell = [\n  4,\n  5,\n]");
}

TEST(StudioEdit, AParseErrorNamesItsLine) {
    const auto r = spans(FILE_PATH, "[hero]\ncell = [1, 1]\ngold = \n");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("line 3: ")) << r.error();
    EXPECT_GT(r.error().size(), std::string("line 3: ").size());
    EXPECT_FALSE(spans_of_one(FILE_PATH, "[hero]\ngold = \n"));
}

// Every span's slice, parsed alone, gives back that one entry.
TEST(StudioEdit, EverySliceReadsBackAsItsEntry) {
    for (const std::string& text : FIXTURES) {
        for (const Span& s : spans_ok(text)) {
            // The index is left out of the comparison: alone in its slice an entry is the first of
            // its kind, while army `c` has index 2 in its file. A start of 0 and an end equal to
            // the slice's length show that nothing was cut off or added.
            const auto one = spans_of_one(FILE_PATH, slice(text, s));
            ASSERT_TRUE(one) << slice(text, s);
            EXPECT_EQ(one->locator.kind, s.locator.kind);
            EXPECT_EQ(one->locator.id, s.locator.id);
            EXPECT_EQ(one->start, 0u);
            EXPECT_EQ(one->end, s.end - s.start);
        }
    }
    // Exactly one entry is wanted; two are refused just as none is.
    EXPECT_FALSE(spans_of_one(FILE_PATH, FIXTURES[3])) << "two entries";
    EXPECT_FALSE(spans_of_one(FILE_PATH, FIXTURES[1])) << "no entry";
}

TEST(StudioEdit, MatchingAndNames) {
    // When the locator has an id, the id and the kind decide and the index is ignored: 5 matches
    // 0. An entry without an id does not match, even at the same index.
    const Locator by_id = loc(Kind::Army, "guards", 5);
    EXPECT_TRUE(by_id.matches(loc(Kind::Army, "guards", 0)));
    EXPECT_FALSE(by_id.matches(loc(Kind::Army, std::nullopt, 5)));
    EXPECT_FALSE(by_id.matches(loc(Kind::Building, "guards", 0)));
    const Locator by_index = loc(Kind::Point, std::nullopt, 2);
    // Without an id the kind and the index decide. Neither the file nor the other side's id is
    // compared, so it matters which of the two locators is asked.
    EXPECT_TRUE(by_index.matches(Locator{"elsewhere.toml", Kind::Point, "p", 2}));
    EXPECT_FALSE(by_index.matches(loc(Kind::Point, std::nullopt, 1)));
    EXPECT_EQ(by_index.name(), "point #3");
    // A hero is named without id or number, whatever its locator holds.
    EXPECT_EQ(loc(Kind::Hero, "h", 4).name(), "hero");
}

TEST(StudioEdit, Labels) {
    const Locator guards = loc(Kind::Army, "guards", 0);
    // Labels use the locator's name, so an unnamed point at index 0 reads `point #1`. `Add` is
    // different: it uses the id alone and does not fall back to the index, so without an id the
    // label ends after the kind and a blank.
    const std::vector<std::pair<Edit, std::string>> cases = {
        {Move{guards, 3, 4}, "move army guards"},
        {Set{guards, "gold", st::Value::of_integer(1)}, "set gold of army guards"},
        {SetList{guards, "troops", {}}, "set troops of army guards"},
        {Remove{loc(Kind::Point, std::nullopt, 0), "radius"}, "remove radius from point #1"},
        {Add{guards, "[[army]]\n"}, "add army guards"},
        {Add{loc(Kind::Army, std::nullopt, 9), "[[army]]\n"}, "add army "},
        {Delete{loc(Kind::Hero, std::nullopt, 0)}, "delete hero"},
    };
    for (const auto& [edit, label] : cases) EXPECT_EQ(edit.label(), label);
    std::vector<Edit> list;
    for (const auto& c : cases) list.push_back(c.first);
    // One of the seven edits deletes an entry. `Remove` takes away a single key and is not
    // counted.
    const auto deletes = deletes_of(list);
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].kind, Kind::Hero);
}

TEST(StudioEdit, EntryLookupErrors) {
    // The hero is a number instead of a table, and the second army's integer id leaves it
    // reachable by index only.
    auto doc = st::Document::parse("hero = 3\n[[army]]\nid = \"a\"\n[[army]]\nid = 2\n");
    ASSERT_TRUE(doc);
    st::Table& root = doc->root();
    // The two lookups word this differently: `table_mut` says that the key holds something else,
    // `table_ref` just reports no table.
    EXPECT_EQ(table_mut(root, loc(Kind::Hero, std::nullopt, 0)).error(), "[hero] is not a table");
    EXPECT_EQ(table_ref(root, loc(Kind::Hero, std::nullopt, 0)).error(),
              "the map has no [hero] table");
    EXPECT_EQ(table_ref(root, loc(Kind::Point, std::nullopt, 0)).error(),
              "the map has no [[point]] entries");
    // Index 0 exists, but a locator with an id does not fall back to its index.
    EXPECT_EQ(table_mut(root, loc(Kind::Army, "b", 0)).error(), "no [[army]] with id \"b\"");
    EXPECT_EQ(table_ref(root, loc(Kind::Army, std::nullopt, 2)).error(), "no [[army]] entry 3");
    // The reverse case: index 7 is out of range, but the id is found and that is enough.
    EXPECT_TRUE(table_ref(root, loc(Kind::Army, "a", 7)));
    const auto second = table_mut(root, loc(Kind::Army, std::nullopt, 1));
    ASSERT_TRUE(second);
    // Reading the id back proves that index 1 led to the second army.
    EXPECT_EQ((*second)->get("id")->kv.value.integer, 2);
    auto empty = st::Document::parse("");
    // A missing hero is an error for `table_mut` too; it does not create the table.
    EXPECT_EQ(table_mut(empty->root(), loc(Kind::Hero, std::nullopt, 0)).error(),
              "the map has no [hero] table");
}

TEST(StudioEdit, ValueBuilders) {
    EXPECT_EQ(cell_value(3, 7).text(), "[3, 7]");
    std::vector<st::Value> two = {st::Value::of_integer(1), st::Value::of_string("x")};
    EXPECT_EQ(array_value(two, false).text(), "[1, \"x\"]");
    // The flag puts each value on a line of its own, indented by four blanks and followed by a
    // comma, the last one included. An empty list stays `[]` even then.
    EXPECT_EQ(array_value(two, true).text(), "[\n    1,\n    \"x\",\n]");
    EXPECT_EQ(array_value({}, true).text(), "[]");
}

TEST(StudioEdit, PutKeepsTheOldDecoration) {
    auto doc =
        st::Document::parse("[[army]]\ngold   =  100  # reward\ntroops = 1\n[[army.sub]]\nx = 1\n");
    ASSERT_TRUE(doc);
    // A reference into the document, so the changes made through it show up in `render`.
    st::Table& army = doc->root().get("army")->array.tables[0];
    // Only the number changes: the uneven blanks around `=` and the comment stay.
    put(army, "gold", st::Value::of_integer(250));
    put(army, "name", st::Value::of_string("n"));
    put(army, "sub", st::Value::of_integer(5));
    // The replaced sub-table takes its key's place, before the new key.
    EXPECT_EQ(doc->render(),
              "[[army]]\ngold   =  250  # reward\ntroops = 1\nsub = 5\nname = \"n\"\n");
}

TEST(StudioEdit, LineEndsFollowTheFile) {
    const std::string mixed = "a\r\nb\n";
    // The first text decides and the second is rewritten. One CR LF in the first turns both line
    // ends of the mixed text into CR LF; with plain LF both become LF.
    EXPECT_EQ(with_eol("x = 1\r\ny = 2", mixed), "a\r\nb\r\n");
    EXPECT_EQ(with_eol("x = 1\ny = 2\n", mixed), "a\nb\n");
    // An empty text has no line end to follow, so LF is used.
    EXPECT_EQ(with_eol("", "a\r\n"), "a\n");
    EXPECT_EQ(with_eol("lone\r", "a\n"), "a\n") << "a CR alone does not make a CR LF file";
}

// The studio edits a subset of what the map reader declares for each entry.
TEST(StudioEdit, KnownKeysAreKeysTheMapReaderDeclares) {
    // Checked in one direction: a key the reader declares but the studio does not offer is no
    // failure.
    for (const Kind kind : KINDS) {
        const auto declared = pack::map::entry_keys(table_name(kind));
        ASSERT_FALSE(declared.empty()) << table_name(kind);
        for (const std::string_view key : known_keys(kind))
            EXPECT_NE(std::find(declared.begin(), declared.end(), key), declared.end())
                << table_name(kind) << "." << key;
    }
    EXPECT_EQ(known_keys(Kind::Object).size(), 3u);
    // Position matters here: `recruit` has to stay the eleventh key.
    EXPECT_EQ(known_keys(Kind::Building)[10], "recruit");
}

}  // namespace edit_test
}  // namespace
