// Numbers, texts and syntax: the byte-exact forms the state hashes depend on,
// and the reader's own errors with their positions.
#include "record/record.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Turns the outcome of a read into one string, so a test can compare message and position in a
// single check. A text that reads without error gives "(read)", which matches no expected message
// and so fails the comparison instead of asking a successful result for its error.
template <class T>
std::string text_read_error(std::string_view text) {
    auto r = record::from_text<T>(text);
    if (r) return "(read)";
    return record::message(r.error());
}

TEST(FloatText, DoublesUseTheOneSpelling) {
    struct Case {
        double v;
        const char* text;
    };
    // The rows sit on both sides of the change of notation. 1e20 is still written out in full
    // while 1e21 takes an exponent, and 0.00001 stays plain while 1e-7 does not. Whole numbers
    // keep a ".0", so their text still reads as a float and not as an integer. JSON has no NaN or
    // infinity, so these become null.
    const Case cases[] = {
        {0.1, "0.1"},
        {1440.0, "1440.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {-2.5, "-2.5"},
        {1234.5678, "1234.5678"},
        {1e20, "100000000000000000000.0"},
        {123456789012345680000.0, "123456789012345680000.0"},
        {1e21, "1e21"},
        {1.5e300, "1.5e300"},
        {0.0001234, "0.0001234"},
        {0.00001, "0.00001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {-1.5e-7, "-1.5e-7"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record::to_text(c.v), c.text) << c.text;
        // Non-finite values were written as null, which the double reader refuses, so they have no
        // way back to check.
        if (!std::isfinite(c.v)) continue;
        const auto back = record::from_text<double>(c.text);
        ASSERT_TRUE(back) << c.text;
        // Compared as bits because -0.0 == 0.0 holds; a plain comparison would not notice a lost
        // sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(c.v)) << c.text;
    }
}

TEST(FloatText, FloatsAreShortestForFloatAndWidenedInTheTreeForm) {
    struct Case {
        float v;
        const char* text;
        const char* wide;
    };
    // The column `text` holds the fewest digits that lead back to the same 32-bit float, `wide`
    // the fewest for that float after conversion to double. 0.1f is therefore "0.1" in one and
    // "0.10000000149011612" in the other. 16777216 is 2^24, exact in both types, so its two
    // spellings agree.
    const Case cases[] = {
        {0.1f, "0.1", "0.10000000149011612"},
        {1440.0f, "1440.0", "1440.0"},
        {-0.0f, "-0.0", "-0.0"},
        {1e-45f, "1e-45", "1.401298464324817e-45"},
        {std::numeric_limits<float>::max(), "3.4028235e38", "3.4028234663852886e38"},
        {16777216.0f, "16777216.0", "16777216.0"},
        {1e21f, "1e21", "1.0000000200408773e21"},
        {std::nanf(""), "null", "null"},
        {std::numeric_limits<float>::infinity(), "null", "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record::to_text(c.v), c.text) << c.text;
        EXPECT_EQ(record::to_text(c.v, {.wide_floats = true}), c.wide) << c.text;
        // A value tree gives the wide spelling without the option being set, so going through
        // to_value changes the bytes of a float such as 0.1f.
        EXPECT_EQ(record::to_text(record::to_value(c.v)), c.wide) << c.text;
        if (!std::isfinite(c.v)) continue;
        // Either spelling has to round to the same 32 bits, or a record saved in one form and
        // loaded from the other would drift.
        for (const char* form : {c.text, c.wide}) {
            const auto back = record::from_text<float>(form);
            ASSERT_TRUE(back) << form;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(c.v))
                << form;
        }
    }
}

TEST(FloatText, AnyJsonNumberReadsAsAFloat) {
    struct Case {
        const char* text;
        float v;
    };
    // 16777217 is 2^24 + 1, halfway between two floats, and rounds to the even one, 16777216.
    // 18446744073709551616 is 2^64, one past the largest unsigned 64-bit integer, yet still a
    // plain float here. Numbers too small for a float become zero and are not an error.
    const Case cases[] = {
        {"1", 1.0f},
        {"-3", -3.0f},
        {"16777217", 16777216.0f},
        {"18446744073709551616", 18446744073709551616.0f},
        {"2.5E2", 250.0f},
        {"1e-50", 0.0f},
        {"0.000000000000000000000000000000000000000000000000001", 0.0f},
    };
    for (const auto& c : cases) {
        const auto r = record::from_text<float>(c.text);
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(*r, c.v) << c.text;
    }
    // Underflow keeps the sign: the result is -0.0, which an equality check could not tell from
    // 0.0.
    EXPECT_TRUE(std::signbit(*record::from_text<double>("-1e-400")));
    // Overflow is an error, unlike underflow, and the limit is that of the target type: 1e39 would
    // fit a double but lies above the largest float, about 3.4e38. The column is that of the
    // number's last character.
    EXPECT_EQ(text_read_error<float>("1e39"), "number out of range at line 1 column 4");
    EXPECT_EQ(text_read_error<double>("1e400"), "number out of range at line 1 column 5");
    // The exponent has twenty digits, more than a 64-bit integer can hold, and must still end as a
    // range error and not wrap round to a small exponent.
    EXPECT_EQ(text_read_error<double>("123e99999999999999999999"),
              "number out of range at line 1 column 24");
    EXPECT_EQ(text_read_error<float>("\"1\""),
              "invalid type: string \"1\", expected f32 at line 1 column 3");
    // The writer's null for NaN is thus one-way: a double field does not accept it back.
    EXPECT_EQ(text_read_error<double>("null"),
              "invalid type: null, expected f64 at line 1 column 4");
}

// Every width: both ends read, one past either end is refused, and neither
// floats nor texts are taken for integers.
template <class I>
void check_integer_range(const char* name) {
    // All widths share the checks below, so a failure needs the type name to show which call it
    // came from. The same name is expected inside the messages and must match I.
    SCOPED_TRACE(name);
    using L = std::numeric_limits<I>;
    const std::string min = std::to_string(L::min());
    const std::string max = std::to_string(L::max());
    EXPECT_EQ(record::from_text<I>(min).value(), L::min());
    EXPECT_EQ(record::from_text<I>(max).value(), L::max());
    EXPECT_EQ(record::to_text(L::min()), min);
    EXPECT_EQ(record::to_text(L::max()), max);
    // One past the top.
    std::string above = max;
    // Adds one to the decimal text, since max + 1 does not fit in I. 127 becomes 128 at its last
    // digit. A 9 turns to 0 and carries left, so 199 would give 200, and a row of nines gains a
    // leading 1.
    for (std::size_t i = above.size(); i-- > 0;) {
        if (above[i] != '9') {
            ++above[i];
            break;
        }
        above[i] = '0';
        if (i == 0) above.insert(0, "1");
    }
    // The 64-bit types are left out because a number past their range is classed as a float and
    // gets another message; EveryWidthIsRangeChecked covers those.
    if constexpr (sizeof(I) < 8) {
        EXPECT_EQ(text_read_error<I>(above), "invalid value: integer `" + above + "`, expected " +
                                                 name + " at line 1 column " +
                                                 std::to_string(above.size()));
    }
    if constexpr (std::is_signed_v<I> && sizeof(I) < 8) {
        const std::string below = std::to_string(static_cast<std::int64_t>(L::min()) - 1);
        EXPECT_EQ(text_read_error<I>(below), "invalid value: integer `" + below + "`, expected " +
                                                 name + " at line 1 column " +
                                                 std::to_string(below.size()));
    }
    if constexpr (!std::is_signed_v<I>) {
        EXPECT_EQ(text_read_error<I>("-1"), std::string("invalid value: integer `-1`, expected ") +
                                                name + " at line 1 column 2");
    }
    // A whole value is not enough. The fraction or exponent in the spelling makes it a float, and
    // integers do not accept floats.
    EXPECT_EQ(text_read_error<I>("1.0"),
              std::string("invalid type: floating point `1.0`, expected ") + name +
                  " at line 1 column 3");
    // The message quotes the parsed value in the writer's spelling, 100.0, while the column still
    // counts the three characters of the source.
    EXPECT_EQ(text_read_error<I>("1e2"),
              std::string("invalid type: floating point `100.0`, expected ") + name +
                  " at line 1 column 3");
    EXPECT_EQ(text_read_error<I>("\"7\""),
              std::string("invalid type: string \"7\", expected ") + name + " at line 1 column 3");
    EXPECT_EQ(text_read_error<I>("true"), std::string("invalid type: boolean `true`, expected ") +
                                              name + " at line 1 column 4");
}

TEST(IntegerText, EveryWidthIsRangeChecked) {
    check_integer_range<std::int8_t>("i8");
    check_integer_range<std::int16_t>("i16");
    check_integer_range<std::int32_t>("i32");
    check_integer_range<std::int64_t>("i64");
    check_integer_range<std::uint8_t>("u8");
    check_integer_range<std::uint16_t>("u16");
    check_integer_range<std::uint32_t>("u32");
    check_integer_range<std::uint64_t>("u64");
    // Past the 64-bit ranges a JSON integer is a float, as it is for the reader
    // the messages follow.
    EXPECT_EQ(text_read_error<std::uint64_t>("18446744073709551616"),
              "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 "
              "column 20");
    // This is one below the i64 minimum. As a double it rounds to -2^63, whose shortest digits are
    // the ones in the message. The column counts the sign and 19 digits.
    EXPECT_EQ(text_read_error<std::int64_t>("-9223372036854775809"),
              "invalid type: floating point `-9223372036854776000.0`, expected i64 at line 1 "
              "column 20");
    // An integer has no negative zero, so "-0" is classed as a float, which can keep the sign.
    EXPECT_EQ(text_read_error<std::int32_t>("-0"),
              "invalid type: floating point `-0.0`, expected i32 at line 1 column 2");
}

TEST(StringText, OnlyQuotesBackslashesAndControlsAreEscaped) {
    struct Case {
        std::string text;
        const char* json;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"", R"("")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\dir", R"("C:\\dir")"},
        {"a/b", R"("a/b")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x7f", "\"\x7f\""},
        {"Привет, мир", "\"Привет, мир\""},
        {"\u2028 \U0001F600", "\"\u2028 \U0001F600\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record::to_text(c.text), c.json) << c.json;
        EXPECT_EQ(record::from_text<std::string>(c.json).value(), c.text) << c.json;
    }
}

TEST(StringText, MalformedUtf8IsWrittenAsReplacementCharacters) {
    // The program's texts are UTF-8; should a stray byte get in, what is
    // written still reads back.
    const std::string bad =
        "a\xff"
        "b\xc3";
    const std::string text = record::to_text(bad);
    EXPECT_EQ(text,
              "\"a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\"");
    // The trip is lossy: what comes back is U+FFFD in place of each stray byte, not the original
    // bytes.
    EXPECT_EQ(record::from_text<std::string>(text).value(), "a\uFFFDb\uFFFD");
}

TEST(StringText, EveryJsonEscapeReads) {
    struct Case {
        const char* json;
        std::string text;
    };
    // The reader accepts more than the writer produces, such as \/ and hex digits in either case.
    // A surrogate pair joins into one character: d83d and de00 give 0x10000 + 0x3d * 0x400 + 0x200
    // = 0x1F600.
    const Case cases[] = {
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u0041\u00e9\u00E9")", "A\u00e9\u00e9"},
        {R"("\u0000")", std::string(1, '\0')},
        {R"("\u20ac")", "\u20ac"},
        {R"("\ud83d\ude00")", "\U0001F600"},
        {R"("\uD83D\uDE00!")", "\U0001F600!"},
        {R"("x\ny\u0020z")", "x\ny z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record::from_text<std::string>(c.json).value(), c.text) << c.json;
    }
}

TEST(ReaderErrors, SyntaxErrorsNameTheirPlace) {
    struct Case {
        std::string json;
        const char* message;
    };
    // Errors at the end of input give the column of the last character read, 0 for an empty text;
    // others point at the character that broke the rule. Only \n starts a new line, so \r\n counts
    // once. An unpaired surrogate is reported at the last hex digit of an escape, and invalid
    // UTF-8 at the first byte of its sequence: c0 af is overlong, ed a0 80 encodes a surrogate, f4
    // 90 80 80 lies past U+10FFFF.
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {"[1,2", "EOF while parsing a list at line 1 column 4"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"[,1]", "expected value at line 1 column 2"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
        {"trux", "expected ident at line 1 column 4"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"01", "invalid number at line 1 column 2"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.e5", "invalid number at line 1 column 3"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"-x", "invalid number at line 1 column 2"},
        {"+1", "expected value at line 1 column 1"},
        {"NaN", "expected value at line 1 column 1"},
        {"1 2", "trailing characters at line 1 column 3"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"\"\\x\"", "invalid escape at line 1 column 3"},
        {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
        {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
        {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 7"},
        {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        {"\"\\udc00\"", "lone trailing surrogate in hex escape at line 1 column 7"},
        {"\"a\tb\"",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
         "column 3"},
        {"\"\xff\"", "invalid UTF-8 in string at line 1 column 2"},
        {"\"\xc0\xaf\"", "invalid UTF-8 in string at line 1 column 2"},
        {"\"\xed\xa0\x80\"", "invalid UTF-8 in string at line 1 column 2"},
        {"\"\xf4\x90\x80\x80\"", "invalid UTF-8 in string at line 1 column 2"},
        {"\"ab\xe2\x82\"", "invalid UTF-8 in string at line 1 column 4"},
        {"[\n  1,\n  x\n]", "expected value at line 3 column 3"},
        {"[1,\r\n2,\n\n  ]", "trailing comma at line 4 column 3"},
        {std::string(129, '['), "recursion limit exceeded at line 1 column 129"},
    };
    for (const auto& c : cases) {
        // Value takes JSON of any shape, so an error here comes from the syntax and not from a
        // type mismatch.
        EXPECT_EQ(text_read_error<record::Value>(c.json), c.message) << c.json;
    }
}

TEST(ReaderErrors, DeepButAllowedNestingReads) {
    // Exactly at the limit: 128 open arrays read, while the 129th bracket in the table above is
    // refused.
    const std::string text = std::string(128, '[') + std::string(128, ']');
    EXPECT_TRUE(record::parse(text));
}

TEST(ReaderErrors, EveryCutOfAValidTextFailsCleanly) {
    const std::string text =
        R"({"a": [1, -2.5e3, true, null, "x\u00e9\ud83d\ude00y"], "b": {"c": [], "d": {}}})";
    ASSERT_TRUE(record::parse(text));
    for (std::size_t n = 0; n < text.size(); ++n) {
        const auto r = record::parse(text.substr(0, n));
        EXPECT_FALSE(r) << n;
        if (!r) {
            EXPECT_EQ(r.error().line, 1u) << n;
        }
    }
}

TEST(WriterStructure, BrokenStructurePanicsInsteadOfWritingBadText) {
    using Steps = void (*)(record::Writer&);
    // The lambdas capture nothing, which lets them convert to the plain function pointer type.
    const Steps broken[] = {
        [](record::Writer& w) {
            // Inside an object a value has to follow a key.
            w.begin_object();
            w.write_i64(1);
        },
        [](record::Writer& w) {
            w.begin_array();
            w.key("a");
        },
        [](record::Writer& w) {
            // A key must get its value before the next key.
            w.begin_object();
            w.key("a");
            w.key("b");
        },
        [](record::Writer& w) {
            w.begin_array();
            w.end_object();
        },
        [](record::Writer& w) {
            // The object may not close while a key still waits for its value.
            w.begin_object();
            w.key("a");
            w.end_object();
        },
        [](record::Writer& w) {
            // A writer takes one top-level value; a second would run the digits together as "11".
            w.write_i64(1);
            w.write_i64(2);
        },
        [](record::Writer& w) { w.end_array(); },
        [](record::Writer& w) { w.key("a"); },
    };
    for (std::size_t i = 0; i < std::size(broken); ++i) {
        std::string out;
        // A new writer and string for each case, so the state left by one panic cannot cause the
        // next.
        record::Writer w(out);
        EXPECT_THROW(broken[i](w), base::Panic) << i;
    }
    // Starts non-empty to show that the writer appends to the string and does not clear it.
    std::string out = "x";
    {
        record::Writer w(out);
        w.begin_object();
        w.key("a");
        w.begin_array();
        w.write_i64(1);
        w.begin_object();
        w.end_object();
        w.end_array();
        // Keys go through the same escaping as string values.
        w.key("b\n");
        w.write_null();
        w.end_object();
    }
    EXPECT_EQ(out, "x{\"a\":[1,{}],\"b\\n\":null}");
}

TEST(Fnv1a64, KnownValues) {
    // With no bytes to mix in, the result is the starting value of the hash.
    EXPECT_EQ(record::fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(record::fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(record::fnv1a64("foobar"), 0x85944171f73967e8ull);
    const std::uint8_t bytes[] = {'f', 'o', 'o', 'b', 'a', 'r'};
    // The byte overload must agree with the text overload for the same content.
    EXPECT_EQ(record::fnv1a64(std::span<const std::uint8_t>(bytes)), 0x85944171f73967e8ull);
    // Also requires the function to stay usable in constant expressions; otherwise the test would
    // not compile.
    static_assert(record::fnv1a64("a") == 0xaf63dc4c8601ec8cull);
}

}  // namespace
