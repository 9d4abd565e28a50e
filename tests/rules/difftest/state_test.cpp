// The per-step state record of a runner's game and its JSON line.
#include "rules/difftest/state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "record/record.h"
#include "rules/difftest/runner.h"
#include "rules/game/routes.h"
#include "rules/hook/hook.h"

namespace state_test {

using difftest::Runner;
using rules::world::LocationKind;

// Clears the shared hook slot before the game starts, so nothing an earlier test left there can
// reach this one. The start is checked with EXPECT because ASSERT works only in functions
// returning void; a failed start is therefore reported, but the runner still goes back to the
// caller, who goes on to use its game.
Runner on_demo() {
    rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
    Runner r;
    const auto done = r.apply(difftest::NewGame{"demo", 1, std::nullopt});
    EXPECT_TRUE(done) << done.error();
    return r;
}

// Gives the index of the first location of that kind. When there is none the test is marked as
// failed and 0 is returned only so that the function has a value; it does not mean that location 0
// matched.
std::size_t location_of(const rules::game::Game& g, LocationKind kind) {
    for (std::size_t i = 0; i < g.world.locations.size(); ++i) {
        if (g.world.locations[i].kind == kind) return i;
    }
    ADD_FAILURE() << "no such location";
    return 0;
}

// A scenario whose army records carry these army numbers.
ka::kam::Scenario scenario_with_armies(std::vector<std::uint8_t> ids) {
    ka::kam::Scenario s;
    for (const std::uint8_t id : ids) {
        ka::kam::Army a;
        // The army number sits in unknown_4. The state pairs a record with the armies of the world
        // by it.
        a.unknown_4 = id;
        s.armies.push_back(a);
    }
    return s;
}

// Before any NewGame the runner holds no game, and the result is empty instead of a record filled
// with defaults.
TEST(DifftestState, NoGameNoRecord) {
    const Runner r;
    EXPECT_FALSE(r.state(0));
}

TEST(DifftestState, DemoGame) {
    Runner r = on_demo();
    const rules::game::Game& g = *r.game;
    // The step number comes from the caller and is copied through: 7 is written although a single
    // action has run.
    const auto s = r.state(7);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->step, 7u);
    EXPECT_EQ(s->map, "demo");
    EXPECT_EQ(s->rng, g.rng.state);
    const auto t = rules::game::tile(g);
    EXPECT_EQ(s->hero.x, t.x);
    EXPECT_EQ(s->hero.y, t.y);
    EXPECT_EQ(s->hero.gold, g.gold);
    ASSERT_EQ(s->hero.units.size(), g.squad.size());
    // A new squad is of level 1, written 0; four item cells without six_cells.
    EXPECT_EQ(g.squad[0].level, 1);
    EXPECT_EQ(s->hero.units[0].level, 0);
    for (const auto& u : s->hero.units) EXPECT_EQ(u.items.size(), 4u);
    EXPECT_TRUE(s->events_done.empty());
    EXPECT_FALSE(s->battle);

    // Every army of the demo world, alive and active.
    ASSERT_EQ(s->armies.size(), g.world.armies.size());
    // With no scenario loaded, the entries follow world.armies index by index, which is why both
    // lists can be walked with one counter.
    for (std::size_t i = 0; i < s->armies.size(); ++i) {
        const auto& a = s->armies[i];
        EXPECT_EQ(a.id, g.world.armies[i].id);
        EXPECT_TRUE(a.alive);
        EXPECT_EQ(a.active, true);
        ASSERT_TRUE(a.units);
        EXPECT_EQ(a.units->size(), g.world.armies[i].troops.size());
    }
    ASSERT_EQ(s->buildings.size(), g.world.locations.size());
}

TEST(DifftestState, HeroFieldsClampedAndCut) {
    Runner r = on_demo();
    rules::game::Game& g = *r.game;
    // Hit points below zero are written as 0, and the level is written less 1, so 3 becomes 2.
    g.squad[0].hp = -12;
    g.squad[0].level = 3;
    g.squad[0].items[0] = rules::content::ItemId(5);
    g.squad[0].items[4] = rules::content::ItemId(6);  // a fifth cell: not written
    // Empty pack cells are skipped, so these four cells give {2, 9}. A unit's empty item cells are
    // instead written as 0, because there the position of the cell matters.
    g.pack.cells = {std::nullopt, rules::content::ItemId(2), std::nullopt,
                    rules::content::ItemId(9)};
    g.spells = {4, 1};
    const auto s = r.state(0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->hero.units[0].hp, 0);
    EXPECT_EQ(s->hero.units[0].level, 2);
    EXPECT_EQ(s->hero.units[0].items, (std::vector<std::int32_t>{5, 0, 0, 0}));
    EXPECT_EQ(s->hero.pack, (std::vector<std::int32_t>{2, 9}));
    EXPECT_EQ(s->hero.book, (std::vector<std::int32_t>{4, 1}));

    // A pack with nothing but empty cells gives an empty list, just like a pack with no cells.
    g.pack.cells = {std::nullopt, std::nullopt};
    g.spells.clear();
    // The content is shared and const, so a rule is changed on a copy and the game's pointer is
    // swapped for new content. The squad is not touched: item 6, set in the fifth cell above, now
    // appears because six cells are written.
    auto rules = g.content->rules();
    rules.six_cells = true;
    g.content =
        std::make_shared<const rules::content::Content>(g.content->with_experimental(rules));
    const auto six = r.state(0);
    EXPECT_EQ(six->hero.units[0].items, (std::vector<std::int32_t>{5, 0, 0, 0, 6, 0}));
    EXPECT_TRUE(six->hero.pack.empty());
    EXPECT_TRUE(six->hero.book.empty());
}

TEST(DifftestState, TroopHitPoints) {
    Runner r = on_demo();
    rules::game::Game& g = *r.game;
    ASSERT_FALSE(g.world.armies.empty());
    ASSERT_FALSE(g.world.armies[0].troops.empty());
    // A reference into the world, not a copy: the changes made below have to reach the later
    // r.state(0).
    rules::world::Troop& t = g.world.armies[0].troops[0];
    const std::int32_t full = difftest::troop_hp(*g.content, t);
    EXPECT_GT(full, 1);
    t.hurt = 1;
    EXPECT_EQ(difftest::troop_hp(*g.content, t), full - 1);
    // A time of death outweighs the hurt: the troop counts 0 hit points although only 1 was lost.
    t.died_at = 10;
    EXPECT_EQ(difftest::troop_hp(*g.content, t), 0);
    // The hurt of 1 is still in place after the death is taken back, so the record must show full
    // - 1 once more.
    t.died_at.reset();
    t.level = 1;
    const auto s = r.state(0);
    EXPECT_EQ((*s->armies[0].units)[0].level, 0);
    EXPECT_EQ((*s->armies[0].units)[0].hp, full - 1);
}

// Without a scenario the world's list is the only source of entries. A removed army vanishes
// altogether, whereas one that has a scenario record stays listed as not alive.
TEST(DifftestState, DemoListsArmiesSpawnedInPlayAndDropsRemovedOnes) {
    Runner r = on_demo();
    rules::game::Game& g = *r.game;
    const std::size_t before = g.world.armies.size();
    ASSERT_GE(before, 1u);
    // A copy, so giving it number 77 leaves the first army as it was.
    rules::world::Army spawned = g.world.armies[0];
    spawned.id = 77;
    g.world.armies.push_back(spawned);
    auto s = r.state(0);
    ASSERT_EQ(s->armies.size(), before + 1);
    EXPECT_EQ(s->armies.back().id, 77);
    g.world.armies.erase(g.world.armies.begin());
    s = r.state(0);
    EXPECT_EQ(s->armies.size(), before);
}

TEST(DifftestState, ScenarioArmiesByTheirRecordsInTheThreeLists) {
    Runner r = on_demo();
    rules::game::Game& g = *r.game;
    ASSERT_FALSE(g.world.armies.empty());
    // Copied before the list is cleared, since a reference would dangle afterwards.
    rules::world::Army base = g.world.armies[0];
    g.world.armies.clear();
    const auto with_id = [&](std::uint8_t id, std::int32_t gold) {
        rules::world::Army a = base;
        a.id = id;
        a.gold = gold;
        return a;
    };
    g.world.armies = {with_id(1, 10), with_id(9, 90)};  // 9: spawned, not in the scenario
    // Army 1 stands both here and on the map. Its gold differs, 11 against 10, so the last check
    // can tell which of the two was taken.
    g.world.inactive = {with_id(2, 20), with_id(1, 11)};
    g.world.respawns = {rules::ai::Respawn{100.0, with_id(3, 30)}};
    // The record order 3, 2, 4, 1 matches none of the lists, so the result shows that the records
    // set the order. Army 9 has no record and is left out, which gives four entries.
    r.scenario = scenario_with_armies({3, 2, 4, 1});

    const auto s = r.state(0);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->armies.size(), 4u);
    const auto tile = base.tile(g.world.map);
    // Waiting to respawn: not alive, not active, yet with its tile, gold and troops.
    EXPECT_EQ(s->armies[0],
              (difftest::ArmyState{3, tile.x, tile.y, false, false, 30, s->armies[0].units}));
    // The comparison above takes the units from the result itself, so their presence is checked
    // separately.
    EXPECT_TRUE(s->armies[0].units);
    EXPECT_EQ(s->armies[1].active, false);
    EXPECT_TRUE(s->armies[1].alive);
    EXPECT_EQ(s->armies[1].gold, 20);
    // Nowhere: not alive, and the rest null.
    EXPECT_EQ(s->armies[2], (difftest::ArmyState{4, std::nullopt, std::nullopt, std::nullopt, false,
                                                 std::nullopt, std::nullopt}));
    // On the map before the inactive list.
    EXPECT_EQ(s->armies[3].active, true);
    EXPECT_TRUE(s->armies[3].alive);
    EXPECT_EQ(s->armies[3].gold, 10);
}

TEST(DifftestState, BuildingOwnersAndGoods) {
    Runner r = on_demo();
    rules::game::Game& g = *r.game;
    auto& places = g.world.locations;
    ASSERT_GE(places.size(), 3u);
    // Owners become plain numbers: the player is 0, an army is its own number and a neutral place
    // is 255. The player and army 0 therefore both come out as 0.
    places[0].owner = rules::world::PlayerOwner{};
    places[1].owner = rules::world::ArmyOwner{0};
    places[2].owner = rules::world::ArmyOwner{42};
    for (std::size_t i = 3; i < places.size(); ++i) places[i].owner = rules::world::NeutralOwner{};
    places[0].tribute_gold = 5;
    places[0].tribute_mana = 6;
    places[0].shop = rules::world::Shop{};
    // Goods keep the order of their places and empty places are skipped, so this gives {3, 1}. The
    // flag of a good makes no difference to the list.
    places[0].shop->places = {std::nullopt, rules::world::Good{rules::content::ItemId(3), false},
                              std::nullopt, rules::world::Good{rules::content::ItemId(1), true}};
    // With the shop gone, the goods of these ruins can come only from the fixed treasure list.
    places[1].shop.reset();
    places[1].kind = LocationKind::Ruins;
    places[1].raw_treasure = {4, 8};
    places[2].shop.reset();
    places[2].kind = LocationKind::Village;
    places[2].raw_treasure = {4};  // only ruins show their fixed list

    const auto s = r.state(0);
    EXPECT_EQ(s->buildings[0], (difftest::BuildingState{places[0].id, 0, 5, 6, {3, 1}}));
    EXPECT_EQ(s->buildings[1].owner, 0);
    EXPECT_EQ(s->buildings[1].goods, (std::vector<std::int32_t>{4, 8}));
    EXPECT_EQ(s->buildings[2].owner, 42);
    EXPECT_TRUE(s->buildings[2].goods.empty());
    for (std::size_t i = 3; i < places.size(); ++i) EXPECT_EQ(s->buildings[i].owner, 255);
}

TEST(DifftestState, BattleSidesAndActor) {
    Runner r = on_demo();
    // Setting a foe on the game is enough to bring on a fight: the next applied action, here a
    // mere Snapshot, leaves the runner with a battle on its screen.
    r.game->foe = rules::game::Garrison{location_of(*r.game, LocationKind::Camp)};
    ASSERT_TRUE(r.apply(difftest::Snapshot{}));
    rules::battle::Battle* b = r.screen.battle();
    ASSERT_TRUE(b);
    // Counts the standing fighters of a team, the same set the record is expected to list for a
    // side while nobody is dying.
    const auto count = [&](rules::battle::Team t) {
        std::size_t n = 0;
        for (const auto& f : b->fighters) n += f.team == t && f.standing();
        return n;
    };

    // Arranging: the sides are listed, there is no actor.
    b->arranging = true;
    auto s = r.state(0);
    ASSERT_TRUE(s->battle);
    EXPECT_EQ(s->battle->turn, b->round);
    EXPECT_FALSE(s->battle->actor);
    EXPECT_EQ(s->battle->sides[0].size(), count(rules::battle::Team::Player));
    EXPECT_EQ(s->battle->sides[1].size(), count(rules::battle::Team::Enemy));
    ASSERT_FALSE(s->battle->sides[1].empty());

    b->arranging = false;
    // The search has no end check. It relies on the assertion above that the enemy side is not
    // empty.
    std::size_t enemy = 0;
    while (b->fighters[enemy].team != rules::battle::Team::Enemy) ++enemy;
    b->active = enemy;
    // An actor is given with end at 4 and withheld with end at 3, as the checks further down show.
    b->end = 4;
    const auto& f = b->fighters[enemy];
    s = r.state(0);
    ASSERT_TRUE(s->battle->actor);
    // The actor is side, row and column. The enemy side is 2, and rows and columns count from 1 in
    // the record but from 0 in the battle, so an enemy at row 0, column 2 is written {2, 1, 3}.
    EXPECT_EQ(*s->battle->actor, (std::array<std::int32_t, 3>{2, f.row + 1, f.col + 1}));
    EXPECT_EQ(s->battle->sides[1][0].row, b->fighters[enemy].row + 1);

    // An end reason, or an acting fighter at 0 hit points, gives no actor.
    b->end = 3;
    EXPECT_FALSE(r.state(0)->battle->actor);
    b->end = 4;
    // An index one past the last fighter gives no actor and must not be used to read the list.
    b->active = b->fighters.size();
    EXPECT_FALSE(r.state(0)->battle->actor);
    b->active = enemy;

    // A fighter at 0 hit points leaves its side unless it gave its life.
    const std::size_t enemies = s->battle->sides[1].size();
    b->fighters[enemy].hp = 0;
    b->fighters[enemy].dying = true;
    s = r.state(0);
    EXPECT_EQ(s->battle->sides[1].size(), enemies);
    EXPECT_EQ(s->battle->sides[1][0].hp, 0);
    // The dying fighter is still the active one and still listed on its side, yet it cannot be the
    // actor at 0 hit points.
    EXPECT_FALSE(s->battle->actor);
    b->fighters[enemy].dying = false;
    EXPECT_EQ(r.state(0)->battle->sides[1].size(), enemies - 1);
}

// Minutes are cut down to a whole number. Negative and NaN clocks give 0, and values from 2^64
// upwards give the largest integer. These need handling of their own because converting a double
// outside the integer's range is undefined in C++.
TEST(DifftestState, ClockMinutes) {
    struct Case {
        double minutes;
        std::uint64_t want;
    };
    const std::vector<Case> cases = {
        {0.0, 0},
        {59.99, 59},
        {-3.5, 0},
        {std::nan(""), 0},
        {1e30, std::numeric_limits<std::uint64_t>::max()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<std::uint64_t>::max()},
        {18446744073709549568.0, 18446744073709549568u},  // the largest double below 2^64
    };
    for (const auto& c : cases) EXPECT_EQ(difftest::clock_minutes(c.minutes), c.want) << c.minutes;
}

TEST(DifftestState, LineKeysSortedAtEveryLevelAndBattleLeftOut) {
    difftest::State s;
    s.step = 2;
    s.map = "demo";
    s.clock = 480;
    s.rng = 12345;
    // In order: x, y, gold, mana, units, pack and book; a unit is type, level, hit points,
    // experience and items. The distinct numbers make a swapped field show up in the text.
    s.hero = {3, 4, 100, 5, {{1, 0, 30, 7, {0, 0, 0, 0}}}, {2}, {1}};
    // The first army has its optional fields empty and the second has them filled, so both null
    // and real values are written.
    s.armies = {{9, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
                {1, 6, 7, true, true, 50, std::vector<difftest::ArmyUnit>{{8, 0, 12}}}};
    s.buildings = {{0, 255, 1, 2, {3}}};
    std::string line;
    // Without a look the "look" key is missing, and so is "battle" when there is none. An army's
    // empty fields are written as null instead.
    difftest::append_state_line(line, s, nullptr);
    EXPECT_EQ(line,
              R"({"armies":[{"active":null,"alive":false,"gold":null,"id":9,"units":null,"x":null,)"
              R"("y":null},{"active":true,"alive":true,"gold":50,"id":1,"units":[{"hp":12,)"
              R"("level":0,"type":8}],"x":6,"y":7}],"buildings":[{"gold":1,"goods":[3],"id":0,)"
              R"("mana":2,"owner":255}],"clock":480,"events_done":[],"hero":{"book":[1],)"
              R"("gold":100,"mana":5,"pack":[2],"units":[{"hp":30,"items":[0,0,0,0],"level":0,)"
              R"("type":1,"xp":7}],"x":3,"y":4},"map":"demo","rng":12345,"step":2})"
              "\n");
    // The closing newline is cut off before parsing. Reading the text back must give an equal
    // state, so a missing "battle" has to be read as no battle.
    EXPECT_EQ(record::from_text<difftest::State>(line.substr(0, line.size() - 1)).value(), s);

    // The look goes between "hero" and "map"; a battle between "armies" and "buildings".
    s.battle = difftest::BattleState{3, std::nullopt, {}};
    // Built with "screen" first, while the text expected below has "income" first: the keys of the
    // look are sorted too.
    const record::Value look(record::Value::Object{{"screen", "map"}, {"income", 0}});
    // The function appends to the string, so the earlier line has to go first.
    line.clear();
    difftest::append_state_line(line, s, &look);
    const auto battle = line.find(R"(],"battle":{"actor":null,"sides":[[],[]],"turn":3},)");
    const auto buildings = line.find(R"("buildings":)");
    EXPECT_NE(battle, std::string::npos);
    EXPECT_LT(battle, buildings);
    EXPECT_NE(line.find(R"("x":3,"y":4},"look":{"income":0,"screen":"map"},"map":"demo")"),
              std::string::npos)
        << line;
}

}  // namespace state_test
