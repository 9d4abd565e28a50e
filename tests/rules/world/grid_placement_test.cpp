/*
 * Checks where an army is put when its post may not be usable. Each case builds a small world with
 * only a few usable cells, sets an army at a post and compares the chosen tile with the expected
 * one. Land armies look at the map's costs and ships at the sea cells. The distance test covers
 * the measure for both grids.
 */
#include "rules/world/grid_placement.h"

#include "rules/world/world.h"

#include <gtest/gtest.h>

#include <vector>

namespace rules::world {
namespace {

using map::Tile;

// A 20 x 20 world with nothing walkable or sailable but the given cells.
World blank(map::Grid grid, const std::vector<Tile>& land, const std::vector<Tile>& sea = {}) {
    World w;
    w.map = map::TileMap::from_codes(grid, 20, 20, std::vector<std::uint8_t>(400, 9), {});
    // The costs are overwritten so that walkability does not depend on the tile code: 0 is closed,
    // and the given land cells get 5.
    w.map.costs.assign(400, 0);
    w.sea_cells.assign(400, false);
    // Cells are stored row by row, so 6, 5 is at 6 + 5 * 20 = 106. There is no range check: the
    // given cells must lie within 0 to 19.
    for (const Tile t : land) w.map.costs[static_cast<std::size_t>(t.x + t.y * 20)] = 5;
    for (const Tile t : sea) w.sea_cells[static_cast<std::size_t>(t.x + t.y * 20)] = true;
    return w;
}

Army at_post(Tile post, bool ship) {
    Army a;
    a.post = {post.x, post.y};
    a.ship = ship ? 1 : 0;
    return a;
}

TEST(Placement, LandAndShipRings) {
    struct Case {
        const char* what;
        map::Grid grid;
        std::vector<Tile> land;
        std::vector<Tile> sea;
        Tile post;
        bool ship;
        std::optional<Tile> expected;
    };
    // The search goes out to distance 8 and no further: from 5, 5 the cell 13, 5 is found and 14,
    // 5 is not. Among equally near land cells the upper row wins, then the lower column, so 4, 4
    // beats 6, 5. A post off the map still works, as -3, -3 is 3 away from 0, 0.
    const Case cases[] = {
        {"walkable post", map::Grid::Square, {{5, 5}, {6, 5}}, {}, {5, 5}, false, Tile{5, 5}},
        {"row first, then column",
         map::Grid::Square,
         {{6, 5}, {4, 4}},
         {},
         {5, 5},
         false,
         Tile{4, 4}},
        {"radius 8 reached", map::Grid::Square, {{13, 5}}, {}, {5, 5}, false, Tile{13, 5}},
        {"nothing past 8", map::Grid::Square, {{14, 5}}, {}, {5, 5}, false, std::nullopt},
        {"off the map", map::Grid::Square, {{0, 0}}, {}, {-3, -3}, false, Tile{0, 0}},
        {"ship on open water", map::Grid::Square, {}, {{5, 5}, {6, 5}}, {5, 5}, true, Tile{5, 5}},
        {"ship: 1 against 1.21", map::Grid::Square, {}, {{6, 6}, {6, 5}}, {5, 5}, true, Tile{6, 5}},
        {"ship at radius 3", map::Grid::Square, {}, {{8, 5}, {12, 5}}, {5, 5}, true, Tile{8, 5}},
        {"ship with no sea near", map::Grid::Square, {}, {{14, 14}}, {5, 5}, true, std::nullopt},
        // Hex ring 1 of (5, 4) on an even row: (4, 3) and (5, 3) above; (6, 3) is at 2.
        {"hex ring", map::Grid::Hex, {{6, 3}, {5, 3}}, {}, {5, 4}, false, Tile{5, 3}},
        {"hex ring, odd row",
         map::Grid::Hex,
         {{4, 4}, {6, 4}, {5, 4}},
         {},
         {5, 5},
         false,
         Tile{5, 4}},
    };
    for (const auto& c : cases) {
        const World w = blank(c.grid, c.land, c.sea);
        EXPECT_EQ(placement(w, at_post(c.post, c.ship)), c.expected) << c.what;
    }
}

TEST(Placement, Distances) {
    // On squares a diagonal step counts as one, so the distance is the larger of 3 and 2.
    EXPECT_EQ(tile_distance(map::Grid::Square, {0, 0}, {3, -2}), 3);
    // One start on an even row and one on an odd row, because the hex neighbours above and below
    // shift by a column between the two.
    for (const Tile from : {Tile{4, 4}, Tile{4, 5}}) {
        for (const auto& n : map::Grid::neighbours(map::Grid::Hex, from.x, from.y)) {
            EXPECT_EQ(tile_distance(map::Grid::Hex, from, n), 1) << from.x << "," << from.y;
        }
    }
    EXPECT_EQ(tile_distance(map::Grid::Hex, {0, 0}, {0, 2}), 2);
    // The start row is off the map on purpose: the distance must also hold across row 0.
    EXPECT_EQ(tile_distance(map::Grid::Hex, {0, -1}, {0, 1}), 2);
}

}  // namespace
}  // namespace rules::world
