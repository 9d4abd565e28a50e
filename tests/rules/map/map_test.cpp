/*
 * Checks how a tile map is built and queried: costs from terrain and objects, parsing from text,
 * the object index, grid geometry and connected regions. Maps come either from from_codes, which
 * takes raw codes and objects, or from parse, which reads rows of characters and makes a hex map.
 * Expected values are written out in tables or, for the object queries, found by a plain scan of
 * the sorted objects. An absent cost is an empty optional to the caller, while the stored cost
 * lists use 0 for it. The tests share only the small builders at the top.
 */
#include "rules/map/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/panic.h"

namespace {

using rules::map::Grid;
using rules::map::MapObject;
using rules::map::Mark;
using rules::map::Tile;
using rules::map::TileMap;

// Stands in the tables for a tile that cannot be walked on, or cannot be sailed.
std::optional<std::uint16_t> none() {
    return std::nullopt;
}

// Sets only position, kind and number; the remaining fields keep the defaults of MapObject.
MapObject obj(std::int32_t x, std::int32_t y, std::uint8_t kind, std::uint8_t number) {
    MapObject o;
    o.x = x;
    o.y = y;
    o.kind = kind;
    o.number = number;
    return o;
}

// Gives every tile the same code, so a difference in cost between tiles can come only from the
// objects.
TileMap square(std::int32_t w, std::int32_t h, std::uint8_t code, std::vector<MapObject> objects) {
    return TileMap::from_codes(Grid::Square, w, h,
                               std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), code),
                               std::move(objects));
}

// Each case puts its objects on a 4 x 4 map of one terrain and reads both costs of a single tile.
// Two effects are told apart: block surcharges, which are assigned, and adjustments by trees and
// rocks, which build up in input order.
TEST(TileMapCosts, ObjectKindsOnTheirTiles) {
    struct Case {
        const char* what;
        std::uint8_t code;
        std::vector<MapObject> objects;
        Tile tile;
        std::optional<std::uint16_t> walk, sail;
    };
    // The amounts follow from the base costs. A tree adds 4, so road goes from 3 to 7 and grass
    // from 5 to 9; kind 10 adds 6. A block surcharge adds 2 or 3 to the terrain's cost, in
    // shallows to the sailing cost. A 2 x 2 block reaches up and left from its object, so one at
    // (2, 2) covers (1, 1) but one at (1, 1) leaves (2, 2) alone. Eight trees bring grass to 5 + 8
    // * 4 = 37; the rock after them leaves 5, so it takes off 32 and does not simply write 0.
    const std::vector<Case> cases = {
        {"bare road", 4, {}, {1, 1}, 3, none()},
        {"tree on road", 4, {obj(1, 1, 9, 0)}, {1, 1}, 7, none()},
        {"kind 12 on grass", 6, {obj(1, 1, 12, 3)}, {1, 1}, 9, none()},
        {"kind 10 on grass", 6, {obj(1, 1, 10, 0)}, {1, 1}, 11, none()},
        {"rock on grass", 6, {obj(1, 1, 11, 0)}, {1, 1}, none(), none()},
        {"tree on coastal water", 1, {obj(1, 1, 9, 0)}, {1, 1}, none(), none()},
        {"bare coastal water", 1, {}, {1, 1}, none(), 1},
        {"kind 0 and 13 do nothing", 6, {obj(1, 1, 0, 40), obj(1, 1, 13, 40)}, {1, 1}, 5, none()},
        {"kind 1 block surcharges", 6, {obj(2, 2, 1, 10)}, {2, 2}, 7, none()},
        {"kind 3 block surcharges shallows", 0, {obj(2, 2, 3, 10)}, {2, 2}, none(), 4},
        {"kind 4 of 25 covers 2 x 2, far corner", 6, {obj(2, 2, 4, 25)}, {1, 1}, 8, none()},
        {"kind 4 of 25 leaves the tile beyond", 6, {obj(2, 2, 4, 25)}, {0, 0}, 5, none()},
        {"kind 4 of 25 leaves the tile after", 6, {obj(1, 1, 4, 25)}, {2, 2}, 5, none()},
        {"kind 4 of 9 does nothing", 6, {obj(2, 2, 4, 9)}, {2, 2}, 5, none()},
        {"kind 5 of 13 blocks its tile", 6, {obj(2, 2, 5, 13)}, {2, 2}, none(), none()},
        {"kind 5 of 13 only its tile", 6, {obj(2, 2, 5, 13)}, {1, 1}, 5, none()},
        {"kind 8 of 29 blocks 2 x 2", 6, {obj(2, 2, 8, 29)}, {1, 1}, none(), none()},
        {"kind 6 of 9 blocks nothing", 6, {obj(2, 2, 6, 9)}, {2, 2}, 5, none()},
        {"kind 7 in water makes it unsailable", 1, {obj(2, 2, 7, 10)}, {2, 2}, none(), none()},
        {"block clipped at the map edge", 6, {obj(0, 0, 4, 30)}, {0, 0}, 8, none()},
        // The surcharge pass runs in (y, x) order and assigns: the later block wins.
        {"later block in row order wins",
         6,
         {obj(2, 2, 4, 20), obj(1, 1, 1, 10)},
         {1, 1},
         8,
         none()},
        {"surcharges do not add", 6, {obj(1, 1, 1, 10), obj(1, 1, 2, 10)}, {1, 1}, 7, none()},
        // Adjustments run in input order: a rock first leaves 0 for good.
        {"rock then trees",
         6,
         {obj(2, 2, 5, 20), obj(1, 1, 9, 0), obj(1, 1, 9, 0), obj(1, 1, 9, 0), obj(1, 1, 9, 0),
          obj(1, 1, 9, 0), obj(1, 1, 9, 0), obj(1, 1, 9, 0), obj(1, 1, 9, 0)},
         {1, 1},
         none(),
         none()},
        {"trees then rock",
         6,
         {obj(1, 1, 9, 0), obj(1, 1, 9, 0), obj(1, 1, 9, 0), obj(1, 1, 9, 0), obj(1, 1, 9, 0),
          obj(1, 1, 9, 0), obj(1, 1, 9, 0), obj(1, 1, 9, 0), obj(2, 2, 5, 20)},
         {1, 1},
         5,
         none()},
        {"rock on a surcharged tile, then a tree",
         6,
         {obj(2, 2, 4, 20), obj(1, 1, 11, 0), obj(1, 1, 9, 0)},
         {1, 1},
         none(),
         none()},
        {"surcharge on lava stays blocked", 3, {obj(1, 1, 4, 10)}, {1, 1}, none(), none()},
        {"stored code 20", 20, {}, {1, 1}, none(), none()},
        {"code 20 with a surcharge", 20, {obj(1, 1, 4, 10)}, {1, 1}, none(), none()},
    };
    for (const Case& c : cases) {
        const TileMap map = square(4, 4, c.code, c.objects);
        // Both costs are checked in every case, since an object on water must not open it for
        // walking, nor one on land open it for sailing.
        EXPECT_EQ(map.cost(c.tile.x, c.tile.y), c.walk) << c.what;
        EXPECT_EQ(map.water_cost(c.tile.x, c.tile.y), c.sail) << c.what;
    }
}

TEST(TileMapCosts, SaturateAt16Bits) {
    // The trees would bring the cost to 5 + 20000 * 4 = 80005. Wrapped to 16 bits that would be
    // 14469, a cheap looking tile, so the sum has to stop at 65535.
    std::vector<MapObject> trees(20000, obj(0, 0, 9, 0));
    const TileMap map = square(1, 1, 6, trees);
    EXPECT_EQ(map.cost(0, 0), 65535);
}

TEST(TileMapSurfaces, CodesKeysAndBaseCosts) {
    struct Case {
        std::uint8_t code;
        const char* key;
        std::optional<std::uint16_t> walk, sail;
    };
    // The whole surface table in code order. Only codes 0 and 1 can be sailed, and neither of them
    // can be walked on.
    const Case cases[] = {
        {0, "shallows_fords", none(), 2}, {1, "coastal_water", none(), 1},
        {2, "deep_sea", none(), none()},  {3, "lava_fields", none(), none()},
        {4, "road", 3, none()},           {5, "grass_lowland", 5, none()},
        {6, "grass_plain", 5, none()},    {7, "dry_plain", 5, none()},
        {8, "marsh", 8, none()},          {9, "impassable_swamp", none(), none()},
        {10, "sand_dunes", 5, none()},    {11, "clay_soil", 5, none()},
        {12, "stony_soil", 4, none()},    {13, "scorched_land", 5, none()},
        {14, "snowy_ground", 6, none()},  {15, "impassable_snowdrifts", none(), none()},
    };
    std::vector<std::uint8_t> codes;
    for (const Case& c : cases) codes.push_back(c.code);
    // One row of 16 tiles with the codes in order, so that c.code also serves as the column in the
    // checks below.
    const TileMap map = TileMap::from_codes(Grid::Square, 16, 1, codes, {});
    for (const Case& c : cases) {
        EXPECT_EQ(rules::map::surface_key(c.code), c.key);
        // The lookup by key has to undo the lookup by code, so no two codes may share a key.
        EXPECT_EQ(rules::map::surface_from_key(c.key), c.code);
        EXPECT_EQ(map.surface(c.code, 0), c.code);
        EXPECT_EQ(map.cost(c.code, 0), c.walk) << c.key;
        EXPECT_EQ(map.water_cost(c.code, 0), c.sail) << c.key;
        // At most one of the two costs is stored for any tile.
        EXPECT_TRUE(map.costs[c.code] == 0 || map.water_costs[c.code] == 0);
    }
    // 16 is the first code past the table, and keys are matched with regard to case; both lookups
    // answer with nothing instead of a nearby entry.
    EXPECT_EQ(rules::map::surface_key(16), std::nullopt);
    EXPECT_EQ(rules::map::surface_from_key("Road"), std::nullopt);
}

TEST(TileMapSurfaces, OutsideAndUnknownCodes) {
    // Code 20 is outside the table. It is kept as stored for surface_code, while surface reads it
    // as 2, deep sea.
    const TileMap map = TileMap::from_codes(Grid::Square, 2, 1, {20, 4}, {});
    EXPECT_EQ(map.surface(0, 0), 2);
    EXPECT_EQ(map.surface_code(0, 0), 20);
    EXPECT_EQ(map.surface(1, 0), 4);
    // One tile past each of the four sides. Everything outside reads as deep sea and has neither a
    // walking nor a sailing cost.
    for (Tile t : {Tile{-1, 0}, Tile{2, 0}, Tile{0, -1}, Tile{0, 1}}) {
        EXPECT_EQ(map.surface(t.x, t.y), 2);
        EXPECT_EQ(map.surface_code(t.x, t.y), 2);
        EXPECT_EQ(map.cost(t.x, t.y), std::nullopt);
        EXPECT_EQ(map.water_cost(t.x, t.y), std::nullopt);
    }
}

TEST(TileMapBuild, DefaultMapIsEmpty) {
    const TileMap map;
    EXPECT_EQ(map.grid, Grid::Square);
    EXPECT_EQ(map.width, 0);
    EXPECT_EQ(map.height, 0);
    EXPECT_TRUE(map.codes.empty());
    EXPECT_TRUE(map.costs.empty());
    EXPECT_TRUE(map.buckets.empty());
    // The row index has one entry more than there are rows, so a map without rows still holds a
    // single 0.
    EXPECT_EQ(map.row_start, std::vector<std::uint32_t>{0});
    EXPECT_EQ(map.surface(0, 0), 2);
    EXPECT_EQ(map.cost(0, 0), std::nullopt);
    // Queries have to cope with a map that has no rows and no buckets, even when the range asked
    // for spans negative and positive rows.
    EXPECT_TRUE(map.objects_in_rows(-5, 5).empty());
    EXPECT_TRUE(map.objects_in_rect(-5, 5, -5, 5).empty());
    EXPECT_TRUE(map.regions().sizes.empty());
}

// The number must differ from 0 and rise with each map built, whether by default, from codes or
// from text. Only the order is checked, as the values themselves depend on how many maps were made
// before.
TEST(TileMapBuild, EveryMapDrawsItsOwnGeneration) {
    const TileMap a;
    const TileMap b = square(2, 2, 6, {});
    const TileMap c = TileMap::parse("..\n");
    EXPECT_NE(a.generation, 0u);
    EXPECT_LT(a.generation, b.generation);
    EXPECT_LT(b.generation, c.generation);
}

TEST(TileMapBuild, WrongTerrainSizeIsAProgrammingError) {
    EXPECT_THROW(TileMap::from_codes(Grid::Square, 3, 2, std::vector<std::uint8_t>(5, 6), {}),
                 base::Panic);
    EXPECT_THROW(TileMap::from_codes(Grid::Square, -3, 2, std::vector<std::uint8_t>(1, 6), {}),
                 base::Panic);
    // A negative side counts as no tiles, so an empty list fits it, while the single code in the
    // check above does not.
    EXPECT_NO_THROW(TileMap::from_codes(Grid::Square, -3, 2, {}, {}));
}

TEST(TileMapObjects, SortedStablyWithRowIndexAndBuckets) {
    // The number field marks the input position, which makes the order after sorting readable. (5,
    // 3) appears twice, as 1 and 4, to show that equal tiles keep their input order.
    std::vector<MapObject> input = {
        obj(5, 3, 9, 1),  obj(40, 0, 9, 2), obj(1, 3, 9, 3),   obj(5, 3, 10, 4),
        obj(-1, 0, 9, 5), obj(0, 20, 9, 6), obj(17, 17, 9, 7), obj(3, 0, 9, 8),
    };
    const TileMap map = square(20, 20, 6, input);
    // (40, 0), (-1, 0) and (0, 20) lie outside and are dropped.
    std::vector<std::uint8_t> numbers;
    for (const MapObject& o : map.objects) numbers.push_back(o.number);
    EXPECT_EQ(numbers, (std::vector<std::uint8_t>{8, 3, 1, 4, 7}));
    // Entry r is the index of the first object in row r or below it, so the objects of row y run
    // from entry y up to entry y + 1. Row 3 holds objects 1 to 3, between the values 1 and 4; row
    // 17 holds object 4, and the entries after it stay at 5, the total.
    std::vector<std::uint32_t> rows(21, 5);
    rows[0] = 0;
    rows[1] = rows[2] = rows[3] = 1;
    for (int r = 4; r <= 17; ++r) rows[static_cast<std::size_t>(r)] = 4;
    EXPECT_EQ(map.row_start, rows);
    // Two buckets across and two down cover the 20 x 20 tiles. They hold positions in the sorted
    // list, in rising order, and (17, 17) is alone in the last one.
    EXPECT_EQ(map.bucket_cols, 2);
    ASSERT_EQ(map.buckets.size(), 4u);
    EXPECT_EQ(map.buckets[0], (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(map.buckets[1].empty());
    EXPECT_TRUE(map.buckets[2].empty());
    EXPECT_EQ(map.buckets[3], (std::vector<std::uint32_t>{4}));
}

TEST(TileMapObjects, RowBandsAndRectanglesMatchAPlainScan) {
    // Objects spread over several buckets, including two on one tile.
    std::vector<MapObject> input;
    // A fixed seed keeps the scattered objects the same in every run, so a failing rectangle can
    // be repeated.
    std::uint32_t state = 7;
    for (int i = 0; i < 300; ++i) {
        state = state * 214013u + 2531011u;
        const auto x = static_cast<std::int32_t>((state >> 16) % 45);
        state = state * 214013u + 2531011u;
        const auto y = static_cast<std::int32_t>((state >> 16) % 37);
        // The number wraps after 255, so it does not identify an object here; the comparisons
        // below use positions in the list or whole objects.
        input.push_back(obj(x, y, 9, static_cast<std::uint8_t>(i)));
    }
    // These two go in last, so the stable sort puts them behind any scattered object that happens
    // to land on (20, 20).
    input.push_back(obj(20, 20, 12, 250));
    input.push_back(obj(20, 20, 10, 251));
    const TileMap map = square(45, 37, 6, input);

    struct Rect {
        std::int32_t x0, x1, y0, y1;
    };
    // Bounds are half-open: 20 to 21 is the single column 20. The list includes an empty range, a
    // reversed one, one larger than the map and one wholly to the right of it; the others cross
    // buckets or touch the last tile.
    const Rect rects[] = {{0, 45, 0, 37},   {5, 5, 0, 37},    {10, 3, 0, 37},   {-10, 100, -4, 70},
                          {15, 17, 15, 17}, {16, 33, 16, 33}, {20, 21, 20, 21}, {44, 45, 36, 37},
                          {3, 40, 30, 31},  {0, 1, 0, 37},    {46, 50, 0, 37}};
    for (const Rect& r : rects) {
        std::vector<std::uint32_t> want;
        // Walking the sorted list gives the indices in rising order, so a query that gathered
        // matches bucket by bucket without sorting them would fail.
        for (std::uint32_t i = 0; i < map.objects.size(); ++i) {
            const MapObject& o = map.objects[i];
            if (o.x >= r.x0 && o.x < r.x1 && o.y >= r.y0 && o.y < r.y1) want.push_back(i);
        }
        EXPECT_EQ(map.objects_in_rect(r.x0, r.x1, r.y0, r.y1), want)
            << r.x0 << ".." << r.x1 << " x " << r.y0 << ".." << r.y1;
    }
    const auto on_tile = map.objects_in_rect(20, 21, 20, 21);
    // Stops the test here if the pair is missing, because the next line counts back two from the
    // end. Scattered objects may share the tile, so only the last two places are certain.
    ASSERT_GE(on_tile.size(), 2u);
    EXPECT_EQ(map.objects[on_tile[on_tile.size() - 2]].number, 250);
    EXPECT_EQ(map.objects[on_tile.back()].number, 251);

    struct Band {
        std::int32_t y0, y1;
    };
    // Includes a reversed and an empty band, which must give nothing, and two that run past the
    // top or bottom edge and have to be cut to the map.
    for (Band b : {Band{0, 37}, Band{10, 3}, Band{5, 6}, Band{-3, 2}, Band{30, 99}, Band{7, 7}}) {
        std::vector<MapObject> want;
        for (const MapObject& o : map.objects) {
            if (o.y >= b.y0 && o.y < b.y1) want.push_back(o);
        }
        const auto got = map.objects_in_rows(b.y0, b.y1);
        // Copies the returned range into a vector so that it can be compared with the expected
        // list as a whole.
        EXPECT_EQ(std::vector<MapObject>(got.begin(), got.end()), want) << b.y0 << ".." << b.y1;
    }
}

TEST(TileMapText, Parse) {
    struct Case {
        const char* what;
        std::string text;
        std::int32_t width, height;
        std::vector<std::uint8_t> codes;
        std::vector<Mark> marks;
    };
    // The legend gives comma 8, dot 6, equals sign 4 and tilde 2. Any other character in these
    // texts becomes road and leaves a mark with its position. Mark rows count only the lines that
    // are kept: the b on the fourth line is in row 1. The width is that of the longest row in
    // characters, and shorter rows are filled with 6.
    const std::vector<Case> cases = {
        {"legend", ",.=~\n", 4, 1, {8, 6, 4, 2}, {}},
        {"empty lines make no rows", "a\n\n\nb\n", 1, 2, {4, 4}, {{U'a', 0, 0}, {U'b', 0, 1}}},
        {"carriage returns dropped", ".,\r\n=~\r\n", 2, 2, {6, 8, 4, 2}, {}},
        {"a lone carriage return line is empty", ".\r\n\r\n,\n", 1, 2, {6, 8}, {}},
        {"last line without a line feed", "..\n~", 2, 2, {6, 6, 2, 6}, {}},
        {"short rows are grass", ".\n,,,\n", 3, 2, {6, 6, 6, 8, 8, 8}, {}},
        {"letter marks a road", "~M\n", 2, 1, {2, 4}, {{U'M', 1, 0}}},
        {"characters, not bytes", "Ж.\n.+\n", 2, 2, {4, 6, 6, 4}, {{U'Ж', 0, 0}, {U'+', 1, 1}}},
        {"blank is outside the legend", " .\n", 2, 1, {4, 6}, {{U' ', 0, 0}}},
        {"empty text", "", 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        const TileMap map = TileMap::parse(c.text);
        EXPECT_EQ(map.grid, Grid::Hex) << c.what;
        EXPECT_EQ(map.width, c.width) << c.what;
        EXPECT_EQ(map.height, c.height) << c.what;
        EXPECT_EQ(map.codes, c.codes) << c.what;
        EXPECT_EQ(map.marks, c.marks) << c.what;
        EXPECT_TRUE(map.objects.empty()) << c.what;
    }
}

TEST(TileMapText, TreesAndRocks) {
    const TileMap map = TileMap::parse("^.T\n.^T\n");
    // Ends the test on a wrong count, since the loop below indexes four objects.
    ASSERT_EQ(map.objects.size(), 4u);
    struct Want {
        std::int32_t x, y;
        std::uint8_t kind, number;
        std::int32_t dx, dy, phase;
    };
    // Tree numbers are ((3 * row mod 256) + 7 * col) mod 256 mod 9; rock
    // numbers 10 + (row + col) mod 4.
    const Want want[] = {{0, 0, 5, 10, 0, 0, 0},
                         {2, 0, 9, 5, 28, 10, 725},
                         {1, 1, 5, 12, 0, 0, 0},
                         {2, 1, 9, 8, 14, 3, 924}};
    for (std::size_t i = 0; i < 4; ++i) {
        const MapObject& o = map.objects[i];
        EXPECT_EQ(o.x, want[i].x);
        EXPECT_EQ(o.y, want[i].y);
        EXPECT_EQ(o.kind, want[i].kind);
        EXPECT_EQ(o.number, want[i].number);
        EXPECT_EQ(o.dx, want[i].dx);
        EXPECT_EQ(o.dy, want[i].dy);
        EXPECT_EQ(o.phase, want[i].phase);
    }
    // The ground under a rock is code 12, stony soil, which has a walking cost by itself, so it is
    // the rock object that blocks the tile. Trees stand on plain grass.
    EXPECT_EQ(map.codes, (std::vector<std::uint8_t>{12, 6, 6, 6, 12, 6}));
    EXPECT_EQ(map.cost(0, 0), std::nullopt);  // rock
    EXPECT_EQ(map.cost(2, 0), 9);             // tree on grass
    EXPECT_EQ(map.cost(1, 0), 5);
}

TEST(TileMapText, TreeDecoration) {
    struct Case {
        std::int32_t x, y;
        std::uint8_t kind, number;
        std::int32_t dx, dy, phase;
    };
    // Kinds 9, 10 and 11 receive an offset and a phase, while the kind 12 and kind 8 cases expect
    // zeros. The first case repeats the tree that the parser placed at (2, 1), so both ways must
    // give the same numbers.
    const Case cases[] = {
        {2, 1, 9, 8, 14, 3, 924},                           // negative seed, odd row
        {5, 4, 10, 3, 26, 2, 30},                           // even row
        {0, 0, 11, 0, 26, 5, 443},                          // rock-tree of kind 11
        {13, 6, 9, 0, 28, 5, 391}, {4, 4, 12, 3, 0, 0, 0},  // kind 12 is not swaying
        {4, 4, 8, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MapObject o = obj(c.x, c.y, c.kind, c.number);
        // Fills the fields with a value that no case expects, so the zeros prove that decorate
        // writes them and does not just leave them alone.
        o.dx = o.dy = o.phase = 77;
        rules::map::decorate(o);
        EXPECT_EQ(o.dx, c.dx) << c.x << "," << c.y;
        EXPECT_EQ(o.dy, c.dy) << c.x << "," << c.y;
        EXPECT_EQ(o.phase, c.phase) << c.x << "," << c.y;
    }
}

TEST(GridGeometry, Centres) {
    struct Case {
        Grid grid;
        std::int32_t col, row;
        float x, y;
    };
    // Odd hex rows are shifted right by half a tile: column 2 of row 1 is centred at 2.5. Row -1
    // is odd as well and gets 0.5, which a test for a remainder of 1 would miss, because -1 % 2 is
    // -1 in C++.
    const Case cases[] = {
        {Grid::Hex, 0, 0, 0.0f, 0.0f},
        {Grid::Hex, 2, 1, 2.5f, 0.8660254f},
        {Grid::Hex, 3, 2, 3.0f, 2.0f * 0.8660254f},
        {Grid::Hex, 0, -1, 0.5f, -0.8660254f},
        {Grid::Hex, 7, 33, 7.5f, 33.0f * 0.8660254f},
        {Grid::Square, 2, 1, 2.0f, 0.6875f},
        {Grid::Square, -4, 3, -4.0f, 2.0625f},
        {Grid::Square, 0, 33, 0.0f, 33.0f * 0.6875f},
    };
    for (const Case& c : cases) {
        const auto [x, y] = Grid::center(c.grid, c.col, c.row);
        // Compared exactly, without tolerance, so the centre must come from one multiplication of
        // row and spacing; adding up the spacing 33 times could round differently.
        EXPECT_EQ(x, c.x) << c.col << "," << c.row;
        EXPECT_EQ(y, c.y) << c.col << "," << c.row;
        // The centre of a tile has to lead back to that tile, for negative rows and columns too.
        EXPECT_EQ(Grid::tile_at(c.grid, x, y), (Tile{c.col, c.row}));
    }
}

TEST(GridGeometry, NearestTile) {
    struct Case {
        const char* what;
        Grid grid;
        float px, py;
        Tile want;
    };
    // The height midway between hex rows 0 and 1, where a point at x = 0.25 is equally far from
    // (0, 0) and (0, 1).
    const float half_row = 0.8660254f * 0.5f;
    // Halves round away from zero. 0.49999997 must give 0, though adding 0.5 to it in float yields
    // 1. NaN becomes 0 and values too large stop at the integer limit. On the hex grid rounding
    // only gives a first candidate: (0, 0.45) rounds to row 1, but (0, 0) is nearer and replaces
    // it. A neighbour that is merely as near does not, which settles the ties.
    const Case cases[] = {
        {"square halves away from zero", Grid::Square, 2.5f, 0.0f, {3, 0}},
        {"square negative half", Grid::Square, -2.5f, 0.0f, {-3, 0}},
        {"square row half", Grid::Square, 0.0f, 0.6875f * 1.5f, {0, 2}},
        {"square below half", Grid::Square, 1.49f, 0.34f, {1, 0}},
        {"square just below a half", Grid::Square, 0.49999997f, -0.49999997f * 0.6875f, {0, 0}},
        {"square last half below 2^23",
         Grid::Square,
         8388607.5f,
         -8388.5f * 0.6875f,
         {8388608, -8389}},
        {"square beyond 2^23", Grid::Square, 16777216.0f, 0.0f, {16777216, 0}},
        {"square NaN", Grid::Square, std::nanf(""), 1e30f, {0, 2147483647}},
        {"hex tie in a row keeps the first", Grid::Hex, 0.5f, 0.0f, {1, 0}},
        {"hex tie across rows keeps the first", Grid::Hex, 0.25f, half_row, {0, 1}},
        {"hex rounding corrected by a neighbour", Grid::Hex, 0.0f, 0.45f, {0, 0}},
        {"hex odd row", Grid::Hex, 1.6f, 0.9f, {1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Grid::tile_at(c.grid, c.px, c.py), c.want) << c.what;
    }
}

TEST(GridGeometry, NeighbourOrders) {
    using Cells = std::vector<Tile>;
    // Copies the neighbours into a vector so that square and hex results, eight and six tiles, can
    // be compared in the same way.
    auto cells = [](Grid g, std::int32_t c, std::int32_t r) {
        const auto n = Grid::neighbours(g, c, r);
        return Cells(n.begin(), n.end());
    };
    EXPECT_EQ(cells(Grid::Square, 5, 5),
              (Cells{{4, 5}, {6, 5}, {5, 4}, {5, 6}, {4, 4}, {6, 4}, {4, 6}, {6, 6}}));
    EXPECT_EQ(cells(Grid::Hex, 5, 4), (Cells{{4, 4}, {6, 4}, {4, 3}, {5, 3}, {4, 5}, {5, 5}}));
    EXPECT_EQ(cells(Grid::Hex, 5, 3), (Cells{{4, 3}, {6, 3}, {5, 2}, {6, 2}, {5, 4}, {6, 4}}));
    // neighbours() knows no map size and returns tiles with negative coordinates as they are;
    // leaving out those beyond the edge is up to the caller.
    EXPECT_EQ(cells(Grid::Hex, 0, -1),
              (Cells{{-1, -1}, {1, -1}, {0, -2}, {1, -2}, {0, 0}, {1, 0}}));

    using Index = std::array<std::optional<std::uint32_t>, 8>;
    const std::nullopt_t no = std::nullopt;
    const TileMap sq = square(3, 3, 6, {});
    // The square order differs from that of neighbours(): it runs clockwise from the upper left,
    // 0, 1, 2, then 5, 8, 7, 6 and 3 round tile 4.
    EXPECT_EQ(sq.neighbour_indices(4), (Index{0, 1, 2, 5, 8, 7, 6, 3}));
    // Missing neighbours leave their slots empty and the others do not move up, so a slot always
    // means the same direction.
    EXPECT_EQ(sq.neighbour_indices(0), (Index{no, no, no, 1, 4, 3, no, no}));
    EXPECT_EQ(sq.neighbour_indices(8), (Index{4, 5, no, no, no, no, no, 7}));
    const TileMap hex = TileMap::parse("...\n...\n...\n");
    // Hex tiles fill the first six slots in the order of neighbours(), and the last two stay
    // empty.
    EXPECT_EQ(hex.neighbour_indices(4), (Index{3, 5, 1, 2, 7, 8, no, no}));
    EXPECT_EQ(hex.neighbour_indices(3), (Index{no, 4, 0, 1, 6, 7, no, no}));
    EXPECT_EQ(hex.neighbour_indices(1), (Index{0, 2, no, no, 3, 4, no, no}));
    // An index that is not on the map gives eight empty slots.
    EXPECT_EQ(TileMap().neighbour_indices(0), Index{});
}

TEST(TileMapRegions, LabelsInIndexOrder) {
    // Walkable: '.'; water '~' and rock '^' belong to no region.
    //   . ~ .
    //   ~ . ~
    //   ^ ~ .
    const std::string rows = ".~.\n~.~\n^~.\n";
    const TileMap hex = TileMap::parse(rows);
    std::vector<std::uint8_t> codes = hex.codes;
    // The codes alone do not carry the rock: its ground is walkable stony soil. The object has to
    // be added again, or (0, 2) would join the region through (1, 1).
    const TileMap sq = TileMap::from_codes(Grid::Square, 3, 3, codes, {obj(0, 2, 5, 10)});

    // On the square grid diagonal neighbours join everything.
    const auto s = sq.regions();
    // Tiles that cannot be walked on get -1; the others get a region number that is also the index
    // into sizes.
    EXPECT_EQ(s.labels, (std::vector<std::int32_t>{0, -1, 0, -1, 0, -1, -1, -1, 0}));
    EXPECT_EQ(s.sizes, (std::vector<std::uint32_t>{4}));
    // On the hex grid the odd middle row touches (1, 0), (2, 0), (1, 2), (2, 2).
    const auto h = hex.regions();
    // Numbers are handed out in the order in which regions are first met by index: tile 0 stands
    // alone as region 0, and tile 2 opens region 1, which also takes in tiles 4 and 8.
    EXPECT_EQ(h.labels, (std::vector<std::int32_t>{0, -1, 1, -1, 1, -1, -1, -1, 1}));
    EXPECT_EQ(h.sizes, (std::vector<std::uint32_t>{1, 3}));
}

}  // namespace
