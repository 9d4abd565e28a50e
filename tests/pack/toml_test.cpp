#include "pack/toml/toml.h"

#include <gtest/gtest.h>

#include <toml++/toml.h>

namespace {

using pack::toml::Doc;

constexpr std::size_t MAX = Doc::MAX_NESTING;

std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// `[a.a…]` with `parts` parts (of depth `parts`).
std::string header(std::size_t parts) {
    return "[a" + repeat(".a", parts - 1) + "]";
}

// A key of `parts` parts (its value inside `parts - 1` tables).
std::string key(std::size_t parts) {
    return "k" + repeat(".k", parts - 1);
}

// Arrays nested `n` deep; the innermost is empty, as the parser counts a
// value inside its arrays towards its own limit.
std::string arrays(std::size_t n) {
    return repeat("[", n) + repeat("]", n);
}

const std::string TOO_DEEP = "tables and arrays nest more than 256 deep";

TEST(PackTomlNesting, TheParserAloneWouldOverflowItsStack) {
    // A deep dotted header crashes the parser itself, beyond its own limit
    // on nested values: the reader refuses it at its line first.
    const std::string text = "a = 1\n\n[ext" + repeat(".a", 100000) + "]\nx = 1\n";
    const auto doc = Doc::parse(text);
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error().message, TOO_DEEP);
    EXPECT_EQ(doc.error().at, 7u);
    EXPECT_EQ(Doc::parse("x = {" + key(300000) + " = 1}\n").error().message, TOO_DEEP);
    EXPECT_EQ(Doc::parse(key(100000) + " = 1\n").error().message, TOO_DEEP);
}

TEST(PackTomlNesting, EachFormIsBoundedOnBothSides) {
    struct Case {
        std::string name, deepest, too_deep;
        std::uint32_t at;  // where the deeper one is refused
    };
    const std::vector<Case> cases = {
        {"header", header(MAX) + "\n", header(MAX + 1) + "\n", 0},
        {"array of tables header", "[" + header(MAX - 1) + "]\n", "[" + header(MAX) + "]\n", 0},
        {"dotted key", key(MAX + 1) + " = 1\n", key(MAX + 2) + " = 1\n", 0},
        {"key under a header", header(200) + "\n" + key(57) + " = 1\n",
         header(200) + "\n" + key(58) + " = 1\n", 402},
        {"arrays", "x = " + arrays(MAX) + "\n", "x = " + arrays(MAX + 1) + "\n",
         static_cast<std::uint32_t>(4 + MAX)},
        {"arrays after a key", key(57) + " = " + arrays(200) + "\n",
         key(57) + " = " + arrays(201) + "\n", static_cast<std::uint32_t>(2 * 57 - 1 + 3 + 200)},
        {"keys in inline tables", "x = {" + key(MAX) + " = 1}\n",
         "x = {" + key(MAX + 1) + " = 1}\n", 5},
        {"keys in an array's tables", "x = [{a = 1}, {" + key(MAX - 1) + " = 1}]\n",
         "x = [{a = 1}, {" + key(MAX) + " = 1}]\n", 15},
    };
    for (const Case& c : cases) {
        const auto ok = Doc::parse(c.deepest);
        EXPECT_TRUE(ok) << c.name << ": " << (ok ? "" : ok.error().message);
        const auto refused = Doc::parse(c.too_deep);
        ASSERT_FALSE(refused) << c.name;
        EXPECT_EQ(refused.error().message, TOO_DEEP) << c.name;
        EXPECT_EQ(refused.error().at, c.at) << c.name;
    }
}

TEST(PackTomlNesting, StringsCommentsAndQuotedKeysAreNotCounted) {
    const std::string brackets = repeat("[", 300);
    const std::string dots = repeat(".", 300);
    const std::vector<std::string> texts = {
        "s = \"" + brackets + "\"\n",
        "s = '" + brackets + "'\n",
        "# " + brackets + "\nx = 1\n",
        "x = 1 # " + brackets + "\n",
        "x = [1, # " + brackets + "\n  2]\n",
        "\"a" + dots + "\" = 1\n",
        "['a" + dots + "'.b]\n",
        "x = {'a" + dots + "' = 1}\n",
        // An escaped quote does not end a basic string; a backslash ends no
        // literal one.
        "s = \"\\\"" + brackets + "\"\n",
        "x = ['\\', '" + brackets + "']\n",
        // Up to two quotes before the closing three belong to the string.
        "x = [\"\"\"a\"\"\"\", \"" + brackets + "\"]\n",
        "x = ['''a''''', '" + brackets + "']\n",
        "s = \"\"\"\n" + brackets + "\n\"\"\"\nt = '''\n" + brackets + "\n'''\n",
        "\xef\xbb\xbf" + header(MAX) + "\n",
    };
    for (const std::string& t : texts) {
        const auto doc = Doc::parse(t);
        EXPECT_TRUE(doc) << t.substr(0, 40) << ": " << (doc ? "" : doc.error().message);
    }
    // The nesting after those skipped still counts.
    EXPECT_EQ(Doc::parse("s = \"[\" # [\n" + header(MAX + 1) + "\n").error().at, 12u);
}

TEST(PackTomlNesting, RealFilesReadAsBefore) {
    const std::string text =
        "[[trigger]]\nid = \"a\"\nwhen = { event = \"hero_enters\", at = [1, 2] }\n"
        "then = [{ army_goal = \"g\", patrol = [[4, 5], [9, 5]] }]\n"
        "[map.ext.kam]\nflags = [[1, 2], [3]]\nwhen = 1979-05-27 07:32:00\n";
    const auto doc = Doc::parse(text);
    ASSERT_TRUE(doc) << doc.error().message;
    EXPECT_EQ(doc->root()["map"]["ext"]["kam"]["flags"][1][0].value<std::int64_t>(), 3);
    // A syntax error is still the parser's, placed where it stopped.
    const auto bad = Doc::parse("x = 1\ny = [1,\n");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().message, TOO_DEEP);
}

}  // namespace
