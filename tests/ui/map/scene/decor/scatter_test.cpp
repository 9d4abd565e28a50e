// The decor scatter on small synthetic maps: a golden list that holds the
// streams and float order fixed, the tiles it must leave alone, the tree
// count a tile, the density and the cached list.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rules/game/game.h"
#include "rules/world/footprint.h"
#include "support/support.h"
#include "ui/display/display_follow.h"
#include "ui/map/scene/decor.h"
#include "ui/map/scene/decor/scatter.h"

namespace {
namespace decor_tests {

namespace decor = ui::world_view::decor;
using rules::map::MapObject;

// Runs the scatter over one 32 x 20 map whose terrain, tree, place, army and hero stand at known
// tiles, and checks where the objects land. Most tests call build directly and look at its list;
// the last goes through list, which keeps its result in a process-wide slot and reads the density
// from the display switches. That test therefore empties the slot and restores the switches when
// it ends.
constexpr std::int32_t W = 32;
constexpr std::int32_t H = 20;

// The first match wins, so the order matters: (15, 14) is road although its column is open ground,
// and (15, 6) is lake although it lies in the same band.
std::uint8_t code_at(std::int32_t x, std::int32_t y) {
    if (y == 14) return 4;                                 // a road across
    if (x >= 14 && x <= 18 && y >= 4 && y <= 9) return 0;  // a lake
    if (x < 12) return 5;                                  // grass
    if (x < 20) return 8;                                  // open ground
    return y < 10 ? 7 : 13;                                // scrub ground
}

// Grass, a lake, a road, open and scrub ground, one map tree, a place, an
// army and the hero.
rules::game::Game synthetic() {
    // from_codes takes the codes row by row, so y must be the outer loop.
    std::vector<std::uint8_t> codes;
    for (std::int32_t y = 0; y < H; ++y)
        for (std::int32_t x = 0; x < W; ++x) codes.push_back(code_at(x, y));
    MapObject tree;
    // The tree stands on grass two rows above the road. Row 13 is beside the road and stays bare,
    // but rows 11 and 12 around the tree can still take decor.
    tree.x = 3;
    tree.y = 12;
    tree.kind = 9;
    rules::game::Game g;
    g.world.map =
        rules::map::TileMap::from_codes(rules::map::Grid::Square, W, H, std::move(codes), {tree});
    rules::world::Location place;
    place.anchor = {7, 6};
    place.size = {2, 2};
    g.world.locations.push_back(place);
    rules::world::Army army;
    army.pos = g.world.map.center(25, 3);
    g.world.armies.push_back(army);
    g.pos = g.world.map.center(1, 1);
    return g;
}

// Kind and number are widened to int because a stream prints a std::uint8_t as a character. The
// order of the list is kept, so a changed order changes the text as well.
std::string text_of(const std::vector<MapObject>& list) {
    std::ostringstream out;
    for (const MapObject& o : list)
        out << o.x << ' ' << o.y << ' ' << o.dx << ' ' << o.dy << ' ' << o.phase << ' '
            << int{o.kind} << ' ' << int{o.number} << '\n';
    return out.str();
}

// Counts the tile itself and its eight neighbours, diagonals included.
bool beside(const MapObject& o, std::int32_t x, std::int32_t y) {
    return std::abs(o.x - x) <= 1 && std::abs(o.y - y) <= 1;
}

TEST(DecorScatter, TheSyntheticMapGivesItsGoldenListTwiceInTheSameOrder) {
    const auto game = synthetic();
    const auto first = decor::build(game, 3.0f);
    EXPECT_EQ(first, decor::build(game, 3.0f));
    const auto golden = testing_support::data_path("ui/map/decor_scatter_golden.txt");
    // With the variable set the reference is rewritten from this run just before it is read, so
    // the comparison below can then only agree.
    if (std::getenv("MORVEK_WRITE_GOLDEN")) testing_support::write_file(golden, text_of(first));
    EXPECT_EQ(text_of(first), testing_support::read_file(golden));
    EXPECT_FALSE(first.empty());
}

TEST(DecorScatter, LeavesWaterRoadsPlacesAndFiguresAlone) {
    const auto game = synthetic();
    const auto& map = game.world.map;
    const auto place = rules::world::Footprint::of(game.world.locations[0]).cells();
    const auto army = game.world.armies[0].tile(map);
    for (const float density : {1.0f, 3.0f}) {
        std::map<std::pair<int, int>, int> per_tile;
        for (const MapObject& o : decor::build(game, density)) {
            SCOPED_TRACE(testing::Message() << o.x << "," << o.y);
            // On this map the codes below 5 are the lake's 0 and the road's 4.
            EXPECT_GE(map.surface(o.x, o.y), 5);
            // For an object on the map's edge this also asks about cells outside it, so surface
            // has to answer there with something other than 4.
            for (std::int32_t dy = -1; dy <= 1; ++dy)
                for (std::int32_t dx = -1; dx <= 1; ++dx)
                    EXPECT_NE(map.surface(o.x + dx, o.y + dy), 4) << "beside the road";
            for (const auto cell : place) EXPECT_FALSE(beside(o, cell.x, cell.y)) << "by the place";
            EXPECT_FALSE(o.x == army.x && o.y == army.y);
            EXPECT_FALSE(o.x == 1 && o.y == 1) << "the hero's tile";
            EXPECT_FALSE(o.x == 3 && o.y == 12) << "the map tree's tile";
            ++per_tile[{o.x, o.y}];
        }
        // The counts start afresh for each density, so the limit of three holds for one list at a
        // time.
        for (const auto& [tile, n] : per_tile) EXPECT_LE(n, 3);
    }
}

TEST(DecorScatter, OnGrassALoneTreeStandsOnlyBesideAMapTree) {
    const auto game = synthetic();
    bool lone_beside_tree = false;
    for (const MapObject& o : decor::build(game, 3.0f)) {
        // For this test a lone tree is kind 9 with a number from 2 to 6; other decor may stand on
        // grass away from trees.
        const bool lone = o.kind == 9 && o.number >= 2 && o.number <= 6;
        if (!lone || game.world.map.surface(o.x, o.y) != 5) continue;
        EXPECT_TRUE(beside(o, 3, 12)) << o.x << "," << o.y;
        lone_beside_tree = true;
    }
    // A map covered in trees gives lone trees on grass only next to them.
    auto wooded = synthetic();
    // Trees at columns 1, 4, 7, 10 and rows 0, 3, 6, 9 leave no grass in rows 0 to 10 without a
    // tree beside it. That gives lone trees many places, while row 12 away from (3, 12) can still
    // show a wrong one.
    for (std::int32_t y = 0; y < 12; y += 3)
        for (std::int32_t x = 1; x < 11; x += 3) {
            MapObject t;
            t.x = x;
            t.y = y;
            t.kind = 11;
            wooded.world.map.objects.push_back(t);
        }
    for (const MapObject& o : decor::build(wooded, 3.0f)) {
        const bool lone = o.kind == 9 && o.number >= 2 && o.number <= 6;
        if (!lone || wooded.world.map.surface(o.x, o.y) != 5) continue;
        bool near = false;
        for (const MapObject& t : wooded.world.map.objects) near = near || beside(o, t.x, t.y);
        EXPECT_TRUE(near) << o.x << "," << o.y;
        lone_beside_tree = true;
    }
    // Without this the checks above would also pass if no lone tree were placed at all.
    EXPECT_TRUE(lone_beside_tree);
}

TEST(DecorScatter, NoDensityOrNoMapGivesNothing) {
    const auto game = synthetic();
    EXPECT_TRUE(decor::build(game, 0.0f).empty());
    EXPECT_TRUE(decor::build(game, -1.0f).empty());
    EXPECT_TRUE(decor::build(rules::game::Game{}, 1.0f).empty());
    EXPECT_LT(decor::build(game, 0.5f).size(), decor::build(game, 3.0f).size());
}

TEST(DecorScatter, TheListIsKeptUntilTheDensityOrTheMapChanges) {
    auto& switches = ui::display::map_switches();
    const auto saved = switches;
    switches.decor_on = true;
    switches.decor_density = 1.0f;
    // Emptied first, so a list kept by an earlier test cannot be returned here.
    decor::LIST.slot().reset();
    auto game = synthetic();
    const auto first = decor::list(game);
    ASSERT_TRUE(first);
    EXPECT_EQ(decor::list(game), first);
    switches.decor_density = 2.0f;
    const auto denser = decor::list(game);
    EXPECT_NE(denser, first);
    // The game object and the density stay the same and only the map's single tree goes, so the
    // change has to be noticed from the map's objects.
    game.world.map.objects.pop_back();
    EXPECT_NE(decor::list(game), denser);
    switches.decor_density = 0.0f;
    EXPECT_FALSE(decor::list(game));
    decor::LIST.slot().reset();
    switches = saved;
}

}  // namespace decor_tests
}  // namespace
