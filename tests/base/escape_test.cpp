/*
 * Checks how text is escaped under different option sets, with and without surrounding quotes. One
 * table drives both the quoting and the bare function, and a last test covers appending to an
 * existing string.
 */
#include "base/escape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using base::Escape;

struct Case {
    const char* name;
    Escape how;
    // Inputs with a NUL need an explicit length in the table, since a view built from a bare
    // literal stops at the first NUL.
    std::string_view in;
    std::string_view quoted;
};

// The variants the callers use: plain (bytes), JSON, with NUL and DEL, and
// read as UTF-8.
const Case CASES[] = {
    {"plain keeps quote, backslash and breaks apart",
     {},
     "a\"b\\c\nd\re\tf",
     R"("a\"b\\c\nd\re\tf")"},
    {"plain writes controls in braces", {}, "\x01\x1b", R"("\u{1}\u{1b}")"},
    {"plain leaves DEL and high bytes", {}, "\x7f\xff\xc2\x85", "\"\x7f\xff\xc2\x85\""},
    {"plain writes NUL as a control", {}, std::string_view("\0", 1), R"("\u{0}")"},
    {"nul option", {.nul = true}, std::string_view("a\0b", 3), R"("a\0b")"},
    {"del option", {.del = true}, "\x7f", R"("\u{7f}")"},
    {"json writes four digits",
     {.json = true},
     std::string_view("\x01\0\x1f", 3),
     R"("\u0001\u0000\u001f")"},
    {"utf8 escapes C1 controls and stray bytes",
     {.utf8 = true},
     "\xc2\x85\xff\xd0\xaf",
     "\"\\u{85}\\xff\xd0\xaf\""},
    {"utf8 keeps a text it reads whole", {.del = true, .utf8 = true}, "Яр", "\"Яр\""},
    {"unquoted quote stays", {.quote = false}, "say \"hi\"", R"("say "hi"")"},
};

TEST(Escape, EachVariantWritesItsForm) {
    for (const Case& c : CASES) {
        EXPECT_EQ(base::quoted(c.in, c.how), c.quoted) << c.name;
        // The bare form must equal the quoted one without its first and last character. With quote
        // off the outer quotes are still written, so "say "hi"" becomes say "hi".
        const std::string_view inner = c.quoted.substr(1, c.quoted.size() - 2);
        EXPECT_EQ(base::escaped(c.in, c.how), inner) << c.name;
    }
}

TEST(Escape, AppendsToWhatIsThere) {
    std::string out = "name=";
    base::escape_into(out, "a\tb", {});
    EXPECT_EQ(out, "name=a\\tb");
}

}  // namespace
