#include "base/text_case.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCase, AsciiChangesOnlyLatinCapitals) {
    EXPECT_EQ(base::ascii::lower("Maps/KAM.Kam"), "maps/kam.kam");
    EXPECT_EQ(base::ascii::lower("ЯР@[`"), "ЯР@[`");
    static_assert(base::ascii::lower('Z') == 'z' && base::ascii::lower('[') == '[');
}

TEST(TextCase, UnicodeLowersEveryScriptAndMarksBadBytesAsAsked) {
    EXPECT_EQ(base::unicode::lower("Ярослав ÉTÉ"), "ярослав été");
    EXPECT_EQ(base::unicode::lower("A\xffZ"), "a\xef\xbf\xbdz");
    EXPECT_EQ(base::unicode::lower("A\xffZ", base::unicode::Invalid::Keep), "a\xffz");
    EXPECT_EQ(base::unicode::lower("\xd0", base::unicode::Invalid::Keep), "\xd0");
}

}  // namespace
