/*
 * Checks the editor's map geometry: cell rectangles, building footprints, the cells an object
 * covers and the flood fill. Rectangles include both corners, so a single cell has equal corners
 * and an empty result is `nullopt`. A filled region is a list of cell indexes `x + y * width` in
 * ascending order. Small maps pin down single rules of the fill, and random maps compare it with
 * `walked_region`, a separate breadth-first walk.
 */
#include "editor/geometry.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <queue>
#include <random>
#include <vector>

namespace {

using editor::geometry::CellRect;
using editor::geometry::flood_region;
using editor::geometry::Footprint;
using editor::geometry::object_cover;

// Size 0 acts as 1. An even brush has its spare cell to the right and below: size 4 at 5 covers 4
// to 7, one cell before the centre and two after.
TEST(CellRect, BrushSizes) {
    const struct {
        std::uint32_t n;
        CellRect want;
    } cases[] = {
        {0, {5, 5, 5, 5}}, {1, {5, 5, 5, 5}}, {2, {5, 5, 6, 6}},
        {3, {4, 4, 6, 6}}, {4, {4, 4, 7, 7}}, {9, {1, 1, 9, 9}},
    };
    for (const auto& c : cases) EXPECT_EQ(CellRect::brush(5, 5, c.n), c.want) << c.n;
}

TEST(CellRect, BrushNearTheEdgesOfTheNumbers) {
    // The right edge would be `INT32_MAX + 2` and is held at `INT32_MAX`; the other three edges
    // are not affected.
    EXPECT_EQ(CellRect::brush(INT32_MAX, 0, 4), (CellRect{INT32_MAX - 1, -1, INT32_MAX, 2}));
    // The reach to the left is (4294967295 - 1) / 2 = 2147483647, which still fits when negated.
    EXPECT_EQ(CellRect::brush(0, 0, UINT32_MAX).left, -(INT32_MAX));
}

// On a map of 10 by 10 the last cell is 9, so a rectangle starting at column 10 is wholly outside,
// and {-3, 2, 4, 20} is cut to {0, 2, 4, 9}.
TEST(CellRect, Clip) {
    const struct {
        CellRect rect;
        std::optional<CellRect> want;
    } cases[] = {
        {{-3, -3, -1, 10}, std::nullopt},     {{-3, 2, 4, 20}, CellRect{0, 2, 4, 9}},
        {{0, 0, 9, 9}, CellRect{0, 0, 9, 9}}, {{10, 0, 12, 3}, std::nullopt},
        {{5, 5, 4, 6}, std::nullopt},  // already empty
    };
    for (const auto& c : cases) EXPECT_EQ(c.rect.clip(10, 10), c.want);
    EXPECT_EQ((CellRect{0, 0, 0, 0}).clip(0, 0), std::nullopt);
    // A negative size counts as an empty map; with `INT32_MIN`, even size minus one would
    // overflow.
    EXPECT_EQ((CellRect{0, 0, 0, 0}).clip(INT32_MIN, 5), std::nullopt);
}

TEST(CellRect, Spanning) {
    // The two corners may come in any order, and each axis is sorted by itself: x 5 and 2 become 2
    // to 5, while y 1 and 7 stay.
    EXPECT_EQ(CellRect::spanning(5, 1, 2, 7), (CellRect{2, 1, 5, 7}));
    EXPECT_EQ(CellRect::spanning(3, 3, 3, 3), (CellRect{3, 3, 3, 3}));
}

// The given cell is the bottom right corner, and the building grows left and up from it: 3 by 2 at
// (10, 10) covers columns 8 to 10 and rows 9 to 10. A building wider than high also has a roof,
// one row just above, here row 8. A zero size is raised to 1.
TEST(Footprint, MainAndRoof) {
    const struct {
        std::uint8_t w, h;
        Footprint want;
    } cases[] = {
        {3, 2, {{8, 9, 10, 10}, CellRect{8, 8, 10, 8}}},
        {2, 3, {{9, 8, 10, 10}, std::nullopt}},
        {2, 2, {{9, 9, 10, 10}, std::nullopt}},
        {0, 0, {{10, 10, 10, 10}, std::nullopt}},
        // The roof is decided on the stored width against the raised height.
        {1, 0, {{10, 10, 10, 10}, std::nullopt}},
        {2, 0, {{9, 10, 10, 10}, CellRect{9, 9, 10, 9}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Footprint::of(10, 10, c.w, c.h), c.want) << int(c.w) << "x" << int(c.h);
    }
}

TEST(ObjectCover, MassifsCoverTheirSize) {
    // For classes 1 to 8 the side follows the picture number, in these rows picture / 10 but at
    // least 1: picture 25 gives 2 cells, 30 gives 3, 5 gives 1. Classes 0 and 9 cover one cell
    // even with picture 90.
    const struct {
        std::uint8_t cls, picture;
        CellRect want;
    } cases[] = {
        {3, 25, {9, 9, 10, 10}},   {3, 5, {10, 10, 10, 10}},  {1, 30, {8, 8, 10, 10}},
        {8, 10, {10, 10, 10, 10}}, {9, 90, {10, 10, 10, 10}}, {0, 90, {10, 10, 10, 10}},
    };
    for (const auto& c : cases) {
        // The object takes its picture before its class, the reverse of the table's columns.
        EXPECT_EQ(object_cover({10, 10, c.picture, c.cls}), c.want) << int(c.cls);
        EXPECT_EQ(editor::geometry::is_massif(c.cls), c.cls >= 1 && c.cls <= 8);
    }
}

// Cells of the same code touch only at corners here, so a fill that also went diagonally would
// return more than the start cell.
TEST(FloodRegion, CheckerboardGivesOneCell) {
    constexpr std::uint32_t W = 7, H = 5;
    std::vector<std::uint8_t> t(W * H);
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) t[x + y * W] = (x + y) % 2 ? 6 : 5;
    for (std::int32_t y = 0; y < std::int32_t(H); ++y) {
        for (std::int32_t x = 0; x < std::int32_t(W); ++x) {
            EXPECT_EQ(flood_region(t, W, H, x, y),
                      std::vector<std::size_t>{std::size_t(x) + std::size_t(y) * W});
        }
    }
}

TEST(FloodRegion, UniformMapGivesEveryCellInOrder) {
    std::vector<std::size_t> all(12 * 9);
    std::iota(all.begin(), all.end(), 0);
    const std::vector<std::uint8_t> t(all.size(), 3);
    // Starting from the last cell must still give the list from 0 upwards, not the order in which
    // cells were reached.
    EXPECT_EQ(flood_region(t, 12, 9, 11, 8), all);
    EXPECT_EQ(flood_region(t, 12, 9, 4, 4), all);
}

TEST(FloodRegion, FourConnectedAndBounded) {
    // 0 0 1 0
    // 1 0 1 0
    // 0 1 0 0
    const std::vector<std::uint8_t> t = {0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0};
    // Cell 8 has the same code but meets cell 5 only at a corner, so it stays out.
    EXPECT_EQ(flood_region(t, 4, 3, 0, 0), (std::vector<std::size_t>{0, 1, 5}));
    // The right-hand region does not wrap round to the next row's left edge.
    EXPECT_EQ(flood_region(t, 4, 3, 3, 0), (std::vector<std::size_t>{3, 7, 10, 11}));
    // Index 7, just before 8, has the same code but lies at the end of the row above, so it must
    // not join.
    EXPECT_EQ(flood_region(t, 4, 3, 0, 2), (std::vector<std::size_t>{8}));
}

// The region as a plain breadth-first walk finds it, sorted.
std::vector<std::size_t> walked_region(const std::vector<std::uint8_t>& t, std::size_t w,
                                       std::size_t h, std::size_t start) {
    std::vector<bool> seen(t.size());
    std::vector<std::size_t> out;
    std::queue<std::size_t> q;
    q.push(start);
    seen[start] = true;
    while (!q.empty()) {
        const std::size_t i = q.front();
        q.pop();
        out.push_back(i);
        const std::size_t x = i % w, y = i / w;
        // A neighbour off the map is replaced by the cell itself, which is already seen and so
        // skipped; this also keeps the unsigned subtractions from wrapping.
        const std::size_t next[] = {x > 0 ? i - 1 : i, x + 1 < w ? i + 1 : i, y > 0 ? i - w : i,
                                    y + 1 < h ? i + w : i};
        for (std::size_t j : next) {
            if (!seen[j] && t[j] == t[start]) {
                // Marked when queued, not when taken out; otherwise a cell reached from two sides
                // would be listed twice.
                seen[j] = true;
                q.push(j);
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FloodRegion, AgreesWithAPlainWalkOnRandomMaps) {
    // The fixed seed gives the same maps on every run, so a failure can be repeated.
    std::mt19937 rng(160);
    const struct {
        // Includes a single cell, a single column and a single row, where some neighbours never
        // exist.
        std::uint32_t w, h, codes;
    } maps[] = {{1, 1, 1}, {1, 30, 2}, {30, 1, 2}, {37, 23, 2}, {40, 40, 3}, {64, 9, 4}};
    for (const auto& m : maps) {
        std::vector<std::uint8_t> t(std::size_t{m.w} * m.h);
        for (auto& c : t) c = static_cast<std::uint8_t>(rng() % m.codes);
        for (std::size_t start = 0; start < t.size(); start += 7) {
            const auto x = static_cast<std::int32_t>(start % m.w);
            const auto y = static_cast<std::int32_t>(start / m.w);
            ASSERT_EQ(flood_region(t, m.w, m.h, x, y), walked_region(t, m.w, m.h, start))
                << m.w << "x" << m.h << " from " << x << "," << y;
        }
    }
}

TEST(FloodRegion, EmptyOffTheMapOrOnAShortTerrain) {
    const std::vector<std::uint8_t> t(12, 0);
    EXPECT_TRUE(flood_region(t, 4, 3, -1, 0).empty());
    EXPECT_TRUE(flood_region(t, 4, 3, 4, 0).empty());
    EXPECT_TRUE(flood_region(t, 4, 3, 0, 3).empty());
    // The start cell is valid, but 4 by 4 needs 16 cells and the terrain has 12, so the size alone
    // makes the result empty.
    EXPECT_TRUE(flood_region(t, 4, 4, 0, 0).empty());
    EXPECT_TRUE(flood_region(t, 5, 3, 0, 0).empty());
    EXPECT_TRUE(flood_region({}, 0, 0, 0, 0).empty());
}

}  // namespace
