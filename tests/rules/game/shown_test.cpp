/*
 * Checks what the player is shown while a step is drawn: where walking armies appear, their
 * frames, headings, and who is hidden. The game position is already the new one while since_step
 * runs from 0 to 0.15, and the functions place movers between old and new cells. The last two
 * tests cover unshown cells and occupied locations, which do not depend on the step.
 */
#include "rules/game/shown.h"

#include <gtest/gtest.h>

#include <vector>

namespace rules::game {
namespace {

using map::Grid;
using map::Tile;
using world::LocationKind;

constexpr std::int32_t W = 12;
constexpr std::int32_t H = 8;

Point centre(Grid grid, Tile t) {
    return Grid::center(grid, t.x, t.y);
}

Game plain_game(Grid grid = Grid::Square) {
    Game g;
    g.world = world::World::empty(
        "test", map::TileMap::from_codes(grid, W, H, std::vector<std::uint8_t>(W * H, 5), {}), 0);
    g.fog.width = W;
    g.fog.height = H;
    g.fog.bits.assign(2, 0);
    g.fog.enabled = false;
    g.pos = centre(grid, {0, 0});
    return g;
}

// A town covering (5, 3) and (6, 3), a bridge on (9, 3).
void add_places(Game& g) {
    world::Location town;
    town.kind = LocationKind::Town;
    town.anchor = {6, 3};
    // From the anchor at (6, 3) a width of 2 reaches left to column 5, so (4, 3) stays open ground
    // for the tests that walk in and out.
    town.size = {2, 0};
    world::Location bridge;
    bridge.kind = LocationKind::StoneBridge;
    bridge.anchor = {9, 3};
    g.world.locations = {town, bridge};
    g.world.place_buildings();
}

// An army that walked along the cells, one move per step of `minutes`.
world::Army walker(Grid grid, const std::vector<Tile>& cells, std::vector<float> minutes,
                   float banked) {
    world::Army a;
    for (const Tile t : cells) a.walk.points.push_back(centre(grid, t));
    a.walk.minutes = std::move(minutes);
    a.walk.banked = banked;
    // The position has to equal the last point, or the walk is not drawn. cells must not be empty,
    // since back() needs an element.
    a.pos = a.walk.points.back();
    return a;
}

// The drawn share of the step, since_step / 0.15, is applied to the banked minutes. At 0.0375 that
// is a quarter of 20, or 5 minutes, half of the first 10-minute move, so x is 1.5. A move longer
// than the bank is held to one whole step, so it is half done at 0.075.
TEST(ArmyWalk, DrawnAlongItsMoves) {
    struct Case {
        const char* what;
        float since_step;
        std::vector<float> minutes;
        float banked;
        Point expected;
    };
    // Square rows: cells (1, 0), (2, 0), (3, 0) are points 1, 2, 3 on x.
    const Case cases[] = {
        {"step begun", 0.0f, {10, 10}, 20, {1.0f, 0.0f}},
        {"half way: end of the first move", 0.075f, {10, 10}, 20, {2.0f, 0.0f}},
        {"a quarter: half the first move", 0.0375f, {10, 10}, 20, {1.5f, 0.0f}},
        {"step drawn", 0.15f, {10, 10}, 20, {3.0f, 0.0f}},
        {"past the step", 5.0f, {10, 10}, 20, {3.0f, 0.0f}},
        {"a move of the whole allowance takes the whole step", 0.075f, {20, 10}, 20, {1.5f, 0.0f}},
        {"banked 0 counts as 0.001", 0.075f, {0.5f, 0.5f}, 0, {1.5f, 0.0f}},
    };
    for (const auto& c : cases) {
        Game g = plain_game();
        g.since_step = c.since_step;
        const world::Army a = walker(Grid::Square, {{1, 0}, {2, 0}, {3, 0}}, c.minutes, c.banked);
        const Point p = army_display_pos(g, a);
        EXPECT_NEAR(p.first, c.expected.first, 1e-4) << c.what;
        EXPECT_EQ(p.second, c.expected.second) << c.what;
    }
}

// A walk is used only if it ends at the army's position and has one more point than minutes, with
// at least one move. Otherwise the army is drawn where it stands.
TEST(ArmyWalk, UnusableWalksDrawAtThePosition) {
    Game g = plain_game();
    world::Army a = walker(Grid::Square, {{1, 0}, {2, 0}}, {10}, 10);
    const Point at = a.pos;
    a.pos = {7.0f, 0.0f};  // moved by other means
    EXPECT_EQ(army_display_pos(g, a), (Point{7.0f, 0.0f}));
    a.pos = at;
    a.walk.minutes = {10, 10};  // one move too many
    EXPECT_EQ(army_display_pos(g, a), at);
    a.walk.minutes.clear();
    a.walk.points = {at};
    EXPECT_EQ(army_display_pos(g, a), at);
}

TEST(ArmyWalk, FrameCyclesWithTheShownClock) {
    struct Case {
        double clock;
        float stretch;
        float since_step;
        std::optional<std::uint64_t> frame;
    };
    // The frame is 3 plus the number of full ten-minute spans modulo 4. At clock 40 with a stretch
    // of 30, a step half drawn leaves 15 minutes undrawn, so the shown time is 25 and the frame 5.
    // Below zero, -1 wraps to 3 and gives frame 6.
    const Case cases[] = {
        {0, 0, 0.15f, 3},    {10, 0, 0.15f, 4}, {29.9, 0, 0.15f, 5}, {35, 0, 0.15f, 6},
        {40, 0, 0.15f, 3},   {40, 30, 0.0f, 4},  // 30 minutes of the step still undrawn
        {40, 30, 0.075f, 5}, {-5, 0, 0.15f, 6},  // floor(-0.5) is -1
    };
    for (const auto& c : cases) {
        Game g = plain_game();
        g.clock.minutes = c.clock;
        g.stretch_minutes = c.stretch;
        g.since_step = c.since_step;
        world::Army a;
        a.path = {{1, 1}};
        EXPECT_EQ(army_walk_frame(g, a), c.frame) << c.clock << " " << c.since_step;
    }
    Game g = plain_game();
    EXPECT_EQ(army_walk_frame(g, world::Army{}), std::nullopt) << "a standing army";
}

TEST(Hidden, InsideBuildingsAndWhileWalkingBetweenCells) {
    struct Case {
        const char* what;
        std::vector<Tile> walk;  // the last cell is where the army stands
        float since_step;
        bool hidden;
    };
    // While a step is drawn, the mover is hidden only if both its old and its new cell lie in a
    // building; once it is drawn only the new cell counts. A bridge does not hide.
    const Case cases[] = {
        {"standing in a town", {{5, 3}}, 0.15f, true},
        {"standing on a bridge", {{9, 3}}, 0.15f, false},
        {"standing on open ground", {{2, 2}}, 0.15f, false},
        {"walking in from open ground", {{4, 3}, {5, 3}}, 0.05f, false},
        {"walked in, step drawn", {{4, 3}, {5, 3}}, 0.15f, true},
        {"walking out of the town", {{5, 3}, {4, 3}}, 0.05f, false},
        {"walking from one town cell to another", {{6, 3}, {5, 3}}, 0.05f, true},
    };
    for (const auto& c : cases) {
        Game g = plain_game();
        add_places(g);
        g.since_step = c.since_step;
        world::Army a = c.walk.size() > 1 ? walker(Grid::Square, c.walk, {10}, 10) : world::Army{};
        if (c.walk.size() == 1) a.pos = centre(Grid::Square, c.walk[0]);
        EXPECT_EQ(army_hidden(g, a), c.hidden) << c.what;

        // The hero by the same rule, with his glide in place of a walk.
        g.pos = centre(Grid::Square, c.walk.back());
        if (c.walk.size() > 1) g.hero_glide = {centre(Grid::Square, c.walk[0]), g.pos};
        EXPECT_EQ(hero_hidden(g), c.hidden) << c.what << " (hero)";
    }
}

TEST(VisibleArmies, ExploredCellsOutsideBuildings) {
    Game g = plain_game();
    add_places(g);
    g.fog.enabled = true;
    g.fog.mark(1, 1);
    g.fog.mark(5, 3);
    g.fog.mark(9, 3);
    std::vector<world::Army> armies(5);
    armies[0].pos = centre(Grid::Square, {1, 1});   // seen
    armies[1].pos = centre(Grid::Square, {2, 1});   // in the fog
    armies[2].pos = centre(Grid::Square, {5, 3});   // in the town
    armies[3].pos = centre(Grid::Square, {9, 3});   // on the bridge
    armies[4].pos = centre(Grid::Square, {-1, 1});  // off the grid
    g.world.armies = armies;
    // The result holds indices into the army list. Turning the fog off adds army 1, but the town
    // still hides army 2 and army 4 stays out.
    EXPECT_EQ(visible_armies(g), (std::vector<ArmyIndex>{0, 3}));
    g.fog.enabled = false;
    EXPECT_EQ(visible_armies(g), (std::vector<ArmyIndex>{0, 1, 3}));
}

TEST(Headings, WalkingAndStanding) {
    Game g = plain_game(Grid::Hex);
    EXPECT_EQ(display_heading(g), std::nullopt);
    EXPECT_EQ(standing_heading(g), std::nullopt);
    g.path = {{1, 1}};
    EXPECT_EQ(display_heading(g), centre(Grid::Hex, {1, 1}));
    // While the step is drawn the heading is the hero's own position, where the drawn hero is
    // going; after it, the next cell of the path.
    g.hero_glide = {Point{0.0f, 0.0f}, g.pos};
    g.since_step = 0.1f;
    EXPECT_EQ(display_heading(g), g.pos) << "the step being drawn";
    g.since_step = 0.15f;
    EXPECT_EQ(display_heading(g), centre(Grid::Hex, {1, 1})) << "the step drawn";

    struct Case {
        Tile at;
        std::pair<std::int32_t, std::int32_t> facing;
        Point offset;
    };
    // Hex rows lie 0.8660254 apart and odd rows sit half a cell further along x. From (2, 2)
    // facing (1, 1) the target (3, 3) has x 3.5, which is 1.5 away; from (2, 3) the target is (3,
    // 4), and 3 less 2.5 gives 0.5.
    const Case cases[] = {
        {{2, 2}, {1, 1}, {1.5f, 0.8660254f}},  // even row: the odd row ahead adds 0.5
        {{2, 3}, {1, 1}, {0.5f, 0.8660254f}},  // odd row: its own half cell taken off
        {{2, 3}, {0, -1}, {-0.5f, -0.8660254f}},
        {{2, 2}, {-1, 0}, {-1.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        Game h = plain_game(Grid::Hex);
        h.pos = centre(Grid::Hex, c.at);
        h.facing = c.facing;
        const auto p = standing_heading(h);
        ASSERT_TRUE(p);
        EXPECT_FLOAT_EQ(p->first - h.pos.first, c.offset.first);
        EXPECT_FLOAT_EQ(p->second - h.pos.second, c.offset.second);
    }
    // While a step is drawn the point is ahead of the drawn hero.
    Game s = plain_game();
    s.pos = centre(Grid::Square, {4, 0});
    s.hero_glide = {centre(Grid::Square, {2, 0}), s.pos};
    // Half the step is drawn, so the hero appears at x 3, between 2 and 4, and one cell ahead is
    // 4.
    s.since_step = 0.075f;
    s.facing = {{1, 0}};
    const auto ahead = standing_heading(s);
    ASSERT_TRUE(ahead);
    EXPECT_NEAR(ahead->first, 4.0f, 1e-4);
    EXPECT_EQ(ahead->second, 0.0f);
}

TEST(Unshown, RevealsThenHeldReveals) {
    Game g = plain_game();
    g.reveals = {Shown{{{1, 1}, {2, 1}}, {1, 1}, std::nullopt, 1}};
    g.held_reveals = {{4, Shown{{{2, 1}}, {2, 1}, std::nullopt, 1}}};
    // Reveals come first, then held ones, and a cell in both is listed twice.
    EXPECT_EQ(unshown_cells(g), (std::vector<Tile>{{1, 1}, {2, 1}, {2, 1}}));
}

TEST(Occupied, TheHerosAndTheArmiesLocations) {
    Game g = plain_game();
    EXPECT_TRUE(occupied_locations(g).empty());
    g.world.locations.resize(4);
    g.location = 1;
    g.world.armies.resize(3);
    g.world.armies[0].mind.standing = 3;
    g.world.armies[1].mind.standing = 1;
    g.world.armies[2].mind.standing = 9;  // past the list
    // One entry per location. The hero and an army share location 1, and index 9 is ignored, since
    // it lies past the four entries.
    EXPECT_EQ(occupied_locations(g), (std::vector<bool>{false, true, false, true}));
}

}  // namespace
}  // namespace rules::game
