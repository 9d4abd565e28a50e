/*
 * Tests how the hero picks a cell, gets a route to it and meets what stands there. The tests start
 * from a 10 by 8 map made by route_game or coast_game, add places and armies, and then check the
 * answers for targets, routes, chases and contacts. Terrain, fog, places and armies can each
 * refuse a cell, so the fixtures begin with no places or armies and the fog turned off. Places go
 * in through add_place, which stores them first and then puts them on the map. The recording hook
 * is shared between games, so tests that depend on it reset it first.
 */
#include "rules/game/routes.h"

#include "rules/game/contacts.h"
#include "rules/game/settings.h"
#include "rules/hook/hook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace rules::game {
namespace {

using map::Grid;
using map::Tile;
using world::LocationKind;

constexpr std::int32_t MAP_W = 10;
constexpr std::int32_t MAP_H = 8;

// The fog keeps one bit per cell in words of 64, so 10 by 8 cells need (80 + 63) / 64 = 2 words.
// With enabled off the zero bits hide nothing, yet cells beyond width and height are still refused
// as targets.
fog::Fog open_fog(std::int32_t w = MAP_W, std::int32_t h = MAP_H) {
    fog::Fog f;
    f.width = w;
    f.height = h;
    f.bits.assign(static_cast<std::size_t>((w * h + 63) / 64), 0);
    f.enabled = false;
    return f;
}

Point centre_of(Grid grid, Tile t) {
    return Grid::center(grid, t.x, t.y);
}

// A grass map with the hero at `at`.
Game route_game(Tile at = {0, 4}, Grid grid = Grid::Square) {
    Game g;
    g.world = world::World::empty(
        "test",
        map::TileMap::from_codes(grid, MAP_W, MAP_H, std::vector<std::uint8_t>(MAP_W * MAP_H, 5),
                                 {}),
        0);
    // The fog has to cover the whole map, as a cell outside it cannot be picked.
    g.fog = open_fog();
    g.pos = centre_of(grid, at);
    return g;
}

// The anchor is the lower right cell: a 2 by 2 fort at (5, 5) covers columns 4 and 5 and rows 4
// and 5, so (4, 3) above it stays open. The places below that are wider than high take one more
// row at the top: 3 by 2 closes three rows, and a 10 by 1 bridge two.
world::Location place(LocationKind kind, Tile anchor, std::pair<std::int32_t, std::int32_t> size,
                      std::int8_t attitude = 0) {
    world::Location l;
    l.kind = kind;
    l.anchor = {anchor.x, anchor.y};
    l.size = size;
    l.attitude = attitude;
    return l;
}

world::Army army_on(Grid grid, Tile t, std::uint32_t uid, std::int8_t relation = 0) {
    world::Army a;
    a.uid = uid;
    // The id keeps the low 8 bits of the uid, so uids that differ by 256 would share one.
    a.id = static_cast<std::uint8_t>(uid);
    a.pos = centre_of(grid, t);
    // Stored as a raw byte, so -2 becomes 254. The step_contact cases treat 1 and more as friendly
    // and 0 or less as hostile, while the contact_army cases set the army's attitude instead.
    a.ai.relations[0] = static_cast<std::uint8_t>(relation);
    return a;
}

void add_place(Game& g, world::Location l) {
    g.world.locations.push_back(std::move(l));
    // Must come after the push, or the new location would not be among those placed on the map.
    g.world.place_buildings();
}

TEST(HeroTile, HexTiesGoToTheFirstCandidate) {
    struct Case {
        Grid grid;
        Point pos;
        Tile tile;
    };
    // Odd hex rows are shifted by half a cell and rows are 0.866 apart, so (1.5, 0.866) is the
    // very centre of (1, 1). At (0.9, 0.45) the height is just past half a row, which points to
    // row 1, yet (1, 0) is 0.46 away and (0, 1) 0.58. Square rows are 0.6875 high; 2.5 goes up to
    // column 3, and row -1 is returned as it is, without clamping.
    const Case cases[] = {
        {Grid::Hex, {0.5f, 0.0f}, {1, 0}},  // halfway between (0, 0) and (1, 0)
        {Grid::Hex, {1.5f, 0.0f}, {2, 0}},
        {Grid::Hex, {1.5f, 0.8660254f}, {1, 1}},
        {Grid::Hex, {0.9f, 0.45f}, {1, 0}},  // a neighbour nearer than the first guess
        {Grid::Square, {2.49f, 0.6875f * 3}, {2, 3}},
        {Grid::Square, {2.5f, -0.6875f}, {3, -1}},
    };
    for (const auto& c : cases) {
        Game g = route_game({0, 0}, c.grid);
        g.pos = c.pos;
        EXPECT_EQ(tile(g), c.tile) << c.pos.first << "," << c.pos.second;
    }
}

TEST(Targets, PickingCells) {
    Game g = route_game({2, 2});
    // The own cell may be picked although there is nowhere to go: its route is empty.
    EXPECT_TRUE(can_target(g, {2, 2}));  // the hero's own cell
    EXPECT_TRUE(plan(g, {2, 2}).empty());
    EXPECT_TRUE(can_target(g, {9, 7}));
    EXPECT_FALSE(can_target(g, {10, 7}));
    EXPECT_FALSE(can_target(g, {-1, 0}));

    // Cell (6, 6) is on the map but outside this fog, so it is refused even with the fog turned
    // off.
    g.fog = open_fog(5, 5);  // smaller than the map
    EXPECT_FALSE(can_target(g, {6, 6}));
    EXPECT_FALSE(spell_can_reach(g, {6, 6}));
    EXPECT_TRUE(spell_can_reach(g, {4, 4}));

    g.fog = open_fog();
    // No bit is set yet, so turning the fog on hides the whole map until mark reveals a cell.
    g.fog.enabled = true;
    EXPECT_FALSE(can_target(g, {5, 5}));
    EXPECT_FALSE(spell_can_reach(g, {5, 5}));
    g.fog.mark(5, 5);
    EXPECT_TRUE(can_target(g, {5, 5}));
    EXPECT_TRUE(spell_can_reach(g, {5, 5}));

    // A cell that cannot be walked.
    Game lava = route_game();
    std::vector<std::uint8_t> codes(MAP_W * MAP_H, 5);
    // Codes run row by row: cell (3, 3) is entry 3 + 3 * 10 = 33.
    codes[3 + 3 * MAP_W] = 3;
    lava.world.map = map::TileMap::from_codes(Grid::Square, MAP_W, MAP_H, codes, {});
    EXPECT_FALSE(can_target(lava, {3, 3}));
}

// What closes a footprint depends on the kind. A castle is closed at attitude 0 and open at 1,
// ruins stay closed even at 1, and a camp opens once it is cleared. Villages and bridges let the
// hero pass.
TEST(Routes, LocationsCloseTheirFootprints) {
    struct Case {
        const char* what;
        world::Location l;
        Tile target;
        bool reachable;
    };
    const Case cases[] = {
        // 3 wide and 2 high closes rows 3 to 5.
        {"wide castle, top row", place(LocationKind::Castle, {5, 5}, {3, 2}), {3, 3}, false},
        {"wide castle, corner", place(LocationKind::Castle, {5, 5}, {3, 2}), {5, 5}, false},
        {"wide castle, beside", place(LocationKind::Castle, {5, 5}, {3, 2}), {6, 5}, true},
        {"square fort", place(LocationKind::Fort, {5, 5}, {2, 2}), {4, 4}, false},
        {"square fort, above", place(LocationKind::Fort, {5, 5}, {2, 2}), {4, 3}, true},
        {"friendly castle", place(LocationKind::Castle, {5, 5}, {3, 2}, 1), {4, 4}, true},
        {"ruins", place(LocationKind::Ruins, {5, 5}, {1, 1}, 1), {5, 5}, false},
        {"cleared camp",
         [] {
             auto l = place(LocationKind::Camp, {5, 5}, {1, 1});
             l.cleared = true;
             return l;
         }(),
         {5, 5},
         true},
        {"hostile camp", place(LocationKind::Camp, {5, 5}, {1, 1}), {5, 5}, false},
        {"village", place(LocationKind::Village, {5, 5}, {1, 1}), {5, 5}, true},
        {"bridge without a ship", place(LocationKind::StoneBridge, {5, 5}, {1, 1}), {5, 5}, true},
    };
    for (const auto& c : cases) {
        Game g = route_game({0, 4});
        auto l = c.l;
        if (l.kind == LocationKind::Ruins) l.owner = world::NeutralOwner{};
        add_place(g, l);
        // With empty values for the exceptions, plan_from lets the place on the target close its
        // own cells. plan lifts that for the same target, which is why it must find a route in
        // each case below.
        const auto route = plan_from(g, tile(g), c.target, {}, std::nullopt, false);
        EXPECT_EQ(!route.empty(), c.reachable) << c.what;
        // back() needs at least one cell, and an empty route is the expected answer for closed
        // targets.
        if (!route.empty()) {
            EXPECT_EQ(route.back(), c.target) << c.what;
        }
        // The destination's own location never closes.
        EXPECT_FALSE(plan(g, c.target).empty()) << c.what;
    }
}

// A patrolling army without a radius closes its cell. An army that does not patrol, or one that
// patrols with a radius of 2, leaves it open.
TEST(Routes, ArmiesStandingGuardBlock) {
    Game g = route_game({0, 0});
    auto guard = army_on(Grid::Square, {4, 0}, 7);
    guard.patrols = true;
    g.world.armies.push_back(guard);
    auto roamer = army_on(Grid::Square, {6, 0}, 8);
    g.world.armies.push_back(roamer);
    EXPECT_TRUE(plan_from(g, tile(g), {4, 0}, {}, std::nullopt, false).empty());
    // 7 is the guard's uid, not its index; naming that army lifts its block.
    EXPECT_FALSE(plan_from(g, tile(g), {4, 0}, {}, 7u, false).empty());
    EXPECT_FALSE(plan_from(g, tile(g), {6, 0}, {}, std::nullopt, false).empty());
    // Picking the guard's own cell exempts it.
    EXPECT_FALSE(plan(g, {4, 0}).empty());
    // A guard with a radius roams.
    g.world.armies[0].patrol_radius = 2;
    EXPECT_FALSE(plan_from(g, tile(g), {4, 0}, {}, std::nullopt, false).empty());
}

TEST(Destinations, StoreTheRouteAndWhomToMeet) {
    // The hook is global and outlives each game, so it starts afresh here for the check of
    // action_depth at the end.
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    Game g = route_game({0, 4});
    g.wait_ticks = 5;
    g.endless_wait = 2;
    add_place(g, place(LocationKind::Village, {6, 4}, {1, 1}));
    g.world.armies.push_back(army_on(Grid::Square, {6, 4}, 21));
    g.world.armies.push_back(army_on(Grid::Square, {3, 1}, 22));

    // A refused destination must leave the running wait alone; the accepted one below clears both
    // waits.
    EXPECT_FALSE(set_destination(g, {0, 4}));  // own cell: no route
    EXPECT_EQ(g.wait_ticks, 5u);

    ASSERT_TRUE(set_destination(g, {6, 4}));
    EXPECT_EQ(g.talk_to, std::nullopt);  // the village is entered instead
    EXPECT_EQ(g.goal, (Tile{6, 4}));
    ASSERT_FALSE(g.path.empty());
    EXPECT_EQ(g.path.back(), (Tile{6, 4}));
    EXPECT_EQ(g.click_buildings.first, std::optional<LocationIndex>(0));
    EXPECT_EQ(g.click_buildings.second, std::nullopt);
    EXPECT_EQ(g.wait_ticks, 0u);
    EXPECT_EQ(g.endless_wait, std::nullopt);

    ASSERT_TRUE(set_destination(g, {3, 1}));
    // talk_to holds the uid 22, although the army sits at index 1 of the list.
    EXPECT_EQ(g.talk_to, std::optional<std::uint32_t>(22));
    // Depth 0 shows that set_destination left no action open, not even on the refused call.
    EXPECT_EQ(recording::hook::HOOK.slot().action_depth, 0u);
}

// The checks build on one another, so their order matters. The goal starts one cell short of the
// army, and the test moves it by hand before asking again.
TEST(Chase, Answers) {
    Game g = route_game({0, 4});
    auto a = army_on(Grid::Square, {5, 4}, 30);
    g.world.armies.push_back(a);
    g.talk_to = 30;
    g.goal = Tile{4, 4};
    g.pursue = false;
    EXPECT_EQ(chase(g), ChaseAnswer{Keep{}});
    g.pursue = true;
    EXPECT_EQ(chase(g), ChaseAnswer{Keep{}});  // has not moved in the slice
    // The list holds a copy of the army, so the flag has to be set there and not on the local one.
    g.world.armies[0].stepped = true;
    const ChaseAnswer moved = chase(g);
    ASSERT_TRUE(std::holds_alternative<NewRoute>(moved));
    EXPECT_EQ(std::get<NewRoute>(moved).goal, (Tile{5, 4}));
    EXPECT_EQ(std::get<NewRoute>(moved).route.back(), (Tile{5, 4}));
    g.goal = Tile{5, 4};
    EXPECT_EQ(chase(g), ChaseAnswer{Keep{}});  // already heading there
    g.goal = Tile{4, 4};
    g.fog.enabled = true;  // the army's cell is unexplored
    EXPECT_EQ(chase(g), ChaseAnswer{GiveUp{}});
    // No army has uid 99. That ends the chase with a different answer than an army out of sight,
    // even while the fog is still on.
    g.talk_to = 99;
    EXPECT_EQ(chase(g), ChaseAnswer{StopChasing{}});
}

// A hostile army is met before an empty castle, while a friendly one gives way and the castle is
// captured; on open ground or a bridge the friendly army is met. A garrison guards ruins even when
// they are friendly. Without one, ruins, villages and castles at attitude 0 are captured, but
// taverns and camps are just stepped on. A friendly army standing in a village turns the capture
// into a plain step, and in a town the army on the cell does not count.
TEST(StepContact, DecisionOrder) {
    struct Case {
        const char* what;
        std::optional<world::Location> place;
        std::optional<std::int8_t> army_relation;  // an army on the cell
        bool army_stands_in_place = false;
        std::pair<ContactKind, std::uint64_t> answer;
    };
    // One default troop is enough for a place to count as garrisoned.
    auto garrisoned = [](world::Location l) {
        l.garrison.resize(1);
        return l;
    };
    // For an army the number is its index in the list. Each case has at most one army and one
    // place, so 0 is expected throughout.
    const auto plain = std::pair{ContactKind::PlainStep, std::uint64_t{0}};
    const auto army = std::pair{ContactKind::ArmyContact, std::uint64_t{0}};
    const auto guarded = std::pair{ContactKind::GuardedPlace, std::uint64_t{0}};
    const auto capture = std::pair{ContactKind::PlaceToCapture, std::uint64_t{0}};
    const Case cases[] = {
        {"open ground", std::nullopt, std::nullopt, false, plain},
        {"hostile army in a town", place(LocationKind::Town, {5, 5}, {1, 1}), -2, false, plain},
        {"friendly army on open ground", std::nullopt, 3, false, army},
        {"friendly army on a bridge", place(LocationKind::WoodenBridge, {5, 5}, {1, 1}), 3, false,
         army},
        {"friendly army on a castle", place(LocationKind::Castle, {5, 5}, {1, 1}), 3, false,
         capture},
        {"hostile army on a castle", place(LocationKind::Castle, {5, 5}, {1, 1}), 0, false, army},
        {"empty castle, attitude 0", place(LocationKind::Castle, {5, 5}, {1, 1}), std::nullopt,
         false, capture},
        {"empty castle, attitude 1", place(LocationKind::Castle, {5, 5}, {1, 1}, 1), std::nullopt,
         false, plain},
        {"garrisoned fort", garrisoned(place(LocationKind::Fort, {5, 5}, {1, 1})), std::nullopt,
         false, guarded},
        {"garrisoned friendly ruins", garrisoned(place(LocationKind::Ruins, {5, 5}, {1, 1}, 2)),
         std::nullopt, false, guarded},
        {"empty ruins", place(LocationKind::Ruins, {5, 5}, {1, 1}, 2), std::nullopt, false,
         capture},
        {"hostile camp with a garrison", garrisoned(place(LocationKind::Camp, {5, 5}, {1, 1})),
         std::nullopt, false, guarded},
        {"empty camp", place(LocationKind::Camp, {5, 5}, {1, 1}), std::nullopt, false, plain},
        {"village", place(LocationKind::Village, {5, 5}, {1, 1}, 3), std::nullopt, false, capture},
        {"tavern", place(LocationKind::Tavern, {5, 5}, {1, 1}), std::nullopt, false, plain},
        {"hostile army standing in a village", place(LocationKind::Village, {5, 5}, {1, 1}), 0,
         true, army},
        {"friendly army standing in a village", place(LocationKind::Village, {5, 5}, {1, 1}), 1,
         true, plain},
        {"friendly army standing on a bridge", place(LocationKind::StoneBridge, {5, 5}, {1, 1}), 1,
         true, army},
    };
    for (const auto& c : cases) {
        Game g = route_game({0, 0});
        if (c.place) add_place(g, *c.place);
        if (c.army_relation) {
            // Standing in the place is told by the mind, away from the cell.
            auto a = army_on(Grid::Square, c.army_stands_in_place ? Tile{9, 0} : Tile{5, 5}, 40,
                             *c.army_relation);
            // standing holds a location index, and 0 is the one place added above. The army's tile
            // is (9, 0), so a search by cell would not find it.
            if (c.army_stands_in_place) a.mind.standing = 0;
            g.world.armies.push_back(a);
        }
        EXPECT_EQ(step_contact(g, {5, 5}), c.answer) << c.what;
    }
}

// Both armies stand in place 0. The hostile first one would mean a contact, but the friendly
// second one overrides it. Once the second is hostile too, the answer carries its index 1 and not
// its uid 2.
TEST(StepContact, TheLaterStandingArmyDecides) {
    Game g = route_game({0, 0});
    add_place(g, place(LocationKind::Village, {5, 5}, {1, 1}));
    for (std::uint32_t uid : {1u, 2u}) {
        auto a = army_on(Grid::Square, {9, static_cast<std::int32_t>(uid)}, uid, uid == 1 ? 0 : 1);
        a.mind.standing = 0;
        g.world.armies.push_back(a);
    }
    EXPECT_EQ(step_contact(g, {5, 5}).first, ContactKind::PlainStep);  // army 2 is friendly
    g.world.armies[1].ai.relations[0] = 0;
    EXPECT_EQ(step_contact(g, {5, 5}), (std::pair{ContactKind::ArmyContact, std::uint64_t{1}}));
}

// A second look from the same spot finds nothing new, and with the fog off there is nothing to
// uncover, so both return 0. Cell (8, 0) in the hero's row is within sight, while the far corner
// (9, 7) is not.
TEST(LookAround, CountsNewlyExploredCells) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    Game g = route_game({0, 0});
    g.fog.enabled = true;
    g.archetype = 2;
    const std::uint32_t first = look_around(g);
    EXPECT_GT(first, 0u);
    EXPECT_TRUE(g.fog.explored(8, 0));
    EXPECT_FALSE(g.fog.explored(9, 7));
    EXPECT_EQ(look_around(g), 0u);
    g.fog.enabled = false;
    EXPECT_EQ(look_around(g), 0u);
}

// Cleared camps decide the game: a map without a camp is not won, a cleared castle does not help,
// and one camp left uncleared is enough to hold the victory back.
TEST(Won, EveryCampCleared) {
    Game g = route_game();
    EXPECT_FALSE(won(g));  // no camp
    add_place(g, place(LocationKind::Castle, {1, 1}, {1, 1}));
    g.world.locations[0].cleared = true;
    EXPECT_FALSE(won(g));
    // The castle has index 0, so the camps get 1 and 2 in the order they are added.
    add_place(g, place(LocationKind::Camp, {3, 3}, {1, 1}));
    add_place(g, place(LocationKind::Camp, {5, 5}, {1, 1}));
    g.world.locations[1].cleared = true;
    EXPECT_FALSE(won(g));
    g.world.locations[2].cleared = true;
    EXPECT_TRUE(won(g));
}

}  // namespace
}  // namespace rules::game

namespace rules::game {
namespace {

// Grass in columns 0 to 4, coastal water (sailing cost 1) in columns 5 to 9.
Game coast_game(Tile at) {
    Game g = route_game(at);
    std::vector<std::uint8_t> codes(MAP_W * MAP_H, 5);
    for (std::int32_t y = 0; y < MAP_H; ++y) {
        for (std::int32_t x = 5; x < MAP_W; ++x) codes[x + y * MAP_W] = 1;
    }
    g.world.map = map::TileMap::from_codes(Grid::Square, MAP_W, MAP_H, codes, {});
    // from_codes made a whole new map, so the places are put on it again to keep the two in step.
    g.world.place_buildings();
    return g;
}

TEST(Ships, ParkedShipCellIsATarget) {
    Game g = coast_game({3, 4});
    EXPECT_FALSE(can_target(g, {5, 4}));
    // The flag tells whether the hero is aboard; here the ship lies at the coast and he is on land
    // at (3, 4).
    g.ship = ships::Ship{{5, 4}, false};
    EXPECT_TRUE(can_target(g, {5, 4}));
    EXPECT_FALSE(can_target(g, {6, 4})) << "the water around it";
    // A route leaves out the start cell and ends with the target.
    EXPECT_EQ(plan(g, {5, 4}), (map::Route{{4, 4}, {5, 4}}));
    EXPECT_TRUE(plan(g, {6, 4}).empty());
}

TEST(Ships, AboardTheHeroSailsAndGoesAshore) {
    Game g = coast_game({7, 4});
    // The ship shares the hero's cell while he is aboard. From there both water and land can be
    // picked, so one route may lead from sailing to walking.
    g.ship = ships::Ship{{7, 4}, true};
    EXPECT_TRUE(can_target(g, {9, 4}));
    EXPECT_TRUE(can_target(g, {2, 4}));
    EXPECT_EQ(plan(g, {9, 4}), (map::Route{{8, 4}, {9, 4}}));
    EXPECT_EQ(plan(g, {3, 4}).back(), (Tile{3, 4}));
    // Owning a ship costs the mixed way even ashore.
    Game owner = coast_game({2, 4});
    EXPECT_FALSE(can_target(owner, {7, 4}));
    // Buying is enough: this game sets no ship on the map, and still the water can be picked.
    owner.ship_bought = true;
    EXPECT_TRUE(can_target(owner, {7, 4}));
}

TEST(Ships, BridgesCloseAboardOnTheWayToLand) {
    // A bridge across rows 1 and 2 from edge to edge; the hero sails below.
    Game g = coast_game({7, 5});
    g.ship = ships::Ship{{7, 5}, true};
    // The anchor is the right end, so ten cells to the left span the map from column 9 to 0. No
    // way north avoids the bridge, which makes the answers below depend on the kind of target
    // alone.
    add_place(g, place(LocationKind::StoneBridge, {9, 2}, {10, 1}));
    EXPECT_FALSE(can_target(g, {7, 2})) << "a bridge cell";
    EXPECT_FALSE(plan(g, {7, 0}).empty()) << "to open water the bridge stays open";
    EXPECT_TRUE(plan(g, {2, 0}).empty()) << "to land every bridge closes";
    EXPECT_FALSE(plan(g, {2, 6}).empty()) << "land this side of the bridge";
}

// Noclip sets aside terrain, unexplored cells and the fog's size, but not the edge of the map. It
// also turns the hero's own cell from a valid pick into a refused one.
TEST(Noclip, AnyCellButTheHerosOwn) {
    Game g = route_game({2, 2});
    std::vector<std::uint8_t> codes(MAP_W * MAP_H, 5);
    for (std::int32_t y = 0; y < MAP_H; ++y) codes[5 + y * MAP_W] = 3;  // a wall of lava
    g.world.map = map::TileMap::from_codes(Grid::Square, MAP_W, MAP_H, codes, {});
    g.fog = open_fog(2, 2);
    g.fog.enabled = true;
    EXPECT_TRUE(plan(g, {8, 2}).empty());
    g.cheats.noclip = true;
    EXPECT_FALSE(can_target(g, {2, 2}));
    EXPECT_TRUE(can_target(g, {5, 2})) << "lava, unexplored and outside the fog";
    EXPECT_FALSE(can_target(g, {10, 2}));
    EXPECT_TRUE(spell_can_reach(g, {5, 2}));
    const map::Route r = plan(g, {8, 2});
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back(), (Tile{8, 2}));
    // Lava fills column 5 from top to bottom, so a route to (8, 2) has to cross it somewhere;
    // finding (5, 2) shows that it does so in the hero's own row.
    EXPECT_NE(std::find(r.begin(), r.end(), Tile{5, 2}), r.end()) << "straight through";
}

TEST(Destinations, EndTheReading) {
    Game g = route_game({2, 2});
    // Even a default Reading counts as one in progress, since the optional then holds a value. An
    // accepted destination must drop it together with the wait.
    g.reading = magic::Reading{};
    g.wait_ticks = 4;
    ASSERT_TRUE(set_destination(g, {4, 2}));
    EXPECT_FALSE(g.reading.has_value());
    EXPECT_EQ(g.wait_ticks, 0u);
}

// A roaming army needs a hostile attitude, a step in this slice, a cell next to the hero and an
// ignore_until that has passed. An AI army acts from afar through contact: 0 asks for a fight, 1
// for a meeting, 2 for nothing. A meeting goes before fights, and of two roaming armies in reach
// the later one counts. A foe already set stops even a meeting, while peace stops the roaming army
// but not the AI one.
TEST(ContactArmy, MeetingsFightsAndPeace) {
    struct Case {
        const char* what;
        std::function<void(Game&)> setup;
        std::optional<Event> answer;
    };
    auto roaming = [](Tile at, std::int8_t attitude = -1) {
        // Armies made here share uid 50, so a case with two of them tells them apart by index.
        world::Army a = army_on(Grid::Square, at, 50);
        a.attitude = attitude;
        a.stepped = true;
        return a;
    };
    auto ai_army = [](std::uint8_t contact, double ignore_until = 0) {
        // The hero stands at (2, 2), so an answer for this army cannot come from being close.
        world::Army a = army_on(Grid::Square, {9, 7}, 60);  // far away
        a.ai.enabled = true;
        a.contact = contact;
        a.ignore_until = ignore_until;
        return a;
    };
    auto add = [](auto... armies) {
        // The armies are captured by value because the returned function runs after add has ended.
        // The fold pushes from left to right, so the first argument gets index 0 when the list is
        // empty.
        return [=](Game& g) { (g.world.armies.push_back(armies), ...); };
    };
    const Case cases[] = {
        {"nobody", [](Game&) {}, std::nullopt},
        {"hostile roaming army next to the hero", add(roaming({3, 3})), Event{Encounter{0}}},
        {"two cells away", add(roaming({4, 3})), std::nullopt},
        {"did not move in the slice",
         [&](Game& g) {
             g.world.armies.push_back(roaming({3, 3}));
             g.world.armies[0].stepped = false;
         },
         std::nullopt},
        {"not hostile", add(roaming({3, 3}, 0)), std::nullopt},
        {"ignoring the hero a while longer",
         [&](Game& g) {
             g.world.armies.push_back(roaming({3, 3}));
             g.world.armies[0].ignore_until = 100;
         },
         std::nullopt},
        {"the last army counts first", add(roaming({1, 1}), roaming({2, 3})), Event{Encounter{1}}},
        {"an AI army seeking a fight, far away", add(ai_army(0)), Event{Encounter{0}}},
        {"an AI army still ignoring", add(ai_army(0, 100)), std::nullopt},
        {"an AI army seeking nothing", add(ai_army(2)), std::nullopt},
        {"a meeting comes before any fight", add(ai_army(1), roaming({3, 3}), ai_army(0)),
         Event{Met{0}}},
        {"a meeting without the AI is none", add([] {
             world::Army a = army_on(Grid::Square, {9, 7}, 60);
             // The same value makes an AI army ask for a meeting; without ai.enabled it counts for
             // nothing.
             a.contact = 1;
             return a;
         }()),
         std::nullopt},
        {"a foe already set",
         [&](Game& g) {
             g.world.armies.push_back(ai_army(1));
             g.foe = Foe{Army{0}};
         },
         std::nullopt},
        {"peace: roaming armies never",
         [&](Game& g) {
             g.world.armies.push_back(roaming({3, 3}));
             g.cheats.peace = true;
         },
         std::nullopt},
        {"peace: an AI army still does",
         [&](Game& g) {
             g.world.armies.push_back(ai_army(0));
             g.cheats.peace = true;
         },
         Event{Encounter{0}}},
        {"inside a place the player does not own",
         [&](Game& g) {
             // The town covers the hero's own cell and is not given to the player, which keeps the
             // neighbour at (3, 3) from reaching him. A bridge in the same spot gives no such
             // shelter.
             add_place(g, place(LocationKind::Town, {2, 2}, {1, 1}));
             g.world.armies.push_back(roaming({3, 3}));
         },
         std::nullopt},
        {"on a bridge nobody owns",
         [&](Game& g) {
             add_place(g, place(LocationKind::WoodenBridge, {2, 2}, {1, 1}));
             g.world.armies.push_back(roaming({3, 3}));
         },
         Event{Encounter{0}}},
        {"inside his own town",
         [&](Game& g) {
             auto town = place(LocationKind::Town, {2, 2}, {1, 1});
             // The owner is the one difference from the town case above, and it turns the answer
             // round.
             town.owner = world::PlayerOwner{};
             add_place(g, town);
             g.world.armies.push_back(roaming({3, 3}));
         },
         Event{Encounter{0}}},
    };
    for (const auto& c : cases) {
        Game g = route_game({2, 2});
        // At minute 50 an ignore_until of 100 is still ahead, while one of 0 has passed.
        g.clock.minutes = 50;
        c.setup(g);
        EXPECT_EQ(contact_army(g), c.answer) << c.what;
    }
}

TEST(ContactArmy, HexAdjacencyIsTheSquareBlock) {
    struct Case {
        Tile hero;
        Tile army;
        bool contact;
    };
    const Case cases[] = {
        {{4, 4}, {5, 3}, true},  // even row: column + 1 above, not a hex neighbour
        {{4, 4}, {5, 5}, true}, {{4, 3}, {3, 2}, true},  // odd row: column - 1 above
        {{4, 3}, {3, 4}, true}, {{4, 4}, {6, 4}, false}, {{4, 4}, {4, 6}, false},
    };
    for (const auto& c : cases) {
        Game g = route_game(c.hero, Grid::Hex);
        world::Army a = army_on(Grid::Hex, c.army, 50);
        // Hostile and stepped, as a roaming army has to be, so that the distance alone decides.
        a.attitude = -1;
        a.stepped = true;
        g.world.armies.push_back(a);
        EXPECT_EQ(contact_army(g).has_value(), c.contact) << c.army.x << "," << c.army.y;
    }
}

}  // namespace
}  // namespace rules::game
