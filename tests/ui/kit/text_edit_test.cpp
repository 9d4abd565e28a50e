// The editing model: cleaning, replacing within a limit, bytes of the
// selection, clamping and caret stops.
#include "ui/kit/text_edit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ui::text_edit::TextEdit;
namespace te = ui::text_edit;

TEST(TextEditClean, Cases) {
    struct Case {
        std::string in;
        bool multi;
        std::string want;
    };
    const Case cases[] = {
        {"a\r\nb\r\r", false, "a b"},
        {"a\r\nb\r\r", true, "a\nb\n\n"},
        {"a\tb\nc\n", false, "a b c"},
        {"a\tb\nc\n", true, "a b\nc\n"},
        {"x \n\n", false, "x "},  // only line feeds go from the end
        {"a\x7f"
         "b\xc2\x9b"
         "c\x01",
         false, "abc"},
        {"caf\xc3\xa9", false, "caf\xc3\xa9"},
        {"", true, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(te::clean(c.in, c.multi), c.want) << c.in;
}

TEST(TextEditReplace, LimitAndSelection) {
    const std::string sixty(60, 'x');
    std::string t = sixty;
    TextEdit e{60, 60};
    EXPECT_FALSE(e.type_chars(t, U"abc", 60));
    EXPECT_EQ(t, sixty);

    e = {10, 13};  // three selected
    EXPECT_TRUE(e.type_chars(t, U"abcde", 60));
    EXPECT_EQ(t.size(), 60u);
    EXPECT_EQ(t.substr(10, 3), "abc");
    EXPECT_EQ(e, (TextEdit{13, 13}));

    // Room never goes below zero for a text already past the limit.
    std::string over(10, 'y');
    e = {2, 2};
    EXPECT_FALSE(e.replace(over, "z", 5));
    EXPECT_EQ(over, std::string(10, 'y'));
}

TEST(TextEditReplace, SameTextAndCharacters) {
    std::string t = "hello";
    TextEdit e{4, 1};
    EXPECT_FALSE(e.replace(t, "ell", 60));
    EXPECT_EQ(t, "hello");
    EXPECT_EQ(e, (TextEdit{4, 4}));

    // Positions are characters: two-byte letters are replaced whole.
    std::string r = "\xd0\xb0\xd0\xb1\xd0\xb2";  // "абв"
    e = {1, 2};
    EXPECT_TRUE(e.replace(r, "\xd0\x96\xd0\x96", 3));  // room for one
    EXPECT_EQ(r, "\xd0\xb0\xd0\x96\xd0\xb2");
    EXPECT_EQ(e, (TextEdit{2, 2}));

    // Positions past the text clamp to its end; nothing to insert is no edit.
    e = {~std::size_t{0}, ~std::size_t{0}};
    EXPECT_FALSE(e.replace(r, "", 60));
    EXPECT_EQ(e, (TextEdit{3, 3}));
    EXPECT_FALSE(e.type_chars(r, U"", 60));
    EXPECT_FALSE(e.type_chars(r, U"\x01\x7f", 60));
    EXPECT_TRUE(e.type_chars(r, U"!", 60));
    EXPECT_EQ(r, "\xd0\xb0\xd0\x96\xd0\xb2!");
}

TEST(TextEditPositions, BytesAndFit) {
    const std::string t = "a\xc3\xa9z";
    EXPECT_EQ((TextEdit{3, 1}.selected_bytes(t)), (std::pair<std::size_t, std::size_t>{1, 4}));
    EXPECT_EQ((TextEdit{9, 2}.selected_bytes(t)), (std::pair<std::size_t, std::size_t>{3, 4}));

    TextEdit e{~std::size_t{0}, 7};
    e.fit("");
    EXPECT_EQ(e, (TextEdit{0, 0}));
    e = {~std::size_t{0}, ~std::size_t{0}};
    e.fit(t);
    EXPECT_EQ(e, (TextEdit{3, 3}));

    EXPECT_EQ(te::char_count("a\xc3\xa9\xff"), 3u);  // a stray byte is one character
    EXPECT_EQ(te::byte_of(t, 2), 3u);
    EXPECT_EQ(te::byte_of(t, 99), t.size());
}

TEST(TextEditCaret, Stops) {
    EXPECT_EQ(te::caret_xs("", 17.0f), (std::vector<float>{0.0f}));
    const std::vector<float> xs = te::caret_xs("ab\xd0\x96", 17.0f);
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_EQ(xs[0], 0.0f);
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]);
}

}  // namespace
