// The flow field of the map's water and its breadth-first distances.
#include "rules/map/flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace flow_tests {

using rules::flow::Dir;
using rules::map::MapObject;
using rules::map::TileMap;

// Rows of '.' land and 'w' water ('#': a byte of 16 or more, water too).
TileMap map_of(const std::vector<std::string>& rows, std::vector<MapObject> objects = {}) {
    const auto w = static_cast<std::int32_t>(rows[0].size());
    const auto h = static_cast<std::int32_t>(rows.size());
    std::vector<std::uint8_t> codes;
    for (const std::string& r : rows)
        for (const char c : r) codes.push_back(c == 'w' ? 1 : c == '#' ? 20 : 5);
    TileMap m = TileMap::from_codes(rules::map::Grid::Square, w, h, std::move(codes), {});
    m.objects = std::move(objects);  // kept as given, off-map ones too
    return m;
}

Dir at(const std::vector<Dir>& f, const TileMap& m, std::int32_t x, std::int32_t y) {
    return f[static_cast<std::size_t>(x + y * m.width)];
}

constexpr Dir EAST{1.0f, 0.0f};
constexpr Dir WEST{-1.0f, 0.0f};
constexpr Dir STILL{0.0f, 0.0f};

void expect_near(Dir got, Dir want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-6f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6f) << what;
}

TEST(FlowField, OpenWater) {
    const TileMap dry = map_of({".....", ".....", "....."});
    for (const Dir& d : rules::flow::flow_field(dry)) EXPECT_EQ(d, STILL);

    // A lake: the inner cells are open and still, the shore points out.
    std::vector<std::string> rows(12, std::string(12, '.'));
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x) rows[y][x] = 'w';
    const TileMap lake = map_of(rows);
    const auto f = rules::flow::flow_field(lake);
    expect_near(at(f, lake, 5, 5), STILL, "inner");
    expect_near(at(f, lake, 2, 5), EAST, "west shore");
    expect_near(at(f, lake, 9, 6), WEST, "east shore");
    expect_near(at(f, lake, 5, 2), (Dir{0.0f, 1.0f}), "north shore");
    expect_near(at(f, lake, 2, 2), (Dir{0.70710678f, 0.70710678f}), "corner");

    // An inland river running east into the sea on the map's edge.
    const TileMap river = map_of({".......ww", ".......ww", "..wwwwwww", ".......ww", ".......ww"});
    const auto r = rules::flow::flow_field(river);
    for (int x = 2; x <= 6; ++x)
        expect_near(at(r, river, x, 2), EAST, "river " + std::to_string(x));
    expect_near(at(r, river, 8, 2), STILL, "the sea");

    // Water on the map's edge is open even with land all round inside.
    const TileMap edge = map_of({".....", "ww...", "....."});
    const auto e = rules::flow::flow_field(edge);
    expect_near(at(e, edge, 0, 1), STILL, "edge cell");
    expect_near(at(e, edge, 1, 1), WEST, "into the edge cell");
}

TEST(FlowField, ClosedWater) {
    const std::vector<std::string> rows = {"..........", "..........", "..........",
                                           "..wwwww...", "..........", ".........."};
    struct Case {
        const char* what;
        std::vector<MapObject> objects;
        Dir flow;  // of the four cells away from the origin
        std::int32_t origin;
    };
    const auto object = [](std::int32_t x, std::int32_t y, std::uint8_t kind) {
        MapObject o;
        o.x = x;
        o.y = y;
        o.kind = kind;
        return o;
    };
    const Case cases[] = {
        {"no object: from the west end", {}, EAST, 2},
        {"a kind 3 object by the east end", {object(7, 3, 3)}, WEST, 6},
        {"kinds 0 and 7 are no source", {object(7, 3, 0), object(7, 3, 7)}, EAST, 2},
        {"an object off the map is no source", {object(12, 3, 3), object(-1, 3, 2)}, EAST, 2},
    };
    for (const Case& c : cases) {
        const TileMap m = map_of(rows, c.objects);
        const auto f = rules::flow::flow_field(m);
        for (int x = 2; x <= 6; ++x) {
            const Dir want = x == 8 - c.origin ? STILL : c.flow;
            expect_near(at(f, m, x, 3), want, std::string(c.what) + " at " + std::to_string(x));
        }
    }
    // A lone cell has no water neighbour and stands still; so does a lone
    // cell of a byte above 15.
    for (const char* cell : {"..w..", "..#.."}) {
        const TileMap lone = map_of({".....", cell, "....."});
        expect_near(at(rules::flow::flow_field(lone), lone, 2, 1), STILL, cell);
    }
}

TEST(FlowDistances, BreadthFirst) {
    // 4 x 3, the middle column blocked but for its bottom cell.
    const std::vector<std::uint8_t> passable = {1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1};
    const std::uint32_t sources[] = {0, 0};
    const auto d = rules::flow::distances(4, 3, sources, passable);
    constexpr std::uint32_t U = rules::flow::UNVISITED;
    const std::vector<std::uint32_t> want = {0, U, 4, 4, 1, U, 3, 4, 2, 2, 3, 4};
    EXPECT_EQ(d, want);
    // A blocked source still spreads; a second spread keeps what is set.
    auto again = d;
    const std::uint32_t blocked[] = {1};
    rules::flow::spread(again, 4, 3, blocked, passable);
    EXPECT_EQ(again[1], 0u);
    EXPECT_EQ(again[5], rules::flow::UNVISITED);
    EXPECT_EQ(again[2], 4u);
}

}  // namespace flow_tests
}  // namespace
