/*
 * Runs the tile map's searches on hand-made maps of at most ten by ten tiles and compares the
 * routes tile by tile. A search asks a step rule whether a step is open and what it costs, and a
 * goal test whether it has arrived; a hint tile, a weight and a limit on expansions steer it. A
 * route leaves out its start, so an empty one means failure or a start already on the goal.
 * Several expected routes are one of a few equally cheap ones, so they fix how ties are settled as
 * well as the cost.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "rules/map/map.h"

namespace {

using rules::map::Grid;
using rules::map::Route;
using rules::map::Step;
using rules::map::Tile;
using rules::map::TileMap;

TileMap uniform(Grid grid, std::int32_t w, std::int32_t h, std::uint8_t code = 4) {
    return TileMap::from_codes(grid, w, h, std::vector<std::uint8_t>(std::size_t(w * h), code), {});
}

// A step rule over a per-tile cost table of the map's size (0 = closed).
struct Costs {
    // Must equal the map's width, as it turns a tile into an index: (1, 1) on a map 3 wide is 1 +
    // 1 * 3 = 4.
    std::int32_t width;
    std::vector<std::uint16_t> cost;
    // Only the tile stepped onto is priced, the tile left behind is ignored. The index is not
    // range-checked, so this relies on being asked about tiles on the map.
    Step operator()(std::int32_t, std::int32_t, std::int32_t x, std::int32_t y) const {
        const std::uint16_t c = cost[std::size_t(x + y * width)];
        return {c != 0, c};
    }
};

// Decides arrival only. The estimate needs the goal tile as well, which is why most calls name it
// a second time as the hint.
auto at(std::int32_t gx, std::int32_t gy) {
    return [gx, gy](std::int32_t x, std::int32_t y) { return x == gx && y == gy; };
}

TEST(RouteSearch, FourByThreeWithBothWeights) {
    const TileMap map = uniform(Grid::Square, 4, 3);
    const Costs ones{4, std::vector<std::uint16_t>(12, 1)};
    // Weight 1: (1, 0) and (1, 1) tie on f = 5 and the smaller g (2 against 3) wins.
    EXPECT_EQ(map.search(0, 0, at(2, 1), Tile{2, 1}, 1, 1000, ones), (Route{{1, 0}, {2, 1}}));
    // The weight multiplies the estimate: (1, 0) now has 2 + 3 * 3 = 11 and (1, 1) has 3 + 3 * 2 =
    // 9, so the diagonal comes first. Both routes still cost 5.
    EXPECT_EQ(map.search(0, 0, at(2, 1), Tile{2, 1}, 3, 1000, ones), (Route{{1, 1}, {2, 1}}));
}

TEST(RouteSearch, LimitsAndTrivialStarts) {
    const TileMap map = uniform(Grid::Square, 4, 3);
    const Costs ones{4, std::vector<std::uint16_t>(12, 1)};
    struct Case {
        const char* what;
        Tile start, goal;
        // A hint off the map gives an empty route even though the goal could be reached. Without a
        // hint the search still finds a cheapest route, here 2 + 3 + 3 = 8.
        std::optional<Tile> hint;
        // Counts expanded tiles: expanding the start is enough to reach (1, 0), but (2, 0) also
        // needs (1, 0) expanded.
        std::size_t limit;
        Route want;
    };
    const Case cases[] = {
        {"limit 0 finds nothing", {0, 0}, {1, 0}, Tile{1, 0}, 0, {}},
        {"limit 1 finds a neighbour", {0, 0}, {1, 0}, Tile{1, 0}, 1, {{1, 0}}},
        {"limit 1 is not enough for two steps", {0, 0}, {2, 0}, Tile{2, 0}, 1, {}},
        {"limit 2 is enough for two steps", {0, 0}, {2, 0}, Tile{2, 0}, 2, {{1, 0}, {2, 0}}},
        {"start on the goal", {1, 1}, {1, 1}, Tile{1, 1}, 1000, {}},
        {"start outside", {-1, 0}, {1, 0}, Tile{1, 0}, 1000, {}},
        {"hint outside", {0, 0}, {1, 0}, Tile{4, 0}, 1000, {}},
        {"no hint", {0, 0}, {3, 2}, std::nullopt, 1000, {{1, 0}, {2, 1}, {3, 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            map.search(c.start.x, c.start.y, at(c.goal.x, c.goal.y), c.hint, 1, c.limit, ones),
            c.want)
            << c.what;
    }
}

TEST(RouteSearch, StepsCountDoubleAndDiagonalsTriple) {
    // From (0, 0) to (1, 1) of cost 4: straight in two steps costs 2 * c + 8,
    // the diagonal 12.
    struct Case {
        std::uint16_t side;
        Route want;
    };
    // Side 1 makes the straight way 2 + 8 = 10, which beats 12. Side 2 makes it 4 + 8 = 12, a tie
    // that goes to the diagonal, and side 3 makes it 14.
    const Case cases[] = {{1, {{1, 0}, {1, 1}}}, {2, {{1, 1}}}, {3, {{1, 1}}}};
    const TileMap map = uniform(Grid::Square, 3, 3);
    for (const Case& c : cases) {
        Costs costs{3, std::vector<std::uint16_t>(9, 9)};
        // Indexes 1 and 3 are (1, 0) and (0, 1), the two straight ways to the centre. The start's
        // own 9 is never paid.
        costs.cost[1] = costs.cost[3] = c.side;
        costs.cost[4] = 4;
        EXPECT_EQ(map.search(0, 0, at(1, 1), Tile{1, 1}, 1, 1000, costs), c.want) << c.side;
    }
}

TEST(RouteSearch, ClosedStepsAreNeverTaken) {
    const TileMap map = uniform(Grid::Square, 3, 3);
    Costs costs{3, std::vector<std::uint16_t>(9, 1)};
    costs.cost[1] = costs.cost[4] = 0;  // (1, 0) and (1, 1)
    // The way round costs 2 + 3 + 3 + 2 = 10. Its two diagonals pass the corner of the closed
    // centre: a closed tile bars stepping onto it, not past it.
    EXPECT_EQ(map.search(0, 0, at(2, 0), Tile{2, 0}, 1, 1000, costs),
              (Route{{0, 1}, {1, 2}, {2, 1}, {2, 0}}));
    // An allowed step of cost 0 is closed too.
    const auto zero = [](std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
        return Step{true, 0};
    };
    EXPECT_EQ(map.search(0, 0, at(2, 0), Tile{2, 0}, 1, 1000, zero), Route{});
}

TEST(RouteSearch, HexRoutesAreShortestWithWeightOne) {
    const TileMap map = uniform(Grid::Hex, 9, 9);
    const Costs ones{9, std::vector<std::uint16_t>(81, 1)};
    auto hex_distance = [](Tile a, Tile b) {
        // Undoes the shift of the rows, which grows by one column every second row, so that
        // distances can be taken on straight axes. From (4, 4) to (8, 0), q is 2 and 8, dq is -6,
        // dr is 4 and their sum -2, which gives 6 steps.
        const auto q = [](Tile t) { return t.x - (t.y >> 1); };
        const int dq = q(a) - q(b);
        const int dr = a.y - b.y;
        return std::max({std::abs(dq), std::abs(dr), std::abs(dq + dr)});
    };
    const Tile start{4, 4};
    for (const Tile goal : {Tile{8, 0}, Tile{0, 0}, Tile{0, 8}, Tile{8, 8}, Tile{4, 0}, Tile{5, 3},
                            Tile{0, 5}, Tile{8, 5}}) {
        const Route r = map.search(start.x, start.y, at(goal.x, goal.y), goal, 1, 10000, ones);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.back(), goal);
        EXPECT_EQ(static_cast<int>(r.size()), hex_distance(start, goal)) << goal.x << "," << goal.y;
        Tile from = start;
        for (const Tile& t : r) {
            // The length alone would not notice a jump made up for by a wasted step, so each tile
            // must also border the one before it.
            const auto n = Grid::neighbours(Grid::Hex, from.x, from.y);
            EXPECT_NE(std::find(n.begin(), n.end(), t), n.end());
            from = t;
        }
    }
}

TEST(RouteSearch, SearchInsideACallback) {
    const TileMap map = uniform(Grid::Square, 6, 6);
    const Costs ones{6, std::vector<std::uint16_t>(36, 1)};
    // The goal test runs searches of its own on the same thread.
    int inner = 0;
    // Each call runs a whole search while the outer one is still under way, so a nested search
    // must not write over the working state of the one that called it.
    auto goal = [&](std::int32_t x, std::int32_t y) {
        const Route r = map.search(x, y, at(0, 5), Tile{0, 5}, 1, 1000, ones);
        if (!r.empty()) ++inner;
        return x == 5 && y == 5;
    };
    EXPECT_EQ(map.search(0, 0, goal, Tile{5, 5}, 1, 1000, ones),
              (Route{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
    EXPECT_GT(inner, 0);
    // And the outer arrays were not disturbed: the same search again agrees.
    EXPECT_EQ(map.search(0, 0, at(5, 5), Tile{5, 5}, 1, 1000, ones),
              (Route{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
}

TEST(PathWhere, WalksByTheTargetTilesCost) {
    // Road (3) everywhere but a marsh (8) at (1, 0): going round it diagonally
    // costs 9 + 9, straight through 16 + 6.
    std::vector<std::uint8_t> codes(9, 4);
    codes[1] = 8;
    const TileMap map = TileMap::from_codes(Grid::Square, 3, 3, codes, {});
    const auto any = [](std::int32_t, std::int32_t) { return true; };
    EXPECT_EQ(map.path_where(0, 0, 2, 0, 1000, any), (Route{{1, 1}, {2, 0}}));
}

TEST(PathWhere, HonoursTheTileTest) {
    const TileMap map = uniform(Grid::Square, 3, 3);
    // Closes the whole middle column, which leaves no way across a map 3 wide.
    const auto no_middle = [](std::int32_t x, std::int32_t) { return x != 1; };
    EXPECT_EQ(map.path_where(0, 0, 2, 0, 1000, no_middle), Route{});
    const auto no_centre = [](std::int32_t x, std::int32_t y) { return x != 1 || y != 1; };
    // Going by (1, 0) or by (1, 2) costs the same two diagonals, so this also fixes which of the
    // two wins.
    EXPECT_EQ(map.path_where(0, 1, 2, 1, 1000, no_centre), (Route{{1, 0}, {2, 1}}));
}

TEST(PathWhere, RefusesABadGoalWithoutSearching) {
    std::vector<std::uint8_t> codes(9, 4);
    codes[8] = 2;  // deep sea at (2, 2)
    const TileMap map = TileMap::from_codes(Grid::Square, 3, 3, codes, {});
    struct Case {
        const char* what;
        Tile goal;
        bool pass;
    };
    // The first two goals come with a test that passes, so their refusal can only come from the
    // map itself.
    const Case cases[] = {{"outside", {3, 0}, true},
                          {"not walkable", {2, 2}, true},
                          {"fails the test", {2, 0}, false}};
    for (const Case& c : cases) {
        int calls = 0;
        const auto test = [&](std::int32_t, std::int32_t) {
            ++calls;
            return c.pass;
        };
        EXPECT_EQ(map.path_where(0, 0, c.goal.x, c.goal.y, 1000, test), Route{}) << c.what;
        // One call allows for asking about the goal. A search that had started would go on to ask
        // about other tiles.
        EXPECT_LE(calls, 1) << c.what;
    }
}

TEST(PathBy, SearchesUntilTheLimitOrTheQueueRunsOut) {
    const TileMap map = uniform(Grid::Square, 10, 10);
    struct Case {
        std::size_t limit;
        std::size_t expanded;
    };
    // The goal (9, 9) is never allowed: with a small limit the search stops
    // after that many expansions, with a large one after every other tile.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{10000, 99}}) {
        std::set<std::pair<int, int>> from;
        const auto rule = [&](std::int32_t fx, std::int32_t fy, std::int32_t x, std::int32_t y) {
            // The rule is called for each step looked at, several times from one tile; the set
            // reduces that to the number of tiles expanded. All 100 tiles but the goal make 99.
            from.insert({fx, fy});
            return Step{!(x == 9 && y == 9), 1};
        };
        EXPECT_EQ(map.path_by(0, 0, 9, 9, c.limit, rule), Route{});
        EXPECT_EQ(from.size(), c.expanded) << c.limit;
    }
}

TEST(PathBy, SailsByWaterCosts) {
    // Coastal water with land in the middle column except at the bottom.
    const TileMap map = TileMap::from_codes(Grid::Square, 3, 3, {1, 6, 1, 1, 6, 1, 1, 1, 1}, {});
    const auto sail = [&](std::int32_t, std::int32_t, std::int32_t x, std::int32_t y) {
        const auto c = map.water_cost(x, y);
        // A tile without a water cost becomes a closed step; the 0 only fills the field.
        return Step{c.has_value(), c.value_or(0)};
    };
    const Route r = map.path_by(0, 0, 2, 0, 1000, sail);
    EXPECT_EQ(r, (Route{{0, 1}, {1, 2}, {2, 1}, {2, 0}}));
}

}  // namespace
