// Path-addressed document edits: setting, removing, appending, deleting and
// moving, with every error text.
#include "studio/doc.h"

#include <gtest/gtest.h>

namespace {
namespace doc_test {

using namespace studio::doc;
using studio::toml::Value;

// Applies one edit that is expected to work. On an error it records the text and returns an empty
// string; for a case whose expected result is empty, that record is what makes the test fail.
std::string applied(std::string_view text, const DocEdit& edit) {
    auto r = apply_text(text, edit);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? *r : std::string();
}

// A hop to a plain table. It picks no entry, so it is refused on an array of tables, as the error
// cases show.
Hop table(std::string name) {
    return Hop{std::move(name), EntryPick::none()};
}

TEST(StudioDoc, SetKeepsTheLineAndCreatesMissingTables) {
    EXPECT_EQ(
        applied("title = \"old\"   # shown\nv = 1\n", Set{{}, "title", Value::of_string("new")}),
        "title = \"new\"   # shown\nv = 1\n");
    // Only the innermost new table gets a header.
    EXPECT_EQ(applied("", Set{{table("a"), table("b")}, "key", Value::of_string("v")}),
              "[a.b]\nkey = \"v\"\n");
    // The new header is set off by a blank line from what stands before it; in the empty text
    // above there is nothing to set it off from.
    EXPECT_EQ(applied("x = 1\n", Set{{table("m1"), table("army")}, "name", Value::of_string("n")}),
              "x = 1\n\n[m1.army]\nname = \"n\"\n");
    // A new key of an existing table goes after its last key.
    EXPECT_EQ(applied("[a]\nx = 1\n\n[b]\ny = 2\n", Set{{table("a")}, "z", Value::of_integer(3)}),
              "[a]\nx = 1\nz = 3\n\n[b]\ny = 2\n");
    // A new table in a non-last entry of an array stays inside that entry.
    const std::string dialogs = "[[dialog]]\nid = \"d1\"\n\n[[dialog]]\nid = \"d2\"\n";
    // In TOML a `[dialog.meta]` header belongs to the latest `[[dialog]]` before it. At the end of
    // the file the table would land in `d2`, so it has to go in before the second header.
    EXPECT_EQ(
        applied(dialogs, Set{{entry_id("dialog", "d1"), table("meta")}, "k", Value::of_integer(1)}),
        "[[dialog]]\nid = \"d1\"\n\n[dialog.meta]\nk = 1\n\n[[dialog]]\nid = \"d2\"\n");
}

TEST(StudioDoc, RemoveCutsTheKeysLinesOnly) {
    const std::string text = "a = 1\n# the list\nlist = [\n  1,\n  2 ]  # end\nb = 2\n";
    // The value covers three lines, and they go together with the comment behind the closing
    // bracket. The comment above the key is not part of it and stays.
    EXPECT_EQ(applied(text, Remove{{}, "list"}), "a = 1\n# the list\nb = 2\n");
    // The CR LF goes with the removed line, and the line ends of its neighbours stay as they were.
    EXPECT_EQ(applied("[t]\nx = 1\r\ny = 2\r\n", Remove{{table("t")}, "x"}), "[t]\ny = 2\r\n");
    EXPECT_EQ(applied("x = 1", Remove{{}, "x"}), "");
}

TEST(StudioDoc, AppendAddsAnEntryAfterItsSiblings) {
    // With no such array yet, the first append creates it.
    EXPECT_EQ(applied("title = \"t\"\n", Append{{}, "trigger", {{"id", Value::of_string("t1")}}}),
              "title = \"t\"\n\n[[trigger]]\nid = \"t1\"\n");
    const std::string dialogs =
        "[[dialog]]\nid = \"d1\"\n[[dialog.choice]]\ntext = \"a\"\n\n[[dialog]]\nid = \"d2\"\n";
    // The new choice goes behind the existing choice of `d1` and before the header of `d2`, which
    // would otherwise become its owner.
    EXPECT_EQ(
        applied(dialogs,
                Append{{entry_id("dialog", "d1")}, "choice", {{"text", Value::of_string("b")}}}),
        "[[dialog]]\nid = \"d1\"\n[[dialog.choice]]\ntext = \"a\"\n\n[[dialog.choice]]\ntext = "
        "\"b\"\n\n"
        "[[dialog]]\nid = \"d2\"\n");
    // The new entry brings a blank line in front of it but adds none before `[z]`.
    EXPECT_EQ(applied("[[e]]\nn = 1\n[z]\n", Append{{}, "e", {{"n", Value::of_integer(2)}}}),
              "[[e]]\nn = 1\n\n[[e]]\nn = 2\n[z]\n");
}

TEST(StudioDoc, MoveRendersTheArrayInItsNewOrder) {
    const std::string three = "[[e]]\nn = 1\n[[e]]\nn = 2\n[[e]]\nn = 3\n[z]\nq = 1\n";
    // The target is the place the entry has afterwards: moving 0 to 2 turns 1, 2, 3 into 2, 3, 1.
    // The table behind the array keeps its place.
    EXPECT_EQ(applied(three, Move{{}, "e", 0, 2}),
              "[[e]]\nn = 2\n[[e]]\nn = 3\n[[e]]\nn = 1\n[z]\nq = 1\n");
    EXPECT_EQ(applied(three, Move{{}, "e", 2, 0}),
              "[[e]]\nn = 3\n[[e]]\nn = 1\n[[e]]\nn = 2\n[z]\nq = 1\n");
    // Picks count from 0, so `at(1)` is the entry with `n = 2`.
    EXPECT_EQ(applied(three, Delete{{}, "e", EntryPick::at(1)}),
              "[[e]]\nn = 1\n[[e]]\nn = 3\n[z]\nq = 1\n");
    EXPECT_EQ(
        applied("[[t]]\nid = \"a\"\n[[t]]\nid = \"b\"\n", Delete{{}, "t", EntryPick::with_id("b")}),
        "[[t]]\nid = \"a\"\n");
}

TEST(StudioDoc, ErrorTexts) {
    // One text with a case of each shape: a plain value, an inline table, a table and an array of
    // three entries. The last entry's id is the integer 3, so looking for the string "3" finds
    // nothing.
    const std::string text =
        "n = 5\nv = { x = 1 }\n[t]\nk = 1\n[[arr]]\nid = \"a\"\n[[arr]]\nid = \"b\"\n[[arr]]\nid = "
        "3\n";
    // Messages count entries from 1 while picks and moves count from 0: `at(3)` is reported as
    // entry 4, and a move from 5 to 0 as 6 to 1. `Set` creates missing plain tables, but a hop
    // that picks an entry of a missing array is an error, and so is a missing table for `Remove`.
    const std::vector<std::pair<DocEdit, std::string>> cases = {
        {Set{{table("n"), table("x")}, "k", Value::of_integer(1)}, "`n` is not a table"},
        {Set{{table("v")}, "k", Value::of_integer(1)}, "`v` is not a table"},
        {Set{{Hop{"t", EntryPick::at(0)}}, "k", Value::of_integer(1)}, "`t` is not a table"},
        {Remove{{table("missing")}, "k"}, "no `missing` in the file"},
        {Remove{{table("t")}, "gone"}, "no `gone` to remove"},
        {Remove{{}, "t"}, "`t` has no place in the file"},
        {Set{{table("arr")}, "k", Value::of_integer(1)},
         "`arr` is an array of tables: name an entry"},
        {Set{{Hop{"arr", EntryPick::at(3)}}, "k", Value::of_integer(1)}, "no `arr` entry 4"},
        {Set{{Hop{"nope", EntryPick::at(0)}}, "k", Value::of_integer(1)}, "no `nope` in the file"},
        {Delete{{}, "arr", EntryPick::with_id("c")}, "no `arr` with id \"c\""},
        {Delete{{}, "arr", EntryPick::with_id("3")}, "no `arr` with id \"3\""},
        {Delete{{}, "arr", EntryPick::none()}, "`arr` is an array of tables: name an entry"},
        {Delete{{}, "t", EntryPick::at(0)}, "no `t` entries to delete"},
        {Append{{}, "n", {}}, "`n` is not an array of tables"},
        {Move{{}, "t", 0, 1}, "no `t` entries to move"},
        {Move{{}, "arr", 0, 3}, "`arr` has 3 entries: cannot move 1 to 4"},
        {Move{{}, "arr", 5, 0}, "`arr` has 3 entries: cannot move 6 to 1"},
    };
    for (const auto& [edit, message] : cases) {
        const auto r = apply_text(text, edit);
        // Leaves the test at the first edit that unexpectedly works, because there is no error to
        // read then.
        ASSERT_FALSE(r) << message;
        EXPECT_EQ(r.error(), message);
    }
    const auto broken = apply_text("a = 1\nb = [\n", Set{{}, "a", Value::of_integer(2)});
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().starts_with("line 3: ")) << broken.error();
    // Removing the very key that is broken does not get round the parse either.
    EXPECT_TRUE(apply_text("a = \n", Remove{{}, "a"}).error().starts_with("line 1: "));
}

TEST(StudioDoc, ApplyAllChainsAndStopsAtTheFirstError) {
    EXPECT_EQ(*apply_all("a = 1\n", {}), "a = 1\n");
    // The second edit works on the result of the first: `b` is added, then `a` is cut from that
    // text.
    EXPECT_EQ(*apply_all("a = 1\n", {Set{{}, "b", Value::of_integer(2)}, Remove{{}, "a"}}),
              "b = 2\n");
    // The failing second edit decides the result: its error comes back in place of a half-edited
    // text.
    const auto r = apply_all("a = 1\n", {Set{{}, "b", Value::of_integer(2)}, Remove{{}, "zz"},
                                         Set{{}, "c", Value::of_integer(3)}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "no `zz` to remove");
}

}  // namespace doc_test
}  // namespace
