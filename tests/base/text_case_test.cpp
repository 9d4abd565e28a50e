/*
 * Compares three ways of lowering text: ASCII only, simple Unicode and full Unicode.
 */
#include "base/text_case.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCase, AsciiChangesOnlyLatinCapitals) {
    EXPECT_EQ(base::ascii::lower("Maps/KAM.Kam"), "maps/kam.kam");
    // '@' and '[' stand directly before 'A' and after 'Z', so a range check off by one would
    // change them.
    EXPECT_EQ(base::ascii::lower("ЯР@[`"), "ЯР@[`");
    static_assert(base::ascii::lower('Z') == 'z' && base::ascii::lower('[') == '[');
}

TEST(TextCase, UnicodeLowersEveryScriptAndMarksBadBytesAsAsked) {
    EXPECT_EQ(base::unicode::lower("Ярослав ÉTÉ"), "ярослав été");
    // The stray byte becomes U+FFFD, written as EF BF BD, unless Keep is asked for.
    EXPECT_EQ(base::unicode::lower("A\xffZ"), "a\xef\xbf\xbdz");
    EXPECT_EQ(base::unicode::lower("A\xffZ", base::unicode::Invalid::Keep), "a\xffz");
    EXPECT_EQ(base::unicode::lower("\xd0", base::unicode::Invalid::Keep), "\xd0");
}

TEST(TextCase, TheFullMappingDiffersOnlyAtTheDottedCapitalI) {
    struct Case {
        std::string_view text, simple, full;
    };
    // U+0130 lowers to a plain i in the simple mapping and to i plus U+0307 in the full one. A
    // final capital sigma gives σ in both, not the word-ending ς.
    const Case cases[] = {
        {"Maps/KAM.Kam", "maps/kam.kam", "maps/kam.kam"},
        {"ЯРОСЛАВ Ёж", "ярослав ёж", "ярослав ёж"},
        {"\u0130stanbul", "istanbul", "i\u0307stanbul"},
        {"\u0130\u0130", "ii", "i\u0307i\u0307"},
        {"ΟΔΟΣ", "οδοσ", "οδοσ"},
        {"A\xffZ", "a\xef\xbf\xbdz", "a\xef\xbf\xbdz"},
        {"\xc4", "\xef\xbf\xbd", "\xef\xbf\xbd"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::unicode::lower(c.text), c.simple) << c.text;
        EXPECT_EQ(base::unicode::lower_full(c.text), c.full) << c.text;
    }
}

}  // namespace
