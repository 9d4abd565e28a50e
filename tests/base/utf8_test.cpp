/*
 * Checks UTF-8 reading, writing, validation, replacement, white space and trimming at the byte
 * level. The readers take a position by reference and move it past what they consumed, so the
 * tests check the position along with the character. Broken input follows one rule throughout: a
 * strict read fails without moving, while a lossy read yields U+FFFD and takes a single byte.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace unicode = base::unicode;

// Makes broken bytes readable in failure traces: D0 AF prints as "d0 af ". The cast keeps bytes
// from 0x80 up from becoming negative where char is signed.
std::string hex(std::string_view s) {
    std::string out;
    for (char c : s) out += fmt::format("{:02x} ", static_cast<unsigned char>(c));
    return out;
}

// The first character of each text, read strictly and lossily.
TEST(Utf8Reading, StrictAndLossyAgreeOnWellFormedBytesAndDifferOnStrayOnes) {
    struct Case {
        std::string bytes;
        std::optional<char32_t> want;  // none: not well-formed
        std::size_t len;               // bytes taken when well-formed
    };
    // The well-formed rows sit on the first and last character of each length and on both sides of
    // the surrogate gap. The broken ones lie just outside those limits, such as E0 9F BF, an
    // overlong form one step below E0 A0 80.
    const std::vector<Case> cases = {
        {"A", U'A', 1},
        {std::string(1, '\0'), U'\0', 1},
        {"\x7F", U'\x7F', 1},
        {"\xC2\x80", U'\u0080', 2},
        {"\xDF\xBF", U'\u07FF', 2},
        {"\xE0\xA0\x80", U'\u0800', 3},
        {"\xED\x9F\xBF", U'\uD7FF', 3},
        {"\xEE\x80\x80", U'\uE000', 3},
        {"\xEF\xBF\xBD", U'\uFFFD', 3},
        {"\xEF\xBF\xBF", U'\uFFFF', 3},
        {"\xF0\x90\x80\x80", U'\U00010000', 4},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
        {"\xD0\xAF!", U'Я', 2},     // only the first character is read
        {"\x80", std::nullopt, 0},  // a continuation byte alone
        {"\xBF\x80", std::nullopt, 0},
        {"\xC0\xAF", std::nullopt, 0},  // overlong
        {"\xC1\xBF", std::nullopt, 0},
        {"\xE0\x9F\xBF", std::nullopt, 0},
        {"\xF0\x8F\xBF\xBF", std::nullopt, 0},
        {"\xED\xA0\x80", std::nullopt, 0},  // surrogates
        {"\xED\xBF\xBF", std::nullopt, 0},
        {"\xF4\x90\x80\x80", std::nullopt, 0},  // past U+10FFFF
        {"\xF5\x80\x80\x80", std::nullopt, 0},
        {"\xFF", std::nullopt, 0},
        {"\xE2\x82", std::nullopt, 0},  // cut short
        {"\xF0\x9F\x98", std::nullopt, 0},
        {"\xE2\x41\x42", std::nullopt, 0},  // no continuation byte
        {"\xC3\xC3\xA9", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        // Zero is the mark for bytes that are not well-formed, so a NUL character must still give
        // 1.
        EXPECT_EQ(unicode::sequence_length(p, c.bytes.size()), c.want ? c.len : 0);

        std::size_t pos = 0;
        EXPECT_EQ(unicode::next_strict(c.bytes, pos), c.want);
        EXPECT_EQ(pos, c.want ? c.len : 0) << "a failed strict read leaves the position";

        pos = 0;
        // A genuine U+FFFD in the text gives the same character as a stray byte; only the position
        // tells them apart, 3 against 1.
        EXPECT_EQ(unicode::next_lossy(c.bytes, pos), c.want.value_or(unicode::REPLACEMENT));
        EXPECT_EQ(pos, c.want ? c.len : 1) << "a stray byte takes one byte";
    }
}

TEST(Utf8Reading, ReadsFromThePositionGiven) {
    const std::string s = "a\xD0\xAF\xFF\xF0\x9F\x98\x80";
    std::vector<char32_t> got;
    // The loop ends because a lossy read moves at least one byte. Here the position goes 0, 1, 3,
    // 4, 8: one letter, a two-byte letter, a stray byte, a four-byte character.
    for (std::size_t pos = 0; pos < s.size();) got.push_back(unicode::next_lossy(s, pos));
    EXPECT_EQ(got, (std::vector<char32_t>{U'a', U'Я', unicode::REPLACEMENT, U'\U0001F600'}));
}

TEST(Utf8Writing, AppendsScalarValuesAndReplacesTheRest) {
    const std::vector<std::pair<char32_t, std::string>> cases = {
        {U'\0', std::string(1, '\0')},
        {U'z', "z"},
        {U'\u00E9', "\xC3\xA9"},
        {U'\u07FF', "\xDF\xBF"},
        {U'\u0800', "\xE0\xA0\x80"},
        {U'\uFFFF', "\xEF\xBF\xBF"},
        {U'\U00010000', "\xF0\x90\x80\x80"},
        {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
        {char32_t{0xD800}, "\xEF\xBF\xBD"},
        {char32_t{0xDFFF}, "\xEF\xBF\xBD"},
        {char32_t{0x110000}, "\xEF\xBF\xBD"},
        {char32_t{0xFFFFFFFF}, "\xEF\xBF\xBD"},
    };
    for (const auto& [c, want] : cases) {
        // The x already there shows that append adds to the string and does not overwrite it.
        std::string out = "x";
        unicode::append(out, c);
        EXPECT_EQ(out, "x" + want) << std::hex << static_cast<std::uint32_t>(c);
    }
}

TEST(Utf8Writing, EveryScalarValueReadsBack) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are skipped since append writes U+FFFD for them, which would not read back as
        // c.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string s;
        unicode::append(s, c);
        std::size_t pos = 0;
        const auto back = unicode::next_strict(s, pos);
        // ASSERT stops at the first mismatch; the loop covers 1,112,064 values, and a fault could
        // otherwise print a report for each.
        ASSERT_TRUE(back && *back == c && pos == s.size())
            << std::hex << static_cast<std::uint32_t>(c);
    }
}

TEST(Utf8Texts, ValidityAndReplacement) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string replaced;
    };
    // The literal "a\xFF" is split from "b" because a hex escape swallows following hex digits. In
    // E2 E2 82 AC the first byte is replaced alone, and the remaining three still read as the euro
    // sign.
    const std::vector<Case> cases = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"Юниты \U0001F600", true, "Юниты \U0001F600"},
        {"\uFFFD", true, "\uFFFD"},
        {"a\xFF"
         "b",
         false, "a\uFFFDb"},
        // One U+FFFD a byte, not one a broken sequence.
        {"\xE2\x82", false, "\uFFFD\uFFFD"},
        {"\xF0\x9F\x98!", false, "\uFFFD\uFFFD\uFFFD!"},
        {"\xC0\xAF", false, "\uFFFD\uFFFD"},
        {"\xED\xA0\x80x", false, "\uFFFD\uFFFD\uFFFDx"},
        {"\xE2\xE2\x82\xAC", false, "\uFFFD\u20AC"},
        {"ok\x80", false, "ok\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        EXPECT_EQ(unicode::is_valid(c.bytes), c.valid);
        EXPECT_EQ(unicode::replace_invalid(c.bytes), c.replaced);
    }
}

TEST(UnicodeWhiteSpace, ThePropertyAndItsNeighbours) {
    const std::vector<char32_t> space = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,
                                         0x85,   0xA0,   0x1680, 0x2000, 0x2005, 0x200A,
                                         0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    // Holds code points right beside the white ones, such as 0x84 and 0x86 around 0x85, and
    // characters that look blank without having the property, such as U+200B and U+FEFF.
    const std::vector<char32_t> not_space = {0x00,   0x08,   0x0E,   0x1F,   0x21,   0x84,
                                             0x86,   0x9F,   0xA1,   0x180E, 0x1FFF, 0x200B,
                                             0x2027, 0x202A, 0x2060, 0xFEFF, 0xFFFD, 0x3001};
    // The unary plus promotes the character to an integer, since C++20 streams refuse char32_t; a
    // failure then shows the code point in hex.
    for (char32_t c : space) EXPECT_TRUE(unicode::is_white_space(c)) << std::hex << +c;
    for (char32_t c : not_space) EXPECT_FALSE(unicode::is_white_space(c)) << std::hex << +c;
}

TEST(UnicodeTrim, WhiteSpaceAtTheEndsAndStrayBytesKept) {
    // Trimming from the end has to find where the last character starts. In 61 E2 E2 80 A8 the
    // last three bytes are U+2028 and go, while the stray E2 before them stays.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"  a b  ", "a b"},
        {"\u3000\u00A0two words\u2003\u2028", "two words"},
        {"\xC2\x85x\xC2\x85", "x"},  // NEL is white space
        {"\x85x\x85", "\x85x\x85"},  // a lone 0x85 byte is not
        {"a\u200B", "a\u200B"},      // zero width space is not white space
        {" \xFF ", "\xFF"},
        {" \x80\x80 ", "\x80\x80"},
        {"\xE2\x80 ", "\xE2\x80"},       // a cut-short sequence stays whole
        {"a\xE2\xE2\x80\xA8", "a\xE2"},  // a stray lead byte before U+2028
        {"\xA8 x", "\xA8 x"},            // a stray continuation byte at the start
        {"x\xE2\x80\xA8\xE2\x80\xA8", "x"},
        {"\xF0\x9F\x98\x80 ", "\U0001F600"},
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(hex(in));
        const std::string_view got = unicode::trim(in);
        EXPECT_EQ(got, want);
        // An empty result may point anywhere, so the bounds are checked only when something is
        // left.
        if (!got.empty()) {
            // The result is a view into the input, not a copy, so it is valid only as long as the
            // input string.
            EXPECT_GE(got.data(), in.data());
            EXPECT_LE(got.data() + got.size(), in.data() + in.size());
        }
    }
}

}  // namespace
