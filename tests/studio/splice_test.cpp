// Entry edits spliced into map files: the fast paths, the whole-text
// fallback and its messages, with the invariants every in-place success keeps.
#include "studio/splice.h"

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include "pack/toml/toml.h"

namespace {
namespace splice_test {

using namespace studio::edit;
using studio::toml::Value;

// The span lists and the locators in these tests share this one path, so an edit and the spans it
// is matched against name the same file.
const std::string F = "maps/m1/map.toml";

// An entry is addressed by id when one is given, otherwise by its zero-based position among the
// armies. `army("raiders")` leaves the index at 0 although raiders is the second army, so a given
// id has to win over the index.
Locator army(std::optional<std::string> id, std::size_t index = 0) {
    return Locator{F, Kind::Army, std::move(id), index};
}

// A text that cannot be read is recorded as a test failure, and an empty list is returned so that
// the calling test can still run on.
std::vector<Span> spans_of(std::string_view text) {
    auto s = spans(F, text);
    EXPECT_TRUE(s) << (s ? "" : s.error());
    return s ? *s : std::vector<Span>{};
}

// The two texts read to the same values.
bool same_values(const std::string& a, const std::string& b) {
    // Two texts that both fail to parse count as different, so a broken result cannot pass as
    // equal to a broken fallback.
    auto x = pack::toml::Doc::parse(a);
    auto y = pack::toml::Doc::parse(b);
    return x && y && x->root() == y->root();
}

// Offset 0 needs its own case: `at - 1` would wrap round and make `rfind` search the whole text.
// Starting one before `at` also skips a line feed at `at` itself. In "ab\ncd" with `at` 4, the
// search from 3 finds the line feed at 2 and gives 3.
std::size_t line_start(std::string_view t, std::size_t at) {
    const std::size_t lf = at == 0 ? std::string_view::npos : t.rfind('\n', at - 1);
    return lf == std::string_view::npos ? 0 : lf + 1;
}

// One edit through the fast path, checked against the invariants: the span
// list describes the new text, the bytes around the entry's lines are kept,
// and (LF texts) the fallback reads to the same values.
std::optional<std::pair<std::string, Shift>> in_place(const std::string& text, const Edit& edit) {
    // `edit_in_place` updates the list it is given, so the copy taken next is the only record of
    // the old spans, needed both for the declined case and for locating the old entry.
    std::vector<Span> list = spans_of(text);
    const std::vector<Span> before = list;
    auto r = edit_in_place(text, list, edit);
    if (!r) {
        EXPECT_EQ(list, before) << "a declining fast path leaves the spans";
        return r;
    }
    // Spans adjusted by the edit must equal spans read afresh from the new text. Otherwise a
    // second edit using the same list would cut at wrong offsets.
    EXPECT_EQ(list, spans_of(r->first)) << r->first;
    // Only a changed entry has its surrounding bytes compared. Adding and deleting may also add or
    // take blank lines next to the entry, so the tests for those spell out the expected text
    // instead.
    if (r->second.code == Shift::Code::Changed) {
        const Span* old = nullptr;
        for (const Span& s : before)
            if (edit.locator().matches(s.locator)) old = &s;
        EXPECT_TRUE(old);
        if (old) {
            // The span is widened to whole lines: the head stops where the entry's first line
            // begins, and the tail starts after the line feed at or behind its end. Without such a
            // line feed the tail is empty and the `ends_with` check holds trivially.
            const std::size_t head = line_start(text, old->start);
            const std::size_t lf = text.find('\n', old->end);
            const std::size_t tail = lf == std::string::npos ? text.size() : lf + 1;
            EXPECT_EQ(r->first.substr(0, head), text.substr(0, head));
            EXPECT_TRUE(r->first.ends_with(text.substr(tail)));
        }
    }
    // Whatever the fast path accepts, the fallback must accept too. Layout may differ between the
    // two, so parsed values are compared and not bytes.
    if (text.find('\r') == std::string::npos) {
        const auto fallback = apply_to_text(text, edit);
        EXPECT_TRUE(fallback) << (fallback ? "" : fallback.error());
        if (fallback) {
            EXPECT_TRUE(same_values(r->first, *fallback)) << r->first << "\n---\n" << *fallback;
        }
    }
    return r;
}

// Guards has an end-of-line comment and an array over four lines, raiders has a comment line above
// it and no gold, and the two points have no id, so they can only be reached by index. There is no
// object entry, which the message tests rely on.
const std::string MAP =
    "title = \"m\"\n\n[hero]\ncell = [1, 1]\n\n"
    "[[army]]\nid = \"guards\"\ncell = [7, 3]\ngold = 100 # reward\ntroops = [\n  \"a\",\n  "
    "\"b\",\n]\n\n"
    "# the second army\n[[army]]\nid = \"raiders\"\ncell = [9, 9]\n\n"
    "[[point]]\ncell = [2, 2]\n[[point]]\ncell = [3, 3]\n";

TEST(StudioSplice, SetKeepsEverythingButTheValue) {
    const auto r = in_place(MAP, Set{army("guards"), "gold", Value::of_integer(250)});
    ASSERT_TRUE(r);
    std::string want = MAP;
    want.replace(want.find("gold = 100"), 10, "gold = 250");
    EXPECT_EQ(r->first, want);
    EXPECT_EQ(r->second.code, Shift::Code::Changed);
    // The shift carries the whole entry as it now reads, through the closing line of the array,
    // but without the blank line and the comment that belong to the next army.
    EXPECT_EQ(r->second.text,
              "[[army]]\nid = \"guards\"\ncell = [7, 3]\ngold = 250 # reward\ntroops = [\n  "
              "\"a\",\n  \"b\",\n]\n");
    // A key the entry lacks is added only by the fallback.
    EXPECT_FALSE(in_place(MAP, Set{army("raiders"), "gold", Value::of_integer(5)}));
    const auto added = apply_to_text(MAP, Set{army("raiders"), "gold", Value::of_integer(5)});
    ASSERT_TRUE(added);
    // The fallback puts the new key directly after the entry's last one, ahead of the blank line
    // that separates it from the points.
    EXPECT_NE(added->find("cell = [9, 9]\ngold = 5\n"), std::string::npos) << *added;
}

TEST(StudioSplice, FieldEditsInPlace) {
    // Index 1 is the second point. The first keeps its cell [2, 2], which the head comparison in
    // `in_place` checks.
    const auto moved = in_place(MAP, Move{Locator{F, Kind::Point, std::nullopt, 1}, 4, 5});
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->first.ends_with("[[point]]\ncell = [4, 5]\n"));
    const auto listed = in_place(
        MAP, SetList{army("guards"), "troops", {Value::of_string("c"), Value::of_string("d")}});
    ASSERT_TRUE(listed);
    // The list is laid out anew: items get four spaces of indent, although the old array used two.
    EXPECT_NE(listed->first.find("troops = [\n    \"c\",\n    \"d\",\n]\n"), std::string::npos)
        << listed->first;
    const auto removed = in_place(MAP, Remove{army("guards"), "troops"});
    ASSERT_TRUE(removed);
    // Only the key's own lines go. The blank line after the array stays and still separates the
    // entry from the next comment.
    EXPECT_NE(removed->first.find("gold = 100 # reward\n\n# the second army"), std::string::npos);
    EXPECT_EQ(removed->first.find("\"a\""), std::string::npos) << "all four lines of the array go";
}

TEST(StudioSplice, CrLfTexts) {
    std::string crlf;
    // Each line feed gets a carriage return in front, so the text differs from MAP in its line
    // ends alone.
    for (const char c : MAP) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    // Edits inside an entry decline on CRLF text, while deleting and adding whole entries, tested
    // below, still work in place.
    EXPECT_FALSE(in_place(crlf, Set{army("guards"), "gold", Value::of_integer(1)}));
    EXPECT_FALSE(in_place(crlf, Move{army("guards"), 1, 1}));
    const auto fallback = apply_to_text(crlf, Move{army("guards"), 1, 1});
    ASSERT_TRUE(fallback);
    EXPECT_NE(fallback->find("cell = [1, 1]\r\ngold"), std::string::npos);
    const auto deleted = in_place(crlf, Delete{army("raiders")});
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->first.find("raiders"), std::string::npos);
    const auto added = in_place(crlf, Add{army("new"), "[[army]]\nid = \"new\"\n"});
    ASSERT_TRUE(added);
    // The added block is given with plain line feeds and must take on the line ends of the file,
    // including the blank lines put before and after it.
    EXPECT_NE(added->first.find("\r\n\r\n[[army]]\r\nid = \"new\"\r\n\r\n[[point]]"),
              std::string::npos)
        << added->first;
    // The shift reports the block as it stands in the file, so it has CRLF too, but leaves out the
    // blank lines around it.
    EXPECT_EQ(added->second.text, "[[army]]\r\nid = \"new\"\r\n");
}

TEST(StudioSplice, DeletingTakesOneBlankLineAlong) {
    const std::string text =
        "[[army]]\nid = \"a\"\n\n[[army]]\nid = \"b\"\n\n[[army]]\nid = \"c\"\n";
    const auto middle = in_place(text, Delete{army("b")});
    ASSERT_TRUE(middle);
    // The entry had a blank line on each side. One goes with it, so a and c end up one blank line
    // apart and not two.
    EXPECT_EQ(middle->first, "[[army]]\nid = \"a\"\n\n[[army]]\nid = \"c\"\n");
    // The index is the position the entry had before it went, and the text is empty because
    // nothing of it is left.
    EXPECT_EQ(middle->second, (Shift{Shift::Code::Removed, Kind::Army, 1, {}}));
    const std::string tight =
        "[[army]]\nid = \"a\"\n[[army]]\nid = \"b\"\n\n[[point]]\ncell = [1, 1]\n";
    const auto first = in_place(tight, Delete{army(std::nullopt, 1)});
    ASSERT_TRUE(first);
    // Here b has a blank line only below it. That line stays, so the point remains separated from
    // a.
    EXPECT_EQ(first->first, "[[army]]\nid = \"a\"\n\n[[point]]\ncell = [1, 1]\n");
    EXPECT_FALSE(in_place(MAP, Delete{Locator{F, Kind::Hero, std::nullopt, 0}}));
    EXPECT_EQ(apply_to_text(MAP, Delete{Locator{F, Kind::Hero, std::nullopt, 0}}).error(),
              "the hero cannot be removed: every map has one");
}

TEST(StudioSplice, AddingGoesAfterTheKindsLastEntry) {
    const std::string none = "[hero]\ncell = [1, 1]";
    // Neither the map nor the block ends in a line feed. Both get one, with a blank line between
    // them, or the new header would run into the hero's last line.
    const auto at_end = in_place(none, Add{army("a"), "[[army]]\nid = \"a\""});
    ASSERT_TRUE(at_end);
    EXPECT_EQ(at_end->first, "[hero]\ncell = [1, 1]\n\n[[army]]\nid = \"a\"\n");
    const std::string generated =
        "[[army]]\nid = \"g1\"\n# --- end generated\n[[point]]\ncell = [1, 1]\n";
    const auto after = in_place(generated, Add{army("b"), "[[army]]\nid = \"b\"\n"});
    ASSERT_TRUE(after);
    // The comment line right below the last army stays attached to it, and the new entry goes
    // after that comment instead of between the two.
    EXPECT_EQ(after->first,
              "[[army]]\nid = \"g1\"\n# --- end generated\n\n[[army]]\nid = "
              "\"b\"\n\n[[point]]\ncell = [1, 1]\n");
    EXPECT_EQ(after->second,
              (Shift{Shift::Code::Inserted, Kind::Army, 1, "[[army]]\nid = \"b\"\n"}));
    // Two kinds in one text: only the fallback splices it, after the armies.
    const Add mixed{army("c"), "[[army]]\nid = \"c\"\n[[point]]\ncell = [5, 5]\n"};
    EXPECT_FALSE(in_place(MAP, mixed));
    const auto both = apply_to_text(MAP, mixed);
    ASSERT_TRUE(both);
    // The block goes in as one piece: its point stays directly under army c and is not moved to
    // the map's other points.
    EXPECT_NE(
        both->find("cell = [9, 9]\n\n[[army]]\nid = \"c\"\n[[point]]\ncell = [5, 5]\n\n[[point]]"),
        std::string::npos)
        << *both;
    EXPECT_EQ(apply_to_text(MAP, Add{Locator{F, Kind::Hero, std::nullopt, 0}, "[hero]\n"}).error(),
              "the hero is not added: every map has one");
    EXPECT_FALSE(in_place(MAP, Add{army("d"), "id = \"d\"\n"})) << "not a table";
}

TEST(StudioSplice, Batches) {
    std::vector<Span> list = spans_of(MAP);
    const std::vector<Edit> edits = {Set{army("guards"), "gold", Value::of_integer(1)},
                                     Move{Locator{F, Kind::Point, std::nullopt, 0}, 8, 8},
                                     Set{army("guards"), "gold", Value::of_integer(2)}};
    // Edits apply in order, so the second write to the guards' gold sees the first one and 2 is
    // the final value.
    const auto r = edit_batch_in_place(MAP, list, edits);
    ASSERT_TRUE(r);
    EXPECT_EQ(list, spans_of(r->first));
    // Three edits give two shifts, because both edits of guards are reported as one change of that
    // entry.
    ASSERT_EQ(r->second.size(), 2u);
    EXPECT_EQ(r->second[0].kind, Kind::Army);
    EXPECT_EQ(r->second[1].kind, Kind::Point);
    EXPECT_NE(r->first.find("gold = 2 # reward"), std::string::npos);
    EXPECT_NE(r->first.find("[[point]]\ncell = [8, 8]\n[[point]]\ncell = [3, 3]"),
              std::string::npos);
    // A batch may add keys; it never touches "id".
    list = spans_of(MAP);
    const Edit new_key[] = {Set{army("raiders"), "gold", Value::of_integer(5)}};
    const auto added = edit_batch_in_place(MAP, list, new_key);
    ASSERT_TRUE(added);
    EXPECT_NE(added->first.find("cell = [9, 9]\ngold = 5\n"), std::string::npos);
    // The last batch left the list describing its own result, so it has to be read again before
    // MAP is edited once more.
    list = spans_of(MAP);
    const Edit sets_id[] = {Set{army("guards"), "gold", Value::of_integer(1)},
                            Set{army("raiders"), "id", Value::of_string("x")}};
    // The first edit alone would succeed. One unsuitable edit makes the whole batch decline, and
    // the spans must then be as they were.
    EXPECT_FALSE(edit_batch_in_place(MAP, list, sets_id));
    EXPECT_EQ(list, spans_of(MAP));
    list = spans_of(MAP);
    // An empty batch counts as a success that returns the text unchanged, which callers can tell
    // apart from a declined one.
    const auto empty = edit_batch_in_place(MAP, list, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->first, MAP);
}

TEST(StudioSplice, DeletingSeveralLastToFirst) {
    const std::string text =
        "[[army]]\ncell = [1, 1]\n[[army]]\ncell = [2, 2]\n[[army]]\ncell = [3, 3]\n"
        "[[army]]\ncell = [4, 4]\n";
    std::vector<Span> list = spans_of(text);
    // The indexes refer to the original text, so the higher one comes first: removing entry 2
    // leaves entry 1 in place, while removing 1 first would turn the old 2 into 1.
    const Locator gone[] = {army(std::nullopt, 2), army(std::nullopt, 1)};
    const auto r = remove_all_in_place(text, list, gone);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, "[[army]]\ncell = [1, 1]\n[[army]]\ncell = [4, 4]\n");
    EXPECT_EQ(list, spans_of(r->first));
    ASSERT_EQ(r->second.size(), 2u);
    EXPECT_EQ(r->second[0].index, 2u);
    EXPECT_EQ(r->second[1].index, 1u);
    list = spans_of(text);
    const Locator missing[] = {army(std::nullopt, 1), army("nobody")};
    // The first locator exists and the second does not. Nothing is removed unless all can be, and
    // the list keeps its old spans.
    EXPECT_FALSE(remove_all_in_place(text, list, missing));
    EXPECT_EQ(list, spans_of(text));
}

TEST(StudioSplice, FallbackMessages) {
    // The messages are compared in full. They tell a key the kind does not have (`colour`) from
    // one that this entry merely lacks (`gold` on raiders), and they count from one, so index 5 is
    // reported as entry 6.
    const std::vector<std::pair<Edit, std::string>> cases = {
        {Remove{army("guards"), "colour"}, "[[army]] has no key `colour`"},
        {Set{Locator{F, Kind::Hero, std::nullopt, 0}, "id", Value::of_string("h")},
         "[[hero]] has no key `id`"},
        {Move{army("guards"), -1, 4}, "cell [-1, 4] is outside the map"},
        {Remove{army("raiders"), "gold"}, "army raiders has no `gold`"},
        {Delete{army("nobody")}, "army nobody is not in the file"},
        {Set{army("nobody"), "gold", Value::of_integer(1)}, "no [[army]] with id \"nobody\""},
        {Set{Locator{F, Kind::Object, std::nullopt, 0}, "kind", Value::of_string("x")},
         "the map has no [[object]] entries"},
        {Move{army(std::nullopt, 5), 1, 1}, "no [[army]] entry 6"},
    };
    for (const auto& [edit, message] : cases) {
        const auto r = apply_to_text(MAP, edit);
        ASSERT_FALSE(r) << message;
        EXPECT_EQ(r.error(), message);
    }
    EXPECT_TRUE(
        apply_to_text("a = 1\n[[army]\n", Delete{army("x")}).error().starts_with("line 2: "));
    const auto broken = parse_error("a = 1\nb = 2\n[c\n");
    ASSERT_TRUE(broken);
    // The first member is the one-based line of the error, here the unclosed header on the third
    // line. A text that parses gives no value at all.
    EXPECT_EQ(broken->first, 3u);
    EXPECT_FALSE(parse_error(MAP));
}

}  // namespace splice_test
}  // namespace
