/*
 * Checks the path from marked-up text to rows that fit a width. Parsing cuts the text into lines
 * and strips the marks, wrapping cuts a line into rows by a measuring function passed in, and the
 * row streams join both steps and yield rows on demand. The tests measure with simple made-up
 * widths, so each expected break can be counted by hand.
 */
#include "ka/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ka::markup::Line;
using ka::markup::MarkupRow;
using ka::markup::Row;

// With every character one unit wide, a width is simply the number of characters that fit.
float unit(char32_t) {
    return 1.0f;
}

// A line gets six underscores in front unless `^` opens it, which also clears the flag. The number
// comes from the marks: 1 for `*`, 2 for `|`, 3 for `@`, and the highest wins, so `a@b*` gives 3.
// Lines end at `\r\n` or `#\`; a lone `\r` or `\n` stays in the text. Empty text has no lines, but
// a separator alone makes two.
TEST(Markup, Parse) {
    const struct {
        std::string_view text;
        std::vector<Line> want;
    } cases[] = {
        {"", {}},
        {"\r\n", {{"______", true, 0}, {"______", true, 0}}},
        {"abc#\\def", {{"______abc", true, 0}, {"______def", true, 0}}},
        {"abc\ndef", {{"______abc\ndef", true, 0}}},
        {"a\rb", {{"______a\rb", true, 0}}},
        {"^Title@", {{"Title", false, 3}}},
        {"a*b|c", {{"______abc", true, 2}}},
        {"a@b*", {{"______ab", true, 3}}},
        {"**x", {{"______x", true, 1}}},
        {"#", {{"______", true, 0}}},
        {"x#y", {{"______xy", true, 0}}},
        {"^", {{"", false, 0}}},
        {"one\r\n\r\ntwo#\\",
         {{"______one", true, 0},
          {"______", true, 0},
          {"______two", true, 0},
          {"______", true, 0}}},
        // The earlier separator cuts first, whichever kind it is.
        {"a#\\b\r\nc", {{"______a", true, 0}, {"______b", true, 0}, {"______c", true, 0}}},
        {"a\r#\\\nb", {{"______a\r", true, 0}, {"______\nb", true, 0}}},
        // "##\" is a removed '#' and then a separator.
        {"a##\\b", {{"______a", true, 0}, {"______b", true, 0}}},
        {"^*Заголовок*\r\n|Текст", {{"Заголовок", false, 1}, {"______Текст", true, 2}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ka::markup::parse(c.text), c.want) << c.text;
}

std::vector<Row> rows(std::string_view text, float width) {
    return ka::markup::wrap(text, width, unit);
}

// The flag marks the last row of the text. On overflow a row goes back to its latest space, which
// is dropped: `aa bb cc` at 4 overflows on the fifth character and yields `aa`. Widths of 0 or
// less still take one character per row, but each of them overflows, so an empty last row follows.
// `abcdef` at 3 fits exactly and gets none.
TEST(Markup, Wrap) {
    const struct {
        std::string_view text;
        float width;
        std::vector<Row> want;
    } cases[] = {
        {"", 10, {{"", true}}},
        {"fits   ", 10, {{"fits", true}}},
        {"exactly", 7, {{"exactly", true}}},
        {"aa bb cc", 4, {{"aa", false}, {"bb", false}, {"cc", true}}},
        // The sixth character overflows and is itself the break.
        {"aa bb cc", 5, {{"aa bb", false}, {"cc", true}}},
        {"ab ", 2, {{"ab", false}, {"", true}}},
        // A row of spaces only is empty; leading spaces stay.
        {"  ab", 3, {{"", false}, {"ab", true}}},
        {"a   b", 2, {{"a", false}, {" b", true}}},
        {"   ", 1, {{"", false}, {"", true}}},
        // Underscores never break.
        {"______ab cd", 8, {{"______ab", false}, {"cd", true}}},
        {"______ab cd", 7, {{"______a", false}, {"b cd", true}}},
        // A word wider than the row is cut where it overflows.
        {"abcdefg", 3, {{"abc", false}, {"def", false}, {"g", true}}},
        {"abcdef", 3, {{"abc", false}, {"def", true}}},
        {"ab cdefgh", 4, {{"ab", false}, {"cdef", false}, {"gh", true}}},
        // Every row takes one character at least.
        {"abc", 0, {{"a", false}, {"b", false}, {"c", false}, {"", true}}},
        {"ab", -5, {{"a", false}, {"b", false}, {"", true}}},
        {"Жук ёж", 3, {{"Жук", false}, {"ёж", true}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rows(c.text, c.width), c.want) << '"' << c.text << "\" at " << c.width;
    }
}

TEST(Markup, WidthsAreSummedAsFloats) {
    // Ten tenths sum to a little more than 1, so the tenth character
    // overflows a width of exactly 1; nine fit.
    const auto tenth = [](char32_t) { return 0.1f; };
    // The overflow at the tenth character sends the break back to the space, leaving four
    // characters and then five.
    EXPECT_EQ(ka::markup::wrap("aaaa aaaaa", 1.0f, tenth),
              (std::vector<Row>{{"aaaa", false}, {"aaaaa", true}}));
    EXPECT_EQ(ka::markup::wrap("aaaa aaaa", 1.0f, tenth), (std::vector<Row>{{"aaaa aaaa", true}}));
    // Wide characters measured by their own widths.
    const auto wide_w = [](char32_t c) { return c == U'W' ? 3.0f : 1.0f; };
    // `aW` measures 1 + 3 = 4 and just fits; the space after it overflows and becomes the break.
    EXPECT_EQ(ka::markup::wrap("aW aW", 4.0f, wide_w),
              (std::vector<Row>{{"aW", false}, {"aW", true}}));
}

TEST(Markup, WrapByAsksEachRowsWidth) {
    std::vector<std::size_t> asked;
    const auto width = [&](std::size_t k) {
        // Recording every call shows that the width is asked once per row, in order. Row 0 gets 2
        // and holds `ab`; row 1 gets 5 and holds `cd ef`.
        asked.push_back(k);
        return k == 0 ? 2.0f : 5.0f;
    };
    EXPECT_EQ(ka::markup::wrap_by("ab cd ef gh", width, unit),
              (std::vector<Row>{{"ab", false}, {"cd ef", false}, {"gh", true}}));
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(Markup, RowStreams) {
    // An underscore measures as the space it stands for.
    const auto measure = [](char32_t c) { return c == U' ' ? 1.0f : c == U'_' ? 9.0f : 2.0f; };
    // The indent measures 6, not 54, so `______ab` takes 10 and the space brings it to exactly 11;
    // `c` then overflows. Both rows of the second line keep its flag and number, while the end
    // flag is set on the last row of each line.
    auto stream = ka::markup::markup_rows("^*Head\r\nab cd", 11.0f, measure);
    EXPECT_EQ(stream.collect(),
              (std::vector<MarkupRow>{
                  {"Head", false, true, 1}, {"______ab", true, false, 0}, {"cd", true, true, 0}}));

    // The width index counts rows over the whole text.
    std::vector<std::size_t> asked;
    const auto width = [&](std::size_t k) {
        asked.push_back(k);
        return k < 2 ? 4.0f : 100.0f;
    };
    // The first line uses up indices 0 and 1 at width 4. If counting began anew with each line,
    // `cc dd` would also meet width 4 and be split.
    auto by = ka::markup::markup_rows_by("^aa bb#\\^cc dd#\\^ee ff", width, unit);
    EXPECT_EQ(by.collect(), (std::vector<MarkupRow>{{"aa", false, false, 0},
                                                    {"bb", false, true, 0},
                                                    {"cc dd", false, true, 0},
                                                    {"ee ff", false, true, 0}}));
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2, 3}));

    const std::vector<std::string> plain = {"a*b c", ""};
    // Plain text is not parsed: the `*` stays, no underscores are added, and an empty string still
    // makes a row, unlike empty markup.
    auto p = ka::markup::plain_rows(plain, 3.0f, unit);
    EXPECT_EQ(p.collect(),
              (std::vector<MarkupRow>{
                  {"a*b", true, false, 0}, {"c", true, true, 0}, {"", true, true, 0}}));
}

// Rows are made one at a time, so a caller that stops early pays nothing for the rest. After the
// first `next()` a single width has been asked for, and once the text is used up every further
// call here returns `nullopt`.
TEST(Markup, RowStreamWrapsOnlyWhatIsAsked) {
    std::vector<std::size_t> asked;
    const auto width = [&](std::size_t k) {
        asked.push_back(k);
        return 100.0f;
    };
    auto stream = ka::markup::markup_rows_by("one#\\two#\\three", width, unit);
    EXPECT_EQ(stream.next(), (MarkupRow{"______one", true, true, 0}));
    EXPECT_EQ(asked, (std::vector<std::size_t>{0}));
    EXPECT_TRUE(stream.next());
    EXPECT_TRUE(stream.next());
    EXPECT_EQ(stream.next(), std::nullopt);
    EXPECT_EQ(stream.next(), std::nullopt);
}

}  // namespace
