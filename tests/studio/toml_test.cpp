// The studio's TOML document editor: byte spans, parse errors, the default
// layout of made values, and rendering after edits (decoration kept, implicit
// tables, tables without a remembered position).
#include "studio/toml/toml.h"

#include <gtest/gtest.h>

namespace {
namespace toml_test {

using studio::toml::Document;
using studio::toml::Item;
using studio::toml::Table;
using studio::toml::Value;

// Parses a text that is expected to be valid. On a parse error it records a failure and returns
// the document of an empty text, so the caller gets a usable object instead of dereferencing an
// error.
Document parsed(std::string_view text) {
    auto doc = Document::parse(text);
    EXPECT_TRUE(doc) << text << ": " << (doc ? "" : doc.error().message);
    return doc ? std::move(*doc) : *Document::parse("");
}

// Cuts out the bytes from start up to, but not including, end. A missing range gives "(none)", so
// a comparison fails with a readable text.
std::string_view slice(std::string_view text, const std::optional<studio::toml::Range>& r) {
    if (!r) return "(none)";
    return text.substr(r->start, r->end - r->start);
}

TEST(StudioToml, SpansCoverHeadersKeysAndValues) {
    // Spans leave out the blanks and comments around an element but keep what is inside it, such
    // as the spaces in [t . u] or the line break in the array.
    const std::string text = "a = 1 # one\n[t . u]  # c\nk.j = \"v\"\n[[arr]]\nx = [1,\n  2]\n";
    const Document doc = parsed(text);
    const Item* a = doc.root().get("a");
    ASSERT_TRUE(a && a->is_value());
    EXPECT_EQ(slice(text, a->kv.key_span), "a");
    EXPECT_EQ(slice(text, a->kv.value.span), "1");
    const Table& u = *doc.root().get("t")->table->get("u")->table;
    EXPECT_EQ(slice(text, u.span), "[t . u]");
    const Item* j = u.get("k")->table->get("j");
    // The item is j inside k, but its key span covers the whole dotted key as written, k.j.
    EXPECT_EQ(slice(text, j->kv.key_span), "k.j");
    EXPECT_EQ(slice(text, j->kv.value.span), "\"v\"");
    EXPECT_FALSE(u.get("k")->table->span) << "a table made by dotted keys has no header";
    const Table& arr = doc.root().get("arr")->array.tables.at(0);
    EXPECT_EQ(slice(text, arr.span), "[[arr]]");
    EXPECT_EQ(slice(text, arr.get("x")->kv.value.span), "[1,\n  2]");
    EXPECT_FALSE(doc.root().get("t")->table->span) << "an implicit table has no header";
}

TEST(StudioToml, ParseErrorsCarryTheirOffset) {
    // Offsets count bytes from 0. In the first text line one takes 6 bytes and "b = " four more,
    // so the missing value is reported at 10. A repeated table is reported at its opening bracket,
    // 6, and an unclosed array at the end of the text, 10.
    for (const auto& [text, offset] : std::vector<std::pair<std::string, std::size_t>>{
             {"a = 1\nb = \nc = 3\n", 10},
             {"a = 1\n[a]\n", 6},
             {"x = [1, 2\n", 10},
             {"s = \"\x01\"\n", 5},
         }) {
        const auto doc = Document::parse(text);
        ASSERT_FALSE(doc) << text;
        EXPECT_FALSE(doc.error().message.empty());
        EXPECT_EQ(doc.error().offset, offset) << text << ": " << doc.error().message;
    }
}

TEST(StudioToml, ALongDottedHeaderIsRefusedNotRecursedInto) {
    // The header has 100000 parts. It has to be refused by a depth limit, since handling it with
    // one call per level could exhaust the stack. The offset 6 is the header's bracket, right
    // after "x = 1\n".
    std::string text = "x = 1\n[a";
    for (int i = 1; i < 100000; ++i) text += ".a";
    text += "]\nx = 1\n";
    const auto doc = Document::parse(text);
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error().message, "tables and arrays nest too deep");
    EXPECT_EQ(doc.error().offset, 6u);
}

TEST(StudioToml, MadeValuesTakeTheDefaultLayout) {
    EXPECT_EQ(Value::of_array({Value::of_integer(3), Value::of_integer(7)}).text(), "[3, 7]");
    EXPECT_EQ(Value::of_array({}).text(), "[]");
    // The fraction is written even when it is zero; a plain 2 would read back as an integer.
    EXPECT_EQ(Value::of_float(2).text(), "2.0");
    EXPECT_EQ(Value::of_float(-0.5).text(), "-0.5");
    EXPECT_EQ(Value::of_boolean(true).text(), "true");
    EXPECT_EQ(Value::of_string("a \"q\" \\ \t\n\x01\x7f").text(),
              "\"a \\\"q\\\" \\\\ \\t\\n\\u0001\\u007F\"");
    Table t;
    t.insert("x", Item::of_value(Value::of_integer(1)));
    t.insert("y z", Item::of_value(Value::of_string("s")));
    EXPECT_EQ(Value::of_table(t).text(), "{ x = 1, \"y z\" = \"s\" }");
    EXPECT_EQ(Value::of_table(Table()).text(), "{}");
}

TEST(StudioToml, MadeStringsReadBackToThemselves) {
    // Covers the empty string, both characters that need a backslash, control characters at the
    // ends of their range, and multi-byte UTF-8.
    for (const std::string s :
         {"", "plain", "a\"b", "c:\\path", "tab\there", "ctl\x01\x1f\x7f", "ü ё"}) {
        const auto v = studio::toml::parse_value(studio::toml::quote(s));
        ASSERT_TRUE(v) << s;
        EXPECT_EQ(v->string, s);
    }
}

TEST(StudioToml, ALoneValueParses) {
    const auto arr = studio::toml::parse_value("[1, # one\n 2]");
    ASSERT_TRUE(arr);
    EXPECT_EQ(arr->items.size(), 2u);
    EXPECT_EQ(arr->text(), "[1, # one\n 2]");
    const auto table = studio::toml::parse_value("{ a = 1 }");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->type, Value::Type::InlineTable);
    // The text must be one value and nothing else: even the trailing space in "1 " is refused, as
    // are an empty text and a second word.
    for (const char* bad : {"", "two words", "1 ", "[1,", "= 1"})
        EXPECT_FALSE(studio::toml::parse_value(bad)) << bad;
}

TEST(StudioToml, AReplacedValueKeepsItsDecorationAndTheRestStays) {
    const std::string text = "# head\n[army]\ngold  =   100   # reward\nname = \"x\"\n\n# tail\n";
    Document doc = parsed(text);
    Item& gold = *doc.root().get("army")->table->get("gold");
    // A made value starts with the default layout. Taking over the old prefix and suffix is what
    // keeps the wide spacing around the number, so that the line differs only in 250.
    Value v = Value::of_integer(250);
    v.prefix = gold.kv.value.prefix;
    v.suffix = gold.kv.value.suffix;
    gold.kv.value = v;
    EXPECT_EQ(doc.render(), "# head\n[army]\ngold  =   250   # reward\nname = \"x\"\n\n# tail\n");
}

TEST(StudioToml, NewKeysFollowTheTableSLastKey) {
    Document doc = parsed("[a]\nx = 1\n# about b\n[b]\ny = 2\n");
    // The comment above [b] belongs to that header and not to the end of [a], so z goes directly
    // under x and before the comment.
    doc.root().get("a")->table->insert("z", Item::of_value(Value::of_integer(3)));
    doc.root().get("b")->table->insert("w", Item::of_value(Value::of_string("s")));
    EXPECT_EQ(doc.render(), "[a]\nx = 1\nz = 3\n# about b\n[b]\ny = 2\nw = \"s\"\n");
}

TEST(StudioToml, NewLinesTakeTheDocumentsLineEnd) {
    // The last line has no line end. It gets the document's CRLF before c is added; otherwise both
    // keys would run together on one line.
    Document doc = parsed("a = 1\r\nb = 2");
    doc.root().insert("c", Item::of_value(Value::of_integer(3)));
    EXPECT_EQ(doc.render(), "a = 1\r\nb = 2\r\nc = 3\r\n");
}

TEST(StudioToml, AnImplicitTableRendersOnlyWhatItHolds) {
    Document doc = parsed("");
    // The implicit table only gives the path: no [a] is written, and its name shows up in [a.b].
    Table a(Table::Kind::Implicit);
    Table b(Table::Kind::Header);
    b.insert("key", Item::of_value(Value::of_string("v")));
    a.insert("b", Item::of_table(std::move(b)));
    doc.root().insert("a", Item::of_table(std::move(a)));
    EXPECT_EQ(doc.render(), "[a.b]\nkey = \"v\"\n");
}

TEST(StudioToml, TablesWithoutAPositionFollowTheTableBeforeThem) {
    const std::string text = "[[e]]\nn = 1\n\n[[e]]\nn = 2\n\n[[e]]\nn = 3\n\n[z]\nq = 1\n";
    Document doc = parsed(text);
    EXPECT_EQ(doc.render(), text);
    auto& tables = doc.root().get("e")->array.tables;
    // The copy keeps its remembered position, and rendering sorts by that. Moving a table within
    // the array therefore changes nothing until the position is cleared.
    Table first = tables.front();
    tables.erase(tables.begin());
    tables.push_back(first);
    // Moved but still remembering where it stood: written back in place.
    EXPECT_EQ(doc.render(), text);
    // Without positions they follow their array's order; each keeps the
    // lines written above it.
    for (Table& t : tables) t.position.reset();
    // The order is now 2, 3, 1, and all of them still come before [z], which kept its position.
    // The blank lines moved along: the text starts with the one above n = 2, while n = 1 had none
    // and follows n = 3 directly.
    EXPECT_EQ(doc.render(), "\n[[e]]\nn = 2\n\n[[e]]\nn = 3\n[[e]]\nn = 1\n\n[z]\nq = 1\n");
}

TEST(StudioToml, DottedLinesStayInTheBodyTheyWereWrittenIn) {
    // b is made by [a.b.c], takes a line through the body of [a], then gets a
    // header of its own: the line stays under [a].
    const std::string text = "[a.b.c]\n[a]\nb.d.x = 1\n[a.b]\ny = 2\n";
    Document doc = parsed(text);
    // Nothing was edited, so the output must equal the input. Grouping the lines by table instead
    // would move b.d.x out of [a] and under [a.b].
    EXPECT_EQ(doc.render(), text);
}

}  // namespace toml_test
}  // namespace
