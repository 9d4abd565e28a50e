// Cell selection masks: the three shapes, combining, the questions, the
// outline, limiting cells and the fill within a selection.
#include "studio/select.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {
namespace select_test {

using namespace studio::select;
using studio::geometry::CellRect;
using Points = std::vector<std::pair<double, double>>;

// The mask as rows of '#' and '.'.
std::vector<std::string> picture(const Mask& m) {
    std::vector<std::string> rows;
    for (std::uint32_t y = 0; y < m.height; ++y) {
        std::string row;
        for (std::uint32_t x = 0; x < m.width; ++x) row += m.get(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(StudioSelect, Rectangles) {
    // Corners are included and cut to the mask: -5 to 1 leaves columns and rows 0 and 1.
    EXPECT_EQ(picture(Mask::of_rect(4, 4, {-5, -5, 1, 1})),
              (std::vector<std::string>{"##..", "##..", "....", "...."}));
    EXPECT_TRUE(Mask::of_rect(4, 4, {9, 9, 12, 12}).is_empty());
    EXPECT_EQ(Mask::of_rect(4, 4, {0, 0, 9, 9}), Mask::all(4, 4));
}

TEST(StudioSelect, Polygons) {
    struct Case {
        const char* name;
        Points points;
        std::vector<std::string> want;
    };
    // A cell is taken when its centre is inside: the square up to 2 holds the centres 0.5 and 1.5,
    // so two columns and two rows. The NaN point stands between the square's two right corners,
    // and these are not joined across it. The right side is then missing and nothing is selected.
    const Case cases[] = {
        {"a square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {"##..", "##..", "....", "...."}},
        {"flat", {{0, 1}, {2, 1}, {3, 1}}, {"....", "....", "....", "...."}},
        {"two points", {{0, 0}, {3, 3}}, {"....", "....", "....", "...."}},
        // Crossing itself at (2, 1.5): the centres inside one of the two
        // triangles only; row 1's centres have two crossings or none.
        {"a bow tie", {{0, 0}, {4, 0}, {0, 3}, {4, 3}}, {".##.", "....", ".##.", "...."}},
        {"beyond the map", {{-2, -2}, {9, -2}, {9, 9}, {-2, 9}}, {"####", "####", "####", "####"}},
        {"a NaN point skipped for the bounds",
         {{0, 0}, {2, 0}, {NAN, NAN}, {2, 2}, {0, 2}},
         {"....", "....", "....", "...."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture(Mask::of_polygon(4, 4, c.points)), c.want) << c.name;
}

TEST(StudioSelect, TheWand) {
    // Two lakes of code 2.
    const std::vector<std::uint8_t> codes = {
        2, 2, 6, 6,  //
        2, 6, 6, 2,  //
        6, 6, 6, 2,  //
    };
    // Without the contiguous flag, each cell with the code of the start is taken, so both lakes
    // are selected from one.
    EXPECT_EQ(picture(Mask::of_wand(codes, 4, 3, 0, 0, false)),
              (std::vector<std::string>{"##..", "#..#", "...#"}));
    EXPECT_EQ(picture(Mask::of_wand(codes, 4, 3, 0, 0, true)),
              (std::vector<std::string>{"##..", "#...", "...."}));
    EXPECT_EQ(picture(Mask::of_wand(codes, 4, 3, 3, 2, true)),
              (std::vector<std::string>{"....", "...#", "...#"}));
    // Column 4 is past the edge. In the flat array 4 + 0 * 4 would be cell (0, 1), which holds
    // code 2, so the range must be checked on x and not on the index.
    EXPECT_TRUE(Mask::of_wand(codes, 4, 3, 4, 0, true).is_empty());
    EXPECT_TRUE(Mask::of_wand(codes, 4, 3, -1, 0, false).is_empty());
    // Twelve codes can't fill 5 x 3 = 15 cells; the result is an empty mask, with no reading past
    // the end.
    EXPECT_TRUE(Mask::of_wand(codes, 5, 3, 0, 0, false).is_empty()) << "codes of another size";
}

// The contiguous wand selects exactly the cells the breadth-first flood
// reaches, on random grids of few codes (many pockets and bays).
TEST(StudioSelect, TheWandReachesWhatTheFloodReaches) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        // Sides run from 1 to 12, so grids of a single row, column or cell come up too.
        const std::uint32_t w = 1 + rng() % 12, h = 1 + rng() % 12;
        std::vector<std::uint8_t> codes(std::size_t{w} * h);
        for (auto& c : codes) c = static_cast<std::uint8_t>(rng() % 3);
        const std::uint32_t x = rng() % w, y = rng() % h;
        Mask flooded = Mask::empty(w, h);
        // The full mask puts no limit on the flood, so only the codes decide how far it gets, as
        // with the wand.
        for (const auto& [fx, fy] : flood_within(codes, w, h, x, y, Mask::all(w, h)))
            flooded.cells[fx + std::size_t{fy} * w] = 1;
        EXPECT_EQ(Mask::of_wand(codes, w, h, x, y, true), flooded) << round;
    }
}

TEST(StudioSelect, Combining) {
    const Mask left = Mask::of_rect(4, 1, {0, 0, 1, 0});
    const Mask mid = Mask::of_rect(4, 1, {1, 0, 2, 0});
    struct Case {
        std::uint8_t mode;
        std::string want;
    };
    // The starting masks are "##.." and ".##.", sharing column 1. Mode 7 is none of the named ones
    // and acts like Subtract.
    const Case cases[] = {{Replace, ".##."}, {Add, "###."}, {Subtract, "#..."}, {7, "#..."}};
    for (const Case& c : cases) {
        Mask m = left;
        m.combine(mid, c.mode);
        EXPECT_EQ(picture(m)[0], c.want) << int(c.mode);
    }
    Mask m = left;
    // Nine cells against four: the call returns without a change, even for Replace.
    m.combine(Mask::all(3, 3), Replace);
    EXPECT_EQ(m, left) << "another size changes nothing";
    m.combine(left, Subtract);
    EXPECT_TRUE(m.is_empty());
    // Only the byte counts are compared.
    m = left;
    // A 2 x 2 mask has four cells, as many as the 4 x 1 one, so it is accepted and combined cell
    // by cell. The width and height of `m` stay 4 and 1.
    m.combine(Mask::all(2, 2), Add);
    EXPECT_EQ(m, Mask::all(4, 1));
}

TEST(StudioSelect, Questions) {
    const Mask empty = Mask::empty(4, 4);
    // An empty mask has no bounds at all rather than a rectangle of size zero.
    EXPECT_FALSE(empty.bounds());
    EXPECT_EQ(empty.count(), 0u);
    // The polygon's right side at 3 ends after column 2, unlike the right edge of `of_rect`, which
    // is itself included. Only the centres (1.5, 1.5) and (2.5, 1.5) lie inside.
    const Mask m = Mask::of_polygon(4, 4, Points{{1, 1}, {3, 1}, {3, 2}, {1, 2}});
    EXPECT_FALSE(m.get(-1, 0));
    EXPECT_FALSE(m.get(4, 1));
    EXPECT_TRUE(m.get(2, 1));
    EXPECT_EQ(m.count(), 2u);
    EXPECT_EQ(m.cells_of(), (std::vector<Cell>{{1, 1}, {2, 1}}));
    EXPECT_EQ(m.bounds(), (CellRect{1, 1, 2, 1}));
    // The order of the given cells is kept, not that of the mask, and cells off the mask are
    // dropped.
    EXPECT_EQ(keep_inside({{2, 1}, {0, 0}, {-1, 1}, {1, 1}, {9, 1}}, &m),
              (std::vector<Cell>{{2, 1}, {1, 1}}));
    // A null mask stands for no limit, so even a cell at a negative position passes.
    EXPECT_EQ(keep_inside({{-1, 1}}, nullptr), (std::vector<Cell>{{-1, 1}}));
}

TEST(StudioSelect, Outlines) {
    // Edges join corners of the grid, not cells, and run top, right, bottom, left around the cell,
    // each starting where the one before it ended.
    EXPECT_EQ(Mask::of_rect(3, 3, {1, 1, 1, 1}).outline(),
              (std::vector<Edge>{{1, 1, 2, 1}, {2, 1, 2, 2}, {2, 2, 1, 2}, {1, 2, 1, 1}}));
    // The side between the two cells is left out on both, leaving 8 - 2 = 6 edges. They are listed
    // cell by cell, so they don't form one connected chain in this order.
    EXPECT_EQ(Mask::of_rect(2, 1, {0, 0, 1, 0}).outline(), (std::vector<Edge>{{0, 0, 1, 0},
                                                                              {1, 1, 0, 1},
                                                                              {0, 1, 0, 0},  //
                                                                              {1, 0, 2, 0},
                                                                              {2, 0, 2, 1},
                                                                              {2, 1, 1, 1}}));
}

TEST(StudioSelect, FloodWithin) {
    const std::vector<std::uint8_t> codes = {
        6, 6, 6,  //
        6, 2, 6,  //
        6, 6, 6,  //
    };
    const Mask left = Mask::of_rect(3, 3, {0, 0, 1, 2});
    using Cells = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // Nearest cells come first: the start, its neighbours above and below, then column 1 by way of
    // the corners. The centre has code 2 and blocks the direct way, and column 2 is outside the
    // mask.
    EXPECT_EQ(flood_within(codes, 3, 3, 0, 1, left),
              (Cells{{0, 1}, {0, 0}, {0, 2}, {1, 0}, {1, 2}}));
    EXPECT_TRUE(flood_within(codes, 3, 3, 2, 1, left).empty()) << "an unselected start";
    // x = 3 is off the grid although the mask is full; the result is empty.
    EXPECT_TRUE(flood_within(codes, 3, 3, 3, 0, Mask::all(3, 3)).empty());
    // The flood follows the code of its start, here the lone 2, so it ends after one cell.
    EXPECT_EQ(flood_within(codes, 3, 3, 1, 1, Mask::all(3, 3)), (Cells{{1, 1}}));
}

}  // namespace select_test
}  // namespace
