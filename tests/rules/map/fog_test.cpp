/*
 * Exercises the explored state of a map, which is one bit per tile plus a generation value that
 * changes when a bit is newly set. The fixtures build a plain land map and hand it to
 * for_scenario, then mark() and reveal() set bits, explored() and explored_near() read them, and
 * the record functions carry them to text and back. Precomputed stamps give reveal() its shapes,
 * so the stamp tests come first and later expectations reuse their tile counts. A disabled fog
 * still keeps its bits, but its queries ignore them.
 */
#include "rules/map/fog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "base/panic.h"
#include "ka/kam.h"
#include "record/record.h"
#include "rules/map/map.h"

namespace {

using rules::fog::Fog;
using rules::fog::Offset;
using rules::fog::RevealPoint;
using rules::map::Grid;
using rules::map::TileMap;

TileMap land(std::int32_t w, std::int32_t h) {
    // The clamp to 0 keeps a negative product from turning into a huge size_t vector length.
    return TileMap::from_codes(Grid::Square, w, h,
                               std::vector<std::uint8_t>(std::size_t(std::max(w * h, 0)), 6), {});
}

Fog fresh(std::int32_t w, std::int32_t h, bool enabled = true) {
    return rules::fog::for_scenario(land(w, h), {}, enabled);
}

// Goes through explored() rather than the raw bits, so for a disabled fog it returns each tile of
// the map whatever the bits hold.
std::set<std::pair<int, int>> explored_tiles(const Fog& fog) {
    std::set<std::pair<int, int>> out;
    for (std::int32_t y = 0; y < fog.height; ++y) {
        for (std::int32_t x = 0; x < fog.width; ++x) {
            if (fog.explored(x, y)) out.insert({x, y});
        }
    }
    return out;
}

TEST(FogStamps, SizesOfWholeTileRadii) {
    struct Case {
        std::size_t radius, tiles;
    };
    // Stamps are indexed in half-tile steps, so a whole radius r is stamp 2 * r: radius 2 is stamp
    // 4, a 5 x 5 square without its four corners, hence 21 tiles.
    for (const Case c : {Case{0, 1}, Case{1, 9}, Case{2, 21}, Case{3, 45}, Case{4, 69},
                         Case{8, 241}, Case{10, 349}, Case{24, 1901}}) {
        EXPECT_EQ(rules::fog::stamp(2 * c.radius).size(), c.tiles) << c.radius;
    }
}

TEST(FogStamps, ShapeOfEveryStamp) {
    for (std::size_t n = 0; n < rules::fog::STAMPS; ++n) {
        const auto s = rules::fog::stamp(n);
        const std::vector<Offset> list(s.begin(), s.end());
        EXPECT_EQ(list, rules::fog::build_stamp(n)) << n;
        // Row by row, then by column.
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](Offset a, Offset b) {
            return a.dy != b.dy ? a.dy < b.dy : a.dx < b.dx;
        })) << n;
        std::set<std::pair<int, int>> set;
        for (Offset o : list) set.insert({o.dx, o.dy});
        // Swapping dx with dy and mirroring dx together generate all eight symmetries of a square,
        // so these two checks also cover the mirror in dy and the quarter turns.
        for (Offset o : list) {
            EXPECT_TRUE(set.count({o.dy, o.dx})) << n << ": swap of " << o.dx << "," << o.dy;
            EXPECT_TRUE(set.count({-o.dx, o.dy})) << n;
        }
        // Even stamps have a whole radius k and must reach exactly k tiles along the axes: stamp 6
        // holds (3, 0) but not (4, 0).
        if (n % 2 == 0) {
            const int k = int(n / 2);
            EXPECT_TRUE(set.count({k, 0}) && set.count({-k, 0}) && set.count({0, k})) << n;
            EXPECT_FALSE(set.count({k + 1, 0}) || set.count({0, -k - 1})) << n;
        }
    }
    // Index 48, radius 24, is the last stamp; one past it panics instead of reading beyond the
    // table.
    EXPECT_THROW(rules::fog::stamp(49), base::Panic);
}

TEST(FogReveal, SmallRadii) {
    struct Case {
        std::int32_t radius;
        std::set<std::pair<int, int>> tiles;
    };
    std::set<std::pair<int, int>> square3, disc5;
    for (int y = 4; y <= 6; ++y) {
        for (int x = 4; x <= 6; ++x) square3.insert({x, y});
    }
    for (int y = 3; y <= 7; ++y) {
        for (int x = 3; x <= 7; ++x) {
            if ((x == 3 || x == 7) && (y == 3 || y == 7)) continue;
            disc5.insert({x, y});
        }
    }
    // A negative radius acts like 0 and reveals just the centre tile.
    const Case cases[] = {{0, {{5, 5}}}, {-4, {{5, 5}}}, {1, square3}, {2, disc5}};
    for (const Case& c : cases) {
        Fog fog = fresh(11, 11);
        EXPECT_TRUE(fog.reveal(5, 5, c.radius));
        EXPECT_EQ(explored_tiles(fog), c.tiles) << c.radius;
    }
    // Around (30, 30) a radius of 24 spans 6 to 54, inside the 60 x 60 map, so nothing is clipped
    // and the count must equal the full stamp's 1901. The radius of 500 is capped to the same
    // shape.
    Fog big = fresh(60, 60), capped = fresh(60, 60);
    big.reveal(30, 30, 24);
    capped.reveal(30, 30, 500);
    EXPECT_EQ(explored_tiles(capped), explored_tiles(big));
    EXPECT_EQ(explored_tiles(big).size(), 1901u);
}

TEST(FogReveal, AtACornerAndAgain) {
    Fog fog = fresh(10, 7);
    EXPECT_EQ(fog.bits.size(), 2u);  // 70 bits
    EXPECT_TRUE(fog.reveal(0, 0, 2));
    // A quarter of the radius 2 stamp survives the clipping: the 3 x 3 block from the origin
    // without (2, 2), which is a corner the stamp leaves out.
    EXPECT_EQ(explored_tiles(fog),
              (std::set<std::pair<int, int>>{
                  {0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}}));
    const auto generation = fog.generation;
    // Repeating a reveal, or making a smaller one inside it, finds no new tile, so it returns
    // false and leaves the generation alone.
    EXPECT_FALSE(fog.reveal(0, 0, 2));
    EXPECT_EQ(fog.generation, generation);
    EXPECT_FALSE(fog.reveal(0, 0, 1));
    // Any newly explored tile makes a new generation.
    EXPECT_TRUE(fog.reveal(9, 6, 0));
    EXPECT_NE(fog.generation, generation);
    // Entirely outside: nothing at all.
    const auto later = fog.generation;
    EXPECT_FALSE(fog.reveal(-30, 3, 2));
    EXPECT_EQ(fog.generation, later);
}

// Tile (x, y) is bit x + y * width, 64 to a word: with width 10, (3, 6) is the top bit of word 0
// and (4, 6) the lowest bit of word 1. The word count rounds up, so 64 tiles take one word and 72
// take two.
TEST(FogBits, LayoutIsLeastSignificantFirst) {
    Fog fog = fresh(10, 7);
    EXPECT_TRUE(fog.mark(0, 0));
    EXPECT_TRUE(fog.mark(3, 1));  // bit 13
    EXPECT_TRUE(fog.mark(3, 6));  // bit 63
    EXPECT_TRUE(fog.mark(4, 6));  // bit 64
    EXPECT_EQ(fog.bits, (std::vector<std::uint64_t>{(1ull << 63) | (1ull << 13) | 1ull, 1ull}));
    EXPECT_EQ(fresh(0, 5).bits.size(), 0u);
    EXPECT_EQ(fresh(8, 8).bits.size(), 1u);
    EXPECT_EQ(fresh(8, 9).bits.size(), 2u);
}

TEST(FogMark, NewAndOldTiles) {
    Fog fog = fresh(4, 4);
    const auto g0 = fog.generation;
    EXPECT_TRUE(fog.mark(1, 2));
    const auto g1 = fog.generation;
    EXPECT_NE(g1, g0);
    EXPECT_FALSE(fog.mark(1, 2));
    EXPECT_EQ(fog.generation, g1);
    // Tiles off the map are refused without a new generation. Width 4 makes x = 4 the first column
    // outside; without the bounds check it would land on the bit of (0, 1).
    EXPECT_FALSE(fog.mark(4, 0));
    EXPECT_FALSE(fog.mark(0, -1));
    EXPECT_EQ(fog.generation, g1);
    EXPECT_TRUE(fog.explored(1, 2));
    EXPECT_FALSE(fog.explored(2, 1));
}

TEST(FogDisabled, CountsEverythingInsideAsExplored) {
    Fog fog = fresh(5, 4, false);
    EXPECT_TRUE(fog.explored(0, 0));
    EXPECT_TRUE(fog.explored(4, 3));
    EXPECT_FALSE(fog.explored(5, 0));
    EXPECT_FALSE(fog.explored(-1, 2));
    // Marking still sets the bit and draws a generation, but reports false.
    const auto g = fog.generation;
    // The result is false because the tile already counted as explored, although its bit, 2 + 2 *
    // 5 = 12, was clear.
    EXPECT_FALSE(fog.mark(2, 2));
    EXPECT_NE(fog.generation, g);
    EXPECT_EQ(fog.bits[0], 1ull << 12);
    EXPECT_FALSE(fog.reveal(0, 0, 1));
    EXPECT_NE(fog.bits[0] & 1ull, 0u);
    // The window is clipped to the map before it counts: k = 2 around (-2, -2) just reaches (0,
    // 0), while k = 1 stops at -1. A negative k is an empty window, false even when the fog is
    // disabled.
    EXPECT_TRUE(fog.explored_near(-2, -2, 2));
    EXPECT_FALSE(fog.explored_near(-2, -2, 1));
    EXPECT_TRUE(fog.explored_near(7, 1, 3));
    EXPECT_FALSE(fog.explored_near(2, 2, -1));
}

// The window is a full square, unlike the rounded stamps: (4, 4) with k = 2 sees (6, 6) at its
// corner. The centre may lie off the map, as (10, 10) with k = 4 covers 6 to 14 and still finds
// the tile.
TEST(FogNear, SquareWindow) {
    Fog fog = fresh(9, 9);
    fog.mark(6, 6);
    struct Case {
        std::int32_t x, y, k;
        bool want;
    };
    const Case cases[] = {
        {6, 6, 0, true}, {5, 6, 0, false}, {6, 6, -1, false}, {4, 4, 2, true},    {4, 4, 1, false},
        {8, 4, 2, true}, {3, 6, 2, false}, {10, 10, 4, true}, {12, 12, 5, false}, {0, 0, 100, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fog.explored_near(c.x, c.y, c.k), c.want) << c.x << "," << c.y << " k " << c.k;
    }
    // k = 0 is explored() of the tile itself.
    for (std::int32_t y = -1; y <= 9; ++y) {
        for (std::int32_t x = -1; x <= 9; ++x) {
            EXPECT_EQ(fog.explored_near(x, y, 0), fog.explored(x, y));
        }
    }
}

// Reading a fog from text accepts a bits list shorter than the map needs, so queries must treat
// absent words as zero and writes must grow the vector first. Tile (9, 9) is bit 99, in the second
// word.
TEST(FogShortBits, MissingWordsReadAsUnexplored) {
    Fog fog = fresh(10, 10);
    fog.bits.resize(1);  // 100 tiles need 2 words
    EXPECT_FALSE(fog.explored(9, 9));
    EXPECT_FALSE(fog.explored_near(9, 9, 1));
    EXPECT_TRUE(fog.mark(9, 9));
    EXPECT_EQ(fog.bits.size(), 2u);
    EXPECT_TRUE(fog.explored(9, 9));
    fog.bits.clear();
    // Rows 8 and 9 lie wholly in word 1, yet the vector starts empty here, so it has to grow by
    // both words.
    EXPECT_TRUE(fog.reveal(5, 9, 1));
    EXPECT_TRUE(fog.explored(6, 8));
    EXPECT_EQ(fog.bits.size(), 2u);
}

TEST(FogScenario, PointsThatRevealAtTheStart) {
    const TileMap map = land(60, 10);
    // Each point is x, y, radius and flag. Radius 0 skips the point here, whereas reveal() with
    // radius 0 marks the centre tile.
    const std::vector<RevealPoint> points = {
        {2, 2, 1, 1},    // reveals a 3 x 3 square
        {20, 5, 0, 1},   // radius 0: nothing
        {30, 5, 2, 0},   // flag clear: nothing
        {59, 9, 30, 1},  // capped at 24 and clipped by the map
    };
    const Fog fog = rules::fog::for_scenario(map, points, true);
    EXPECT_EQ(fog.width, 60);
    EXPECT_EQ(fog.height, 10);
    struct Case {
        std::int32_t x, y;
        bool want;
    };
    // The cap shows on row 9: x = 35 is 24 tiles from the point at 59 and explored, x = 34 is 25
    // away and not.
    for (const Case c :
         {Case{1, 1, true}, Case{3, 3, true}, Case{0, 0, false}, Case{20, 5, false},
          Case{30, 5, false}, Case{35, 9, true}, Case{34, 9, false}, Case{59, 0, true}}) {
        EXPECT_EQ(fog.explored(c.x, c.y), c.want) << c.x << "," << c.y;
    }

    const Fog off = rules::fog::for_scenario(map, points, false);
    // With the fog disabled the points are not applied at all: 600 tiles need 10 words, and they
    // stay zero.
    EXPECT_EQ(off.bits, std::vector<std::uint64_t>(10, 0));
    EXPECT_FALSE(off.enabled);
    EXPECT_NE(off.generation, fog.generation);
}

TEST(FogScenario, RevealPointsOfAnOlderGameMap) {
    const TileMap map = land(30, 30);
    ka::kam::Scenario scenario;
    auto point = [](std::uint16_t x, std::uint16_t y, std::uint8_t radius, std::uint8_t active) {
        ka::kam::Point p;
        p.x = x;
        p.y = y;
        p.radius = radius;
        p.active = active;
        return p;
    };
    scenario.points = {point(5, 5, 1, 1), point(20, 20, 3, 0), point(25, 5, 0, 1),
                       point(10, 25, 2, 7)};
    const Fog fog = rules::fog::for_scenario(map, &scenario, true);
    // Two of the four points count, radius 1 with 9 tiles and radius 2 with 21; they neither
    // overlap nor touch the map's border. Any nonzero active value is enough, as the 7 shows.
    EXPECT_EQ(explored_tiles(fog).size(), 9u + 21u);
    EXPECT_TRUE(fog.explored(6, 6));
    EXPECT_TRUE(fog.explored(10, 27));
    EXPECT_FALSE(fog.explored(20, 20));
    EXPECT_FALSE(fog.explored(25, 5));
    EXPECT_TRUE(explored_tiles(rules::fog::for_scenario(map, nullptr, true)).empty());
    EXPECT_TRUE(explored_tiles(rules::fog::for_scenario(map, &scenario, false)).size() == 900);
}

TEST(FogJson, WritesItsFourKeysInOrder) {
    Fog fog = fresh(10, 7);
    fog.mark(0, 0);
    fog.mark(3, 6);
    // The map has 70 tiles, so just six bits of this word belong to tiles; the rest are written
    // out unchanged. The first word is 2^63 + 1, which checks that values above the signed range
    // stay unsigned decimals.
    fog.bits[1] = 18446744073709551615ull;
    EXPECT_EQ(record::to_text(fog),
              R"({"w":10,"h":7,"enabled":true,"bits":[9223372036854775809,18446744073709551615]})");
    EXPECT_EQ(record::to_text(fresh(0, 0, false)), R"({"w":0,"h":0,"enabled":false,"bits":[]})");
}

TEST(FogJson, Reading) {
    struct Case {
        const char* what;
        const char* text;
        std::int32_t w, h;
        bool enabled;
        std::vector<std::uint64_t> bits;
    };
    // The array form takes the values in the order the keys are written. Bits are stored as read:
    // the short list is not padded, and the 3 x 2 map keeps all 64 bits.
    const Case cases[] = {
        {"object", R"({"w":10,"h":7,"enabled":false,"bits":[5,1]})", 10, 7, false, {5, 1}},
        {"keys in any order, unknown keys skipped",
         R"({"bits":[18446744073709551615],"seen":3,"enabled":true,"h":2,"w":3})",
         3,
         2,
         true,
         {18446744073709551615ull}},
        {"array form", R"([4,4,true,[65535]])", 4, 4, true, {65535}},
        {"short bits list", R"({"w":10,"h":10,"enabled":true,"bits":[]})", 10, 10, true, {}},
    };
    for (const Case& c : cases) {
        const auto got = record::from_text<Fog>(c.text);
        ASSERT_TRUE(got) << c.what << ": " << record::message(got.error());
        EXPECT_EQ(got->width, c.w) << c.what;
        EXPECT_EQ(got->height, c.h) << c.what;
        EXPECT_EQ(got->enabled, c.enabled) << c.what;
        EXPECT_EQ(got->bits, c.bits) << c.what;
        EXPECT_NE(got->generation.value, 0u) << c.what;
    }
}

TEST(FogJson, ReadingErrors) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The numeric cases sit one step outside their types: -1 and 2^64 for a word, 2^31 for the
    // width. A missing value is an error in both forms, never a default.
    const Case cases[] = {
        {R"({"w":10,"h":7,"bits":[0,0]})", "missing field `enabled`"},
        {R"({"w":10,"w":10,"h":7,"enabled":true,"bits":[]})", "duplicate field `w`"},
        {R"({"w":10,"h":7,"enabled":1,"bits":[]})", "invalid type"},
        {R"({"w":10,"h":7,"enabled":true,"bits":[-1]})", "invalid"},
        {R"({"w":10,"h":7,"enabled":true,"bits":[18446744073709551616]})", "invalid"},
        {R"({"w":2147483648,"h":7,"enabled":true,"bits":[]})", "invalid"},
        {R"([10,7,true])", "invalid length 3"},
        {R"("fog")", "expected struct Fog"},
    };
    for (const Case& c : cases) {
        const auto got = record::from_text<Fog>(c.text);
        ASSERT_FALSE(got) << c.text;
        // Matches a part of the message, so the surrounding wording may change freely.
        EXPECT_NE(record::message(got.error()).find(c.error), std::string::npos)
            << c.text << ": " << record::message(got.error());
    }
}

TEST(FogJson, ReadBackWithAFreshGeneration) {
    Fog fog = fresh(9, 9);
    fog.reveal(4, 4, 2);
    const auto back = record::from_text<Fog>(record::to_text(fog));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bits, fog.bits);
    EXPECT_EQ(explored_tiles(*back), explored_tiles(fog));
    // The generation is not part of the text, so reading draws a new one: equal bits do not imply
    // equal generations.
    EXPECT_NE(back->generation, fog.generation);
}

}  // namespace
