/*
 * Checks the path from JSON documents to the card and light-point maps, which are keyed by a
 * 64-bit hash of a sprite's size and pixels. The tests go from the parts to the whole: hashing an
 * image, reading a key from text, validating one card, then parsing documents that mix good and
 * bad entries. Two levels of failure run through them. An entry that reads correctly but holds
 * unusable values is dropped alone, while a document that cannot be read as the expected structure
 * gives an empty result. The last card test applies the same parsers to the built-in documents.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ka/cards.h"
#include "ka/gfx.h"
#include "ka/lights.h"
#include "record/hash.h"
#include "record/record.h"

namespace {

using ka::cards::Card;
using ka::cards::RawCard;

// Takes the pixels as given and does not compare their number with w * h, so a test can pair any
// size with any bytes.
ka::gfx::Image image_of(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> rgba) {
    ka::gfx::Image img;
    img.width = w;
    img.height = h;
    img.rgba = std::move(rgba);
    return img;
}

TEST(CardsKey, HashesSizeThenPixels) {
    // An image of size 0 x 0 has no pixels, so the hash covers just its two four-byte sizes, eight
    // zero bytes.
    const std::array<std::uint8_t, 8> zeros{};
    EXPECT_EQ(ka::cards::sprite_key(image_of(0, 0, {})), record::fnv1a64(zeros));

    const std::vector<std::uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<std::uint8_t> bytes = {1, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(ka::cards::sprite_key(image_of(1, 2, px)), record::fnv1a64(bytes));
    // The same pixels in a 1x2 and a 2x1 image must get different keys, which is why the size is
    // hashed too.
    EXPECT_NE(ka::cards::sprite_key(image_of(1, 2, px)), ka::cards::sprite_key(image_of(2, 1, px)));
    // Sizes are little-endian: 256 puts its one bit in the second byte.
    const std::vector<std::uint8_t> wide = {0, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ka::cards::sprite_key(image_of(256, 0, {})), record::fnv1a64(wide));
}

TEST(CardsKey, TextOfSixteenHexDigits) {
    EXPECT_EQ(ka::cards::key_from_text("00000000000000ab"), 0xabu);
    EXPECT_EQ(ka::cards::key_from_text("FFFFFFFFFFFFFFFF"), 0xFFFFFFFFFFFFFFFFu);
    EXPECT_EQ(ka::cards::key_from_text("DeadBeef01234567"), 0xDEADBEEF01234567u);
    // The text must be exactly 16 hex digits. The first two strings have 15 and 17 characters.
    // Those with a sign or a leading blank are 16 long, so a length check alone would let them
    // through, and common number parsers accept such prefixes.
    for (const char* bad : {"0000000000000ab", "000000000000000ab", "000000000000000g",
                            "+00000000000000a", "-00000000000000a", " 00000000000000a", ""}) {
        EXPECT_EQ(ka::cards::key_from_text(bad), std::nullopt) << bad;
    }
}

TEST(CardsChecked, RefusesBrokenCards) {
    // The raw form lists vertices as one flat run of x, y values; checked() pairs them up, so six
    // numbers become three vertices.
    const RawCard good{
        .foot = {1.5f, 2.0f}, .verts = {0, 0, 4, 0, 4, 4}, .tris = {0, 1, 2}, .ground = true};
    const auto card = ka::cards::checked(good);
    ASSERT_TRUE(card);
    EXPECT_EQ(*card, (Card{.verts = {{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}},
                           .tris = {0, 1, 2},
                           .foot = {1.5f, 2.0f},
                           .ground = true}));

    // 70001 vertices make index 70000 valid by count, so the refusal below can come only from its
    // size: indices are kept in 16 bits, where 70000 would wrap to 4464.
    std::vector<float> many(2 * 70001, 0.0f);
    const std::vector<std::pair<const char*, RawCard>> bad = {
        {"odd verts", {.verts = {0, 0, 4, 0, 4}, .tris = {0, 1, 2}}},
        {"no tris", {.verts = {0, 0, 4, 0, 4, 4}, .tris = {}}},
        {"four tris", {.verts = {0, 0, 4, 0, 4, 4}, .tris = {0, 1, 2, 0}}},
        {"index at the count", {.verts = {0, 0, 4, 0, 4, 4}, .tris = {0, 1, 3}}},
        {"two vertices", {.verts = {0, 0, 4, 0}, .tris = {0, 1, 2}}},
        {"index 70000", {.verts = many, .tris = {0, 1, 70000}}},
    };
    for (const auto& [what, raw] : bad) EXPECT_FALSE(ka::cards::checked(raw)) << what;
    // 65535 is the largest index that 16 bits hold and it is accepted. The vertices all coincide
    // here, so a triangle without area is no reason for refusal.
    EXPECT_TRUE(ka::cards::checked({.verts = many, .tris = {0, 1, 65535}}));
}

// Good and bad entries side by side. Among the keys, those ending in c3 and a4 have 15 characters,
// those ending in c4 and a5 have 17, and x5 and z6 contain a non-hex letter. The field named extra
// is unknown and must not disturb the reading.
const char* const DOCUMENT = R"({
  "version": 5, "model": "m", "alpha_opaque": 204,
  "one_card": ["00000000000000c1", "00000000000000C2", "0000000000000c3", "000000000000000c4",
               "00000000000000x5"],
  "sprites": {
    "00000000000000a1": {"w": 10, "h": 20, "extra": [1], "cards": [
      {"foot": [1.5, 2], "verts": [0, 0, 4, 0, 4, 4], "tris": [0, 1, 2], "ground": true},
      {"foot": [3, 4], "verts": [0, 0, 4, 0], "tris": [0, 1, 2]},
      {"foot": [5, 6], "verts": [0, 0, 9, 0, 9, 9], "tris": [2, 1, 0]}]},
    "00000000000000A2": {"w": 1, "h": 1, "cards": [
      {"foot": [0, 0], "verts": [0, 0, 1, 0, 1, 1], "tris": [0, 1, 2]}]},
    "00000000000000a3": {"w": 1, "h": 1, "cards": [
      {"foot": [0, 0], "verts": [0, 0, 1, 0, 1, 1], "tris": []}]},
    "0000000000000a4": {"w": 1, "h": 1, "cards": [
      {"foot": [0, 0], "verts": [0, 0, 1, 0, 1, 1], "tris": [0, 1, 2]}]},
    "000000000000000a5": {"w": 1, "h": 1, "cards": [
      {"foot": [0, 0], "verts": [0, 0, 1, 0, 1, 1], "tris": [0, 1, 2]}]},
    "00000000000000z6": {"w": 1, "h": 1, "cards": [
      {"foot": [0, 0], "verts": [0, 0, 1, 0, 1, 1], "tris": [0, 1, 2]}]}
  }
})";

TEST(CardsDocument, ReadsCardsAndOneCardKeys) {
    const auto map = ka::cards::parse(DOCUMENT);
    // Just a1 and a2 remain. The key of a3 is good, but its one card has no triangles, and a
    // sprite left without cards is not entered in the map.
    ASSERT_EQ(map.size(), 2u);
    const auto& a1 = map.at(0xa1);
    EXPECT_EQ(a1.w, 10u);
    EXPECT_EQ(a1.h, 20u);
    ASSERT_EQ(a1.cards.size(), 2u);  // the two-vertex card is dropped
    EXPECT_TRUE(a1.cards[0].ground);
    EXPECT_EQ(a1.cards[0].foot, (std::pair{1.5f, 2.0f}));
    EXPECT_FALSE(a1.cards[1].ground);  // absent
    // This was the third card in the document; it moves up when the second is dropped, and its
    // index order is kept as written.
    EXPECT_EQ(a1.cards[1].tris, (std::vector<std::uint16_t>{2, 1, 0}));
    EXPECT_EQ(map.count(0xa2), 1u);  // upper case is read

    EXPECT_EQ(ka::cards::parse_one_card(DOCUMENT), (std::set<std::uint64_t>{0xc1, 0xc2}));
}

TEST(CardsDocument, MissingPartsAndBadDocuments) {
    const char* sprite = R"("00000000000000a1": {"w": 1, "h": 1, "cards": [
        {"foot": [0, 0], "verts": [0, 0, 1, 0, 1, 1], "tris": [0, 1, 2]}]})";
    const std::string no_one_card = std::string(R"({"sprites": {)") + sprite + "}}";
    EXPECT_EQ(ka::cards::parse(no_one_card).size(), 1u);
    EXPECT_TRUE(ka::cards::parse_one_card(no_one_card).empty());

    const char* no_sprites = R"({"one_card": ["00000000000000c1"]})";
    EXPECT_TRUE(ka::cards::parse(no_sprites).empty());
    // The one_card list may be absent, but sprites may not: without it even a well-formed one_card
    // key is not returned.
    EXPECT_TRUE(ka::cards::parse_one_card(no_sprites).empty());

    // These fail as documents, through broken syntax, a wrong top-level type, a negative size, a
    // foot with one number or a number in place of a key. Both parsers must then return nothing.
    for (
        const std::string& bad :
        {std::string("{"), std::string("[]"),
         std::string(R"({"sprites": {"00000000000000a1": {"w": -1, "h": 1, "cards": []}}})"),
         std::string(
             R"({"sprites": {"00000000000000a1": {"w": 1, "h": 1, "cards": [{"foot": [0], "verts": [], "tris": [0]}]}}})"),
         std::string(R"({"sprites": {}, "one_card": [1]})")}) {
        EXPECT_TRUE(ka::cards::parse(bad).empty()) << bad;
        EXPECT_TRUE(ka::cards::parse_one_card(bad).empty()) << bad;
    }
}

TEST(CardsDocument, BuiltInDocumentsRead) {
    // The shipped documents are valid (empty until real ones are built in).
    EXPECT_TRUE(record::from_text<ka::cards::File>(ka::cards::card_document()));
    EXPECT_TRUE(record::from_text<ka::lights::File>(ka::cards::points_document()));
    // Equal addresses show that repeated calls hand out the same map object.
    EXPECT_EQ(&ka::cards::builtin(), &ka::cards::builtin());
    EXPECT_EQ(ka::cards::builtin(), ka::cards::parse(ka::cards::card_document()));
    EXPECT_EQ(ka::cards::builtin_one_card(), ka::cards::parse_one_card(ka::cards::card_document()));
    EXPECT_EQ(ka::lights::builtin(), ka::lights::parse(ka::cards::points_document()));
}

// Of the ten points in a1, six survive. A box needs its third number above its first and its
// fourth above its second, so [5, 5, 5, 9] and [5, 9, 6, 9] are dropped. Kind names are matched
// with their case, so Window is dropped like the unknown tower. Sprite a2 loses its sole point
// that way and disappears with it.
TEST(Lights, KindsBoxesAndKeys) {
    const auto map = ka::lights::parse(R"({"version": 1, "sprites": {
      "00000000000000a1": {"w": 64, "h": 32, "points": [
        {"kind": "window", "box": [1, 2, 3, 4], "score": 1.0},
        {"kind": "door", "box": [5, 5, 6, 9]},
        {"kind": "gate", "box": [5, 5, 5, 9]},
        {"kind": "chimney", "box": [5, 9, 6, 9]},
        {"kind": "Window", "box": [1, 2, 3, 4]},
        {"kind": "tower", "box": [1, 2, 3, 4]},
        {"kind": "gate", "box": [0.5, 0, 1.25, 2]},
        {"kind": "chimney", "box": [0, 0, 1, 1]},
        {"kind": "flag", "box": [0, 0, 1, 1]},
        {"kind": "sails", "box": [0, 0, 1, 1]}]},
      "00000000000000a2": {"w": 1, "h": 1, "points": [{"kind": "Door", "box": [0, 0, 1, 1]}]},
      "0000000000000a3": {"w": 1, "h": 1, "points": [{"kind": "door", "box": [0, 0, 1, 1]}]},
      "000000000000000a4": {"w": 1, "h": 1, "points": [{"kind": "door", "box": [0, 0, 1, 1]}]},
      "00000000000000q5": {"w": 1, "h": 1, "points": [{"kind": "door", "box": [0, 0, 1, 1]}]}
    }})");
    using ka::lights::Kind;
    ASSERT_EQ(map.size(), 1u);
    const auto& a1 = map.at(0xa1);
    EXPECT_EQ(a1.w, 64u);
    EXPECT_EQ(a1.h, 32u);
    // Survivors keep their document order, and fractional box edges are not rounded.
    const std::vector<ka::lights::LightPoint> want = {
        {{1, 2, 3, 4}, Kind::Window},      {{5, 5, 6, 9}, Kind::Door},
        {{0.5f, 0, 1.25f, 2}, Kind::Gate}, {{0, 0, 1, 1}, Kind::Chimney},
        {{0, 0, 1, 1}, Kind::Flag},        {{0, 0, 1, 1}, Kind::Sails},
    };
    EXPECT_EQ(a1.points, want);
}

TEST(Lights, AnyReadingErrorEmptiesTheMap) {
    // This sprite reads well alone, so an empty map in the loop below is due to the entry put
    // beside it.
    const std::string good =
        R"("00000000000000a1": {"w": 1, "h": 1, "points": [{"kind": "door", "box": [0, 0, 1, 1]}]})";
    EXPECT_EQ(ka::lights::parse("{\"sprites\": {" + good + "}}").size(), 1u);
    // Unlike an unknown kind, which costs one point, a box without exactly four numbers, a
    // fractional or negative size, or a missing field discards the good sprite as well.
    for (
        const char* other : {
            R"("00000000000000a2": {"w": 1, "h": 1, "points": [{"kind": "door", "box": [0, 0, 1]}]})",
            R"("00000000000000a2": {"w": 1, "h": 1, "points": [{"kind": "door", "box": [0, 0, 1, 1, 1]}]})",
            R"("00000000000000a2": {"w": 1.5, "h": 1, "points": []})",
            R"("00000000000000a2": {"w": -1, "h": 1, "points": []})",
            R"("00000000000000a2": {"w": 1, "points": []})",
            R"("00000000000000a2": {"w": 1, "h": 1, "points": [{"box": [0, 0, 1, 1]}]})",
        }) {
        EXPECT_TRUE(
            ka::lights::parse("{\"sprites\": {" + good + ", " + std::string(other) + "}}").empty())
            << other;
    }
    EXPECT_TRUE(ka::lights::parse(R"({"version": 1})").empty());
    EXPECT_TRUE(ka::lights::parse("not json").empty());
}

}  // namespace
