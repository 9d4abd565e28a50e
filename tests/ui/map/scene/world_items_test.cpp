// The painter's list: the visible range, the keys and their ties, the
// object memo, the explored tests and the keys that notice a new map.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rules/game/game.h"
#include "ui/map/scene/decor.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/world_items.h"

namespace {
namespace world_items_tests {

using namespace scene_test;
using rules::map::Tile;

// The object memo, the step log and the explored slot are global, so they are emptied before and
// after each test. A memo left full could answer with another test's objects, and a log left on
// would go on recording. IDLE is not among them: the test that uses it clears it itself.
class WorldItems : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        wv::OBJ_MEMO.slot().borrow()->reset();
        wv::STEP_LOG.slot() = {};
        wv::LOC_EXPLORED.slot() = {};
    }
};

TEST_F(WorldItems, VisibleRangeAndMargins) {
    wv::Camera c = flat(640, 480, {0, 0}, false);
    const wv::ViewRange r = wv::view_range(c, 100, 100);
    EXPECT_EQ(r.c0, 0);
    EXPECT_EQ(r.c1, 22);
    EXPECT_EQ(r.r0, 0);
    EXPECT_EQ(r.r1, 19);
    // The margins are uneven: 8 columns on both sides (0 - 8 = -8, 22 + 8 = 30) but 1 row above
    // and 10 below (0 - 1 = -1, 19 + 10 = 29), which leaves room for pictures that reach up into
    // the view from under it. They are not clamped to the map, so code that walks them must check
    // the bounds.
    EXPECT_EQ(r.col0(), -8);
    EXPECT_EQ(r.col1(), 30);
    EXPECT_EQ(r.row0(), -1);
    EXPECT_EQ(r.row1(), 29);

    struct Case {
        float yaw;
        std::int32_t dx, dy;
    };
    // The sign of the yaw does not matter. A turn of 0.005 still has the flat margins 8 and 1,
    // while at 0.02 both are 10.
    for (const Case k : {Case{0.02f, 10, 10}, Case{-0.02f, 10, 10}, Case{0.005f, 8, 1}}) {
        c.tilt = ui::view25::TiltCamera{};
        c.tilt->yaw = k.yaw;
        const wv::ViewRange t = wv::view_range(c, 100, 100);
        EXPECT_EQ(t.dx, k.dx) << k.yaw;
        EXPECT_EQ(t.dy, k.dy) << k.yaw;
    }
    // A camera that is not a number gives a clamped range, not a fault.
    const wv::ViewRange nan = wv::view_range(flat(NAN, INFINITY, {NAN, -INFINITY}), 100, 100);
    EXPECT_GE(nan.c0, 0);
    EXPECT_LE(nan.c1, 100);
    EXPECT_LE(nan.r1, 100);
}

// The key packs row, column and rank, with 64 added to each coordinate so that cells a little off
// the map stay positive: (row + 64) * 2^19 + (column + 64) * 8 + rank. For (10, 20) at rank 0 that
// is 84 * 524288 + 74 * 8 = 44040784. The rank has three bits, so one above 7 would run into the
// column.
TEST_F(WorldItems, CellKeysOrderRowsThenColumnsThenRank) {
    EXPECT_EQ(wv::cell_key({10, 20}, wv::RANK_LOW_OBJECT), 44040784);
    EXPECT_EQ(wv::cell_key({10, 20}, wv::RANK_HIGH_OBJECT), 44040785);
    EXPECT_EQ(wv::cell_key({10, 20}, wv::RANK_LOCATION), 44040786);
    EXPECT_EQ(wv::cell_key({10, 20}, wv::RANK_FIGURE), 44040788);
    EXPECT_EQ(wv::cell_key({-64, -64}, 0), 0);
    const std::int64_t army = wv::cell_key({10, 20}, wv::RANK_FIGURE);
    EXPECT_GT(army, wv::cell_key({30, 19}, wv::RANK_HIGH_OBJECT));
    EXPECT_LT(army, wv::cell_key({0, 21}, wv::RANK_LOW_OBJECT));
    // A bridge comes before everything, also a turned view's smallest keys.
    wv::Camera c = flat(640, 480);
    c.tilt = ui::view25::TiltCamera{};
    c.tilt->yaw = 45.0f;
    const std::int64_t far_ahead = wv::turned_key(c, {1e6f, 1e6f}, 0);
    EXPECT_LT(wv::bridge_key({200, 300}), far_ahead);
    EXPECT_LT(wv::bridge_key({200, 300}), wv::cell_key({-64, -64}, 0));
}

// In these cases both coordinates step back by the width less one: 3 by 2 at (12, 8) gives 12 - 2
// = 10 and 8 - 2 = 6, not row 7. A width of 0 leaves the anchor as it is.
TEST_F(WorldItems, OrderingCellIsTheFootprintsNorthWestCorner) {
    struct Case {
        Tile anchor;
        std::int32_t w, h;
        Tile want;
    };
    for (const Case k : {Case{{12, 8}, 3, 2, {10, 6}}, Case{{12, 8}, 2, 2, {11, 7}},
                         Case{{12, 8}, 1, 1, {12, 8}}, Case{{12, 8}, 0, 3, {12, 8}}}) {
        EXPECT_EQ(wv::ordering_cell(k.anchor, k.w, k.h), k.want) << k.w << "x" << k.h;
    }
}

TEST_F(WorldItems, TurnedKeysStepBy64thsAndTieByRank) {
    wv::Camera c = flat(640, 480);
    c.tilt = ui::view25::TiltCamera{};
    c.tilt->yaw = 30.0f;
    const gfx::Vec2 f{320.0f, 240.0f};
    // Within one 1/64 step the rank decides: the spell's halves round the army.
    const gfx::Vec2 near{f.x + 0.001f, f.y};
    EXPECT_LT(wv::turned_key(c, f, wv::RANK_SPELL_BEHIND),
              wv::turned_key(c, near, wv::RANK_FIGURE));
    EXPECT_LT(wv::turned_key(c, near, wv::RANK_FIGURE), wv::turned_key(c, f, wv::RANK_SPELL_FRONT));
    // Further along the view (up the screen at yaw 0) is drawn first.
    c.tilt->yaw = 0.0f;
    // With 32 pixels to a cell one step is 0.5, so a point 0.51 lower is a full step later. The
    // step outweighs the rank: rank 5 at step 0 still sorts before rank 0 at step 1.
    EXPECT_LT(wv::turned_key(c, {0, 0}, 5), wv::turned_key(c, {0, 32.0f / 64.0f + 0.01f}, 0));
    // Not a number is step 0; an endless depth saturates instead of overflowing.
    EXPECT_EQ(wv::turned_key(c, {NAN, NAN}, 3), 3);
    EXPECT_EQ(wv::turned_key(c, {0, INFINITY}, 0), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(wv::turned_key(c, {0, -INFINITY}, 0), std::numeric_limits<std::int64_t>::min());
}

TEST_F(WorldItems, MassifsOfAnyNumberAreListedWhereExplored) {
    // A mountain (class 5) of number 5 would have a block side of 0.
    auto game = game_of(20, 20, {object(6, 6, 5, 5), object(12, 6, 5, 30), object(6, 12, 9)});
    game.fog.mark(6, 6);
    game.fog.mark(10, 4);  // two cells from (12, 6)'s block corner (10, 4)
    const Listed l = list_of(game, flat(640, 480));
    std::vector<std::uint32_t> objects;
    for (const auto& [key, d] : l.items) {
        if (const auto* o = std::get_if<wv::item::Object>(&d)) objects.push_back(o->index);
    }
    const auto& map = game.world.map;
    ASSERT_EQ(objects.size(), 2u);
    // An object item holds an index into map.objects, whose order need not be the one passed to
    // game_of(), so the entries are told apart by their number.
    EXPECT_EQ(map.objects[objects[0]].number, 5);
    EXPECT_EQ(map.objects[objects[1]].number, 30);
    // The side says how far back from the anchor explored ground counts: 3 for the mountain of
    // number 30, so (12, 6) reaches (10, 4). The minimum of 1 keeps number 5 from having no cell
    // to look at, and class 9 stays at 1 even with number 30.
    EXPECT_EQ(wv::explored_side(object(0, 0, 5, 5)), 1);
    EXPECT_EQ(wv::explored_side(object(0, 0, 5, 30)), 3);
    EXPECT_EQ(wv::explored_side(object(0, 0, 9, 30)), 1);
}

TEST_F(WorldItems, FiguresOfOneCellKeepTheirOrderAndTheHeroIsAlwaysListed) {
    auto game = game_of(20, 20);
    const auto& map = game.world.map;
    rules::world::Army army;
    army.uid = 7;
    army.pos = map.center(4, 4);
    game.world.armies.push_back(army);
    army.uid = 8;
    army.pos = map.center(9, 9);  // unexplored
    game.world.armies.push_back(army);
    game.ship = rules::ships::Ship{{4, 4}, false};
    game.pos = map.center(4, 4);
    game.fog.mark(4, 4);
    Listed l = list_of(game, flat(640, 480));
    ASSERT_EQ(l.items.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<wv::item::Army>(l.items[0].second));
    EXPECT_EQ(std::get<wv::item::Army>(l.items[0].second).index, 0u);
    EXPECT_TRUE(std::holds_alternative<wv::item::Ship>(l.items[1].second));
    EXPECT_TRUE(std::holds_alternative<wv::item::Hero>(l.items[2].second));
    // Army, ship and hero share one key here, so their order is the one they were listed in. A
    // sort that does not keep equal keys in place could shuffle them.
    EXPECT_EQ(l.items[0].first, l.items[2].first);
    // On an unexplored cell the hero is still there; the army is not.
    game.pos = map.center(15, 15);
    // Army 7 goes, which leaves army 8 on its unexplored cell; the ship stays listed through the
    // mark at (4, 4).
    game.world.armies.erase(game.world.armies.begin());
    l = list_of(game, flat(640, 480));
    ASSERT_EQ(l.items.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<wv::item::Ship>(l.items[0].second));
    EXPECT_TRUE(std::holds_alternative<wv::item::Hero>(l.items[1].second));
}

TEST_F(WorldItems, BridgesComeFirstAndLocationsNeedAnExploredFootprint) {
    auto game = game_of(20, 20, {object(2, 2, 9)});
    explore_all(game);
    rules::world::Location bridge;
    bridge.kind = rules::world::LocationKind::StoneBridge;
    bridge.anchor = {10, 10};
    rules::world::Location town;
    town.kind = rules::world::LocationKind::Town;
    town.anchor = {5, 1};
    town.size = {3, 2};
    game.world.locations = {town, bridge};
    const Listed l = list_of(game, flat(640, 480));
    ASSERT_GE(l.items.size(), 4u);
    // The bridge is second among the locations and lies down at row 10, yet it leads the list, so
    // whatever shares its place is painted over it.
    EXPECT_EQ(std::get<wv::item::Building>(l.items[0].second).index, 1u);
    EXPECT_EQ(l.items[0].first, wv::bridge_key({10, 10}));
    // The town orders by (3, -1): before the tree at row 2.
    EXPECT_EQ(std::get<wv::item::Building>(l.items[1].second).index, 0u);
    EXPECT_EQ(l.items[1].first, wv::cell_key({3, -1}, wv::RANK_LOCATION));

    auto dark = game_of(20, 20);
    dark.world.locations = {town};
    dark.fog.mark(5, 4);  // three rows below the anchor: too far
    EXPECT_EQ(list_of(dark, flat(640, 480)).items.size(), 1u);  // the hero alone
    dark.fog.mark(5, 3);
    // Row 3 is two below the anchor and near enough. The new generation goes with the new mark
    // because cached answers are tied to it; under the old one the town could stay hidden.
    dark.fog.generation = rules::fog::FogGeneration::fresh();
    EXPECT_EQ(list_of(dark, flat(640, 480)).items.size(), 2u);
}

TEST_F(WorldItems, AStillFlatViewReusesTheMemo) {
    auto game = game_of(30, 30, {object(3, 3, 5, 20), object(5, 5, 2, 20), object(8, 4, 10)});
    explore_all(game);
    wv::STEP_LOG.slot().on = true;
    const wv::Camera cam = flat(640, 480);
    const Listed first = list_of(game, cam);
    const Listed second = list_of(game, cam);
    EXPECT_FALSE(first.hit);
    EXPECT_TRUE(second.hit);
    const auto& steps = wv::STEP_LOG.slot().steps;
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "items.object_query"), 1);
    EXPECT_EQ(first.items, second.items);
    EXPECT_EQ(first.hills, (std::vector<std::uint32_t>{2}));  // (5, 5) after (8, 4)
    EXPECT_EQ(second.hills, first.hills);
    // A scroll, a changed fog or a tilted view ask again.
    list_of(game, flat(640, 480, {1, 0}));
    game.fog.generation = rules::fog::FogGeneration::fresh();
    list_of(game, flat(640, 480, {1, 0}));
    wv::Camera tilted = cam;
    tilted.tilt = ui::view25::TiltCamera{};
    list_of(game, tilted);
    list_of(game, tilted);
    // One query for the first two lists, one for the scroll, one for the fog and two for the
    // tilted view, which asks again even when nothing has changed: 1 + 1 + 1 + 2 = 5.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "items.object_query"), 5);
}

TEST_F(WorldItems, ANewMapOfTheSameSizeMissesEveryKey) {
    const auto a = game_of(40, 30, {object(3, 3, 9)});
    auto b = game_of(40, 30, {object(3, 3, 9)});
    b.fog = a.fog;  // even the same fog
    const wv::Camera cam = flat(640, 480);
    const wv::ViewRange range = wv::view_range(cam, 40, 30);
    EXPECT_NE(wv::view_key(a, cam, range), wv::view_key(b, cam, range));
    // Comparing a with itself shows that the keys above differ because of the map, and not because
    // each call makes a new one.
    EXPECT_EQ(wv::view_key(a, cam, range), wv::view_key(a, cam, range));
    EXPECT_NE(wv::shadow_map_keys(a, cam).map, wv::shadow_map_keys(b, cam).map);
    EXPECT_NE(wv::decor::key_of(a, 1.0f), wv::decor::key_of(b, 1.0f));
    const wv::FrameCtx ctx{};
    std::vector<std::uint64_t> ka, kb;
    wv::static_draw_key(a, nullptr, cam, range, ctx, std::nullopt, ka);
    wv::static_draw_key(b, nullptr, cam, range, ctx, std::nullopt, kb);
    EXPECT_NE(ka, kb);
    // Two showings, one of them ended, never share a hash with two others.
    const auto s1 = std::make_shared<const wv::Showing>();
    const auto s2 = std::make_shared<const wv::Showing>();
    const std::vector<std::shared_ptr<const wv::Showing>> one{s1}, two{s2};
    EXPECT_NE(wv::reveal_hash({one, 0.0}), wv::reveal_hash({two, 0.0}));
}

TEST_F(WorldItems, NearestFootprintTileTiesOnTheSmallerRow) {
    using rules::map::Grid;
    // (3, 4) stands last, so a search that kept the first of equals would return (3, 5). The row
    // decides first, then the column puts (3, 4) before (4, 4).
    const std::vector<Tile> tiles{{3, 5}, {4, 4}, {5, 4}, {3, 4}};
    // (3.5, 4.5 x 0.6875) is as near to (3, 4) and (4, 4) as to (3, 5) and (4, 5).
    const auto [cx, cy] = Grid::center(Grid::Square, 3, 4);
    const auto [dx, dy] = Grid::center(Grid::Square, 4, 5);
    const gfx::Vec2 mid{(cx + dx) / 2.0f, (cy + dy) / 2.0f};
    EXPECT_EQ(wv::nearest_footprint_tile(tiles, Grid::Square, mid), (Tile{3, 4}));
    EXPECT_EQ(wv::nearest_footprint_tile(tiles, Grid::Square, {5.0f, cy}), (Tile{5, 4}));
    EXPECT_FALSE(wv::nearest_footprint_tile({}, Grid::Square, mid));
}

TEST_F(WorldItems, GroundMatrixLaysFlatPixelsOnTheGround) {
    // Pixels are divided by 32 and moved by 64 / 32 = 2 and 96 / 32 = 3. The flat y becomes the
    // ground's z, and the height comes out as 0 whatever z went in, here 5.
    const gfx::Mat4 m = wv::ground_matrix(32.0f, {64.0f, 96.0f});
    const gfx::Vec4 origin = gfx::mul(m, gfx::Vec4{0, 0, 5, 1});
    EXPECT_EQ(origin, (gfx::Vec4{2.0f, 0.0f, 3.0f, 1.0f}));
    const gfx::Vec4 p = gfx::mul(m, gfx::Vec4{32, 64, 0, 1});
    EXPECT_EQ(p, (gfx::Vec4{3.0f, 0.0f, 5.0f, 1.0f}));
}

TEST_F(WorldItems, IdleSpellsRestartOnlyOnAMarkerChange) {
    auto game = game_of(10, 10);
    rules::world::Army army;
    army.uid = 3;
    game.world.armies.push_back(army);
    wv::IDLE.slot().clear();
    wv::idle_bookkeeping(game, 1000);
    wv::idle_bookkeeping(game, 2000);
    EXPECT_EQ(wv::IDLE.slot().at(3).start, 1000);
    // The start belongs to the army's uid and moves only when idle_redraws differs from the value
    // last seen: the call at 2000 left it at 1000, this change restarts it at 3000, and 4000
    // leaves that alone.
    game.world.armies[0].idle_redraws = 1;
    wv::idle_bookkeeping(game, 3000);
    wv::idle_bookkeeping(game, 4000);
    EXPECT_EQ(wv::IDLE.slot().at(3).start, 3000);
    game.world.armies.clear();
    wv::idle_bookkeeping(game, 5000);
    EXPECT_EQ(wv::IDLE.slot().size(), 1u);  // a gone army's entry stays
    wv::IDLE.slot().clear();
}

}  // namespace world_items_tests
}  // namespace
