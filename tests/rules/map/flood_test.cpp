/*
 * Tests the map floods, which spread distances from start tiles towards a target, and the descents
 * that read a route back out of them. Small cases come first, with fields worked out by hand. Then
 * random maps compare the real flood with Model, a slow and simple version, and compare
 * flood_descend with a whole field from flood_maps walked by descend. Floods work in a scratch
 * kept per thread, whose counters outlive a test, so tests that need to know which path was taken
 * compare counts from before and after. The last test runs floods on four threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/panic.h"
#include "rules/map/flood.h"
#include "rules/map/map.h"

namespace {

using rules::map::FloodField;
using rules::map::FloodStart;
using rules::map::Grid;
using rules::map::Route;
using rules::map::Tile;
using rules::map::TileMap;

// A tile without a distance. An offered value has to be lower than this to be taken, so it also
// bounds the distances a field can hold.
constexpr std::uint16_t NO_DIST = rules::map::UNREACHED;
using Dist = std::vector<std::uint16_t>;

TileMap grass(Grid grid, std::int32_t w, std::int32_t h) {
    return TileMap::from_codes(grid, w, h, std::vector<std::uint8_t>(std::size_t(w * h), 6), {});
}

// Per-tile costs and masks of a small map, all 1 unless set.
struct Layer {
    // The sizes are declared before the lists because members are initialised in declaration
    // order, and the constructor sizes both lists from w and h.
    std::int32_t w, h;
    std::vector<std::uint16_t> cost, mask;
    Layer(std::int32_t width, std::int32_t height)
        : w(width), h(height), cost(std::size_t(w * h), 1), mask(std::size_t(w * h), 1) {}
    // Gives a reference into the row-by-row list, so tests can assign through it. The coordinates
    // are not checked and must lie on the map.
    std::uint16_t& c(std::int32_t x, std::int32_t y) { return cost[std::size_t(x + y * w)]; }
    std::uint16_t& m(std::int32_t x, std::int32_t y) { return mask[std::size_t(x + y * w)]; }
};

FloodField flood(const TileMap& map, const Layer& l, std::vector<FloodStart> starts, Tile target) {
    return map.flood_maps(l.cost, l.mask, starts, target.x, target.y);
}

TEST(FloodStarts, AcceptedStartsAndTheirValues) {
    // The target (4, 4) cannot be entered and is walled off, so the field
    // holds exactly the accepted starts.
    Layer l(5, 5);
    // The target sits in the corner, so these are the target itself and its three neighbours.
    l.m(4, 4) = l.m(3, 3) = l.m(4, 3) = l.m(3, 4) = 0;
    l.c(2, 0) = 0;  // a start here is refused
    l.m(0, 2) = 0;  // but one here is taken: only the cost counts
    const TileMap map = grass(Grid::Square, 5, 5);
    struct Case {
        const char* what;
        std::vector<FloodStart> starts;
        Tile target;
        std::size_t sources;
        std::vector<std::pair<Tile, std::uint16_t>> values;  // every other tile unreached
    };
    // A start of value v is stored as v + 1, so 3 gives 4. Values are cut to 32766 first, which
    // makes 32767 the largest a start can hold. A lower second value on one tile does not remove
    // the first, so both count as sources while the field shows the lower one.
    const std::vector<Case> cases = {
        {"no starts", {}, {4, 4}, 0, {}},
        {"a start on the target is dropped", {{4, 4, 0}}, {4, 4}, 0, {}},
        {"a smaller second value is taken", {{1, 1, 5}, {1, 1, 3}}, {4, 4}, 2, {{{1, 1}, 4}}},
        {"a larger second value is skipped", {{1, 1, 3}, {1, 1, 5}}, {4, 4}, 1, {{{1, 1}, 4}}},
        {"skipped against the smallest so far",
         {{1, 1, 5}, {1, 1, 3}, {1, 1, 4}},
         {4, 4},
         2,
         {{{1, 1}, 4}}},
        {"equal values are both kept", {{1, 1, 3}, {1, 1, 3}}, {4, 4}, 2, {{{1, 1}, 4}}},
        {"values are capped",
         {{0, 0, 40000}, {1, 0, 32766}, {0, 1, 32765}},
         {4, 4},
         3,
         {{{0, 0}, 32767}, {{1, 0}, 32767}, {{0, 1}, 32766}}},
        {"largest value", {{0, 0, 0xffffffffu}}, {4, 4}, 1, {{{0, 0}, 32767}}},
        {"outside and closed starts are ignored",
         {{-1, 0, 0}, {5, 0, 0}, {0, 5, 0}, {2, 0, 0}, {0, 2, 7}},
         {4, 4},
         1,
         {{{0, 2}, 8}}},
        {"target outside: nothing at all", {{1, 1, 0}}, {5, 4}, 0, {}},
        {"a start on the target among others", {{4, 4, 0}, {0, 0, 2}}, {4, 4}, 1, {{{0, 0}, 3}}},
    };
    for (const Case& c : cases) {
        const FloodField f = flood(map, l, c.starts, c.target);
        // Every tile is compared, so a value that leaked onto a neighbour fails the case too.
        Dist want(25, NO_DIST);
        for (const auto& [t, v] : c.values) want[std::size_t(t.x + t.y * 5)] = v;
        EXPECT_EQ(f.sources, c.sources) << c.what;
        EXPECT_EQ(f.dist, want) << c.what;
        EXPECT_EQ(f.width, 5) << c.what;
    }
}

TEST(FloodEdges, EmptyMapAndStartOnTheTarget) {
    const TileMap empty;
    // A default map has no tiles, so even (0, 0) is outside and empty cost and mask lists are long
    // enough.
    const FloodField f = empty.flood_maps({}, {}, std::vector<FloodStart>{{0, 0, 0}}, 0, 0);
    EXPECT_TRUE(f.dist.empty());
    EXPECT_EQ(f.sources, 0u);

    const TileMap map = grass(Grid::Square, 3, 3);
    const auto one = [](std::int32_t, std::int32_t) -> std::uint16_t { return 1; };
    const std::vector<FloodStart> starts{{1, 1, 0}};
    // The only start lies on the target and is dropped, which leaves nothing to flood from: no
    // route, and a field without a single value.
    EXPECT_EQ(map.flood_route(one, one, starts, 1, 1), std::nullopt);
    EXPECT_EQ(map.flood_field(one, one, starts, 1, 1).dist, Dist(9, NO_DIST));
}

TEST(FloodEdges, ShortArraysAreAProgrammingError) {
    const TileMap map = grass(Grid::Square, 3, 3);
    // Nine tiles need nine entries, and eight is one too few. Each list is tried short on its own,
    // so both lengths have to be checked.
    const std::vector<std::uint16_t> short_list(8, 1), full(9, 1);
    const std::vector<FloodStart> starts{{0, 0, 0}};
    EXPECT_THROW(map.flood_maps(short_list, full, starts, 2, 2), base::Panic);
    EXPECT_THROW(map.flood_maps(full, short_list, starts, 2, 2), base::Panic);
}

TEST(FloodSteps, CombinedCostsAndMultipliers) {
    // A row of three: start, middle, target.
    struct Case {
        const char* what;
        std::uint16_t cost, mask;
        Dist want;
    };
    // A step adds twice the product of cost and mask, cut to 16 bits. For 2 and 3 the middle gets
    // 1 + 2 * 6 = 13 and the target 13 + 2 = 15. 256 * 256 = 65536 becomes 0, which closes the
    // tile and cuts off the target behind it.
    const Case cases[] = {
        {"plain", 1, 1, {1, 3, 5}},
        {"cost times mask", 2, 3, {1, 13, 15}},
        {"a wrapping product closes the tile", 256, 256, {1, NO_DIST, NO_DIST}},
        {"mask 0 closes the tile", 7, 0, {1, NO_DIST, NO_DIST}},
    };
    const TileMap map = grass(Grid::Square, 3, 1);
    for (const Case& c : cases) {
        Layer l(3, 1);
        l.c(1, 0) = c.cost;
        l.m(1, 0) = c.mask;
        const FloodField f = flood(map, l, {{0, 0, 0}}, {2, 0});
        EXPECT_EQ(f.dist, c.want) << c.what;
    }
}

TEST(FloodSteps, OfferedValuesNeverWrap) {
    // 1 + 2 * 32767 = 65535 is no improvement; 1 + 2 * 32766 = 65533 is.
    const TileMap map = grass(Grid::Square, 3, 1);
    Layer l(3, 1);
    l.c(1, 0) = 32767;
    EXPECT_EQ(flood(map, l, {{0, 0, 0}}, {2, 0}).dist, (Dist{1, NO_DIST, NO_DIST}));
    // The middle is reached now, but the target is not: its offer would be 65533 + 2 = 65535,
    // which is again no improvement.
    l.c(1, 0) = 32766;
    EXPECT_EQ(flood(map, l, {{0, 0, 0}}, {2, 0}).dist, (Dist{1, 65533, NO_DIST}));
    l.c(1, 0) = 40000;  // 1 + 2 * 40000 would wrap to 14465 in 16 bits
    EXPECT_EQ(flood(map, l, {{0, 0, 0}}, {2, 0}).dist, (Dist{1, NO_DIST, NO_DIST}));
}

TEST(FloodSteps, DiagonalIntoADearTile) {
    // Straight steps into (1, 0) and (0, 1) of cost 9 add 18; the diagonal
    // into (1, 1) of cost 4 adds 12.
    Layer l(3, 3);
    for (auto& c : l.cost) c = 9;
    l.c(1, 1) = 4;
    l.c(2, 2) = 1;
    const TileMap map = grass(Grid::Square, 3, 3);
    const FloodField f = flood(map, l, {{0, 0, 0}}, {2, 2});
    EXPECT_EQ(f.dist[1], 19);
    EXPECT_EQ(f.dist[3], 19);
    EXPECT_EQ(f.dist[4], 13);
    // The target is entered by a second diagonal, of cost 1: 13 + 3 = 16.
    EXPECT_EQ(f.dist[8], 16);
}

// Hand-derived floods.
TEST(FloodTraces, SquareStopsAtTheTargetInReverseOrder) {
    // From the centre the neighbours are visited W, SW, S, SE, ...; the
    // target SE ends the flood before E, NE, N and NW are reached.
    const TileMap map = grass(Grid::Square, 3, 3);
    // All costs are 1, so a straight step gives 1 + 2 = 3 and a diagonal one 1 + 3 = 4.
    const FloodField f = flood(map, Layer(3, 3), {{1, 1, 0}}, {2, 2});
    EXPECT_EQ(f.dist, (Dist{NO_DIST, NO_DIST, NO_DIST, 3, 1, NO_DIST, 4, 3, 4}));
    EXPECT_EQ(f.sources, 1u);
}

TEST(FloodTraces, TheTargetKeepsItsFirstValue) {
    // The start's SE neighbour is the target of cost 10: offered 1 + 30 at
    // once, although 1 + 2 + 20 through (0, 1) would be cheaper.
    Layer l(2, 2);
    l.c(1, 1) = 10;
    const TileMap map = grass(Grid::Square, 2, 2);
    // (0, 1) lies S and is visited before the target, so it has its 3. (1, 0) lies E, after the
    // target in the visiting order, and stays unreached.
    EXPECT_EQ(flood(map, l, {{0, 0, 0}}, {1, 1}).dist, (Dist{1, NO_DIST, 3, 31}));
}

TEST(FloodTraces, EqualValuesGoInFrontierOrder) {
    // Two chains meet the target T = (4, 2): X = (4, 1) from start Q = (4, 0)
    // straight above it, and Y = (3, 3) from start P = (0, 3) along the bottom
    // row, diagonal to it. Both reach 7, X first in time, but P is the first
    // start, so Y comes first in the frontier and is expanded first: T gets
    // 7 + 3 rather than 7 + 2.
    Layer l(5, 4);
    // Close the whole map, then open just the seven tiles of the two chains, so no other way can
    // interfere.
    for (auto& m : l.mask) m = 0;
    for (Tile t :
         {Tile{4, 0}, Tile{4, 1}, Tile{4, 2}, Tile{0, 3}, Tile{1, 3}, Tile{2, 3}, Tile{3, 3}}) {
        l.m(t.x, t.y) = 1;
    }
    // Makes the short chain as dear as the long one: 1 + 2 * 3 = 7 in one step against 1 + 2 + 2 +
    // 2 = 7 in three.
    l.c(4, 1) = 3;
    const TileMap map = grass(Grid::Square, 5, 4);
    const FloodField f = flood(map, l, {{0, 3, 0}, {4, 0, 0}}, {4, 2});
    EXPECT_EQ(f.dist, (Dist{NO_DIST, NO_DIST, NO_DIST, NO_DIST, 1,   //
                            NO_DIST, NO_DIST, NO_DIST, NO_DIST, 7,   //
                            NO_DIST, NO_DIST, NO_DIST, NO_DIST, 10,  //
                            1,       3,       5,       7,       NO_DIST}));
    EXPECT_EQ(f.sources, 2u);
}

TEST(FloodTraces, Hex) {
    const TileMap map = grass(Grid::Hex, 4, 3);
    // On a hex map each step of cost 1 adds 2, whatever its direction. The target is four steps
    // away and gets 1 + 4 * 2 = 9, and the flood ends there before (3, 1) has a value.
    const FloodField f = flood(map, Layer(4, 3), {{0, 0, 0}}, {3, 2});
    EXPECT_EQ(f.dist, (Dist{1, 3, 5, 7,        //
                            3, 5, 7, NO_DIST,  //
                            5, 5, 7, 9}));
}

TEST(FloodTraces, ClosedTargetSpreadsUntilItsRingIsSettled) {
    Layer l(3, 3);
    // A closed target is never given a value, so its arrival cannot end the flood. The flood runs
    // until the target's open neighbours, here (1, 1), (2, 1) and (1, 2), have their final values
    // 4, 6 and 6.
    l.m(2, 2) = 0;
    const TileMap map = grass(Grid::Square, 3, 3);
    const FloodField f = flood(map, l, {{0, 0, 0}}, {2, 2});
    EXPECT_EQ(f.dist, (Dist{1, 3, 5, 3, 4, 6, 5, 6, NO_DIST}));
}

TEST(FloodTraces, ClosedTargetWalledOff) {
    Layer l(5, 5);
    // The row parts both starts from the target. A search outwards from the target meets no start,
    // so nothing spreads and the field keeps the start values: 0 + 1 at index 0 and 2 + 1 at index
    // 9, which is (4, 1).
    for (std::int32_t x = 0; x < 5; ++x) l.m(x, 2) = 0;  // a closed row between
    l.m(2, 4) = 0;
    const TileMap map = grass(Grid::Square, 5, 5);
    const FloodField f = flood(map, l, {{0, 0, 0}, {4, 1, 2}}, {2, 4});
    Dist want(25, NO_DIST);
    want[0] = 1;
    want[9] = 3;
    EXPECT_EQ(f.dist, want);
}

TEST(FloodTraces, ClosedTargetWithAnEmptyRing) {
    // Every neighbour of the target is closed, one of them a start: the start
    // is found at once and the distance queue stops at its first entry.
    Layer l(5, 5);
    for (std::int32_t y = 1; y <= 3; ++y) {
        // This closes the target (2, 2) as well as its eight neighbours. The start at (1, 1) is
        // still accepted, since a start needs a cost but no open mask.
        for (std::int32_t x = 1; x <= 3; ++x) l.m(x, y) = 0;
    }
    const TileMap map = grass(Grid::Square, 5, 5);
    const FloodField f = flood(map, l, {{1, 1, 0}}, {2, 2});
    Dist want(25, NO_DIST);
    want[6] = 1;
    EXPECT_EQ(f.dist, want);
}

TEST(FloodDescent, TiesAndStops) {
    struct Case {
        const char* what;
        Grid grid;
        std::vector<std::pair<Tile, std::uint16_t>> values;  // other tiles unreached
        Tile from;
        Route want;
    };
    // The fields are written by hand and need not be ones a flood could produce. The ties on the
    // square grid fit an order that begins at NW and goes clockwise, the reverse of the order in
    // which the flood visits neighbours. A step needs a strictly lower value, so equal neighbours
    // end the walk. Zeros are passed over, which is how later tests mark stops. The starting tile
    // is not part of the route.
    const std::vector<Case> cases = {
        {"square: N before W",
         Grid::Square,
         {{{1, 1}, 10}, {{1, 0}, 5}, {{0, 1}, 5}},
         {1, 1},
         {{1, 0}}},
        {"square: E before S",
         Grid::Square,
         {{{1, 1}, 10}, {{2, 1}, 5}, {{1, 2}, 5}},
         {1, 1},
         {{2, 1}}},
        {"square: NW before all",
         Grid::Square,
         {{{1, 1}, 10}, {{0, 0}, 5}, {{1, 0}, 5}},
         {1, 1},
         {{0, 0}}},
        {"hex: W before upper-left",
         Grid::Hex,
         {{{1, 1}, 10}, {{0, 1}, 5}, {{1, 0}, 5}},
         {1, 1},
         {{0, 1}}},
        {"hex: upper-right before lower-left",
         Grid::Hex,
         {{{1, 1}, 10}, {{2, 0}, 5}, {{1, 2}, 5}},
         {1, 1},
         {{2, 0}}},
        {"smallest value wins over order",
         Grid::Square,
         {{{1, 1}, 10}, {{0, 0}, 6}, {{2, 2}, 4}},
         {1, 1},
         {{2, 2}}},
        {"zero values are passed over",
         Grid::Square,
         {{{1, 1}, 10}, {{1, 0}, 0}, {{0, 1}, 7}},
         {1, 1},
         {{0, 1}}},
        {"walks down to the bottom",
         Grid::Square,
         {{{2, 2}, 9}, {{1, 1}, 7}, {{0, 0}, 1}, {{1, 0}, 8}},
         {2, 2},
         {{1, 1}, {0, 0}}},
        {"no lower neighbour", Grid::Square, {{{1, 1}, 3}, {{1, 0}, 3}}, {1, 1}, {}},
        {"a tile of value 0", Grid::Square, {{{1, 1}, 0}, {{1, 0}, 1}}, {1, 1}, {}},
        {"outside", Grid::Square, {{{1, 0}, 1}}, {3, 0}, {}},
    };
    for (const Case& c : cases) {
        const TileMap map = grass(c.grid, 3, 3);
        // The fields in order are the distances, the number of sources and the width, which must
        // match the 3 by 3 map.
        FloodField f{Dist(9, NO_DIST), 1, 3};
        for (const auto& [t, v] : c.values) f.dist[std::size_t(t.x + t.y * 3)] = v;
        EXPECT_EQ(map.descend(f, c.from.x, c.from.y), c.want) << c.what;
    }
}

TEST(FloodRoute, RouteAndTotal) {
    struct Case {
        const char* what;
        Grid grid;
        std::int32_t w, h;
        std::vector<std::uint16_t> cost;
        Tile hero, destination;
        Route route;
        std::uint32_t total;
    };
    // The total charges the tile being left, so the destination's own cost is free: 5 + 1 + 2 + 3
    // = 11 in the first case. A diagonal step on a square map adds half the cost again, rounded
    // down, so leaving cost 3 costs 3 + 1 = 4. On the hex map it is 4 + 1 = 5.
    const std::vector<Case> cases = {
        {"along a row: every tile left",
         Grid::Square,
         5,
         1,
         {5, 1, 2, 3, 4},
         {0, 0},
         {4, 0},
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}},
         11},
        {"a diagonal out of cost 4 adds 4 + 2",
         Grid::Square,
         3,
         3,
         {4, 1, 1, 1, 1, 1, 1, 1, 1},
         {0, 0},
         {1, 1},
         {{1, 1}},
         6},
        {"hex steps count once",
         Grid::Hex,
         3,
         3,
         {4, 1, 1, 1, 1, 1, 1, 1, 1},
         {0, 0},
         {1, 2},
         {{0, 1}, {1, 2}},
         5},
        {"half of an odd cost is rounded down",
         Grid::Square,
         2,
         2,
         {3, 1, 1, 1},
         {0, 0},
         {1, 1},
         {{1, 1}},
         4},
    };
    for (const Case& c : cases) {
        const TileMap map = grass(c.grid, c.w, c.h);
        const auto cost = [&](std::int32_t x, std::int32_t y) {
            return c.cost[std::size_t(x + y * c.w)];
        };
        const auto open = [](std::int32_t, std::int32_t) -> std::uint16_t { return 1; };
        // The flood starts at the destination and has the hero as its target. Walking down the
        // distances from the hero then gives the tiles in marching order.
        const std::vector<FloodStart> starts{{c.destination.x, c.destination.y, 0}};
        const auto r = map.flood_route(cost, open, starts, c.hero.x, c.hero.y);
        ASSERT_TRUE(r.has_value()) << c.what;
        EXPECT_EQ(r->first, c.route) << c.what;
        EXPECT_EQ(r->second, c.total) << c.what;
    }
}

TEST(FloodRoute, NoneWhenTheTargetIsOutsideOrUnreached) {
    const TileMap map = grass(Grid::Square, 4, 1);
    const auto one = [](std::int32_t, std::int32_t) -> std::uint16_t { return 1; };
    // Closes column 2, so the open target at x = 3 cannot be reached from x = 0.
    const auto wall = [](std::int32_t x, std::int32_t) -> std::uint16_t { return x != 2; };
    const std::vector<FloodStart> starts{{0, 0, 0}};
    // x = 4 is just past the edge of a map of width 4.
    EXPECT_EQ(map.flood_route(one, one, starts, 4, 0), std::nullopt);
    EXPECT_EQ(map.flood_route(one, wall, starts, 3, 0), std::nullopt);
    EXPECT_EQ(map.flood_route(one, one, std::vector<FloodStart>{}, 3, 0), std::nullopt);
    const auto r = map.flood_route(one, one, starts, 3, 0);
    ASSERT_TRUE(r);
    // The route runs from the target back to the start. It leaves out the target and includes the
    // start.
    EXPECT_EQ(r->first, (Route{{2, 0}, {1, 0}, {0, 0}}));
}

TEST(FloodRoute, CallbacksMayFloodThemselves) {
    const TileMap inner = grass(Grid::Square, 4, 4);
    const TileMap map = grass(Grid::Square, 3, 1);
    int floods = 0;
    // This cost callback runs a whole flood on the same thread while the outer call is asking for
    // costs. Both use that thread's scratch, so the outer flood must not keep anything there that
    // it still needs when a callback runs.
    const auto cost = [&](std::int32_t, std::int32_t) -> std::uint16_t {
        const auto one = [](std::int32_t, std::int32_t) -> std::uint16_t { return 1; };
        const std::vector<FloodStart> s{{0, 0, 0}};
        // Index 15 is (3, 3), the far corner of the 4 by 4 map. A value there shows that the inner
        // flood went all the way.
        if (inner.flood_field(one, one, s, 3, 3).dist[15] != NO_DIST) ++floods;
        return 1;
    };
    const auto one = [](std::int32_t, std::int32_t) -> std::uint16_t { return 1; };
    const std::vector<FloodStart> starts{{0, 0, 0}};
    const auto r = map.flood_route(cost, one, starts, 2, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, (Route{{1, 0}, {0, 0}}));
    // At least one call for each of the three tiles. A lower bound is used so the test does not
    // fix how often a tile is asked for.
    EXPECT_GE(floods, 3);
}

// A plain model of the flood: the frontier as a linked list whose order is
// found by walking it, buckets as an ordered map.
struct Model {
    const TileMap& map;
    // Cost times mask for each tile, filled by run before ordered or around reads it. A step of 0
    // means the tile cannot be entered.
    std::vector<std::uint16_t> step;

    // The factor for a step between two neighbouring tile indices. It is a diagonal when both the
    // column and the row differ: at width 3, 0 to 4 gives 3, while 0 to 1 stays in its row and
    // gives 2. On a hex map the factor is 2 in all directions.
    std::uint32_t mult(std::uint32_t a, std::uint32_t b) const {
        const auto w = std::uint32_t(map.width);
        const bool diagonal = a % w != b % w && a / w != b / w;
        return map.grid == Grid::Square && diagonal ? 3 : 2;
    }

    FloodField run(const std::vector<std::uint16_t>& cost, const std::vector<std::uint16_t>& mask,
                   const std::vector<FloodStart>& starts, Tile target) {
        FloodField f{Dist(map.tile_count(), NO_DIST), 0, map.width};
        // A target outside the map gives an untouched field with no sources, whatever the starts
        // are.
        if (!map.inside(target.x, target.y)) return f;
        const auto tgt = std::uint32_t(target.x + target.y * map.width);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> accepted;
        for (const FloodStart& s : starts) {
            if (!map.inside(s.x, s.y)) continue;
            const auto t = std::uint32_t(s.x + s.y * map.width);
            // The mask is deliberately not asked here: a start on a tile closed by its mask still
            // counts.
            if (cost[t] == 0) continue;
            // Capping before adding 1 keeps a start's distance at 32767 or below.
            const std::uint32_t o = std::min<std::uint32_t>(s.value, 32766);
            bool dearer = false;
            // A start is skipped when an earlier one on the same tile was lower. After 3, a 5 is
            // skipped; after 5, a 3 is taken; a second 3 is taken too, as the comparison is
            // strict.
            for (const auto& a : accepted) dearer |= a.first == t && a.second - 1 < o;
            if (!dearer) accepted.push_back({t, o + 1});
        }
        // Starts on the target are removed before anything is written, so they neither count as
        // sources nor give the target a value.
        std::erase_if(accepted, [&](const auto& a) { return a.first == tgt; });
        // Of several starts on one tile the last accepted is the lowest, so writing them in order
        // leaves the right value.
        for (const auto& a : accepted) f.dist[a.first] = std::uint16_t(a.second);
        f.sources = accepted.size();
        step.resize(map.tile_count());
        for (std::size_t i = 0; i < step.size(); ++i) {
            // Multiplied in 32 bits because two 16-bit factors would be promoted to int and could
            // overflow it. The cut back to 16 bits is part of the rule: 256 * 256 gives 0 and
            // closes the tile.
            step[i] = std::uint16_t(std::uint32_t{cost[i]} * mask[i]);
        }
        // An open target is searched for directly and ends the flood when it gets a value. A
        // closed one never gets a value and needs the other search.
        if (step[tgt] != 0) {
            ordered(f.dist, accepted, tgt);
        } else {
            around(f.dist, accepted, tgt);
        }
        return f;
    }

    // Spreads from the starts in rising order of distance, and among equal distances in the order
    // of one linked frontier list. That order matters because the target keeps the first value it
    // is offered, even if a later one would be lower.
    void ordered(Dist& dist, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& starts,
                 std::uint32_t tgt) {
        using It = std::list<std::uint32_t>::iterator;
        std::list<std::uint32_t> order;
        std::map<std::uint32_t, std::vector<It>> buckets;
        // Buckets hold iterators into the list. Those stay valid while other entries are inserted
        // or erased, which a vector would not offer.
        for (const auto& [t, v] : starts) buckets[v].push_back(order.insert(order.end(), t));
        while (!buckets.empty()) {
            // Take the lowest bucket out of the map whole. New entries cannot belong to it, since
            // an open tile has a step of at least 1 and so adds at least 2.
            auto node = buckets.extract(buckets.begin());
            const std::uint32_t c = node.key();
            std::vector<It>& entries = node.mapped();
            if (entries.size() > 1) {
                // Positions are looked up by the address of the list entry, not by its tile, as
                // one tile can be in the list twice. List entries do not move, so the address
                // identifies them.
                std::unordered_map<const std::uint32_t*, std::size_t> pos;
                std::size_t i = 0;
                for (const std::uint32_t& t : order) pos[&t] = i++;
                std::sort(entries.begin(), entries.end(),
                          [&](It a, It b) { return pos[&*a] < pos[&*b]; });
            }
            for (It e : entries) {
                const std::uint32_t t = *e;
                // The tile got a lower value after this entry was queued, and the entry for that
                // value has already done the work.
                if (dist[t] < c) {
                    order.erase(e);
                    continue;
                }
                std::vector<std::pair<std::uint32_t, std::uint32_t>> fresh;
                const auto around = map.neighbour_indices(t);
                // Neighbours are offered values in reverse index order. Turning this round would
                // change the order of the frontier, and with it which tile reaches the target
                // first.
                for (auto n = around.rbegin(); n != around.rend(); ++n) {
                    if (!*n || step[**n] == 0) continue;
                    // Computed in 32 bits, so a sum beyond 16 bits stays large and fails the
                    // comparison below instead of wrapping to a small value.
                    const std::uint32_t v = c + mult(t, **n) * step[**n];
                    if (v >= dist[**n]) continue;
                    dist[**n] = std::uint16_t(v);
                    // The flood ends in the middle of a tile's neighbours, so those not yet
                    // visited keep the values they had.
                    if (**n == tgt) return;
                    fresh.push_back({**n, v});
                }
                // The children take their parent's place in the frontier: inserting each before
                // the entry that followed the parent keeps them in visiting order, ahead of all
                // that stood behind the parent.
                const It next = order.erase(e);
                for (const auto& [n, v] : fresh) buckets[v].push_back(order.insert(next, n));
            }
        }
    }

    // Flood for a closed target, in two stages. The first searches outwards from the target to
    // learn whether it can meet a start at all. The second spreads from the starts by lowest
    // distance until the target's open neighbours are settled.
    void around(Dist& dist, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& starts,
                std::uint32_t tgt) {
        std::set<std::uint32_t> start_tiles;
        for (const auto& s : starts) start_tiles.insert(s.first);
        std::vector<std::uint32_t> queue{tgt};
        std::set<std::uint32_t> seen{tgt};
        bool found = false;
        for (std::size_t i = 0; i < queue.size() && !found; ++i) {
            for (const auto& n : map.neighbour_indices(queue[i])) {
                if (!n) continue;
                // Starts are tested before the step, so a start on a closed tile is found when it
                // borders the searched area.
                if (start_tiles.count(*n)) {
                    found = true;
                    // Leaves the neighbour loop; the outer loop then ends through its own
                    // condition on found.
                    break;
                }
                if (!seen.count(*n) && step[*n] != 0) {
                    seen.insert(*n);
                    queue.push_back(*n);
                }
            }
        }
        // No start can be met, so the field keeps nothing but the start values that run wrote.
        if (!found) return;
        std::vector<std::uint32_t> ring;
        for (const auto& n : map.neighbour_indices(tgt)) {
            if (n && step[*n] != 0) ring.push_back(*n);
        }
        // Pairs sort by distance and then by tile index. A multiset, because two equal starts on
        // one tile are two entries.
        std::multiset<std::pair<std::uint32_t, std::uint32_t>> heap;
        for (const auto& [t, v] : starts) heap.insert({v, t});
        while (!heap.empty()) {
            const auto [d, t] = *heap.begin();
            heap.erase(heap.begin());
            // Later entries are no lower than d, so ring values at or below d can no longer
            // improve. An empty ring passes at once, before the first entry spreads.
            if (std::all_of(ring.begin(), ring.end(),
                            [&](std::uint32_t r) { return dist[r] <= d; }))
                return;
            // An entry left behind by a later, lower value of its tile.
            if (dist[t] < d) continue;
            for (const auto& n : map.neighbour_indices(t)) {
                if (!n || step[*n] == 0) continue;
                const std::uint32_t v = d + mult(t, *n) * step[*n];
                if (v < dist[*n]) {
                    dist[*n] = std::uint16_t(v);
                    heap.insert({v, *n});
                }
            }
        }
    }
};

// A small generator with a fixed formula, so a seed gives the same maps on any platform and a
// failing case number can be repeated.
struct FloodLcg {
    std::uint32_t state;
    std::uint32_t next(std::uint32_t bound) {
        state = state * 214013u + 2531011u;
        // The drawn number has 15 bits, so results stay below 32768 even when the bound is larger:
        // next(40000) gives 0 to 32767. The bound must not be 0.
        return ((state >> 16) & 0x7fffu) % bound;
    }
};

struct FloodJob {
    TileMap map;
    std::vector<std::uint16_t> cost, mask;
    std::vector<FloodStart> starts;
    Tile target;
};

// Makes maps with sides from 1 to max_side. Unusual inputs are mixed in at low rates: starts
// outside the map, values above the cap, crowds of starts and targets off the edge. Changing the
// number or order of the draws changes all later cases of the seed.
FloodJob random_job(FloodLcg& r, std::int32_t max_side) {
    const auto w = std::int32_t(1 + r.next(std::uint32_t(max_side)));
    const auto h = std::int32_t(1 + r.next(std::uint32_t(max_side)));
    FloodJob j{grass(r.next(2) ? Grid::Hex : Grid::Square, w, h), {}, {}, {}, {}};
    const std::size_t n = std::size_t(w * h);
    // A percentage from 0 to 29, drawn per map, so some maps are nearly open and others broken up.
    // Masks close tiles half as often as costs.
    const std::uint32_t closed = r.next(30);
    for (std::size_t i = 0; i < n; ++i) {
        // Three open tiles in four cost 1 to 3, the rest 1 to 9. Few distinct costs make equal
        // distances common, and those are what test the order of the frontier.
        j.cost.push_back(r.next(100) < closed ? 0 : std::uint16_t(1 + r.next(r.next(4) ? 3 : 9)));
        j.mask.push_back(r.next(100) < closed / 2 ? 0 : 1);
    }
    // One map in eight has 120 starts, which on small maps puts several on one tile. The others
    // have 0 to 4.
    const std::uint32_t count = r.next(8) == 0 ? 120 : r.next(5);
    for (std::uint32_t i = 0; i < count; ++i) {
        // x runs from -1 to w, so starts fall off both sides now and then. The values inside the
        // braces are evaluated from left to right, which keeps the draws in a fixed order.
        j.starts.push_back({std::int32_t(r.next(std::uint32_t(w + 1))) - (r.next(20) == 0),
                            std::int32_t(r.next(std::uint32_t(h))),
                            r.next(10) == 0 ? 40000u : r.next(6)});
    }
    j.target = {std::int32_t(r.next(std::uint32_t(w))), std::int32_t(r.next(std::uint32_t(h)))};
    // Just past the right edge, where the field has to stay empty.
    if (r.next(25) == 0) j.target.x = w;
    return j;
}

TEST(FloodModel, AgreesOnRandomMaps) {
    FloodLcg r{12345};
    for (int i = 0; i < 600; ++i) {
        // Many small maps, then a hundred with sides up to 70.
        const FloodJob j = random_job(r, i < 500 ? 14 : 70);
        Model model{j.map, {}};
        const FloodField want = model.run(j.cost, j.mask, j.starts, j.target);
        const FloodField got =
            (i % 2) ? j.map.flood_maps(j.cost, j.mask, j.starts, j.target.x, j.target.y)
                    : j.map.flood_field(
                          [&](std::int32_t x, std::int32_t y) {
                              return j.cost[std::size_t(x + y * j.map.width)];
                          },
                          [&](std::int32_t x, std::int32_t y) {
                              return j.mask[std::size_t(x + y * j.map.width)];
                          },
                          j.starts, j.target.x, j.target.y);
        // Stops at the first difference, as the rest of the cases would add little but noise.
        ASSERT_EQ(got.dist, want.dist) << "case " << i;
        ASSERT_EQ(got.sources, want.sources) << "case " << i;
    }
}

TEST(FloodModel, AgreesUnderRepelledMasks) {
    // Masks as the world AI leaves them: open, closed, and raised in patches
    // by repulsions, so that step sizes are many and some products wrap.
    FloodLcg r{777};
    for (int i = 0; i < 300; ++i) {
        FloodJob j = random_job(r, i < 250 ? 20 : 90);
        for (auto& m : j.mask) {
            const std::uint32_t roll = r.next(10);
            // Closed tiles stay closed. One roll in ten gives a mask of up to 32768, and two more
            // give 1 to 60. With mask 32768 a cost of 2 makes 65536, which wraps to 0 and closes
            // the tile.
            if (m != 0 && roll < 3) m = std::uint16_t(1 + r.next(roll == 0 ? 40000 : 60));
        }
        Model model{j.map, {}};
        ASSERT_EQ(j.map.flood_maps(j.cost, j.mask, j.starts, j.target.x, j.target.y).dist,
                  model.run(j.cost, j.mask, j.starts, j.target).dist)
            << "case " << i;
    }
}

TEST(FloodModel, DescentInTheScratchAgreesWithTheField) {
    // flood_descend keeps its field in the thread's scratch and puts back only
    // what it wrote: floods of many sizes in a row, under repelled masks and
    // with stops, descend as the whole field does.
    FloodLcg r{31337};
    for (int i = 0; i < 400; ++i) {
        FloodJob j = random_job(r, i % 5 == 0 ? 90 : 24);
        for (auto& m : j.mask) {
            if (m != 0 && r.next(10) < 2) m = std::uint16_t(1 + r.next(r.next(4) ? 60 : 40000));
        }
        std::vector<Tile> stops;
        for (std::uint32_t k = 0, n = r.next(6); k < n; ++k) {
            // x runs from -1 to the width, so a stop may lie outside the map, where it must have
            // no effect.
            stops.push_back({std::int32_t(r.next(std::uint32_t(j.map.width + 2))) - 1,
                             std::int32_t(r.next(std::uint32_t(j.map.height)))});
        }
        // A stop on the target itself: its value becomes 0, and the descent from there is empty.
        if (r.next(10) == 0) stops.push_back(j.target);
        FloodField field = j.map.flood_maps(j.cost, j.mask, j.starts, j.target.x, j.target.y);
        // The reference descent knows no stops. Writing 0 after the flood has the same meaning,
        // since descend passes over zeros. Done before the flood ends it would alter the distances
        // themselves.
        for (const Tile& t : stops) {
            if (j.map.inside(t.x, t.y)) field.dist[std::size_t(t.x + t.y * j.map.width)] = 0;
        }
        const Route want = j.map.descend(field, j.target.x, j.target.y);
        EXPECT_EQ(rules::map::flood_descend(j.map.grid, j.map.width, j.map.height, j.cost, j.mask,
                                            j.starts, j.target, stops),
                  want)
            << "case " << i;
    }
    // The next flood on this thread relies on finding all distances unreached, so one value left
    // behind would show up as a wrong route in a later and unrelated call.
    const auto& scratch = rules::map::SCRATCH.slot();
    EXPECT_TRUE(std::all_of(scratch.dist.begin(), scratch.dist.end(),
                            [](std::uint16_t d) { return d == rules::map::UNREACHED; }));
}

TEST(FloodModel, DescentBesideStopsAgreesWithTheField) {
    // The descent floods in any order among equal values and replays the
    // ordered flood only when it would read a value the order decides: when
    // stops take the target's cheapest neighbours. Both ways descend as the
    // whole field does.
    FloodLcg r{2718};
    // The counter belongs to the thread and may already have moved in earlier tests, so the
    // difference is what counts.
    const std::uint32_t before = rules::map::SCRATCH.slot().replays;
    int cases = 0;
    for (int i = 0; i < 400; ++i) {
        FloodJob j = random_job(r, i % 4 == 0 ? 60 : 16);
        // The stops are taken from the target's neighbours, which a target outside the map does
        // not have. Skipped cases are not counted either.
        if (!j.map.inside(j.target.x, j.target.y)) continue;
        for (auto& m : j.mask) {
            if (m != 0 && r.next(10) < 2) m = std::uint16_t(1 + r.next(r.next(4) ? 60 : 40000));
        }
        std::vector<Tile> stops;
        const auto w = std::uint32_t(j.map.width);
        for (const auto& n :
             j.map.neighbour_indices(std::uint32_t(j.target.x) + std::uint32_t(j.target.y) * w)) {
            // Three neighbours in four become stops, so the cheapest one is often hidden. An index
            // splits into x = n % w and y = n / w.
            if (n && r.next(4) != 0) stops.push_back({std::int32_t(*n % w), std::int32_t(*n / w)});
        }
        FloodField field = j.map.flood_maps(j.cost, j.mask, j.starts, j.target.x, j.target.y);
        for (const Tile& t : stops) field.dist[std::size_t(t.x + t.y * j.map.width)] = 0;
        EXPECT_EQ(rules::map::flood_descend(j.map.grid, j.map.width, j.map.height, j.cost, j.mask,
                                            j.starts, j.target, stops),
                  j.map.descend(field, j.target.x, j.target.y))
            << "case " << i;
        ++cases;
    }
    const std::uint32_t replays = rules::map::SCRATCH.slot().replays - before;
    // Bounds on both sides show that the random cases exercise the replay as well as the way
    // without it. A change to the flood that moves these counts may need other cases rather than
    // other bounds.
    EXPECT_GE(replays, 20u);
    EXPECT_LE(replays, std::uint32_t(cases) - 20);
}

TEST(FloodModel, GuidedDescentPastAStopOnTheWayAgreesWithTheField) {
    // An army standing beside the target on its cheapest way: the descent
    // reads values the ordered flood holds when it ends, which the guided
    // search tells when no tile of the last value could have offered less
    // (the one that reached the target offers only to the neighbours it
    // visits before it); else the ordered flood is replayed. Ground of one
    // cost with patches, so that equal values meet, and repelled masks.
    FloodLcg r{4242};
    const std::uint32_t replays = rules::map::SCRATCH.slot().replays;
    const std::uint32_t ended = rules::map::SCRATCH.slot().ended;
    for (int i = 0; i < 500; ++i) {
        const auto w = std::int32_t(5 + r.next(i % 4 == 0 ? 50 : 16));
        const auto h = std::int32_t(5 + r.next(i % 4 == 0 ? 50 : 16));
        FloodJob j{grass(Grid::Square, w, h), {}, {}, {}, {}};
        const auto ground = std::uint16_t(1 + r.next(6));
        for (std::int32_t k = 0; k < w * h; ++k) {
            const std::uint32_t roll = r.next(16);
            // One tile in sixteen is closed and one gets a cost of 1 to 9; all others share the
            // ground cost.
            j.cost.push_back(roll == 0 ? 0 : roll == 1 ? std::uint16_t(1 + r.next(9)) : ground);
            j.mask.push_back(r.next(50) == 0 ? 0 : 1);
        }
        if (r.next(3) == 0) {
            const auto cx = std::int32_t(r.next(std::uint32_t(w)));
            const auto cy = std::int32_t(r.next(std::uint32_t(h)));
            // Adding 65535 or 65534 to a 16-bit mask takes away 1 or 2: an open mask of 1 becomes
            // 0 and closes, while a 0 becomes 65535 and opens.
            const auto add = std::uint16_t(r.next(4) ? 1 + r.next(8) : 65535 - r.next(2));
            // A square of 7 by 7 around the centre, cut off at the edges of the map.
            for (std::int32_t y = std::max(0, cy - 3); y < std::min(h, cy + 4); ++y) {
                for (std::int32_t x = std::max(0, cx - 3); x < std::min(w, cx + 4); ++x) {
                    auto& m = j.mask[std::size_t(x + y * w)];
                    m = std::uint16_t(m + add);
                }
            }
        }
        for (std::uint32_t k = 0, n = 1 + r.next(3); k < n; ++k) {
            j.starts.push_back({std::int32_t(r.next(std::uint32_t(w))),
                                std::int32_t(r.next(std::uint32_t(h))), r.next(4)});
        }
        j.target = {std::int32_t(r.next(std::uint32_t(w))), std::int32_t(r.next(std::uint32_t(h)))};
        const auto t = std::uint32_t(j.target.x + j.target.y * w);
        // Reset the target last, after walls and patches, so that it is open in each case and the
        // ordered flood is the one tested.
        j.cost[t] = ground;
        j.mask[t] = 1;
        // The field is needed before the stops are chosen, as they depend on its distances.
        FloodField field = j.map.flood_maps(j.cost, j.mask, j.starts, j.target.x, j.target.y);
        // The stop: the target's cheapest neighbour, the first of equals;
        // now and then a second one.
        std::vector<Tile> stops;
        std::uint32_t least = rules::map::UNREACHED;
        for (const auto& n : j.map.neighbour_indices(t)) {
            // The strict comparison keeps the first of equal neighbours. If no neighbour was
            // reached, the list stays empty.
            if (n && field.dist[*n] < least) {
                least = field.dist[*n];
                stops.assign(
                    1, {std::int32_t(*n % std::uint32_t(w)), std::int32_t(*n / std::uint32_t(w))});
            }
        }
        for (const auto& n : j.map.neighbour_indices(t)) {
            // This may pick the same neighbour again, so a repeated stop is covered as well.
            if (n && r.next(6) == 0) {
                stops.push_back(
                    {std::int32_t(*n % std::uint32_t(w)), std::int32_t(*n / std::uint32_t(w))});
            }
        }
        for (const Tile& s : stops) field.dist[std::size_t(s.x + s.y * w)] = 0;
        EXPECT_EQ(
            rules::map::flood_descend(j.map.grid, w, h, j.cost, j.mask, j.starts, j.target, stops),
            j.map.descend(field, j.target.x, j.target.y))
            << "case " << i;
    }
    // Both ways are taken.
    EXPECT_GE(rules::map::SCRATCH.slot().ended - ended, 100u);
    EXPECT_GE(rules::map::SCRATCH.slot().replays - replays, 20u);
}

TEST(FloodModel, GuidedDescentAgreesWithTheField) {
    // On square maps the descent first runs a search guided towards the
    // target and takes its route once the route reads only final values;
    // else it floods in full. Maps of one dear ground with cheaper and
    // dearer patches, repelled masks, and stops beside the target and on
    // the way: both ways descend as the whole field does.
    FloodLcg r{1618};
    const std::uint32_t before = rules::map::SCRATCH.slot().unguided;
    int guided = 0;
    for (int i = 0; i < 600; ++i) {
        const auto w = std::int32_t(8 + r.next(i % 3 == 0 ? 70 : 24));
        const auto h = std::int32_t(8 + r.next(i % 3 == 0 ? 70 : 24));
        FloodJob j{grass(Grid::Square, w, h), {}, {}, {}, {}};
        const auto ground = std::uint16_t(2 + r.next(5));
        for (std::int32_t k = 0; k < w * h; ++k) {
            const std::uint32_t roll = r.next(20);
            // Odd cases get half as many patches, and theirs cost the ground or up to 11 more. In
            // even cases a patch costs 1 to 12, so it can be cheaper than the ground, which is
            // harder for a guided search.
            const bool patch = roll == 1 && (i % 2 == 0 || r.next(2) == 0);
            const auto other = std::uint16_t(i % 2 ? ground + r.next(12) : 1 + r.next(12));
            j.cost.push_back(roll == 0 ? 0 : patch ? other : ground);
            j.mask.push_back(r.next(40) == 0 ? 0 : 1);
        }
        for (std::uint32_t k = 0, n = r.next(3); k < n; ++k) {
            // A repelled patch, its adds wrapping now and then.
            const auto cx = std::int32_t(r.next(std::uint32_t(w)));
            const auto cy = std::int32_t(r.next(std::uint32_t(h)));
            // The large adds take 1, 2 or 3 away from the mask in 16 bits, so overlapping patches
            // can close tiles and reopen them.
            const auto add = std::uint16_t(r.next(4) ? 1 + r.next(30) : 65535 - r.next(3));
            for (std::int32_t y = std::max(0, cy - 4); y < std::min(h, cy + 5); ++y) {
                for (std::int32_t x = std::max(0, cx - 4); x < std::min(w, cx + 5); ++x) {
                    auto& m = j.mask[std::size_t(x + y * w)];
                    m = std::uint16_t(m + add);
                }
            }
        }
        // Every fourth case has up to 40 starts, the others up to 6. Their values are mostly on
        // the scale of distances across the map, so a near start does not always win.
        for (std::uint32_t k = 0, n = 1 + r.next(i % 4 == 1 ? 40 : 6); k < n; ++k) {
            j.starts.push_back({std::int32_t(r.next(std::uint32_t(w))),
                                std::int32_t(r.next(std::uint32_t(h))),
                                r.next(3) ? r.next(40 * ground) : r.next(2000)});
        }
        j.target = {std::int32_t(r.next(std::uint32_t(w))), std::int32_t(r.next(std::uint32_t(h)))};
        const auto t = std::uint32_t(j.target.x + j.target.y * w);
        j.cost[t] = ground;
        j.mask[t] = 1;
        std::vector<Tile> stops;
        for (const auto& n : j.map.neighbour_indices(t)) {
            if (n && r.next(5) == 0)
                stops.push_back(
                    {std::int32_t(*n % std::uint32_t(w)), std::int32_t(*n / std::uint32_t(w))});
        }
        // Up to three more stops anywhere, which may fall on a start, on the route or on the
        // target.
        for (std::uint32_t k = 0, n = r.next(4); k < n; ++k) {
            stops.push_back(
                {std::int32_t(r.next(std::uint32_t(w))), std::int32_t(r.next(std::uint32_t(h)))});
        }
        FloodField field = j.map.flood_maps(j.cost, j.mask, j.starts, j.target.x, j.target.y);
        for (const Tile& s : stops) field.dist[std::size_t(s.x + s.y * w)] = 0;
        // Read after flood_maps and just before the descent, so a change is due to this descent
        // alone.
        const std::uint32_t misses = rules::map::SCRATCH.slot().unguided;
        EXPECT_EQ(
            rules::map::flood_descend(j.map.grid, w, h, j.cost, j.mask, j.starts, j.target, stops),
            j.map.descend(field, j.target.x, j.target.y))
            << "case " << i;
        // Counts the cases in which the descent did not have to fall back to the full flood.
        guided += rules::map::SCRATCH.slot().unguided == misses;
    }
    const std::uint32_t unguided = rules::map::SCRATCH.slot().unguided - before;
    EXPECT_GE(guided, 300);
    EXPECT_GE(unguided, 10u);
}

TEST(FloodModel, GuidedDescentSeesTheCheapestTileAnywhere) {
    // The guided estimate is scaled by the map's cheapest step: dear ground
    // with the only cheap tiles among the map's last few, past any block of
    // eight or thirty-two, where a route runs along them.
    FloodLcg r{2718};
    for (int i = 0; i < 300; ++i) {
        const auto w = std::int32_t(9 + r.next(30));
        const auto h = std::int32_t(3 + r.next(12));
        const auto n = std::uint32_t(w * h);
        // The tail covers at least the n % 8 tiles left over after whole blocks of eight, and
        // never fewer than one tile. For 9 by 13 = 117 tiles that is 5 or more.
        const std::uint32_t tail = std::max<std::uint32_t>(n % 8, 1 + r.next(3));
        FloodJob j{grass(Grid::Square, w, h), {}, {}, {}, {}};
        const auto ground = std::uint16_t(20 + r.next(40));
        j.cost.assign(n, ground);
        j.mask.assign(n, 1);
        // Costs of 1 or 2 against a ground of 20 to 59. An estimate that missed these tiles would
        // be far too high, and the guided search could settle on a dearer route.
        for (std::uint32_t k = n - tail; k < n; ++k) j.cost[k] = std::uint16_t(1 + r.next(2));
        const auto last = std::int32_t(h - 1);
        j.starts.push_back({std::int32_t(w - 1), last, r.next(5)});
        // Left of the cheap tiles, in the last row or the one above, so the way to the start in
        // the corner runs along them. The column is held at 0 on narrow maps.
        j.target = {std::max(0, w - 1 - std::int32_t(tail) - std::int32_t(r.next(4))),
                    last - std::int32_t(r.next(2))};
        const std::vector<Tile> stops;
        const FloodField field = j.map.flood_maps(j.cost, j.mask, j.starts, j.target.x, j.target.y);
        EXPECT_EQ(
            rules::map::flood_descend(j.map.grid, w, h, j.cost, j.mask, j.starts, j.target, stops),
            j.map.descend(field, j.target.x, j.target.y))
            << "case " << i << " " << w << "x" << h;
    }
}

TEST(FloodModel, GuidedDescentByTheCommonCostAgreesWithTheField) {
    // Told the tiles cheaper than the common ground, the guided search
    // estimates by the ground and by ways through those tiles: a few cheap
    // tiles (the target among them now and then), repelled masks whose adds
    // wrap below the ground, stops beside the target and on the way, lists
    // with repeats and tiles that are not cheaper, lists too long to use,
    // with and without the ways among the layer's cheaper tiles worked out
    // beforehand. Every way descends as the whole field does.
    FloodLcg r{5151};
    for (int i = 0; i < 500; ++i) {
        const auto w = std::int32_t(8 + r.next(i % 3 == 0 ? 70 : 24));
        const auto h = std::int32_t(8 + r.next(i % 3 == 0 ? 70 : 24));
        const auto n = std::uint32_t(w * h);
        FloodJob j{grass(Grid::Square, w, h), {}, {}, {}, {}};
        // At least 2, because cheaper costs are drawn as 1 + next(ground - 1) and next cannot take
        // 0.
        const auto ground = std::uint16_t(2 + r.next(30));
        // Every tenth case asks for 80 cheaper tiles, the others for 0 to 39. Draws may hit one
        // tile twice, so the real number can be lower.
        const std::uint32_t crowd = i % 10 == 0 ? 80 : r.next(40);
        j.cost.assign(n, ground);
        j.mask.assign(n, 1);
        // Later loops may overwrite these tiles, so a closed one can become cheap again. Only the
        // final costs matter for the lists below.
        for (std::uint32_t k = 0; k < n / 30; ++k) j.cost[r.next(n)] = 0;
        for (std::uint32_t k = 0; k < n / 40; ++k)
            j.cost[r.next(n)] = std::uint16_t(ground + 1 + r.next(20));
        for (std::uint32_t k = 0; k < crowd; ++k)
            j.cost[r.next(n)] = std::uint16_t(1 + r.next(ground - 1));
        for (std::uint32_t k = 0, patches = r.next(3); k < patches; ++k) {
            const auto cx = std::int32_t(r.next(std::uint32_t(w)));
            const auto cy = std::int32_t(r.next(std::uint32_t(h)));
            const auto add = std::uint16_t(r.next(3) ? 1 + r.next(30) : 65535 - r.next(3));
            for (std::int32_t y = std::max(0, cy - 4); y < std::min(h, cy + 5); ++y) {
                for (std::int32_t x = std::max(0, cx - 4); x < std::min(w, cx + 5); ++x) {
                    auto& m = j.mask[std::size_t(x + y * w)];
                    m = std::uint16_t(m + add);
                }
            }
        }
        for (std::uint32_t k = 0, count = 1 + r.next(i % 4 == 1 ? 40 : 6); k < count; ++k) {
            j.starts.push_back({std::int32_t(r.next(std::uint32_t(w))),
                                std::int32_t(r.next(std::uint32_t(h))),
                                r.next(3) ? r.next(40 * ground) : r.next(2000)});
        }
        j.target = {std::int32_t(r.next(std::uint32_t(w))), std::int32_t(r.next(std::uint32_t(h)))};
        const auto t = std::uint32_t(j.target.x + j.target.y * w);
        // In one case of four the target itself is cheaper than the ground.
        j.cost[t] = r.next(4) == 0 ? std::uint16_t(1 + r.next(ground - 1)) : ground;
        j.mask[t] = 1;
        std::vector<Tile> stops;
        for (const auto& nb : j.map.neighbour_indices(t)) {
            if (nb && r.next(5) == 0)
                stops.push_back(
                    {std::int32_t(*nb % std::uint32_t(w)), std::int32_t(*nb / std::uint32_t(w))});
        }
        for (std::uint32_t k = 0, count = r.next(4); k < count; ++k) {
            stops.push_back(
                {std::int32_t(r.next(std::uint32_t(w))), std::int32_t(r.next(std::uint32_t(h)))});
        }
        // The layer's cheaper tiles first, with their ways in half the
        // cases (which hold unless the mask changed one of them or brought
        // another below the ground); then the mask's, repeats and others.
        std::vector<std::uint32_t> cheap;
        for (std::uint32_t k = 0; k < n; ++k) {
            // Judged by the cost alone, before the mask. These tiles must stay at the front of the
            // list, because the ways worked out below refer to them by position.
            if (j.cost[k] != 0 && j.cost[k] < ground) cheap.push_back(k);
        }
        // Remembered now, as the list grows further below while the ways cover just these first
        // tiles.
        const std::size_t made = cheap.size();
        std::vector<std::int32_t> ways;
        // Ways are made in even cases, and only for a list within the limit. The other cases test
        // the search without them.
        if (i % 2 == 0 && made <= rules::map::CHEAP_TILES) {
            ways = rules::map::cheap_ways(w, cheap, j.cost, ground);
        }
        for (std::uint32_t k = 0; k < n; ++k) {
            // The same 16-bit product the flood uses, so a tile counts as cheaper by what entering
            // it really costs.
            const auto p = std::uint16_t(std::uint32_t{j.cost[k]} * j.mask[k]);
            const bool below = p != 0 && p < ground;
            // Adds tiles that became cheaper through a wrapping mask, which the first loop could
            // not see. Leaving them out would let the estimate exceed the true distance. One tile
            // in two hundred is added whatever it costs.
            if ((below && j.cost[k] >= ground) || r.next(200) == 0) cheap.push_back(k);
            if (below && r.next(8) == 0) cheap.push_back(k);
        }
        FloodField field = j.map.flood_maps(j.cost, j.mask, j.starts, j.target.x, j.target.y);
        for (const Tile& s : stops) field.dist[std::size_t(s.x + s.y * w)] = 0;
        // The last value tells how many tiles at the front of the list the ways cover; it is 0
        // when there are none.
        const rules::map::CheapTiles told{ground, cheap, ways, ways.empty() ? 0 : made};
        EXPECT_EQ(rules::map::flood_descend(j.map.grid, w, h, j.cost, j.mask, j.starts, j.target,
                                            stops, std::nullopt, told),
                  j.map.descend(field, j.target.x, j.target.y))
            << "case " << i;
    }
}

TEST(FloodModel, RenewedKeysKeepTheOrder) {
    // Children split their parent's key interval, so floods across a whole
    // map run out of key space and renew the keys on the way.
    FloodLcg r{4242};
    std::uint32_t renewed = 0;
    for (int i = 0; i < 10; ++i) {
        const Grid grid = i % 2 ? Grid::Hex : Grid::Square;
        // Sides of 64 to 87 tiles, large enough for long chains of children.
        const auto side = std::int32_t(64 + r.next(24));
        const TileMap map = grass(grid, side, side);
        Layer l(side, side);
        for (auto& c : l.cost) c = std::uint16_t(1 + r.next(4));
        std::vector<FloodStart> starts;
        for (std::uint32_t k = 0, n = 1 + r.next(60); k < n; ++k) {
            // Starts lie in the top three rows and the target in the bottom one, so the flood has
            // to cross the whole map.
            starts.push_back(
                {std::int32_t(r.next(std::uint32_t(side))), std::int32_t(r.next(3)), r.next(5)});
        }
        const Tile target{side - 1 - std::int32_t(r.next(4)), side - 1};
        Model model{map, {}};
        const std::uint32_t before = rules::map::SCRATCH.slot().relabels;
        // A key renewed in the wrong order would not crash; it would show as another order among
        // equal distances, which the comparison with the model can reveal.
        EXPECT_EQ(flood(map, l, starts, target).dist,
                  model.run(l.cost, l.mask, starts, target).dist)
            << i;
        renewed += rules::map::SCRATCH.slot().relabels - before;
    }
    // Without renewals the test would pass while checking nothing of the kind. Ten in total are
    // required, not one per map.
    EXPECT_GE(renewed, 10u);
}

TEST(FloodThreads, FourThreadsGetIdenticalFields) {
    // One shared map, floods of several sizes on each thread.
    FloodLcg r{99};
    std::vector<FloodJob> jobs;
    // Every fourth job may have sides up to 120, the others up to 30, so each thread's scratch is
    // used for changing sizes.
    for (int i = 0; i < 40; ++i) jobs.push_back(random_job(r, i % 4 == 0 ? 120 : 30));
    std::vector<FloodField> want;
    for (const FloodJob& j : jobs) {
        // The expected fields come from the main thread before the others start, so they cannot be
        // disturbed by them.
        want.push_back(j.map.flood_maps(j.cost, j.mask, j.starts, j.target.x, j.target.y));
    }
    const TileMap shared = grass(Grid::Square, 160, 160);
    std::vector<std::uint16_t> cost(160 * 160), mask(160 * 160, 1);
    for (auto& c : cost) c = std::uint16_t(r.next(5));
    const std::vector<FloodStart> starts{{3, 5, 0}, {150, 90, 4}};
    const FloodField shared_want = shared.flood_maps(cost, mask, starts, 159, 159);

    // One slot per thread, created before any thread runs. Each thread appends to its own slot, so
    // the results need no lock.
    std::vector<std::vector<FloodField>> got(4);
    std::vector<std::vector<FloodField>> got_shared(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop variable changes. All else is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                // Each thread takes the jobs in its own order.
                for (std::size_t k = 0; k < jobs.size(); ++k) {
                    // Thread 1 begins at job 7 and thread 2 at job 14, so floods of different
                    // sizes run at the same time.
                    const FloodJob& j = jobs[(k + t * 7) % jobs.size()];
                    got[t].push_back(
                        j.map.flood_maps(j.cost, j.mask, j.starts, j.target.x, j.target.y));
                }
                got_shared[t].push_back(shared.flood_maps(cost, mask, starts, 159, 159));
            }
        });
    }
    // Joining comes before any result is read, as the threads are still appending until then.
    for (auto& th : threads) th.join();
    for (std::size_t t = 0; t < 4; ++t) {
        ASSERT_EQ(got[t].size(), 3 * jobs.size());
        for (std::size_t k = 0; k < got[t].size(); ++k) {
            // The same shift finds the expected field in all rounds, because a round is a full
            // pass over the 40 jobs: for thread 2, results 1 and 41 both belong to job 15.
            EXPECT_EQ(got[t][k].dist, want[(k + t * 7) % jobs.size()].dist) << t << " " << k;
        }
        for (const FloodField& f : got_shared[t]) EXPECT_EQ(f.dist, shared_want.dist) << t;
    }
}

}  // namespace
