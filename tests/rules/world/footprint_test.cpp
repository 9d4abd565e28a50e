// The one footprint rule of a place and the bridge pictures' anchors.
#include "rules/world/footprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "rules/world/world.h"

namespace {

using rules::map::Tile;
using rules::world::Footprint;

constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();

TEST(Footprint, RowsColumnsAndCellsLeftAndUpFromTheAnchor) {
    struct Case {
        Tile anchor;
        std::int32_t w;
        std::int32_t h;
        std::int64_t rows;
        // Cells are compared in order: row by row from the top, left to right, so a non-empty list
        // ends with the anchor.
        std::vector<Tile> cells;
    };
    // The anchor is the bottom right cell. For 3 x 2 at 5, 4 the columns run from 3 to 5, and as 3
    // is more than 2 there are three rows, 2 to 4. The added row counts for odd sizes too: 2 x -1
    // gives 0 rows and 1 x 0 gives one.
    const std::vector<Case> cases{
        // Wider than tall: one row more.
        {{5, 4}, 3, 2, 3, {{3, 2}, {4, 2}, {5, 2}, {3, 3}, {4, 3}, {5, 3}, {3, 4}, {4, 4}, {5, 4}}},
        // Taller than wide or square: h rows.
        {{5, 4}, 2, 3, 3, {{4, 2}, {5, 2}, {4, 3}, {5, 3}, {4, 4}, {5, 4}}},
        {{1, 1}, 2, 2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {{0, 0}, 1, 0, 1, {{0, 0}}},
        // No columns, or no rows: no cells.
        {{3, 3}, 0, 2, 2, {}},
        {{3, 3}, -2, 1, 1, {}},
        {{3, 3}, 2, -1, 0, {}},
        // Cells off the map stay in: the footprint is the whole rule.
        {{0, 0}, 2, 1, 2, {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        const Footprint f = Footprint::of(c.anchor, c.w, c.h);
        EXPECT_EQ(f.rows, c.rows) << c.w << "x" << c.h;
        EXPECT_EQ(f.empty(), c.cells.empty()) << c.w << "x" << c.h;
        EXPECT_EQ(f.cells(), c.cells) << c.w << "x" << c.h;
        for (const Tile t : c.cells) EXPECT_TRUE(f.contains(t)) << t.x << "," << t.y;
    }
    EXPECT_EQ(rules::world::footprint_rows(3, 2), 3);
    EXPECT_EQ(rules::world::footprint_rows(2, 3), 3);
    EXPECT_EQ(rules::world::footprint_rows(2, 2), 2);
}

TEST(Footprint, ALocationsSizeAndAnchor) {
    rules::world::Location l;
    l.anchor = {7, 9};
    l.size = {3, 2};
    const Footprint f = Footprint::of(l);
    EXPECT_EQ(f.anchor, (Tile{7, 9}));
    EXPECT_EQ(f.columns, 3);
    EXPECT_EQ(f.rows, 3);
    // Both edges include the anchor's own cell: 7 - 3 + 1 = 5 and 9 - 3 + 1 = 7.
    EXPECT_EQ(f.left(), 5);
    EXPECT_EQ(f.top(), 7);
    // Three cells just outside: one column left of the edge, one row below the anchor and one
    // column right of it.
    EXPECT_FALSE(f.contains({4, 9}));
    EXPECT_FALSE(f.contains({7, 10}));
    EXPECT_FALSE(f.contains({8, 8}));
}

TEST(Footprint, ABoxVisitsOnlyItsCellsAndABrokenSizeStaysCheap) {
    const Footprint f = Footprint::of({5, 4}, 3, 2);
    // The box is given as left, top, right, bottom, with both ends included; only columns 4 to 5
    // and rows 3 to 4 lie in both the box and the footprint.
    EXPECT_EQ(f.cells_within(4, 3, 10, 10), (std::vector<Tile>{{4, 3}, {5, 3}, {4, 4}, {5, 4}}));
    EXPECT_TRUE(f.cells_within(6, 0, 9, 9).empty());
    // A size from a broken file: the box, or the walk next to the anchor.
    const Footprint huge = Footprint::of({I32_MAX, I32_MAX}, I32_MAX, I32_MAX - 1);
    EXPECT_EQ(huge.rows, std::int64_t{I32_MAX});
    // Width and rows both equal the anchor's coordinates, so the left and top edges are I32_MAX -
    // I32_MAX + 1 = 1, and row 0 and column 0 of the box stay out.
    EXPECT_EQ(huge.cells_within(0, 0, 2, 2), (std::vector<Tile>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    const std::vector<Tile> walked = huge.cells();
    // Without a box the walk is capped at WALK cells a side, counted back from the anchor. The
    // first cell is 255 before the last, so a side is 256 cells.
    ASSERT_EQ(walked.size(), std::size_t(Footprint::WALK * Footprint::WALK));
    EXPECT_EQ(walked.back(), (Tile{I32_MAX, I32_MAX}));
    EXPECT_EQ(walked.front(), (Tile{I32_MAX - 255, I32_MAX - 255}));
    EXPECT_TRUE(Footprint::of({-5, -5}, 2, 2).cells_within(0, 0, 9, 9).empty());
}

TEST(BridgeAnchor, TheTwoBridgePicturesBelowVariantTen) {
    struct Case {
        std::uint8_t type;
        std::uint8_t variant;
        std::pair<std::int32_t, std::int32_t> anchor;
    };
    // Only types 13 and 14 with variants 0 to 9 have an anchor; other pairs give 0, 0. The edge is
    // between 13/9, which has one, and 13/10, which has none.
    const Case cases[] = {
        {13, 0, {2, 27}},  {13, 8, {22, 22}}, {13, 9, {16, 24}}, {14, 0, {11, 24}},
        {14, 7, {9, 32}},  {14, 9, {36, 34}}, {13, 10, {0, 0}},  {13, 12, {0, 0}},
        {14, 255, {0, 0}}, {12, 8, {0, 0}},   {15, 0, {0, 0}},   {0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        // The braces turn the bytes into int, as a stream would print them as characters.
        EXPECT_EQ(rules::world::bridge_anchor(c.type, c.variant), c.anchor)
            << int{c.type} << "/" << int{c.variant};
    }
}

}  // namespace
