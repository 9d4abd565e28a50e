// The shared rules of the wire messages: the error texts, the key, text and
// settings checks, the time ceiling and the finite-number rule.
#include "wire/check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "wire/error.h"
#include "wire/helpers.h"

namespace {

namespace check = morvek_wire::check;
namespace error = morvek_wire::error;

using wire_test::outcome;
using wire_test::repeat;

// TooLong and TooLarge print in one form, so the text alone doesn't tell a length from a value.
// Frame and Json carry no field name and get a fixed prefix instead, "framed body: " or "json: ".
TEST(WireError, EachVariantsText) {
    const struct {
        error::WireError e;
        const char* text;
    } cases[] = {
        {error::Empty{"device"}, "device: empty"},
        {error::TooLong{"name", 201, 200}, "name: 201 is over the limit 200"},
        {error::TooLarge{"changed_at", 4102444801, 4102444800},
         "changed_at: 4102444801 is over the limit 4102444800"},
        {error::Invalid{"hub id", "path separator in a key"}, "hub id: path separator in a key"},
        {error::Frame{"header cut short"}, "framed body: header cut short"},
        {error::Json{"missing field `pinned` at line 1 column 9"},
         "json: missing field `pinned` at line 1 column 9"},
        {error::TooLong{"frame header", 70000, 65536},
         "frame header: 70000 is over the limit 65536"},
    };
    for (const auto& c : cases) EXPECT_EQ(error::text(c.e), c.text);
}

// A value with several faults reports the first in this order: 128 letters plus "/" fails on
// length, and "a/\tb" fails on its tab although the slash stands earlier in the string. The dot
// rule covers the whole names "." and "..", so "..." and ".a" pass.
TEST(CheckKey, LengthInCharactersThenControlsThenSeparators) {
    const struct {
        std::string value;
        const char* result;
    } cases[] = {
        {"", "map: empty"},
        {std::string(128, 'k'), "ok"},
        {std::string(129, 'k'), "map: 129 is over the limit 128"},
        {repeat("й", 128), "ok"},  // 256 bytes
        {repeat("й", 129), "map: 129 is over the limit 128"},
        {".", "map: path separator in a key"},
        {"..", "map: path separator in a key"},
        {"a/b", "map: path separator in a key"},
        {"a\\b", "map: path separator in a key"},
        {"...", "ok"},
        {".a", "ok"},
        {"a.b", "ok"},
        {"a b?#%", "ok"},
        {std::string(128, 'k') + "/", "map: 129 is over the limit 128"},
        {"a/\tb", "map: control character"},
        {"a\x7f", "map: control character"},
        {"a\u009f", "map: control character"},
        {"a\u00a0", "ok"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(check::key("map", c.value, 128)), c.result) << c.value;
    }
}

// Free text has no separator rule, so "a/b .." passes here though a key with a slash fails.
// Sixteen two-byte letters fit the limit of 16 because characters are counted, and a tab after
// them reports the length, 17, before the control character.
TEST(CheckText, EmptyLengthAndControlCharacters) {
    const struct {
        std::string value;
        const char* result;
    } cases[] = {
        {"", "device: empty"},
        {"tab\there", "device: control character"},
        {"next\u0085line", "device: control character"},
        {"line\nfeed", "device: control character"},
        {"no\u00a0break", "ok"},
        {"a/b ..", "ok"},
        {repeat("ж", 16), "ok"},
        {repeat("ж", 17), "device: 17 is over the limit 16"},
        {repeat("ж", 16) + "\t", "device: 17 is over the limit 16"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(check::text("device", c.value, 16)), c.result) << c.value;
    }
    // The variant for optional text drops just the empty rule; control characters still fail.
    EXPECT_EQ(outcome(check::text_or_empty("name", "", 8)), "ok");
    EXPECT_EQ(outcome(check::text_or_empty("name", "a\tb", 8)), "name: control character");
}

TEST(CheckSettings, CountBeforeKeysAndErrorsUnderTheMapsField) {
    std::map<std::string, std::string> map;
    // Empty values are valid, and 256 distinct keys sit exactly on the limit.
    for (int i = 0; i < 256; ++i) map["key" + std::to_string(i)] = "";
    EXPECT_EQ(outcome(check::settings("settings", map)), "ok");
    // The new entry brings two faults at once, one entry too many and a slash in its key. The
    // count is reported, so it is checked before the keys.
    map["bad/key"] = "";
    EXPECT_EQ(outcome(check::settings("settings", map)), "settings: 257 is over the limit 256");

    // Values may hold line feeds, unlike keys, and are limited to 512 characters; keys are limited
    // to 128. A fault in a key or a value is reported under the map's field name, so the text
    // doesn't say which entry failed.
    const struct {
        std::map<std::string, std::string> map;
        const char* result;
    } cases[] = {
        {{}, "ok"},
        {{{"a", ""}, {"b", "line\nfeed"}}, "ok"},
        {{{"a", std::string(512, 'v')}}, "ok"},
        {{{"a", repeat("ё", 513)}}, "settings: 513 is over the limit 512"},
        {{{"a/b", "x"}}, "settings: path separator in a key"},
        {{{"", "x"}}, "settings: empty"},
        {{{std::string(129, 'k'), "x"}}, "settings: 129 is over the limit 128"},
        // Keys in ascending byte order: "A\t" before "a".
        {{{"a", std::string(513, 'v')}, {"A\t", "x"}}, "settings: control character"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(check::settings("settings", c.map)), c.result);
}

TEST(CheckNumbers, SchemaTimeCeilingAndLimits) {
    EXPECT_EQ(outcome(check::schema(1)), "ok");
    EXPECT_EQ(outcome(check::schema(0)), "schema: unsupported schema version");
    EXPECT_EQ(outcome(check::schema(2)), "schema: unsupported schema version");
    // Zero is a valid time, and the ceiling itself still passes; one more fails.
    EXPECT_EQ(outcome(check::time("at", 0)), "ok");
    EXPECT_EQ(outcome(check::time("at", 4102444800)), "ok");
    EXPECT_EQ(outcome(check::time("at", 4102444801)),
              "at: 4102444801 is over the limit 4102444800");
    // The largest u64 would turn into -1 in a signed comparison and slip under the ceiling, so the
    // value has to stay unsigned throughout.
    EXPECT_EQ(outcome(check::time("at", std::numeric_limits<std::uint64_t>::max())),
              "at: 18446744073709551615 is over the limit 4102444800");
    EXPECT_EQ(outcome(check::at_most("frames", 10000000, 10000000)), "ok");
    EXPECT_EQ(outcome(check::at_most("frames", 10000001, 10000000)),
              "frames: 10000001 is over the limit 10000000");
}

// Length here is in bytes: 62 digits and the two-byte "é" make 64, so that row gets past the
// length check and fails on the alphabet. Counted in characters it would be 63 and "too short". An
// empty value is also "too short", not "empty".
TEST(CheckHex, LengthBeforeBytes) {
    const struct {
        std::string value;
        const char* result;
    } cases[] = {
        {std::string(64, 'a'), "ok"},
        {"", "sha256: too short"},
        {std::string(63, '0'), "sha256: too short"},
        {std::string(65, '0'), "sha256: 65 is over the limit 64"},
        {std::string(65, 'G'), "sha256: 65 is over the limit 64"},
        {std::string(63, '0') + "A", "sha256: not lowercase hex"},
        {std::string(62, '0') + "é", "sha256: not lowercase hex"},  // 64 bytes
    };
    for (const auto& c : cases) {
        // Both bounds are 64, which leaves one accepted length.
        EXPECT_EQ(outcome(check::hex("sha256", c.value, 64, 64)), c.result) << c.value;
    }
}

TEST(CheckFinite, FiniteNotNegativeAndAtMostTheLimit) {
    const float inf = std::numeric_limits<float>::infinity();
    // Negative zero passes because it compares equal to zero, while the smallest negative denormal
    // fails. NaN makes every ordered comparison false, so a test for "below zero or above the
    // limit" alone would accept it. Floats near 600000 are 0.0625 apart: 600000.1f is stored as
    // 600000.125, still over the limit.
    const struct {
        float value;
        bool ok;
    } cases[] = {
        {0.0f, true},           {-0.0f, true},
        {600000.0f, true},      {16.67f, true},
        {600000.1f, false},     {600000.5f, false},
        {-0.5f, false},         {-std::numeric_limits<float>::denorm_min(), false},
        {std::nanf(""), false}, {inf, false},
        {-inf, false},
    };
    for (const auto& c : cases) {
        // One text covers NaN, infinities, negatives and values over the limit.
        EXPECT_EQ(outcome(check::finite("median_ms", c.value, 600000.0f)),
                  c.ok ? "ok" : "median_ms: not a finite number in range")
            << c.value;
    }
}

}  // namespace
