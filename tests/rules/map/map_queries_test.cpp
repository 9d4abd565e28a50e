/*
 * Checks the map's route costs and masks, fog filters, ring searches, water masks and screen
 * mapping against results worked out by hand or by a plain scan. Small builders make the maps,
 * fogs and flag grids, which the tests pass to the functions under test. Where many inputs share
 * one check, they sit in a table whose text is printed when a case fails. Lists of codes, masks
 * and values run row by row, so tile (x, y) is entry x + y * width. Each test builds its own data
 * and can run alone.
 */
#include "rules/map/map_queries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "rules/game/routes.h"
#include "rules/map/fog.h"

namespace {

using rules::fog::Fog;
using rules::map::Grid;
using rules::map::Tile;
using rules::map::TileFlags;
using rules::map::TileMap;

// Terrain codes as the map stores them. Of these five only grass can be walked on, at cost 5.
constexpr std::uint8_t SHALLOWS = 0;
constexpr std::uint8_t COAST = 1;
constexpr std::uint8_t DEEP = 2;
constexpr std::uint8_t LAVA = 3;
constexpr std::uint8_t GRASS = 5;

TileMap map_of(Grid grid, std::int32_t w, std::int32_t h, std::vector<std::uint8_t> codes = {}) {
    // An empty list means grass everywhere. A list that is given must hold w * h codes, because
    // from_codes panics on any other count.
    if (codes.empty()) codes.assign(static_cast<std::size_t>(w * h), GRASS);
    return TileMap::from_codes(grid, w, h, std::move(codes), {});
}

// A fog of the given size with the listed tiles explored.
Fog fog_of(std::int32_t w, std::int32_t h, std::vector<Tile> explored, bool enabled = true) {
    Fog f;
    f.width = w;
    f.height = h;
    // Rounds up to whole groups of 64 tiles: 3 x 2 needs (6 + 63) / 64 = 1 entry, and a fog
    // without tiles needs none. The space has to exist before the tiles are marked.
    f.bits.assign(static_cast<std::size_t>((w * h + 63) / 64), 0);
    for (const Tile t : explored) f.mark(t.x, t.y);
    f.enabled = enabled;
    return f;
}

TEST(RouteQueries, MaskFollowsTheFog) {
    // 4 x 2; the fog is one column narrower than the map.
    const TileMap m = map_of(Grid::Square, 4, 2);
    // The 7 at (2, 0) shows that the entry itself is returned and not just a yes. The 0 at (0, 1)
    // blocks a tile that the fog has explored.
    const std::vector<std::uint16_t> mask = {1, 1, 7, 1, 0, 1, 1, 1};
    struct Case {
        const char* what;
        bool fog_on;
        Tile t;
        std::uint16_t want;
    };
    const Case cases[] = {
        {"explored", true, {0, 0}, 1},
        {"explored but blocked", true, {0, 1}, 0},
        {"unexplored", true, {2, 0}, 0},
        {"fog off: the mask entry", false, {2, 0}, 7},
        {"inside the map, outside the fog", false, {3, 0}, 0},
        {"outside the map", false, {-1, 0}, 0},
        {"below the map", false, {0, 2}, 0},
    };
    for (const Case& c : cases) {
        // Column 3 lies outside this fog, so (3, 0) yields 0 even with the fog switched off,
        // although its mask entry is 1.
        const Fog f = fog_of(3, 2, {{0, 0}, {0, 1}}, c.fog_on);
        EXPECT_EQ(rules::map::route_mask(m, f, mask, c.t.x, c.t.y), c.want) << c.what;
    }
}

TEST(RouteQueries, CostsOfWalkingBoardingAndSailing) {
    const TileMap m = map_of(Grid::Square, 3, 1, {GRASS, DEEP, LAVA});
    // 40 is a cost that no tile of this map has by itself, so seeing it proves that the sailing
    // value was used. It is also given for x = -1, where the expected 0 shows that the map's
    // bounds come first.
    const auto mixed = [](std::int32_t x, std::int32_t) -> std::uint16_t {
        return x == 2 ? 0 : 40;
    };
    const rules::map::TileValue sail(mixed);
    const Tile ship{1, 0};
    struct Case {
        const char* what;
        bool sailing;
        bool boarding;
        Tile t;
        std::uint16_t cost;
        std::uint16_t noclip;  // which has no boarding rule
    };
    // Boarding opens only the ship's own tile, at cost 1. The noclip cost replaces a 0 inside the
    // map by 1, as for lava, but keeps 0 outside it.
    const Case cases[] = {
        {"grass", false, false, {0, 0}, 5, 5},
        {"deep sea where the ship waits", false, true, ship, 1, 1},
        {"deep sea without boarding", false, false, ship, 0, 1},
        {"deep sea aboard", true, false, ship, 40, 40},
        {"lava", false, false, {2, 0}, 0, 1},
        {"lava aboard", true, false, {2, 0}, 0, 1},
        {"boarding flag elsewhere", false, true, {0, 0}, 5, 5},
        {"outside the map", false, false, {5, 0}, 0, 0},
        {"outside the map aboard", true, true, {-1, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto sailing = c.sailing ? std::optional(sail) : std::nullopt;
        const auto boarding = c.boarding ? std::optional(ship) : std::nullopt;
        EXPECT_EQ(rules::map::route_cost(m, sailing, boarding, c.t.x, c.t.y), c.cost) << c.what;
        EXPECT_EQ(rules::map::noclip_cost(m, sailing, c.t.x, c.t.y), c.noclip) << c.what;
    }
}

// The step from column 3 to column 0 leaves land and skips two tiles, yet it is allowed at cost 1
// because the tile entered is coast. Entering shallows costs 2, while grass and tiles outside the
// map refuse the step.
TEST(RouteQueries, SailingStepLooksOnlyAtTheTileEntered) {
    const TileMap m = map_of(Grid::Square, 4, 1, {COAST, SHALLOWS, DEEP, GRASS});
    using rules::map::Step;
    const auto step = [&](std::int32_t fx, std::int32_t tx) {
        const Step s = rules::map::sail_step(m, fx, 0, tx, 0);
        return std::pair{s.allowed, s.cost};
    };
    EXPECT_EQ(step(3, 0), (std::pair<bool, std::uint16_t>{true, 1}));
    EXPECT_EQ(step(0, 1), (std::pair<bool, std::uint16_t>{true, 2}));
    EXPECT_EQ(step(1, 3), (std::pair<bool, std::uint16_t>{false, 0}));
    EXPECT_EQ(step(0, 4), (std::pair<bool, std::uint16_t>{false, 0}));
    EXPECT_EQ(step(-9, -1), (std::pair<bool, std::uint16_t>{false, 0}));
}

// Tiles outside the fog's 3 x 2 area, here (5, 0) and (-1, 0), count as unexplored even when the
// fog is off. Switching it off makes every tile inside count as explored.
TEST(FogFilters, KeepOrderAndSplitByExploration) {
    const std::vector<Tile> tiles = {{2, 1}, {0, 0}, {5, 0}, {1, 0}, {-1, 0}};
    const Fog on = fog_of(3, 2, {{2, 1}, {1, 0}});
    EXPECT_EQ(rules::map::unexplored_tiles(on, tiles),
              (std::vector<Tile>{{0, 0}, {5, 0}, {-1, 0}}));
    EXPECT_EQ(rules::map::explored_tiles(on, tiles), (std::vector<Tile>{{2, 1}, {1, 0}}));
    const Fog off = fog_of(3, 2, {}, false);
    EXPECT_EQ(rules::map::unexplored_tiles(off, tiles), (std::vector<Tile>{{5, 0}, {-1, 0}}));
    EXPECT_EQ(rules::map::explored_tiles(off, tiles), (std::vector<Tile>{{2, 1}, {0, 0}, {1, 0}}));
}

// Every tile a ring search looks at, in order.
std::vector<Tile> ring(const TileMap& m, Tile centre, std::int32_t k) {
    std::vector<Tile> seen;
    // The callback refuses every tile, so the search cannot stop early and has to offer the whole
    // ring. It must then report that nothing was found.
    const auto none = rules::map::on_ring(m, centre, k, [&](std::int32_t x, std::int32_t y) {
        seen.push_back({x, y});
        return false;
    });
    EXPECT_FALSE(none);
    return seen;
}

TEST(Rings, SquareOrder) {
    const TileMap m = map_of(Grid::Square, 12, 12);
    EXPECT_EQ(ring(m, {5, 5}, 1),
              (std::vector<Tile>{{4, 4}, {5, 4}, {6, 4}, {4, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}}));
    EXPECT_EQ(ring(m, {5, 5}, 0), (std::vector<Tile>{{5, 5}}));
    // A negative distance names no ring, so no tile is offered, whereas distance 0 offers the
    // centre alone.
    EXPECT_TRUE(ring(m, {5, 5}, -1).empty());
}

TEST(Rings, EveryTileAtTheDistanceInRowOrder) {
    for (const Grid grid : {Grid(Grid::Square), Grid(Grid::Hex)}) {
        const TileMap m = map_of(grid, 10, 9);
        // The last two centres lie off the map; their rings still have to yield the tiles that
        // fall inside it.
        for (const Tile centre : {Tile{4, 4}, Tile{5, 3}, Tile{0, 0}, Tile{-2, 4}, Tile{11, 10}}) {
            for (std::int32_t k = 0; k <= 4; ++k) {
                std::vector<Tile> want;
                // Scans rows from the top and columns from the left, so the list checks the order
                // of the ring as well as its tiles.
                for (std::int32_t y = 0; y < m.height; ++y) {
                    for (std::int32_t x = 0; x < m.width; ++x) {
                        if (rules::game::distance(grid, centre, {x, y}) == k)
                            want.push_back({x, y});
                    }
                }
                EXPECT_EQ(ring(m, centre, k), want)
                    << (grid.kind() == Grid::Hex ? "hex " : "square ") << centre.x << ","
                    << centre.y << " ring " << k;
            }
        }
    }
    // Ring 1 of a hex tile is its six neighbours.
    const TileMap hex = map_of(Grid::Hex, 12, 12);
    // One centre in an odd row and one in an even row, because the hex neighbours above and below
    // shift by a column between the two.
    for (const Tile centre : {Tile{5, 5}, Tile{5, 6}}) {
        std::vector<Tile> near;
        for (const Tile t : Grid::neighbours(Grid::Hex, centre.x, centre.y)) near.push_back(t);
        // neighbours() gives left and right first and then the rows above and below, while a ring
        // runs row by row. Sorting by row and column makes the two comparable.
        std::sort(near.begin(), near.end(),
                  [](Tile a, Tile b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        EXPECT_EQ(ring(hex, centre, 1), near);
    }
}

// The first walkable tile in ring order is returned. Deep sea at (1, 2) is passed over like lava,
// a centre off the map still finds (1, 1) at distance 3, and ring 2 round (1, 1) has no tile on a
// 3 x 3 map.
TEST(Rings, WalkableTile) {
    // Lava all round (1, 1) but for its lower-right corner.
    const TileMap m =
        map_of(Grid::Square, 3, 3, {LAVA, LAVA, LAVA, LAVA, GRASS, LAVA, LAVA, DEEP, GRASS});
    EXPECT_EQ(rules::map::walkable_on_ring(m, {1, 1}, 0), (Tile{1, 1}));
    EXPECT_EQ(rules::map::walkable_on_ring(m, {1, 1}, 1), (Tile{2, 2}));
    EXPECT_EQ(rules::map::walkable_on_ring(m, {0, 0}, 0), std::nullopt);
    EXPECT_EQ(rules::map::walkable_on_ring(m, {0, 0}, 2), (Tile{2, 2}));
    EXPECT_EQ(rules::map::walkable_on_ring(m, {-2, 1}, 3), (Tile{1, 1}));
    EXPECT_EQ(rules::map::walkable_on_ring(m, {1, 1}, 2), std::nullopt);
}

// Lets the expected grids be written as rows of 0 and 1; any value other than 0 sets the flag.
TileFlags flags_of(std::int32_t w, std::int32_t h, std::vector<int> set) {
    TileFlags f{w, h, {}};
    for (int v : set) f.set.push_back(v != 0);
    return f;
}

TEST(FlowMasks, WaterAndInterior) {
    // Codes above 15 count as water.
    const TileMap m = map_of(Grid::Square, 4, 4,
                             {DEEP, GRASS, COAST, COAST,   //
                              GRASS, COAST, COAST, COAST,  //
                              COAST, COAST, COAST, COAST,  //
                              COAST, COAST, COAST, 20});
    const TileFlags water = rules::map::water_mask(m);
    EXPECT_EQ(water, flags_of(4, 4, {1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // (1, 1), (2, 1) and (1, 2) touch land, (2, 2) does not; water on the
    // border is interior whatever its neighbours.
    EXPECT_EQ(rules::map::interior_mask(water),
              flags_of(4, 4, {1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(rules::map::flagged_tiles(flags_of(3, 1, {0, 1, 1})),
              (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(rules::map::water_mask(TileMap()), (TileFlags{0, 0, {}}));
}

TEST(FlowMasks, NeighbourExtremes) {
    constexpr std::uint32_t FAR = std::numeric_limits<std::uint32_t>::max();
    // 3 x 3 around the centre (1, 1); the centre's own value never counts.
    const std::vector<std::uint32_t> values = {FAR, 50, 9, 7, 0, 3, 8, 8, 8};
    // Leaves two flagged neighbours of the centre, with values FAR and 7. FAR takes part as an
    // ordinary number, so it is the largest of them. The unflagged 3 is ignored until the next
    // grid flags every tile.
    const TileFlags some = flags_of(3, 3, {1, 0, 0, 1, 1, 0, 0, 0, 0});
    EXPECT_EQ(rules::map::smallest_neighbour(some, values, 1, 1), 7u);
    EXPECT_EQ(rules::map::largest_neighbour(some, values, 1, 1), FAR);
    const TileFlags all = flags_of(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(rules::map::smallest_neighbour(all, values, 1, 1), 3u);
    // A corner has three neighbours inside the grid.
    EXPECT_EQ(rules::map::largest_neighbour(all, values, 2, 2), 8u);
    EXPECT_EQ(rules::map::smallest_neighbour(all, values, 0, 0), 0u);
    // With only the centre flagged no neighbour qualifies, and (5, 5) has no neighbours in the
    // grid at all; both give no value instead of some default.
    const TileFlags lone = flags_of(3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(rules::map::smallest_neighbour(lone, values, 1, 1), std::nullopt);
    EXPECT_EQ(rules::map::largest_neighbour(lone, values, 5, 5), std::nullopt);
}

TEST(FlowMasks, NearestReachedTile) {
    constexpr std::uint32_t FAR = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> values(12, 6);
    values[1] = FAR;
    values[7] = 2;
    using T = std::vector<std::uint64_t>;
    // Tiles 9 and 4 both hold 6, and the lower index wins although it is listed second.
    EXPECT_EQ(rules::map::nearest_reached(T{9, 4}, values), 4u);
    EXPECT_EQ(rules::map::nearest_reached(T{9, 1, 7, 4}, values), 7u);
    // Tile 1 holds FAR, which means not reached, and 40 lies past the 12 values; both are skipped,
    // so nothing remains.
    EXPECT_EQ(rules::map::nearest_reached(T{1, 40}, values), std::nullopt);
    EXPECT_EQ(rules::map::nearest_reached(T{}, values), std::nullopt);
}

TEST(MapView, ScreenPointsAndShading) {
    // Square rows are 0.6875 map units apart.
    const TileMap m =
        map_of(Grid::Square, 4, 2, {GRASS, COAST, GRASS, GRASS, GRASS, GRASS, DEEP, GRASS});
    const rules::map::View view{32.0f, {10.0f, 20.0f}, {4.0f, 8.0f}, Grid::Square};
    const auto screen_of = [&](Tile t) { return rules::map::to_screen(view, m.center(t.x, t.y)); };
    // The tile's centre is scaled, then the first offset is taken off and the second added: 1 * 32
    // - 10 + 4 = 26 across and 0 - 20 + 8 = -12 down.
    EXPECT_EQ(screen_of({1, 0}), (rules::map::Point{26.0f, -12.0f}));
    // Going to the screen and back must return the same tile. (-2, 5) is off the map, which shows
    // that the view does not clamp to it.
    for (const Tile t : {Tile{0, 0}, Tile{1, 0}, Tile{3, 1}, Tile{-2, 5}}) {
        EXPECT_EQ(rules::map::tile_under(view, screen_of(t)), t);
    }

    // The given point is the middle of the box's lower edge: 100 - 32 / 2 = 84, and 200 - 51.2 =
    // 148.8. The height is 1.6 times the scale.
    const rules::map::Rect box = rules::map::figure_box(view, {100.0f, 200.0f});
    EXPECT_FLOAT_EQ(box.x, 84.0f);
    EXPECT_FLOAT_EQ(box.y, 148.8f);
    EXPECT_FLOAT_EQ(box.w, 32.0f);
    EXPECT_FLOAT_EQ(box.h, 51.2f);

    // Cover per tile, from 0 for clear to 255 for full. The 51 at (1, 0) is a fifth, so water with
    // a base shade of 0.5 comes out as 0.5 * (1 - 0.2) = 0.4.
    const std::vector<std::uint8_t> bytes = {0, 51, 255, 0, 0, 0, 255, 0};
    const rules::map::FogCover cover{4, 2, bytes};
    // Holds the same eight bytes under swapped sides, so it must be the sides that are compared
    // and not the number of bytes.
    const rules::map::FogCover other_size{2, 4, bytes};
    struct Case {
        const char* what;
        Tile t;
        bool fog_on;
        const rules::map::FogCover* cover;
        float shade;
        float land;
    };
    const Case cases[] = {
        {"land, fog off", {0, 0}, false, &cover, 1.0f, 1.0f},
        {"water, fog off", {1, 0}, false, &cover, 0.5f, 0.5f},
        {"off the map", {4, 0}, false, &cover, 0.0f, 0.0f},
        {"water under a fifth of cover", {1, 0}, true, &cover, 0.4f, 0.5f},
        {"land fully covered", {2, 0}, true, &cover, 0.0f, 1.0f},
        {"deep sea fully covered", {2, 1}, true, &cover, 0.0f, 0.5f},
        {"a cover of another size counts as clear", {2, 0}, true, &other_size, 1.0f, 1.0f},
    };
    const Fog fog_on = fog_of(4, 2, {});
    const Fog fog_off = fog_of(4, 2, {}, false);
    for (const Case& c : cases) {
        const auto at = screen_of(c.t);
        const Fog& f = c.fog_on ? fog_on : fog_off;
        EXPECT_FLOAT_EQ(rules::map::shade_at(m, view, f, *c.cover, at), c.shade) << c.what;
        // The land weight takes no fog or cover: it stays 1 for land and 0.5 for water even where
        // the shade drops to 0.
        EXPECT_FLOAT_EQ(rules::map::land_weight(m, view, at), c.land) << c.what;
    }
    // A fog without tiles does not darken.
    EXPECT_FLOAT_EQ(rules::map::shade_at(m, view, fog_of(0, 0, {}), cover, screen_of({2, 0})),
                    1.0f);
}

}  // namespace
