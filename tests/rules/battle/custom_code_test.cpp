/*
 * Checks the text code that carries a custom battle setup from one player to another. A payload
 * holds a content fingerprint, a flags byte and the two sides; a CRC is appended, the whole is
 * written in Base58 and a version prefix goes in front. Decoding undoes this in reverse, so the
 * tests go from the building blocks to full round trips, then to text found in a chat, damaged
 * codes and codes made with other content. Hand-made payloads with a valid check reach the parser
 * behind the CRC.
 */
#include "rules/battle/custom_code.h"

#include "../../../fuzz/battle_code_entry.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace code = rules::custom_code;
using rules::custom::Pick;
using CustomSetup = rules::custom::Setup;

// The same content that the fuzz entry uses, so the seeds replayed at the end and the tests agree
// on which units and items exist.
const rules::content::Content& content() {
    return battle_code_fuzz::content();
}

std::vector<std::uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

// A payload with a valid check appended, as code text.
std::string code_of(std::vector<std::uint8_t> payload) {
    const std::uint16_t crc = code::crc16(payload);
    payload.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    payload.push_back(static_cast<std::uint8_t>(crc >> 8));
    return std::string(code::PREFIX) + code::base58_encode(payload);
}

// Fingerprint, flags, then the given side bytes.
std::vector<std::uint8_t> payload(std::vector<std::uint8_t> sides, std::uint8_t flags = 0) {
    const std::uint16_t f = code::fingerprint(content());
    sides.insert(sides.begin(),
                 {static_cast<std::uint8_t>(f & 0xFF), static_cast<std::uint8_t>(f >> 8), flags});
    return sides;
}

// Sets both sides, items, the AI flags and the width to values that differ from one another, so
// that a lost or swapped field breaks the comparison.
CustomSetup sample() {
    CustomSetup s;
    s.sides[0] = {Pick{1, 5, {1, 2}}, Pick{2, 30, {}}};
    s.sides[1] = {Pick{3, 1, {3}}};
    s.by_ai = {true, false};
    s.wide = true;
    return s;
}

TEST(BattleCode, CrcCheckValue) {
    // The usual check string for CRC-16 variants; 0x29B1 is the result for polynomial 0x1021 with
    // start value 0xFFFF.
    EXPECT_EQ(code::crc16(bytes_of("123456789")), 0x29B1);
}

TEST(BattleCode, Base58Forms) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // Leading zero bytes become one '1' apiece, so 0, 0, 1 gives "112". Otherwise the bytes are
    // one big number: 57 is the last digit, 'z', and 58 is 1 * 58 + 0, written "21".
    const std::vector<Case> cases = {
        {{}, ""},    {{0}, "1"},   {{0, 0, 1}, "112"},
        {{57}, "z"}, {{58}, "21"}, {bytes_of("Hello World!"), "2NEpo7TZRRrLZSi2U"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(code::base58_encode(c.bytes), c.text);
        EXPECT_EQ(code::base58_decode(c.text), c.bytes);
    }
    // The digit 0 and the capital O are not in the Base58 alphabet.
    EXPECT_EQ(code::base58_decode("10O"), std::nullopt);
}

TEST(BattleCode, Varints) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::optional<std::uint32_t> value;
        std::size_t pos;
    };
    // Seven bits per byte, lowest first, with the top bit set while more follow: 0x80 0x01 is 0 +
    // (1 << 7) = 128. A fifth byte has room for four bits, so 0x0F completes 0xFFFFFFFF and 0x10
    // would set bit 32.
    const std::vector<Case> cases = {
        {{0x00}, 0u, 1},
        {{0x7F, 0x55}, 127u, 1},
        {{0x80, 0x01}, 128u, 2},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 0xFFFFFFFFu, 5},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x10}, std::nullopt, 5},  // past 32 bits
        {{0x80, 0x80, 0x80, 0x80, 0x80}, std::nullopt, 5},  // a sixth byte would follow
        {{0x80}, std::nullopt, 1},                          // cut short
        {{}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        code::Reader r{c.bytes, 0};
        EXPECT_EQ(r.varint(), c.value);
        // The position counts the bytes consumed, on failure too: an overlong number stops after
        // five, and an empty input stays at 0.
        EXPECT_EQ(r.pos, c.pos);
    }
    for (const std::uint32_t v : {0u, 1u, 127u, 128u, 300u, 0xFFFFFFFFu}) {
        std::vector<std::uint8_t> out;
        code::write_varint(out, v);
        code::Reader r{out, 0};
        EXPECT_EQ(r.varint(), v);
        // Reading has to stop exactly where writing did, since further fields follow in a real
        // payload.
        EXPECT_EQ(r.pos, out.size());
    }
}

TEST(BattleCode, RoundTrip) {
    const CustomSetup s = sample();
    for (std::uint8_t strength = 0; strength <= 2; ++strength) {
        const std::string text = code::encode(s, content(), strength);
        ASSERT_TRUE(text.starts_with("MVB1:"));
        const auto got = code::decode(text, content());
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->setup, s);
        EXPECT_EQ(got->ai_strength, strength);
        EXPECT_FALSE(got->other_content);
        EXPECT_EQ(got->missing_units, 0u);
        EXPECT_EQ(got->missing_items, 0u);
    }
}

TEST(BattleCode, EncodeKeepsToTheLimits) {
    CustomSetup s;
    for (int i = 0; i < 15; ++i) s.sides[0].push_back(Pick{1, 2, {}});
    std::vector<std::int32_t> items(20, 1);
    s.sides[1] = {Pick{2, 0, items}};
    // Too much is cut on encoding instead of being refused: 15 picks become 12, 20 items become
    // 16, level 0 becomes 1 and strength 9 becomes 2.
    const auto got = code::decode(code::encode(s, content(), 9), content());
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->setup.sides[0].size(), 12u);
    ASSERT_EQ(got->setup.sides[1].size(), 1u);
    EXPECT_EQ(got->setup.sides[1][0].level, 1);
    EXPECT_EQ(got->setup.sides[1][0].items.size(), 16u);
    EXPECT_EQ(got->ai_strength, 2);
}

TEST(BattleCode, TextForms) {
    const std::string full = code::encode(sample(), content(), 1);
    // Drops the five characters of "MVB1:".
    const std::string body = full.substr(5);
    std::string broken = "mvb1:";
    for (std::size_t i = 0; i < body.size(); ++i) {
        broken += body[i];
        // A break after every seventh character, at index 6, 13 and so on, as when a chat wraps a
        // long line.
        if (i % 7 == 6) broken += "\r\n";
    }
    const std::string v2 = "MVB2:" + body;
    // The prefix may be in any case and its number may have a leading zero. Other text, newer
    // versions and malformed prefixes before the code are passed over, and the code ends at the
    // first character outside the alphabet.
    const std::vector<std::string> good = {
        full,
        "mvb1:" + body,
        "Mvb01:" + body,
        "here is my battle: " + full + " have fun",
        broken,
        v2 + " or " + full,
        "MVB:x MVB0:y " + full,
        full + "0OIl trailing",
    };
    for (const std::string& text : good) {
        SCOPED_TRACE(text);
        const auto got = code::decode(text, content());
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->setup, sample());
    }
    // Base58 keeps its case.
    std::string swapped = full;
    // Starts behind the prefix, whose case does not matter, and changes a single letter. The
    // capital is either another digit or, for 'i', no digit at all, and both spoil the check.
    for (std::size_t i = 5; i < swapped.size(); ++i) {
        char& c = swapped[i];
        if (c >= 'a' && c <= 'k') {
            c = static_cast<char>(c - 'a' + 'A');
            break;
        }
    }
    EXPECT_FALSE(code::decode(swapped, content()).has_value());
}

TEST(BattleCode, DecodeFailures) {
    using code::CodeError;
    const std::string good = code::encode(sample(), content(), 0);
    std::string wrong_crc = good;
    // Swaps the last digit for another valid one, so the text still reads as Base58 and fails at
    // the check.
    wrong_crc.back() = wrong_crc.back() == '2' ? '3' : '2';
    struct Case {
        std::string text;
        CodeError error;
    };
    // With no readable version present, the first newer one is reported, and a number too large
    // for 32 bits is held at 4294967295. The smallest whole code has 7 bytes: two of fingerprint,
    // one of flags, two empty side counts and two of check. Strength sits in the flags from bit 3
    // up, and the last unit number runs past 32 bits in its fifth byte.
    const std::vector<Case> cases = {
        {"", code::NotACode{}},
        {"hello", code::NotACode{}},
        {"MVB:abc", code::NotACode{}},
        {"MVB0:abc MVB:", code::NotACode{}},
        {"MVB1", code::NotACode{}},
        {"MVB2:abc", code::Newer{2}},
        {"MVB7:x MVB3:y", code::Newer{7}},
        {"MVB99999999999:x", code::Newer{4294967295u}},
        {"MVB1:", code::Damaged{}},
        {"MVB1: " + good.substr(5), code::Damaged{}},
        {"MVB1:2222", code::Damaged{}},  // under 7 bytes
        {wrong_crc, code::Damaged{}},
        {good.substr(0, good.size() - 3), code::Damaged{}},
        {"MVB1:" + std::string(2894, '2'), code::Damaged{}},
        // A valid check over bad contents.
        {code_of(payload({0, 0}, 24)), code::Damaged{}},        // flags 24
        {code_of(payload({0, 0}, 3 << 3)), code::Damaged{}},    // strength 3
        {code_of(payload({13})), code::Damaged{}},              // count 13
        {code_of(payload({1, 1, 31, 0, 0})), code::Damaged{}},  // level 31
        {code_of(payload({1, 1, 0, 0, 0})), code::Damaged{}},   // level 0
        {code_of(payload({1, 1, 5, 17, 0})), code::Damaged{}},  // 17 items
        {code_of(payload({1, 1, 5, 1})), code::Damaged{}},      // item cut off
        {code_of(payload({1, 0x80})), code::Damaged{}},         // unit cut off
        {code_of(payload({0, 0, 9})), code::Damaged{}},         // trailing byte
        {code_of(payload({1, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 5, 0, 0})), code::Damaged{}},
    };
    for (const Case& c : cases) {
        // Shortened because one of the cases is almost 2900 characters long.
        SCOPED_TRACE(c.text.substr(0, 60));
        const auto got = code::decode(c.text, content());
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), c.error);
    }
    // Exactly 2893 characters pass the length test; line breaks do not count.
    const std::string many = std::string(2893, '2');
    EXPECT_EQ(code::decode("MVB1:" + many, content()).error(), CodeError{code::Damaged{}});
    // A line break straight after the prefix is skipped, while the space in the same place above
    // makes the code damaged.
    EXPECT_TRUE(code::decode("MVB1:\n" + good.substr(5) + "\n", content()).has_value());
}

TEST(BattleCode, UnknownUnitsAndItemsAreDropped) {
    // Unit 9 with two items is missing; unit 1 keeps item 2 and loses item 7.
    const std::string text = code_of(payload({2, 9, 3, 2, 1, 2, 1, 4, 2, 2, 7, 0}));
    const auto got = code::decode(text, content());
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->missing_units, 1u);
    // Counts item 7 alone; the items that went with the missing unit are not added.
    EXPECT_EQ(got->missing_items, 1u);
    ASSERT_EQ(got->setup.sides[0].size(), 1u);
    EXPECT_EQ(got->setup.sides[0][0], (Pick{1, 4, {2}}));
    EXPECT_TRUE(got->setup.sides[1].empty());
}

TEST(BattleCode, OtherContentIsNoticed) {
    // An empty package adds nothing, so the fingerprint at the end must come out unchanged.
    rules::content::Content other = content().with_package({}, {});
    std::vector<ka::data::UnitDef> units = content().units();
    units[0].hits += 1;
    const rules::content::Content changed(units, content().items(), {}, {}, true, 6);
    EXPECT_NE(code::fingerprint(changed), code::fingerprint(content()));
    // One more hit on one unit is enough to raise the flag, yet the setup is still decoded.
    const auto got = code::decode(code::encode(sample(), changed, 0), content());
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->other_content);
    EXPECT_EQ(code::fingerprint(other), code::fingerprint(content()));
}

TEST(BattleCode, LeadingZeroByteWritesOne) {
    // Find a content whose fingerprint's low byte is 0.
    for (std::int32_t hits = 1; hits < 100000; ++hits) {
        std::vector<ka::data::UnitDef> units = content().units();
        units[0].hits = hits;
        const rules::content::Content c(units, content().items(), {}, {}, true, 6);
        if ((code::fingerprint(c) & 0xFF) != 0) continue;
        const std::string text = code::encode(sample(), c, 0);
        EXPECT_EQ(text.substr(0, 6), "MVB1:1");
        EXPECT_TRUE(code::decode(text, c).has_value());
        return;
    }
    FAIL() << "no content with a zero low byte";
}

TEST(BattleCode, Messages) {
    code::Decoded plain;
    code::Decoded other = plain;
    other.other_content = true;
    // Built on the previous case, so it has both the other-content flag and missing parts; the
    // message about missing parts wins.
    code::Decoded lacking = other;
    lacking.missing_units = 2;
    lacking.missing_items = 3;
    using R = base::Result<code::Decoded, code::CodeError>;
    EXPECT_EQ(code::load_message(R(plain)), "Battle loaded from the code.");
    EXPECT_EQ(code::load_message(R(other)),
              "Battle loaded. The code was made on another install or mod: units may differ.");
    EXPECT_EQ(code::load_message(R(lacking)),
              "Battle loaded without 2 units and 3 items this game lacks: the code was made on "
              "another install or mod.");
    EXPECT_EQ(code::load_message(R(base::err(code::CodeError{code::Newer{2}}))),
              "This battle code was made by a newer Morvek: update the game.");
    EXPECT_EQ(code::copied_message(42),
              "Battle code copied (42 characters): paste it in a chat. Ctrl+V here loads one.");
}

TEST(BattleCodeFuzzSeeds, EverySeedRunsCleanly) {
    // Runs the stored seeds through the fuzz entry as ordinary tests, without a fuzzer.
    testing_support::replay_seeds("rules/battle/custom_code/seeds", &battle_code_fuzz::run_one);
}

}  // namespace
