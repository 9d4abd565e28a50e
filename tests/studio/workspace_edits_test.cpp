// Map edits through the workspace: the span cache, object rows kept by
// shifts, undo steps, and the stale-text fallback.
#include <gtest/gtest.h>

#include "studio/workspace.h"
#include "support/support.h"

namespace {
namespace workspace_edits_test {

namespace fs = std::filesystem;
using namespace studio;
using edit::Kind;
using edit::Locator;
using studio::toml::Value;

const std::string MAP_PATH = "maps/m1/map.toml";

// Eight entries: the hero, three armies and four objects. The tests rely on the details: only army
// 0 has gold, armies 1 and 2 stand at [2, 2] and [3, 3], and object 2 has no kind and so gives no
// row.
const std::string MAP =
    "title = \"m\"\n\n[hero]\ncell = [1, 1]\n\n"
    "[[army]]\ncell = [1, 1]\ngold = 1\n\n[[army]]\ncell = [2, 2]\n\n[[army]]\ncell = [3, 3]\n\n"
    "[[object]]\nkind = \"tree\"\ncell = [0, 0]\n\n[[object]]\nkind = \"rock\"\ncell = [1, "
    "0]\nsprite = 2\n\n"
    "[[object]]\ncell = [2, 0]\n\n[[object]]\nkind = \"tree\"\ncell = [3, 0]\n";

// The argument replaces only the text of map m1. Map m2 keeps the standard text and serves the
// batch over two files.
struct Fixture {
    testing_support::TempDir tmp;
    Workspace ws;
    explicit Fixture(const std::string& map = MAP) {
        fs::create_directories(tmp / "maps/m1");
        fs::create_directories(tmp / "maps/m2");
        testing_support::write_file(tmp / "package.toml", "id = \"p\"\n");
        testing_support::write_file(tmp / MAP_PATH, map);
        testing_support::write_file(tmp / "maps/m2/map.toml", MAP);
        ws = std::move(*Workspace::open(tmp.path()));
    }
    std::string text() { return *ws.text_of(MAP_PATH); }
};

// Addresses an army by position, counted from 0, as the entries of `MAP` have no ids. Labels count
// from 1, so index 0 reads as army #1.
Locator army(std::size_t index, const std::string& file = MAP_PATH) {
    return Locator{file, Kind::Army, std::nullopt, index};
}

Locator object(std::size_t index) {
    return Locator{MAP_PATH, Kind::Object, std::nullopt, index};
}

// Counts parses around the queries: three on the same text cost one, and the changed text costs
// one more.
TEST(StudioWorkspaceEdits, AQueryOnAnUnchangedTextParsesOnce) {
    Fixture f;
    const std::size_t before = studio::toml::parse_count();
    ASSERT_TRUE(f.ws.spans(MAP_PATH));
    ASSERT_TRUE(f.ws.spans(MAP_PATH));
    EXPECT_EQ(*f.ws.with_spans(MAP_PATH, [](const std::vector<edit::Span>& s) { return s.size(); }),
              8u);
    EXPECT_EQ(studio::toml::parse_count(), before + 1);
    const std::size_t i = *f.ws.open_doc(MAP_PATH);
    // Tells the workspace the text before the typing, so it has to come before the change below.
    f.ws.begin_text_edit(MAP_PATH, f.ws.docs[i].text);
    // Changes the document without going through an edit, so the cache can notice it only by
    // comparing texts.
    f.ws.docs[i].text += "# typed\n";
    ASSERT_TRUE(f.ws.spans(MAP_PATH));
    EXPECT_EQ(studio::toml::parse_count(), before + 2);
    // Byte 1 lies in the title line, which belongs to no entry.
    EXPECT_FALSE(f.ws.locator_at(MAP_PATH, 1)) << "a byte outside every entry";
    EXPECT_EQ(f.ws.locator_at(MAP_PATH, MAP.find("gold")), army(0));
    // The prefix `cannot read ` is 12 characters long.
    EXPECT_EQ(f.ws.spans("maps/none/map.toml").error().substr(0, 12), "cannot read ");
}

// A building or an army is named by its id: an id another entry of its
// kind has is refused and the file stays; its own id, or an id only an
// entry of the other kind has, is taken.
TEST(StudioWorkspaceEdits, AnIdAnotherEntryOfItsKindHasIsRefused) {
    const std::string map =
        "title = \"m\"\n\n[hero]\ncell = [1, 1]\n\n"
        "[[building]]\nid = \"mill\"\n\n[[building]]\nid = \"inn\"\n\n"
        "[[army]]\nid = \"guards\"\n\n[[army]]\nid = \"mill_guard\"\n";
    struct Case {
        Kind kind;
        const char* id;
        const char* to;
        const char* refused;  // or nothing
    };
    for (const Case& c : {
             Case{Kind::Building, "inn", "mill", "a building `mill` already exists"},
             Case{Kind::Army, "mill_guard", "guards", "an army `guards` already exists"},
             Case{Kind::Army, "guards", "guards", nullptr},
             Case{Kind::Army, "mill_guard", "inn", nullptr},
             Case{Kind::Building, "inn", "tavern", nullptr},
         }) {
        SCOPED_TRACE(std::string(c.id) + " to " + c.to);
        // Each case starts from a fresh package, so an accepted id does not carry over into the
        // next case.
        Fixture f(map);
        // The index is 0 although `inn` is the second building. The first case shows that the id
        // decides: building 0 is `mill` itself, and setting its own id would not be refused.
        const auto done =
            f.ws.apply(edit::Set{Locator{MAP_PATH, c.kind, c.id, 0}, "id", Value::of_string(c.to)});
        if (c.refused) {
            ASSERT_FALSE(done);
            EXPECT_EQ(done.error(), c.refused);
            EXPECT_EQ(f.text(), map);
            EXPECT_TRUE(f.ws.history.undo.empty());
        } else {
            EXPECT_TRUE(done) << done.error();
        }
    }
}

TEST(StudioWorkspaceEdits, ASetFollowsTheCacheWithoutRecomputingRows) {
    Fixture f;
    // Held across the edit, so that the later comparison can tell whether the same list is handed
    // out again.
    const auto rows = *f.ws.object_rows(MAP_PATH);
    ASSERT_EQ(rows->size(), 3u) << "the object without a kind gives no row";
    ASSERT_TRUE(f.ws.apply(edit::Set{army(0), "gold", Value::of_integer(7)}));
    const SpanCache& entry = f.ws.span_cache.at(MAP_PATH);
    EXPECT_EQ(entry.text, f.text());
    // The spans shifted by the edit have to equal those of a fresh parse of the new text.
    EXPECT_EQ(entry.spans, *edit::spans(MAP_PATH, f.text()));
    // Taken after the comparison above, whose own parse must not count.
    const std::size_t before = studio::toml::parse_count();
    // Compares the shared pointers, not the rows: an army's gold does not touch the objects, so
    // the list stays as it is.
    EXPECT_EQ(*f.ws.object_rows(MAP_PATH), rows) << "the same share";
    EXPECT_EQ(studio::toml::parse_count(), before);
    ASSERT_EQ(f.ws.history.undo.size(), 1u);
    EXPECT_EQ(f.ws.history.undo[0].label, "set gold of army #1");
    EXPECT_EQ(*f.ws.undo(), "set gold of army #1");
    EXPECT_EQ(f.text(), MAP);
}

// An in-place edit is a step exactly when it changes a byte: the same value
// again leaves none, another of the same length one.
TEST(StudioWorkspaceEdits, InPlaceEditsThatChangeNothingLeaveNoStep) {
    struct Case {
        const char* name;
        edit::Edit edit;
        std::size_t steps;
    };
    // The values start from `MAP`: army 0 has gold 1 and army 1 stands at [2, 2], so the first and
    // third edits write what is already there.
    const Case cases[] = {
        {"the same gold", edit::Set{army(0), "gold", Value::of_integer(1)}, 0},
        {"another gold of one digit", edit::Set{army(0), "gold", Value::of_integer(2)}, 1},
        {"the same cell", edit::Move{army(1), 2, 2}, 0},
        {"another cell", edit::Move{army(1), 2, 3}, 1},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Fills the cache first, so that the edit finds an entry it can splice.
        ASSERT_TRUE(f.ws.spans(MAP_PATH));
        ASSERT_TRUE(f.ws.apply(c.edit)) << c.name;
        EXPECT_EQ(f.ws.history.undo.size(), c.steps) << c.name;
        // The text equals the original exactly when no step is expected.
        EXPECT_EQ(f.text() == MAP, c.steps == 0) << c.name;
        EXPECT_EQ(f.ws.span_cache.at(MAP_PATH).text, f.text()) << c.name << ": spliced in place";
        // With no step there is nothing to undo, and the text has to equal `MAP` already.
        if (c.steps) {
            EXPECT_EQ(*f.ws.undo(), c.edit.label()) << c.name;
        }
        EXPECT_EQ(f.text(), MAP) << c.name;
    }
}

// The cache entry, the undo step and the document each need a text of their own. If they shared
// one, typing into the document would change the other two.
TEST(StudioWorkspaceEdits, ATextChangedInPlaceAfterAnEditIsTheDocumentsOwn) {
    Fixture f;
    ASSERT_TRUE(f.ws.apply(edit::Set{army(0), "gold", Value::of_integer(7)}));
    const std::string edited = f.text();
    // Typed straight into the document: same size, same place.
    std::string& typed = f.ws.docs[*f.ws.open_doc(MAP_PATH)].text;
    // Both strings are 8 characters long, so neither the size nor the position of the text gives
    // the change away.
    typed.replace(typed.find("gold = 7"), 8, "gold = 9");
    EXPECT_EQ(f.ws.span_cache.at(MAP_PATH).text, edited);
    ASSERT_EQ(f.ws.history.undo.size(), 1u);
    EXPECT_EQ(std::get<history::Text>(f.ws.history.undo[0].change.kind).after, edited);
    // This edit has to notice that the cached text is out of date. Had it worked from the cache,
    // the typed `gold = 9` would be lost.
    ASSERT_TRUE(f.ws.apply(edit::Move{army(1), 5, 5}));
    EXPECT_NE(f.text().find("gold = 9"), std::string::npos);
    EXPECT_NE(f.text().find("cell = [5, 5]"), std::string::npos);
    EXPECT_EQ(f.ws.span_cache.at(MAP_PATH).spans, *edit::spans(MAP_PATH, f.text()));
}

TEST(StudioWorkspaceEdits, FieldEditsOfACrLfTextTakeTheFallbackAfterADeleteInPlace) {
    std::string crlf;
    // Turns each line end of `MAP` into CR LF and copies the other characters.
    for (const char c : MAP) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Fixture f(crlf);
    ASSERT_TRUE(f.ws.apply(edit::Delete{army(2)}));
    EXPECT_EQ(f.ws.span_cache.at(MAP_PATH).text, f.text()) << "spliced in place";
    const std::string before = f.text();
    const edit::Set set{army(0), "gold", Value::of_integer(5)};
    ASSERT_TRUE(f.ws.apply(set));
    // The fallback has to give the same text as applying the edit to the whole text directly.
    EXPECT_EQ(f.text(), *edit::apply_to_text(before, set));
    EXPECT_EQ(f.ws.span_cache.at(MAP_PATH).text, before) << "the fallback leaves the entry";
}

TEST(StudioWorkspaceEdits, AHeldRowListNeverChanges) {
    Fixture f;
    const auto held = *f.ws.object_rows(MAP_PATH);
    // A copy of the rows themselves. The pointer alone would not reveal a change made inside the
    // list.
    const std::vector<brush::ObjectRow> copy = *held;
    // Removes the rock. The object without a kind moves from index 2 to 1 and the last tree from 3
    // to 2, so the rows left carry the indices 0 and 2, with a gap.
    ASSERT_TRUE(f.ws.apply(edit::Delete{object(1)}));
    EXPECT_EQ(*held, copy);
    const auto now = *f.ws.object_rows(MAP_PATH);
    EXPECT_EQ(*now, brush::object_rows(f.text()));
    ASSERT_EQ(now->size(), 2u);
    EXPECT_EQ((*now)[0].index, 0u);
    EXPECT_EQ((*now)[1].index, 2u);
    // Index 2 is now the last tree. Here and after the add, the kept rows have to match those
    // computed afresh from the text.
    ASSERT_TRUE(f.ws.apply(edit::Move{object(2), 9, 9}));
    EXPECT_EQ(**f.ws.object_rows(MAP_PATH), brush::object_rows(f.text()));
    ASSERT_TRUE(f.ws.apply(edit::Add{object(0), "[[object]]\nkind = \"bush\"\ncell = [5, 5]\n"}));
    EXPECT_EQ(**f.ws.object_rows(MAP_PATH), brush::object_rows(f.text()));
}

TEST(StudioWorkspaceEdits, AStaleTextChangesNothing) {
    // The fifth line lacks a closing bracket, which is the line both errors name.
    const std::string broken = "a = 1\nb = 2\nc = 3\nd = 4\n[[army]\ncell = [1, 1]\n";
    Fixture f(broken);
    const auto r = f.ws.apply(edit::Set{army(0), "gold", Value::of_integer(1)});
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("stale: maps/m1/map.toml line 5: ")) << r.error();
    EXPECT_EQ(f.text(), broken);
    EXPECT_TRUE(f.ws.history.undo.empty());
    // A batch reports the stale text in the same way as a single edit.
    const auto all = f.ws.apply_all("x", std::vector<edit::Edit>{edit::Delete{army(0)}});
    ASSERT_FALSE(all);
    EXPECT_TRUE(all.error().starts_with("stale: maps/m1/map.toml line 5: ")) << all.error();
    // A text that does not parse leaves no entry in the cache.
    EXPECT_FALSE(f.ws.span_cache.count(MAP_PATH));
}

TEST(StudioWorkspaceEdits, AnAddTheFastPathDeclines) {
    Fixture f;
    ASSERT_TRUE(f.ws.spans(MAP_PATH));
    // The added text holds two entries, an army and a point. It goes in after the last army, the
    // one at [3, 3], even though the locator says index 0.
    ASSERT_TRUE(
        f.ws.apply(edit::Add{army(0), "[[army]]\ncell = [4, 4]\n[[point]]\ncell = [5, 5]\n"}));
    EXPECT_NE(f.text().find("cell = [3, 3]\n\n[[army]]\ncell = [4, 4]\n[[point]]"),
              std::string::npos);
    EXPECT_EQ(f.ws.history.undo.back().label, "add army ");
    // The eight entries of `MAP` plus the two added.
    EXPECT_EQ(f.ws.spans(MAP_PATH)->size(), 10u);
}

TEST(StudioWorkspaceEdits, Batches) {
    Fixture f;
    ASSERT_TRUE(f.ws.apply_all("nothing", {}));
    EXPECT_TRUE(f.ws.history.undo.empty());

    // The higher index comes first. Deleting army 1 first would turn army 2 into army 1, and the
    // second locator would no longer fit.
    const std::vector<edit::Edit> deletes = {edit::Delete{army(2)}, edit::Delete{army(1)}};
    ASSERT_TRUE(f.ws.apply_all("delete two armies", deletes));
    ASSERT_EQ(f.ws.history.undo.size(), 1u);
    EXPECT_EQ(f.ws.history.undo[0].label, "delete two armies");
    EXPECT_EQ(f.ws.spans(MAP_PATH)->size(), 6u);
    EXPECT_EQ(f.text().find("[2, 2]"), std::string::npos);
    EXPECT_EQ(f.text().find("[3, 3]"), std::string::npos);

    const std::vector<edit::Edit> two_files = {
        edit::Set{army(0), "gold", Value::of_integer(5)},
        edit::Set{army(0, "maps/m2/map.toml"), "gold", Value::of_integer(6)}};
    ASSERT_TRUE(f.ws.apply_all("both", two_files));
    // One step for the deletes and one for each of the two files. Unlike `apply_docs`, a batch
    // over two files is not grouped, and its steps carry the label of the edit instead of `both`.
    ASSERT_EQ(f.ws.history.undo.size(), 3u);
    EXPECT_EQ(f.ws.history.undo[1].label, "set gold of army #1");

    const std::vector<edit::Edit> same = {edit::Set{army(0), "gold", Value::of_integer(5)}};
    ASSERT_TRUE(f.ws.apply_all("same again", same));
    EXPECT_EQ(f.ws.history.undo.size(), 3u) << "a batch that changes nothing records nothing";
    // The batch without effect also keeps the cached entry.
    EXPECT_TRUE(f.ws.span_cache.count(MAP_PATH));
}

TEST(StudioWorkspaceEdits, AFailingBatchLeavesEverything) {
    Fixture f;
    // Gives the history one step and the text a value other than the original, so the test can
    // tell "left alone" from "reset".
    ASSERT_TRUE(f.ws.apply(edit::Set{army(0), "gold", Value::of_integer(2)}));
    const std::string text = f.text();
    // The first two edits are valid and only the third fails, so the work of the first two has to
    // be dropped as well.
    const std::vector<edit::Edit> edits = {edit::Set{army(0), "gold", Value::of_integer(3)},
                                           edit::Add{army(0), "[[army]]\ncell = [8, 8]\n"},
                                           edit::Set{army(0), "colour", Value::of_string("red")}};
    const auto r = f.ws.apply_all("three", edits);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "[[army]] has no key `colour`");
    EXPECT_EQ(f.text(), text);
    EXPECT_EQ(f.ws.history.undo.size(), 1u);
    EXPECT_TRUE(f.ws.history.redo.empty());
}

TEST(StudioWorkspaceEdits, RowShifts) {
    // Makes a row whose `x` tells the rows apart once indices move; kind and `y` are the same
    // throughout.
    const auto row = [](std::size_t index, std::int64_t x) {
        return brush::ObjectRow{std::nullopt, "tree", index, x, 0};
    };
    std::vector<brush::ObjectRow> rows = {row(0, 0), row(1, 1), row(2, 2), row(3, 3)};
    // The new text of object 1 has no kind, so its row goes. The object itself still exists, which
    // is why the rows after it keep the indices 2 and 3.
    shift_rows(rows, edit::Shift{edit::Shift::Code::Changed, Kind::Object, 1,
                                 "[[object]]\ncell = [1, 1]\n"});
    EXPECT_EQ(rows, (std::vector<brush::ObjectRow>{row(0, 0), row(2, 2), row(3, 3)}));
    // Two objects inserted at index 4 become rows 4 and 5. They sit at positions 3 and 4 of the
    // list, because object 1 has no row.
    shift_rows(rows, edit::Shift{edit::Shift::Code::Inserted, Kind::Object, 4,
                                 "[[object]]\nkind = \"tree\"\ncell = [7, 0]\n[[object]]\nkind = "
                                 "\"tree\"\ncell = [8, 0]\n"});
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3], row(4, 7));
    EXPECT_EQ(rows[4], row(5, 8));
    shift_rows(rows, edit::Shift{edit::Shift::Code::Removed, Kind::Army, 0, {}});
    EXPECT_EQ(rows.size(), 5u) << "other kinds leave the rows";
    // Three changes at once, given out of order: object 2 moves to x 9, object 1 gains a kind and
    // gets its row back, and object 3 loses its kind and its row. The result is still sorted by
    // index.
    shift_rows_changed(
        rows, std::vector<edit::Shift>{
                  {edit::Shift::Code::Changed, Kind::Object, 2,
                   "[[object]]\nkind = \"tree\"\ncell = [9, 0]\n"},
                  {edit::Shift::Code::Changed, Kind::Object, 1,
                   "[[object]]\nkind = \"tree\"\ncell = [1, 0]\n"},
                  {edit::Shift::Code::Changed, Kind::Object, 3, "[[object]]\ncell = [3, 3]\n"},
              });
    EXPECT_EQ(rows, (std::vector<brush::ObjectRow>{row(0, 0), row(1, 1), row(2, 9), row(4, 7),
                                                   row(5, 8)}));
}

}  // namespace workspace_edits_test
}  // namespace
