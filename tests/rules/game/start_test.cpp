/*
 * Checks what a game holds right after it is made in one of three ways: new_game for the built-in
 * demo, with_world for a hand-built world, unstarted for a map scenario. Smaller helpers behind
 * the start, such as troop_unit_stats, stored_income_of, own_building_defence and arrange_troops,
 * are tested on their own with bare structures. The games share one read-only Content from
 * builtin(). Tests that make a game through those three calls first put a fresh Hook in the
 * recorder's slot, so that nothing an earlier test left there carries over.
 */
#include "rules/game/start.h"

#include "record/record.h"
#include "rules/game/settings.h"
#include "rules/hook/hook.h"

#include "../world/world_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <variant>

namespace rules::game {
namespace {

std::shared_ptr<const content::Content> builtin() {
    // Built on the first call and kept until the process ends, so repeated calls give the same
    // pointer. The tests must not rely on changing it, and the const type keeps them from doing
    // so.
    static const auto c = std::make_shared<const content::Content>(content::Content::builtin());
    return c;
}

TEST(NewGame, DemoStartFiguresByClass) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    for (std::uint8_t cls = 0; cls < 3; ++cls) {
        const Game g = new_game(builtin(), cls);
        ASSERT_EQ(g.squad.size(), 1u);
        const units::Unit& hero = g.squad[0];
        // Classes count from 0 and their hero units from 1, so classes 0, 1 and 2 lead with units
        // 1, 2 and 3. The archetype and the hero figure follow the same shift.
        EXPECT_EQ(hero.def, content::UnitId(cls + 1u));
        EXPECT_EQ(g.archetype, cls + 1);
        EXPECT_EQ(g.hero_figure, std::optional<std::uint8_t>(cls + 1));
        EXPECT_EQ(hero.level, 1);
        // The floor of 1 keeps the hero alive even if the table gave his unit no hits.
        EXPECT_EQ(hero.hp, std::max(builtin()->unit(hero.def).hits, 1));
        EXPECT_EQ(hero.wage_kind, content::WageKind::Leader);
        const content::HeroClass hc{static_cast<content::HeroClass::Value>(cls)};
        EXPECT_EQ(g.gold, builtin()->start_gold(hc));
        EXPECT_EQ(g.spells, builtin()->start_spells(hc));
        // The markets are stocked first; the opening track is the last draw.
        EXPECT_NE(g.rng.state, 2745024u);  // not the first draw from state 1
        // The wait is worked out from the generator's final state: 15 bits of it, 0 to 32767, on
        // top of 90000, so 90000 to 122767. This holds only while the track is the last draw; any
        // draw added after it moves the state on and fails this line.
        EXPECT_EQ(g.music_wait,
                  std::optional<std::uint32_t>(90000 + ((g.rng.state >> 16) & 0x7FFF)));
        bool stocked = false;
        for (const auto& l : g.world.locations) {
            // Locations without a shop, or whose shop has no random stock, prove nothing about the
            // stocking. One filled place in the remaining shops is enough.
            if (!l.shop || l.shop->random == 0) continue;
            for (const auto& place : l.shop->places) stocked = stocked || place.has_value();
        }
        EXPECT_TRUE(stocked);
        // A fog sized to the map and not in use; no map events.
        EXPECT_FALSE(g.fog.enabled);
        EXPECT_EQ(g.fog.width, g.world.map.width);
        EXPECT_EQ(g.fog.height, g.world.map.height);
        EXPECT_FALSE(g.script.has_value());
        EXPECT_FALSE(g.step_base.has_value());
        // Standing on the first location's tile.
        const auto [col, row] = g.world.locations.front().tile;
        EXPECT_EQ(g.pos, g.world.map.center(col, row));
        EXPECT_EQ(g.experimental, builtin()->rules());
    }
}

TEST(WithWorld, FillsTheNewGameValues) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    // The start is minute 4420.9, that is three full days of 1440 minutes and 100.9 more. The odd
    // fraction shows below which figures keep it and which drop it.
    world::World w = world::World::empty(
        "t", map::TileMap::from_codes(map::Grid::Hex, 5, 4, std::vector<std::uint8_t>(20, 5), {}),
        1440.0 * 3 + 100.9);
    world::Location castle;
    castle.kind = world::LocationKind::Castle;
    castle.owner = world::PlayerOwner{};
    castle.anchor = {2, 3};
    castle.garrison.resize(2);
    castle.garrison[0].unit = content::UnitId(1);
    castle.garrison[1].unit = content::UnitId(1);
    castle.garrison[1].hurt = 5;
    // A copy with the same anchor, so both castles claim the same tile and differ only in their
    // owner.
    world::Location neutral = castle;
    neutral.owner = world::NeutralOwner{};
    w.locations = {castle, neutral};
    // Runs after the list is filled, since the footprints come from the locations in it.
    w.place_buildings();
    units::Unit hero = units::Unit::make(*builtin(), content::UnitId(1), formation::Row::Front, 2);
    // The hero comes in as a recruit on purpose: with_world must turn the first unit of the squad
    // into the leader and leave the second one's wage kind alone.
    hero.wage_kind = content::WageKind::Recruit;
    const Game g = with_world(builtin(), w, {hero, hero}, 2, 3);
    EXPECT_EQ(g.clock.minutes, 1440.0 * 3 + 100.9);
    EXPECT_EQ(g.start_day, 3u);
    // The clock keeps 4420.9, while the map's start is cut to the whole minute 4420, and the day
    // is 4420 / 1440 = 3, counted from 0.
    EXPECT_EQ(g.map_start, std::optional<std::uint64_t>(1440 * 3 + 100));
    // On the hex grid odd rows are shifted right by half a cell, so column 2 lies at 2.5. Rows are
    // 0.8660254 apart, which puts row 3 at about 2.6.
    EXPECT_EQ(g.pos, (Point{2.5f, 3 * 0.8660254f}));         // odd row
    EXPECT_EQ(g.location, std::optional<LocationIndex>(1));  // the later footprint covers it
    EXPECT_EQ(g.squad[0].wage_kind, content::WageKind::Leader);
    EXPECT_EQ(g.squad[1].wage_kind, content::WageKind::Recruit);
    // Pay counts from the minute the game begins, so a late starting clock does not leave the
    // squad with three days of wages due.
    EXPECT_EQ(g.squad[1].last_paid, 1440u * 3 + 100);
    // In the player's own castle the garrison's troops become stationed units and the garrison is
    // emptied, so nobody is counted twice. The wound goes along: hurt 5 becomes 5 hit points less
    // than the unhurt neighbour has. The neutral castle keeps its troops as they were.
    ASSERT_EQ(g.world.locations[0].stationed.size(), 2u);
    EXPECT_TRUE(g.world.locations[0].garrison.empty());
    const std::int32_t full = g.world.locations[0].stationed[0].unit.hp;
    EXPECT_EQ(g.world.locations[0].stationed[1].unit.hp, full - 5);
    EXPECT_EQ(g.world.locations[1].garrison.size(), 2u);  // not the player's
    // The map's 5 by 4 = 20 cells fit into one element of the bit array.
    EXPECT_EQ(g.fog.bits.size(), 1u);
    EXPECT_TRUE(g.allow_unit_benching);
    EXPECT_TRUE(g.pursue);
    EXPECT_EQ(g.walk_pace, 1.0f);
}

TEST(TroopUnits, DeadAndHurtTroops) {
    world::Troop t;
    t.unit = content::UnitId(1);
    t.level = 0;
    // Far more damage than the unit has hit points. Hurt alone never kills here: the result stops
    // at 1, and level 0 is likewise raised to 1.
    t.hurt = 1000000;
    const auto [alive, stats] = troop_unit_stats(*builtin(), t);
    EXPECT_EQ(alive.level, 1);
    EXPECT_EQ(alive.hp, 1);  // at least 1
    t.hurt = 0;
    EXPECT_EQ(troop_unit_stats(*builtin(), t).first.hp, stats.max_hp());
    // The troop is unhurt at this point, so the zero hit points below can only come from died_at.
    t.died_at = 77;
    const auto dead = troop_unit_stats(*builtin(), t).first;
    EXPECT_EQ(dead.hp, 0);
    EXPECT_EQ(dead.died_at, std::optional<std::uint64_t>(77));
}

TEST(GameCopies, NewGameCopiesAreIndependent) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    const Game a = new_game(builtin(), 0);
    Game b = a;
    b.squad[0].hp = 1;
    // Flipped against the value in a, so the two differ whatever the demo map starts with.
    b.world.locations.front().cleared = !a.world.locations.front().cleared;
    EXPECT_NE(a.squad[0].hp, 1);
    EXPECT_NE(a.world.locations.front().cleared, b.world.locations.front().cleared);
    // The pointers are compared, not the contents: a copied game gets its own squad and world but
    // refers to the same Content.
    EXPECT_EQ(a.content, b.content);  // shared, read-only
}

}  // namespace
}  // namespace rules::game

namespace rules::game {
namespace {

world::Location owned(world::LocationKind kind, std::int32_t income, bool player = true) {
    world::Location l;
    l.kind = kind;
    l.gold_income = income;
    if (player) {
        l.owner = world::PlayerOwner{};
    } else {
        l.owner = world::NeutralOwner{};
    }
    return l;
}

// Only the player's castles and forts count. In the first row the town's 50 is left out, giving 10
// + 25 = 35; in the second the neutral castle's 40 is. Sums past either end of the 32-bit range
// stop at that end instead of wrapping, and no locations give 0.
TEST(StartFigures, StoredIncomeOfCastlesAndForts) {
    using K = world::LocationKind;
    struct Case {
        std::vector<world::Location> places;
        std::int32_t income;
    };
    const Case cases[] = {
        {{owned(K::Fort, 10), owned(K::Fort, 25), owned(K::Town, 50)}, 35},
        {{owned(K::Castle, 40, false), owned(K::Fort, 5)}, 5},
        {{owned(K::Castle, INT32_MAX), owned(K::Fort, INT32_MAX)}, INT32_MAX},
        {{owned(K::Castle, INT32_MIN), owned(K::Fort, -1)}, INT32_MIN},
        {{}, 0},
    };
    for (const auto& c : cases) {
        world::World w;
        w.locations = c.places;
        EXPECT_EQ(stored_income_of(w), c.income);
    }
}

TEST(StartFigures, HeroBuildingDefence) {
    struct Case {
        const char* what;
        bool player;
        std::int32_t defence;
        bool standing_on;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"own castle", true, 40, true, 40},
        {"neutral castle", false, 40, true, 0},
        {"open ground", true, 40, false, 0},
        {"negative defence", true, -5, true, 0},
    };
    for (const auto& c : cases) {
        // A bare game is enough, without content or squad. Its location is still unset, so the
        // first check has to find the building from the tile under the hero.
        Game g;
        g.world = world::World::empty(
            "t",
            map::TileMap::from_codes(map::Grid::Square, 4, 4, std::vector<std::uint8_t>(16, 5), {}),
            0);
        auto l = owned(world::LocationKind::Castle, 0, c.player);
        l.garrison_defence = c.defence;
        l.anchor = {1, 1};
        g.world.locations.push_back(l);
        g.world.place_buildings();
        // Tile (1, 1) is the castle's anchor; (3, 3) lies outside its footprint.
        g.pos = g.world.map.center(c.standing_on ? 1 : 3, c.standing_on ? 1 : 3);
        EXPECT_EQ(own_building_defence(g), c.expected) << c.what;
        g.location = 0;  // the recorded location wins over the tile
        // With the location set, the open-ground case also gives 40 although the hero stands at
        // (3, 3). Ownership still counts, so the neutral castle gives 0, and a defence of -5 is
        // raised to 0.
        EXPECT_EQ(own_building_defence(g), c.player ? std::max(c.defence, 0) : 0) << c.what;
    }
}

}  // namespace
}  // namespace rules::game

namespace rules::game {
namespace {

constexpr std::uint8_t SPEARMAN = 4;
constexpr std::uint8_t BANDIT = 8;

// A 20 by 20 map of grass with the Knight's start at (6, 6).
ka::kam::Scenario start_map() {
    auto s = world_test::scenario(20, 20);
    // Each class block gets the same start, so a test can pick any class and find the hero on the
    // same tile.
    for (auto& block : s.header.classes) {
        block.start_x = 6;
        block.start_y = 6;
    }
    return s;
}

// The class matters on grass, where the knight's base is 25 and the ranger's 20. On coastal water
// and off the map it is 0, which is a stored value, unlike the empty step_base of the demo game.
// Only the water start comes with a ship, placed on the start tile.
TEST(Unstarted, StartTileDecidesShipAndStepBase) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    struct Case {
        const char* what;
        std::uint16_t x;
        std::uint8_t code;  // of the start tile
        std::uint8_t cls;
        std::optional<std::uint32_t> step_base;
        bool ship;
    };
    const Case cases[] = {
        {"grass, knight", 6, 6, 0, 25, false},
        {"grass, ranger", 6, 6, 2, 20, false},
        {"coastal water", 6, 1, 0, 0, true},
        {"outside the map", 40, 6, 0, 0, false},
    };
    for (const auto& c : cases) {
        auto s = start_map();
        for (auto& block : s.header.classes) block.start_x = c.x;
        // Row 6 times the width 20 plus column 6. In the last case the hero's column is 40, so
        // this tile is not the one he starts on.
        s.terrain[6 * 20 + 6] = c.code;
        const Game g = unstarted(builtin(), s, c.cls).value();
        EXPECT_EQ(g.step_base, c.step_base) << c.what;
        if (c.ship) {
            EXPECT_EQ(g.ship, (ships::Ship{{6, 6}, true})) << c.what;
        } else {
            EXPECT_FALSE(g.ship.has_value()) << c.what;
        }
    }
}

TEST(Unstarted, BuildsTheMapEventEngine) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    auto s = start_map();
    ka::kam::Event ev;
    ev.kind = 2;
    // The doubled space must shrink to one in the engine's title, while the characters %+ stay as
    // they are.
    ev.title = "Gate  opens%+Gate";
    s.events = {ev, ev};
    s.header.victory_event = 2;
    const Game g = unstarted(builtin(), s, 0).value();
    ASSERT_TRUE(g.script.has_value());
    // Dereferenced twice, first the optional and then the pointer in it, so that the engines
    // themselves are compared.
    EXPECT_EQ(**g.script, events::EventEngine::create(s));
    EXPECT_EQ((*g.script)->count(), 2u);
    EXPECT_EQ((*g.script)->events[0].title, "Gate opens%+Gate");
    EXPECT_EQ((*g.script)->victory_event, 2);
}

TEST(Unstarted, ClassFiguresAndTheFirstLook) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    const auto s = start_map();
    for (std::uint8_t cls = 0; cls < 3; ++cls) {
        const Game g = unstarted(builtin(), s, cls).value();
        EXPECT_EQ(g.squad[0].def, content::UnitId(cls + 1u));
        EXPECT_EQ(g.squad[0].hp, g.squad[0].max_hp(*builtin()));
        EXPECT_EQ(g.archetype, cls + 1);
        EXPECT_EQ(g.hero_figure, std::optional<std::uint8_t>(cls + 1));
        // The first look is taken while the archetype is still 1.
        fog::Fog expected = fog::for_scenario(g.world.map, &s, true);
        expected.reveal(6, 6, 9);
        EXPECT_TRUE(g.fog.enabled);
        EXPECT_EQ(g.fog.bits, expected.bits) << int(cls);
        EXPECT_TRUE(g.script.has_value());
        EXPECT_EQ(g.journal.titles, std::vector<std::string>{"Test map"});
        ASSERT_EQ(g.chronicle.chapters.size(), 1u);
        EXPECT_EQ(g.chronicle.chapters[0].title, "Test map");
        EXPECT_EQ(g.run_mark, (marks::RunMark{marks::Level::Green, marks::Honest{}, {}}));
        // A scenario alone does not tell where it came from, so the origin stays empty here; the
        // demo start fills it, and set_map replaces it.
        EXPECT_FALSE(g.origin.has_value());
    }
}

// The hero starts with the class block's gold and mana, the low 16 bits
// read signed; a mana that reads negative starts at 0.
TEST(Unstarted, TheBlocksGoldAndMana) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    struct Case {
        std::uint32_t gold, mana;
        std::int32_t want_gold, want_mana;
    };
    // 65636 - 65536 = 100 and 65586 - 65536 = 50, so only the low half counts. 40000 reads as
    // 40000 - 65536 = -25536, which gold keeps and mana raises to 0; 32767 is the largest value
    // that stays positive.
    for (const Case c : {Case{300, 50, 300, 50}, Case{0, 32767, 0, 32767},
                         Case{65636, 65586, 100, 50}, Case{40000, 40000, -25536, 0}}) {
        auto s = start_map();
        s.header.classes[1].gold = c.gold;
        s.header.classes[1].mana = c.mana;
        const Game g = unstarted(builtin(), s, 1).value();
        EXPECT_EQ(g.gold, c.want_gold) << c.gold;
        EXPECT_EQ(g.mana, c.want_mana) << c.mana;
    }
}

TEST(Unstarted, StartBuildingsGarrisonsAndArmies) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    auto s = start_map();
    auto castle = world_test::building(3, 6, 6);
    castle.gar[0] = {SPEARMAN, 0, 2};
    castle.gold = 30;
    s.buildings = {castle, world_test::building(3, 15, 15)};
    // Counts from 1, so this is the castle at index 0, on the hero's own start tile. The player
    // gets it with its two spearmen stationed, while the second castle stays out of his hands.
    s.header.classes[0].start_building = 1;
    s.header.classes[0].troops[0] = {BANDIT, 0, 2};
    auto a = world_test::army(1, 12, 3);
    a.troops[0] = {SPEARMAN, 0, 3};
    s.armies = {a};
    const Game g = unstarted(builtin(), s, 0).value();

    const world::Location& own = g.world.locations[0];
    EXPECT_TRUE(std::holds_alternative<world::PlayerOwner>(own.owner));
    EXPECT_EQ(own.faction, 1);
    EXPECT_EQ(own.relations, g.world.relations[0]);
    EXPECT_TRUE(own.garrison.empty());
    EXPECT_EQ(own.stationed.size(), 2u);
    EXPECT_FALSE(std::holds_alternative<world::PlayerOwner>(g.world.locations[1].owner));
    EXPECT_EQ(g.location, std::optional<LocationIndex>(0));
    EXPECT_EQ(g.stored_income, own.gold_income);

    // The hero and his two bandits sit in distinct slots of the formation.
    ASSERT_EQ(g.squad.size(), 3u);
    const formation::Formation f = builtin()->formation();
    // A set drops duplicates, so as many slots as units means that no two units share one. The
    // same check is repeated for the army below.
    std::set<formation::Slot> slots;
    for (const auto& u : g.squad) {
        EXPECT_TRUE(f.contains(u.slot));
        slots.insert(u.slot);
    }
    EXPECT_EQ(slots.size(), 3u);
    ASSERT_EQ(g.world.armies.size(), 1u);
    slots.clear();
    for (const auto& t : g.world.armies[0].troops) slots.insert(t.slot);
    EXPECT_EQ(slots.size(), g.world.armies[0].troops.size());
}

// The hook is reset once, before the first game, so the second start must not depend on anything
// the first one left behind. The equal generators also show that both made the same draws.
TEST(Unstarted, TwiceGivesEqualGames) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    auto s = start_map();
    s.buildings = {world_test::building(3, 15, 15)};
    s.armies = {world_test::army(1, 12, 3), world_test::army(2, 3, 12)};
    const Game a = unstarted(builtin(), s, 1).value();
    const Game b = unstarted(builtin(), s, 1).value();
    EXPECT_EQ(record::to_text(a.world), record::to_text(b.world));
    EXPECT_EQ(a.squad, b.squad);
    EXPECT_EQ(a.fog.bits, b.fog.bits);
    EXPECT_EQ(a.pack, b.pack);
    EXPECT_EQ(a.rng, b.rng);
    EXPECT_EQ(a.clock, b.clock);
    EXPECT_EQ(a.chronicle, b.chronicle);
    EXPECT_EQ(a.journal, b.journal);
    for (std::size_t i = 0; i < a.world.armies.size(); ++i) {
        EXPECT_EQ(a.world.armies[i].idle_offset, b.world.armies[i].idle_offset);
    }
}

TEST(NewGame, DemoOriginJournalAndChronicle) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    const Game g = new_game(builtin(), 0);
    EXPECT_EQ(g.origin, std::optional<save::ScenarioRef>(save::Demo{}));
    EXPECT_TRUE(g.journal.titles.empty());
    ASSERT_EQ(g.chronicle.chapters.size(), 1u);
    EXPECT_EQ(g.chronicle.chapters[0].title, g.world.title);
    EXPECT_EQ(g.run_mark, (marks::RunMark{marks::Level::Green, marks::Honest{}, {}}));
}

TEST(SetMap, ReplacesOriginAndBytes) {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    Game g = new_game(builtin(), 0);
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2});
    set_map(g, save::MapRef{"a.KAm", 7}, bytes);
    EXPECT_EQ(g.origin, std::optional<save::ScenarioRef>(save::MapRef{"a.KAm", 7}));
    // Compares pointers: the game holds the very buffer it was given, not a copy.
    EXPECT_EQ(g.map_bytes, bytes);
    // A null buffer replaces the old one too, so no bytes of the former map stay with the new
    // origin.
    set_map(g, save::Demo{}, nullptr);
    EXPECT_EQ(g.origin, std::optional<save::ScenarioRef>(save::Demo{}));
    EXPECT_EQ(g.map_bytes, nullptr);
}

TEST(ArrangeTroops, DeadTroopsKeepTheirSlots) {
    const content::Content& c = *builtin();
    const formation::Formation f = c.formation();
    std::vector<world::Troop> troops(3);
    for (auto& t : troops) {
        t.unit = content::UnitId(SPEARMAN);
        t.slot = {formation::Row::Reserve, 5};  // outside the formation
    }
    // All three troops share one slot outside the formation. The two living ones must be moved in
    // and apart, while the dead one is passed over and keeps a slot that would be invalid for the
    // living.
    troops[1].died_at = 10;
    arrange_troops(c, troops, 0);
    EXPECT_TRUE(f.contains(troops[0].slot));
    EXPECT_TRUE(f.contains(troops[2].slot));
    EXPECT_NE(troops[0].slot, troops[2].slot);
    EXPECT_EQ(troops[1].slot, (formation::Slot{formation::Row::Reserve, 5}));
    EXPECT_TRUE(arranged(c, {}, 0).empty());
}

}  // namespace
}  // namespace rules::game
