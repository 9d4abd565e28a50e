/*
 * Checks how road cells become a distance raster: trace turns cell codes into chains of cell
 * centres, fit smooths a chain while keeping it off non-road cells, and bake_for_map yields the
 * finished bytes. The tests build small maps with Map, then probe single pixels through px or
 * measure distances to fitted segments. For a thin road a byte is the distance in cells times 255,
 * rounded and capped at 255; a block of road stores 0.5 plus the signed distance to its outline
 * instead.
 */
#include "ui/map/ground/road_bake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace rb = ui::terrain::road_bake;

namespace {

constexpr std::uint8_t GRASS = 6;
constexpr std::uint8_t ROAD = 4;

// A map of grass with road on the listed cells.
struct Map {
    std::int32_t w;
    std::int32_t h;
    std::vector<std::uint8_t> cells;
    Map(std::int32_t w, std::int32_t h, std::initializer_list<std::pair<int, int>> road = {})
        : w(w), h(h), cells(static_cast<std::size_t>(w) * h, GRASS) {
        for (auto [x, y] : road) set(x, y);
    }
    // Does no bounds check, so x and y have to lie inside the map.
    void set(int x, int y, std::uint8_t c = ROAD) {
        cells[static_cast<std::size_t>(y) * w + x] = c;
    }
    // One byte per cell, 1 for road and 0 for the rest, which is the form fit takes.
    std::vector<std::uint8_t> mask() const {
        std::vector<std::uint8_t> m(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) m[i] = cells[i] == ROAD;
        return m;
    }
};

std::uint8_t px(const rb::PathBake& bake, std::int32_t w, std::int32_t x, std::int32_t y) {
    // A raster row holds w cells of k pixels, so with w 5 and k 8 pixel (19, 19) is byte 19 * 40 +
    // 19 = 779.
    return bake.raster[static_cast<std::size_t>(y) * w * bake.k + x];
}

TEST(RoadBake, LoneCellIsOneDegenerateSegmentAtItsCentre) {
    const Map map(5, 5, {{2, 2}});
    const auto bake = rb::bake_for_map(map.cells, map.w, map.h);
    ASSERT_TRUE(bake);
    EXPECT_EQ(bake->k, 8u);
    ASSERT_EQ(bake->raster.size(), 40u * 40u);
    // These four pixel centres lie 1/16 cell from (2.5, 2.5) in both x and y; sqrt(2) / 16 * 255
    // is 22.54, stored as 23.
    for (auto [x, y] : {std::pair{19, 19}, {20, 19}, {19, 20}, {20, 20}})
        EXPECT_EQ(px(*bake, 5, x, y), 23);
    EXPECT_EQ(px(*bake, 5, 0, 0), 255);
    EXPECT_EQ(px(*bake, 5, 11, 20), 255);  // a cell and more from the centre
}

TEST(RoadBake, StraightRoadStaysOnItsRow) {
    const Map map(7, 5, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}});
    const auto chains = rb::trace(map.cells, map.w, map.h);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_FALSE(chains[0].closed);
    EXPECT_EQ(chains[0].points.size(), 5u);
    const auto bake = rb::bake_for_map(map.cells, map.w, map.h);
    ASSERT_TRUE(bake);
    // Rows 19 and 20 lie 1/16 cell beside y = 2.5, between the end centres.
    for (int x = 12; x <= 43; ++x) {
        // 1/16 * 255 is 15.9, stored as 16. Pixels 12 to 43 have centres from x = 1.5625 to
        // 5.4375, so the road's ends at 1.5 and 5.5 add nothing to the distance.
        EXPECT_EQ(px(*bake, 7, x, 19), 16) << x;
        EXPECT_EQ(px(*bake, 7, x, 20), 16) << x;
    }
}

TEST(RoadBake, BlockOfFourIsWideRoad) {
    const Map map(6, 6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}});
    const auto bake = rb::bake_for_map(map.cells, map.w, map.h);
    ASSERT_TRUE(bake);
    // The left outline is at x = 2 and pixel 16 has its centre at 2.0625, which gives 0.5 - 0.0625
    // = 0.4375, times 255 about 112. Pixel 23 is 0.94 cells inside, so its value falls below 0 and
    // is capped there.
    EXPECT_EQ(px(*bake, 6, 23, 23), 0);    // deep inside
    EXPECT_EQ(px(*bake, 6, 16, 24), 112);  // 1/16 inside the outline: 0.4375
    EXPECT_EQ(px(*bake, 6, 15, 24), 143);  // 1/16 outside: 0.5625
    EXPECT_EQ(px(*bake, 6, 11, 24), 255);  // more than half a cell out
}

TEST(RoadBake, RingWithoutNodesIsOneClosedChain) {
    Map map(7, 7);
    for (int i = 1; i <= 5; ++i) {
        map.set(i, 1);
        map.set(i, 5);
        map.set(1, i);
        map.set(5, i);
    }
    const auto chains = rb::trace(map.cells, map.w, map.h);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains[0].closed);
    // A ring of side 5 has 4 * (5 - 1) = 16 cells; the first point is not repeated at the end.
    EXPECT_EQ(chains[0].points.size(), 16u);
    EXPECT_EQ(chains[0].points[0], (rb::Point{1.5f, 1.5f, 0.0f}));
}

TEST(RoadBake, TurnKeepsFourPassesAndNoDiagonalBesideAnOrthogonalRoad) {
    // (1, 1) and (2, 2) touch diagonally but share the road (2, 1): no link.
    const Map map(4, 4, {{1, 1}, {2, 1}, {2, 2}});
    const auto chains = rb::trace(map.cells, map.w, map.h);
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(chains[0].points.size(), 3u);
    EXPECT_EQ(chains[0].points[1].x, 2.5f);
    EXPECT_EQ(chains[0].points[1].y, 1.5f);

    const auto mask = map.mask();
    std::vector<rb::Chain> fitted;
    const std::array<float, 2> centres[] = {{1.5f, 1.5f}, {2.5f, 1.5f}, {2.5f, 2.5f}};
    rb::fit(centres, false, {mask, map.w, map.h}, fitted);
    ASSERT_EQ(fitted.size(), 1u);
    EXPECT_EQ(fitted[0].points.size(), 18u);  // 3 -> 4 -> 6 -> 10 -> 18
    float nearest = 1.0f;
    for (const auto& s : rb::segments(fitted[0].points, false))
        nearest = std::min(nearest, rb::distance(2.5f, 1.5f, s));
    // The path must cut the corner without straying far from it. Points a quarter cell down each
    // leg are joined by a line sqrt(2) / 8, about 0.18, from the corner's centre.
    EXPECT_GT(nearest, 0.1f);
    EXPECT_LE(nearest, 0.36f);
}

TEST(RoadBake, FittedChainsKeepClearOfEveryOtherCell) {
    // A staircase, a crossing and a diagonal: whatever the fit keeps, no
    // non-road centre comes within half a cell of it.
    Map map(24, 16);
    for (int i = 0; i < 10; ++i) {
        map.set(1 + i, 1 + i);
        map.set(2 + i, 1 + i);
    }
    for (int x = 0; x < 24; ++x) map.set(x, 12);
    for (int y = 0; y < 16; ++y) map.set(18, y);
    for (int i = 0; i < 5; ++i) map.set(13 + i, 2 + i);
    const auto mask = map.mask();
    for (const auto& chain : rb::trace(map.cells, map.w, map.h)) {
        std::vector<std::array<float, 2>> centres;
        for (const auto& p : chain.points) centres.push_back({p.x, p.y});
        std::vector<rb::Chain> fitted;
        // The result is a list of chains, each with its own closed flag, so the segments below go
        // by that flag and not by the traced chain's.
        rb::fit(centres, chain.closed, {mask, map.w, map.h}, fitted);
        ASSERT_FALSE(fitted.empty());
        for (const auto& f : fitted) {
            for (const auto& s : rb::segments(f.points, f.closed)) {
                for (int y = 0; y < map.h; ++y) {
                    for (int x = 0; x < map.w; ++x) {
                        if (mask[static_cast<std::size_t>(y) * map.w + x]) continue;
                        EXPECT_GT(rb::distance(x + 0.5f, y + 0.5f, s), 0.5f) << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(RoadBake, PixelsPerCellAndRefusedSizes) {
    const Map wide(513, 10, {{3, 3}});
    const auto four = rb::bake_for_map(wide.cells, wide.w, wide.h);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->k, 4u);
    EXPECT_EQ(four->raster.size(), 513u * 4 * 10 * 4);
    // A width of 512 cells still gets 8 pixels a cell, 513 gets 4, and 1025 is refused.
    const Map edge(512, 10);
    const auto eight = rb::bake_for_map(edge.cells, edge.w, edge.h);
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->k, 8u);
    // No road at all: 255 everywhere.
    EXPECT_TRUE(std::all_of(eight->raster.begin(), eight->raster.end(),
                            [](std::uint8_t v) { return v == 255; }));

    const Map map(4, 4, {{1, 1}});
    EXPECT_FALSE(rb::bake_for_map({}, 0, 4));
    EXPECT_FALSE(rb::bake_for_map(std::vector<std::uint8_t>(1025), 1025, 1));
    EXPECT_FALSE(rb::bake_for_map(std::span(map.cells).first(15), 4, 4));  // a byte short
    EXPECT_TRUE(rb::safe_cells(std::span(map.cells).first(15), 4, 4).empty());
}

TEST(RoadBake, SafeCellsByWholeBytes) {
    Map map(5, 3);
    map.set(0, 0, 2);   // water
    map.set(4, 2, 17);  // code 1 in its low bits, yet land
    // A water cell and the cells touching it, diagonals included, are 0: water at (0, 0) clears
    // (1, 0) and (1, 1) but not (2, 0). Comparing whole bytes keeps 17 from passing for code 1, so
    // (4, 2) and its neighbour (3, 2) stay 255.
    const auto safe = rb::safe_cells(map.cells, map.w, map.h);
    ASSERT_EQ(safe.size(), 15u);
    EXPECT_EQ(safe[0], 0);
    EXPECT_EQ(safe[1], 0);
    EXPECT_EQ(safe[5 + 1], 0);
    EXPECT_EQ(safe[2], 255);
    EXPECT_EQ(safe[14], 255);
    EXPECT_EQ(safe[13], 255);
}

TEST(RoadBake, SmoothingKeepsEndsAndRaisesTheWrap) {
    const rb::Point open[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}};
    const auto o = rb::smooth(open, false, 3.0f);
    ASSERT_EQ(o.size(), 4u);
    EXPECT_EQ(o.front(), open[0]);
    EXPECT_EQ(o.back(), open[2]);
    EXPECT_EQ(o[1], (rb::Point{0.75f, 0.0f, 0.75f}));
    const rb::Point ring[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {0, 1, 3}};
    const auto c = rb::smooth(ring, true, 4.0f);
    ASSERT_EQ(c.size(), 8u);
    // The closing piece starts at the last point's third value, 3, and ends at the first point's 0
    // raised by 4; three quarters along it is 3.75. Without the raise the value would drop and
    // break the rising order checked below.
    EXPECT_EQ(c[7], (rb::Point{0.0f, 0.25f, 3.75f}));
    for (std::size_t i = 1; i < c.size(); ++i) EXPECT_LT(c[i - 1].t, c[i].t);
}

}  // namespace
