// The map's debug overlay: labels that keep clear of each other by shrinking
// to their first line and then dropping out, the passability grid cut at
// the map's edge, the event points and lanterns in the view, and the
// header's lines.
#include "ui/map/view/debug_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/day/event_world.h"
#include "rules/events/engine.h"
#include "rules/game/game.h"
#include "ui/kit/fake_text.h"
#include "ui/map/camera/camera.h"

namespace {

namespace wv = ui::world_view;
using rules::map::Tile;

// Placement is decided label by label: label_fit gets the boxes already placed and returns how
// many of the new label's lines can be drawn without touching them, 0 meaning the label is left
// out.
TEST(DebugLabels, ShrinkToTheFirstLineThenDrop) {
    const paint_test::FakeText face;  // a character is half the size wide
    // The widest line, "#1 event point (3, 4)", has 21 characters, so at size 13 the box is 8 + 21
    // * 6.5 = 144.5 wide and 2 * 15 + 4 = 34 high.
    const std::vector<std::string> two{"#1 event point (3, 4)", "run 2"};
    const std::vector<std::string> one{"B7 Town (5, 5)"};
    // 8 wider than the widest line, 15 a line and 4 more high.
    EXPECT_EQ(wv::label_box(13, two, {100, 100}), (gfx::Rect{100, 100, 8 + 21 * 6.5f, 34}));
    // With no lines only the padding is left, so an empty label still has a box of 8 by 4 rather
    // than a negative or undefined one.
    EXPECT_EQ(wv::label_box(13, {}, {0, 0}), (gfx::Rect{0, 0, 8, 4}));

    std::vector<gfx::Rect> placed{wv::label_box(13, one, {100, 100})};  // y 100 to 119
    EXPECT_EQ(wv::label_fit(13, placed, two, {100, 140}), 2u) << "clear below";
    // Both lines would need y 80 to 114 and run into the placed box; the first line alone is 19
    // high and ends at 99, one short of it.
    EXPECT_EQ(wv::label_fit(13, placed, two, {100, 80}), 1u) << "its first line ends at 99";
    EXPECT_EQ(wv::label_fit(13, placed, two, {100, 81}), 0u) << "touching counts";
    EXPECT_EQ(wv::label_fit(13, placed, two, {100, 100}), 0u) << "the same point";
    // With nothing placed yet the full line count comes back, so the first label of a frame is
    // never shortened.
    EXPECT_EQ(wv::label_fit(13, {}, two, {100, 100}), 2u);
    // The two rectangles share just the corner (10, 10). Edges are inclusive, which is why a label
    // ending exactly where another begins is dropped above; a gap of half a pixel is enough to
    // part them.
    EXPECT_TRUE(wv::boxes_touch({0, 0, 10, 10}, {10, 10, 5, 5}));
    EXPECT_FALSE(wv::boxes_touch({0, 0, 10, 10}, {10.5f, 0, 5, 5}));
}

// Builds a square-grid map where each land tile costs 1 and each water tile 0, which means
// blocked, with the hero on the centre of (2, 3). Tests then change single tiles.
rules::game::Game costed_game(std::int32_t w, std::int32_t h) {
    rules::game::Game g;
    g.world.map = rules::map::TileMap::from_codes(
        rules::map::Grid::Square, w, h,
        std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 5), {});
    // Costs are stored row by row, tile (x, y) at y * w + x. Assigning them here keeps the
    // expected colours independent of what the tile code would cost.
    g.world.map.costs.assign(static_cast<std::size_t>(w * h), 1);
    g.world.map.water_costs.assign(static_cast<std::size_t>(w * h), 0);
    g.pos = g.world.map.center(2, 3);
    return g;
}

// Each tile's colour comes from its movement cost: red when it is 0, otherwise a tint whose alpha
// grows with the cost. Being aboard switches from the land costs to the water costs.
TEST(DebugGrid, TheVisibleTilesWithinTheMap) {
    rules::game::Game game = costed_game(10, 6);
    game.world.map.costs[5 * 10 + 9] = 0;  // (9, 5) blocked
    game.world.map.costs[4 * 10 + 6] = 3;  // (6, 4) slow
    // The one sea tile that can be entered is (5, 3), the first tile of the expected grid; all
    // other water costs stay 0.
    game.world.map.water_costs[3 * 10 + 5] = 2;
    wv::Camera camera;
    camera.size = {640, 400};
    camera.area = {0, 0, 640, 400};
    // 200 / 32 is 6.25 columns and 100 / 22 about 4.5 rows, so the grid begins one tile before the
    // one under the view's corner, at (5, 3), and no tile cut by the edge is missed.
    camera.scroll = {200, 100};
    camera.origin = {0, 0};
    camera.tile_px = 32.0f;
    camera.square = true;
    // Columns from 5, rows from 3; the view reaches past the last column and
    // row, the grid stops there.
    const std::vector<wv::GridTile> grid = wv::debug_grid(game, camera);
    ASSERT_EQ(grid.size(), 5u * 3u);
    const auto at = [&](Tile t) {
        // The grid is row by row from (5, 3) and five wide, so (6, 4) is element 1 * 5 + 1 = 6.
        // The lambda holds only for this camera, and a tile outside the window would read past the
        // vector.
        return grid[static_cast<std::size_t>((t.y - 3) * 5 + (t.x - 5))];
    };
    const wv::GridTile first = at({5, 3});
    const auto [cx, cy] = game.world.map.center(5, 3);
    // The rectangle is centred on the tile: half a tile, 16, to the left and half a row, 11, up. A
    // square row is 0.6875 * 32 = 22 pixels high.
    EXPECT_EQ(first.rect, (gfx::Rect{cx * 32 - 200 - 16, cy * 32 - 100 - 11, 32, 22}));
    EXPECT_EQ(first.colour, (gfx::Color{0.1f, 0.9f, 0.2f, 0.06f}));
    // Cost 3 doubles the alpha of cost 1, from 0.06 to 0.12; the sea tile of cost 2 below lies
    // between them at 0.09.
    EXPECT_EQ(at({6, 4}).colour, (gfx::Color{0.1f, 0.9f, 0.2f, 0.12f}));
    EXPECT_EQ(at({9, 5}).colour, (gfx::Color{0.9f, 0.1f, 0.1f, 0.14f}));
    // Aboard, the sea's costs.
    game.ship = rules::ships::Ship{{2, 3}, true};
    const std::vector<wv::GridTile> sea = wv::debug_grid(game, camera);
    ASSERT_EQ(sea.size(), grid.size());
    EXPECT_EQ(sea[0].colour, (gfx::Color{0.2f, 0.5f, 1.0f, 0.09f}));
    // Tile (6, 3) costs 1 on land but 0 on water, so it turns red once the hero is aboard.
    EXPECT_EQ(sea[1].colour, (gfx::Color{0.9f, 0.1f, 0.1f, 0.14f}));
    // A view left of and above the map starts at its first tile.
    camera.scroll = {-500, -300};
    const std::vector<wv::GridTile> corner = wv::debug_grid(game, camera);
    ASSERT_FALSE(corner.empty());
    // Column 0 is clamped rather than counted from the negative scroll; its left edge is at 0 * 32
    // + 500 - 16 = 484.
    EXPECT_EQ(corner.front().rect.x, game.world.map.center(0, 0).first * 32 + 500 - 16);
}

TEST(DebugPoints, LanternsAndEventPointsInTheView) {
    rules::game::Game game = costed_game(20, 12);
    // The third field tells the kinds apart: 0 is an event point, anything above it a lantern of
    // that radius. The last field says whether the lantern is lit.
    game.world.points = {
        {0, 0, 0, 1, false}, {8, 6, 2, 2, true}, {9, 7, 0, 3, false}, {10, 6, 1, 4, false}};
    wv::Camera camera;
    camera.size = {640, 400};
    camera.area = {0, 0, 640, 400};
    camera.scroll = {200, 100};
    camera.tile_px = 32.0f;
    const std::vector<wv::PointMark> marks = wv::debug_points(game, camera);
    ASSERT_EQ(marks.size(), 3u) << "the first lies left of the view";
    // The skipped first point still counts: labels carry the position in world.points plus one, so
    // the first mark shown is #2.
    EXPECT_EQ(marks[0].lines, (std::vector<std::string>{"#2 lantern r2, lit (8, 6)"}));
    EXPECT_EQ(marks[0].colour, wv::LANTERN_MARK);
    // The ring reaches half a tile beyond the radius, to the outer edge of the last tile lit: (2 +
    // 0.5) * 32 = 80 pixels. Event points have none.
    EXPECT_EQ(marks[0].ring, 2.5f * 32.0f);
    const auto [cx, cy] = game.world.map.center(8, 6);
    EXPECT_EQ(marks[0].centre, (gfx::Vec2{cx * 32 - 200, cy * 32 - 100}));
    EXPECT_EQ(marks[1].lines, (std::vector<std::string>{"#3 event point (9, 7)"}));
    EXPECT_EQ(marks[1].colour, wv::EVENT_POINT_MARK);
    EXPECT_FALSE(marks[1].ring);
    EXPECT_EQ(marks[2].lines, (std::vector<std::string>{"#4 lantern r1 (10, 6)"}));
}

// Point 2 holds events 3 and 1, building 1 event 2.
rules::events::EventEngine engine_of_three() {
    std::vector<ka::kam::Event> events(3);
    // The leading spaces and the "%s" must not reach the overlay; the label shows this title as
    // «The well».
    events[0].title = "  The well %s";
    events[1].title = "Tolls";
    events[2].title = "Ambush";
    namespace ev = rules::events;
    // Event numbers start at 1, so 3 is events[2], "Ambush". The order within a place matters, as
    // the overlay lists its events in that order and not sorted.
    const std::vector<std::pair<ev::Place, std::vector<std::uint16_t>>> places{
        {ev::Point{2}, {3, 1}}, {ev::Building{1}, {2}}};
    ev::EventEngine engine = ev::EventEngine::from_parts(std::move(events), places, 0, 0);
    // Run counts are indexed from 0, so this is event 1, whose line then ends in "×2". Events that
    // have not run get no count.
    engine.saved.state[0].times = 2;
    return engine;
}

TEST(DebugPoints, TheEnginesLinesFollowEachLabel) {
    rules::game::Game game = costed_game(20, 12);
    game.world.points = {{1, 1, 0, 9, false}, {3, 2, 0, 9, false}};
    game.script = rules::game::Boxed<rules::events::EventEngine>{engine_of_three()};
    wv::Camera camera;
    camera.size = {640, 400};
    camera.area = {0, 0, 640, 400};
    camera.tile_px = 32.0f;
    const std::vector<wv::PointMark> marks = wv::debug_points(game, camera);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].lines, (std::vector<std::string>{"#1 event point (1, 1)"}))
        << "numbered by position, not by the point's kind";
    EXPECT_EQ(marks[1].lines,
              (std::vector<std::string>{"#2 event point (3, 2)", "E3 \u00abAmbush\u00bb",
                                        "E1 \u00abThe well\u00bb \u00d72"}));
    // The number is the index plus one, held at 255: 253 gives 254, while 254 and 900 both give
    // 255. Points past that limit therefore share one number.
    EXPECT_EQ(rules::game::point_number(253), 254);
    EXPECT_EQ(rules::game::point_number(254), 255);
    EXPECT_EQ(rules::game::point_number(900), 255);
}

// Places are marked like points, with two differences: a place without a building number is
// skipped, and one outside the view keeps its lines but has no centre.
TEST(DebugPlaces, LocationsWithTheirNumberAndEvents) {
    rules::game::Game game = costed_game(20, 12);
    game.script = rules::game::Boxed<rules::events::EventEngine>{engine_of_three()};
    rules::world::Location town;
    town.id = 1;
    // The padding is there to be trimmed: the label reads "B1 Ostrog (4, 3)".
    town.name = " Ostrog  ";
    town.tile = {4, 3};
    // Copies of the town share its tile unless changed, so `bare` lies inside the view and is left
    // out for its id of 0 alone.
    rules::world::Location far = town;
    far.id = 2;
    far.name = "Mill";
    far.tile = {19, 11};
    rules::world::Location bare = town;
    bare.id = 0;  // a place of no building number
    game.world.locations = {bare, town, far};
    wv::Camera camera;
    // At 32 pixels a tile the view is 10 columns by about 9 rows: (4, 3) lies inside it and (19,
    // 11) outside.
    camera.size = {320, 200};
    camera.area = {0, 0, 320, 200};
    camera.tile_px = 32.0f;
    const std::vector<wv::PlaceMark> places = wv::debug_places(game, camera);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].location, 1u);
    EXPECT_EQ(places[0].lines,
              (std::vector<std::string>{"B1 Ostrog (4, 3)", "E2 \u00abTolls\u00bb"}));
    const auto [cx, cy] = game.world.map.center(4, 3);
    // The centre is optional, so it has to be asserted before the next check dereferences it.
    ASSERT_TRUE(places[0].centre);
    EXPECT_EQ(*places[0].centre, (gfx::Vec2{cx * 32, cy * 32}));
    // Outside the view: no box, but its lines stay for the pointer's box.
    EXPECT_FALSE(places[1].centre);
    EXPECT_EQ(places[1].lines, (std::vector<std::string>{"B2 Mill (19, 11)"}));
    camera.square = false;
    // The label starts 1.25 tiles left of the centre, 100 - 40 = 60, and one row height above it.
    // That height depends on the grid: about 27.7 pixels for hex rows, 22 for square ones.
    EXPECT_EQ(wv::place_label_at(camera, {100, 100}), (gfx::Vec2{60, 100 - 32 * 0.8660254f}));
    camera.square = true;
    EXPECT_EQ(wv::place_label_at(camera, {100, 100}), (gfx::Vec2{60, 100 - 32 * 0.6875f}));

    // The pointer's box: a point's lines, a covering location's in their place.
    game.world.points = {{4, 3, 0, 9, false}, {6, 6, 0, 9, false}};
    // Tile (4, 3) now has both a point and a covering location, while (6, 6) has a point only, so
    // the box's order of preference shows.
    game.world.covering[Tile{4, 3}] = 1;
    const std::vector<wv::PointMark> marks = wv::debug_points(game, camera);
    // Without a pointer tile, or over a tile with neither point nor location, there is no box at
    // all rather than an empty one.
    EXPECT_FALSE(wv::pointer_box(game, marks, places, std::nullopt));
    EXPECT_FALSE(wv::pointer_box(game, marks, places, Tile{5, 5}));
    const auto on_point = wv::pointer_box(game, marks, places, Tile{6, 6});
    ASSERT_TRUE(on_point);
    EXPECT_EQ(on_point->lines, marks[1].lines);
    EXPECT_EQ(on_point->colour, wv::EVENT_POINT_MARK);
    const auto on_town = wv::pointer_box(game, marks, places, Tile{4, 3});
    ASSERT_TRUE(on_town);
    EXPECT_EQ(on_town->lines, places[0].lines);
    EXPECT_EQ(on_town->colour, wv::PLACE_MARK);

    // Without the engine (the demo) only the first lines.
    game.script.reset();
    // The label's first line is built from the location itself; the event lines need the engine
    // and vanish with it.
    EXPECT_EQ(wv::debug_places(game, camera)[0].lines,
              (std::vector<std::string>{"B1 Ostrog (4, 3)"}));
}

TEST(DebugHeader, TheHeroWithTheClockAndThePointer) {
    const rules::game::Game game = costed_game(10, 6);
    // The clock's own label is reused, so the test does not depend on the time a new game starts
    // at.
    const std::string hero = "Hero at (2, 3), " + game.clock.label();
    EXPECT_EQ(wv::debug_header(game, std::nullopt), (std::vector<std::string>{"Debug (F3)", hero}));
    // The pointer's line is added last and only when a tile is under it; the first two lines keep
    // their places.
    EXPECT_EQ(wv::debug_header(game, Tile{7, 1}),
              (std::vector<std::string>{"Debug (F3)", hero, "Pointer at (7, 1)"}));
}

}  // namespace
