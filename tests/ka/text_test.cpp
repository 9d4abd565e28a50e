/*
 * Pins down how byte strings and UTF-8 text turn into each other, with Windows-1251 as the code
 * page. decode works out the encoding from the bytes and gives UTF-8; encode_any and encode go
 * back and differ in how they treat a character the code page lacks. Tables of input, output and
 * label carry most rules, all 256 byte values make the round trip, and the upper half is also held
 * against iconv.
 */
#include "ka/text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using ka::text::decode;
using ka::text::encode_any;
using ka::text::in_cp1251;

// Each char converts to its unsigned value, so '\xCF' becomes 207 whatever the sign of char. A
// plain literal arrives only up to its first NUL; text with a NUL must come as std::string.
std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// "Привет" in Windows-1251.
const std::string PRIVET_CP = "\xCF\xF0\xE8\xE2\xE5\xF2";
const std::string PRIVET = "Привет";

struct DecodeCase {
    const char* what;
    std::string in;
    std::string out;
};

// Input counts as UTF-8 only when it is well formed and holds a character Windows-1251 lacks;
// otherwise each byte is one Windows-1251 character. So C3 A9 gives é, while the twelve UTF-8
// bytes of Привет come out as twelve characters.
TEST(TextDecode, Rule) {
    const std::vector<DecodeCase> cases = {
        {"empty", "", ""},
        {"ascii", "Name=Sword 12", "Name=Sword 12"},
        {"control bytes stay", "a\0b\tc"s, "a\0b\tc"s},
        {"cp1251 russian", PRIVET_CP, PRIVET},
        // UTF-8 of Russian letters alone: every character exists in
        // Windows-1251, so the bytes are read as Windows-1251.
        {"utf8 russian is read as cp1251", "Привет", "РџСЂРёРІРµС‚"},
        {"utf8 with a character outside cp1251", "Привет é", "Привет é"},
        {"byte-order mark makes utf8 and is kept", "\xEF\xBB\xBFПривет", "\xEF\xBB\xBFПривет"},
        // 'Г©' in Windows-1251 is C3 A9, itself the UTF-8 of 'é'.
        {"cp1251 bytes that only utf8 can hold", "\xC3\xA9", "é"},
        {"invalid utf8 falls back", "\xC3", "Г"},
        {"overlong form is not utf8", "\xC0\xAF", "АЇ"},
        {"surrogate is not utf8", "\xED\xA0\x80", "н\u00A0Ђ"},
        {"beyond U+10FFFF is not utf8", "\xF4\x90\x80\x80", "фђЂЂ"},
        {"truncated sequence at the end", "é\xE2\x82", "Г©в‚"},
        {"0x98", "\x98", "\xC2\x98"},
        {"euro and numero", "\x88\xB9", "€№"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.in), c.out) << c.what;
        EXPECT_EQ(decode(std::span<const std::uint8_t>(bytes(c.in))), c.out) << c.what;
    }
}

// encode_any picks one encoding for the whole text: Windows-1251 if each character fits, else the
// bytes unchanged. A byte-order mark does not fit, so marked text keeps both its mark and its
// UTF-8.
TEST(TextEncode, Rule) {
    EXPECT_EQ(encode_any(PRIVET), bytes(PRIVET_CP));
    EXPECT_EQ(encode_any("é"), bytes("\xC3\xA9"));
    EXPECT_EQ(encode_any(""), bytes(""));
    EXPECT_EQ(encode_any("plain"), bytes("plain"));
    // One character outside the code page keeps the whole text in UTF-8.
    EXPECT_EQ(encode_any("Привет ✓"), bytes("Привет ✓"));
    EXPECT_EQ(encode_any("\xEF\xBB\xBFПривет"), bytes("\xEF\xBB\xBFПривет"));
    // Malformed input cannot be encoded and is passed through.
    EXPECT_EQ(encode_any("\xFF"), bytes("\xFF"));
}

// Unlike encode_any, encode stays in Windows-1251 and writes one ? for each character it cannot
// hold. The stray-byte input is split into two literals because a hex escape takes all hex digits
// that follow, so \xC3b would be one escape.
TEST(TextEncode, QuestionMarkForWhatTheCodePageLacks) {
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"empty", "", ""},
        {"ascii and NUL", "a\0b"s, "a\0b"s},
        {"russian", PRIVET, PRIVET_CP},
        {"euro, numero, 0x98", "€№\u0098", "\x88\xB9\x98"},
        // Each character outside the code page alone; the rest is kept.
        {"mixed", "Привет é ✓", PRIVET_CP + " ? ?"},
        {"outside the BMP", "\U0001F600x", "?x"},
        {"byte-order mark", "\uFEFFa", "?a"},
        {"stray bytes one by one",
         "a\xFF\xC3"
         "b",
         "a??b"},
    };
    for (const auto& c : cases) EXPECT_EQ(ka::text::encode(c.in), bytes(c.out)) << c.what;

    std::vector<std::uint8_t> all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
    EXPECT_EQ(ka::text::encode(ka::text::decode(std::span<const std::uint8_t>(all))), all);
}

TEST(TextEncode, RoundTripsEveryByte) {
    std::vector<std::uint8_t> all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
    const std::string text = decode(std::span<const std::uint8_t>(all));
    EXPECT_EQ(encode_any(text), all);
}

TEST(TextInCp1251, Characters) {
    EXPECT_TRUE(in_cp1251(U'\0'));
    EXPECT_TRUE(in_cp1251(U'z'));
    EXPECT_TRUE(in_cp1251(U'Я'));
    EXPECT_TRUE(in_cp1251(U'ё'));
    EXPECT_TRUE(in_cp1251(U'€'));
    EXPECT_TRUE(in_cp1251(U'\u0098'));
    EXPECT_FALSE(in_cp1251(U'é'));
    EXPECT_FALSE(in_cp1251(U'\uFEFF'));
    EXPECT_FALSE(in_cp1251(U'\u0080'));
    EXPECT_FALSE(in_cp1251(U'\U0001F600'));
    // U+10410 has the same low 16 bits as А (U+0410), so a lookup that cut the value to 16 bits
    // would accept it.
    EXPECT_FALSE(in_cp1251(U'\u0410' + 0x10000));
}

TEST(TextTrim, UnicodeWhiteSpace) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"   ", ""},
        {" \t Меч \r\n", "Меч"},
        {"\u00A0\u3000two words\u2003", "two words"},
        {"a \u00A0 b", "a \u00A0 b"},
        {"\uFEFFx", "\uFEFFx"},  // a byte-order mark is no space
        {" \xFF ", "\xFF"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(ka::text::trim(in), want) << "'" << in << "'";
}

TEST(TextLossy, ReplacesInvalidBytes) {
    EXPECT_EQ(ka::text::lossy_utf8("Ger_Units.ini"), "Ger_Units.ini");
    EXPECT_EQ(ka::text::lossy_utf8("Юниты"), "Юниты");
    EXPECT_EQ(ka::text::lossy_utf8("a\xFF\xC3"
                                   "b"),
              "a\uFFFD\uFFFDb");
}

// glibc's converter as an independent check of the table, for every byte
// that both define (glibc leaves 0x98 undefined).
std::optional<std::string> iconv_cp1251(std::uint8_t byte) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inp = in;
    char* outp = out;
    std::size_t inleft = 1;
    std::size_t outleft = sizeof out;
    const std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return std::nullopt;
    // iconv lowers outleft by what it writes, so 8 minus the rest is the length: € takes 3 bytes
    // and leaves 5.
    return std::string(out, sizeof out - outleft);
}

TEST(TextCp1251, AgreesWithIconv) {
    // iconv_cp1251 gives nullopt both for a missing converter and for an undefined byte, so the
    // converter is checked first.
    iconv_t probe = iconv_open("UTF-8", "CP1251");
    ASSERT_NE(probe, reinterpret_cast<iconv_t>(-1)) << "glibc lacks its CP1251 converter";
    iconv_close(probe);
    int compared = 0;
    for (int b = 0x80; b < 0x100; ++b) {
        const auto want = iconv_cp1251(static_cast<std::uint8_t>(b));
        if (!want) {
            EXPECT_EQ(b, 0x98) << "iconv lacks byte " << b;
            continue;
        }
        ++compared;
        // A lone upper-half byte is never valid UTF-8, so it decodes as cp1251.
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(decode(one), *want) << "byte " << b;
        EXPECT_EQ(encode_any(*want), bytes(one)) << "byte " << b;
    }
    // The 128 upper-half bytes less 0x98; the count fails if the loop skipped anything else.
    EXPECT_EQ(compared, 127);
}

}  // namespace
