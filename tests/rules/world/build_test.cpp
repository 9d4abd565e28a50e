// Building a world from in-memory maps, placing troops, the hero's start and
// armies made in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../helpers.h"
#include "rules/ai/wear.h"
#include "rules/world/world.h"
#include "world_helpers.h"

namespace {

using rules::content::Content;
using rules::content::ItemId;
using rules::content::UnitId;
using rules::content::WageKind;
using rules::formation::Row;
using rules::formation::Slot;
using rules::map::Tile;
using namespace rules::world;
using world_test::army;
using world_test::building;
using world_test::scenario;

// Built on the first call and kept until the program ends, so the tests share one constant content
// and references into it stay good.
const Content& demo_content() {
    static const Content c = Content::builtin();
    return c;
}

// Items of the built-in content.
constexpr std::uint16_t CHAINMAIL = 5;
constexpr std::uint16_t RUNE_BLADE = 12;  // the dearest item: 250
constexpr std::uint16_t POTION = 13;
constexpr std::uint16_t CANDLESTICK = 15;
constexpr std::uint8_t BANDIT = 8;
constexpr std::uint8_t SPEARMAN = 4;

// Collects the tiles whose entry in covering names this building. A tile has one entry, so where
// footprints overlap it shows up for the building that holds it and is absent for the other.
std::set<Tile> covered_by(const World& w, std::size_t index) {
    std::set<Tile> out;
    for (const auto& [tile, i] : w.covering) {
        if (i == index) out.insert(tile);
    }
    return out;
}

// Gold and mana of a village become tribute, while a town's gold becomes income. The village's
// three bandits vanish without being counted as dropped units, unlike units that the content
// lacks.
TEST(WorldFromScenario, LocationKindsFootprintsAndIncome) {
    auto s = scenario(20, 20);
    // Kind 20 is read as a smithy and a size of 0 by 0 as 1 by 1, so even an odd record yields a
    // location that covers a tile.
    auto odd = building(20, 3, 3);
    odd.size_x = 0;
    odd.size_y = 0;
    auto village = building(2, 15, 15);
    village.gold = 7;
    village.mana = 2;
    village.gar[0] = {BANDIT, 0, 3};
    auto town = building(1, 18, 18);
    town.gold = 7;
    town.mana = 2;
    auto wide = building(3, 10, 5);
    wide.size_x = 3;
    wide.size_y = 1;
    auto corner = building(15, 0, 0);
    auto later = building(15, 9, 5);  // shares (9, 5) with the wide building
    later.picture_type = 7;
    later.variant = 2;
    later.owner = 3;
    later.rel = {-2, 1, 0, 3};
    s.buildings = {odd, village, town, wide, corner, later};
    const World w = World::from_scenario(s, demo_content());

    ASSERT_EQ(w.locations.size(), 6u);
    EXPECT_EQ(w.locations[0].kind, LocationKind::Smithy);
    EXPECT_EQ(w.locations[0].size, (std::pair<std::int32_t, std::int32_t>{1, 1}));
    // Location ids count from 1 while indexes count from 0.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(w.locations[i].id, i + 1);

    EXPECT_EQ(w.locations[1].tribute_gold, 7);
    EXPECT_EQ(w.locations[1].tribute_mana, 2);
    EXPECT_TRUE(w.locations[1].garrison.empty()) << "a village keeps no garrison";
    EXPECT_EQ(w.dropped_units, 0u);
    EXPECT_EQ(w.locations[2].tribute_gold, 0);
    EXPECT_EQ(w.locations[2].gold_income, 7);

    EXPECT_EQ(w.locations[3].tile, (TilePair{9, 5}));
    // The wide building's footprint is x 8 to 10 on rows 4 and 5, six tiles. Five are left here
    // because the later building has taken (9, 5).
    EXPECT_EQ(covered_by(w, 3), (std::set<Tile>{{8, 4}, {10, 4}, {9, 4}, {8, 5}, {10, 5}}));
    EXPECT_EQ(w.location_covering({9, 5}), 5u) << "the later building holds a shared tile";
    EXPECT_EQ(covered_by(w, 4), (std::set<Tile>{{0, 0}}));
    // Cost tables run row by row, x + y * width: (9, 5) is 109 and (8, 4) is 88 on a map 20 wide.
    // Both tiles lie under a footprint, and the land and water tables are each checked at one of
    // them.
    EXPECT_EQ(w.map.costs[9 + 5 * 20], 3);
    EXPECT_EQ(w.map.water_costs[8 + 4 * 20], 3);

    const Location& l = w.locations[5];
    EXPECT_EQ(l.picture, (std::pair<std::uint8_t, std::uint8_t>{7, 2}));
    EXPECT_EQ(l.owner, Owner{ArmyOwner{3}});
    EXPECT_EQ(l.attitude, -2);
    // The relations keep the raw bytes, so -2 reads as 254, while attitude is the first of them
    // read as signed.
    EXPECT_EQ(l.relations, (std::array<std::uint8_t, 4>{254, 1, 0, 3}));
    EXPECT_EQ(w.locations[0].owner, Owner{NeutralOwner{}});
}

// Records count levels from 0 and buildings from 1, and the world shifts both: level 2 becomes 3,
// and link 2 becomes index 1. A link of 3 with two buildings leads nowhere and is left unset.
TEST(WorldFromScenario, GarrisonsRecruitsLinksAndEvents) {
    auto s = scenario(10, 10);
    auto castle = building(3, 5, 5);
    castle.gar[0] = {BANDIT, 2, 2};
    castle.gar[1] = {99, 0, 4};  // a unit the content lacks
    castle.gar[2] = {3, 0, 1};   // a hero unit: never a troop
    castle.barracks[1] = {SPEARMAN, 3, 1};
    castle.barracks[3] = {99, 1, 1};
    castle.barracks[4] = {BANDIT, 0, 4};
    castle.linked = 2;
    castle.local_event_count = 3;
    castle.local_events = {7, 0, 9, 11};
    castle.spells = {0, 3, 0, 5, 0, 0};
    castle.defence = 25;
    castle.all_types = 1;
    auto other = building(6, 1, 1);
    other.linked = 3;  // past the last building
    other.has_barracks = 1;
    // The game starts one minute after the clock of the header, so 1000 gives 1001 both for the
    // start and for the garrison's last pay.
    s.header.clock_start = 1000;
    s.buildings = {castle, other};
    const World w = World::from_scenario(s, demo_content());

    const Location& c = w.locations[0];
    ASSERT_EQ(c.garrison.size(), 2u);
    EXPECT_EQ(c.garrison[0].unit, UnitId(BANDIT));
    EXPECT_EQ(c.garrison[0].level, 3);
    EXPECT_EQ(c.garrison[0].last_paid, 1001u);
    // These are the four units of type 99 in the garrison. The hero unit and the unknown recruit
    // are left out without being counted.
    EXPECT_EQ(w.dropped_units, 4u);
    ASSERT_EQ(c.recruits.size(), 2u);
    EXPECT_EQ(c.recruits[0], (Recruit{UnitId(SPEARMAN), 3, 3, 0, 1}));
    EXPECT_EQ(c.recruits[1], (Recruit{UnitId(BANDIT), 0, 4, 0, 4}));
    EXPECT_TRUE(c.recruit_all_types);
    EXPECT_EQ(c.linked, 1u);
    // The event count of 3 limits the read to 7, 0 and 9, and the zero is skipped. The 11 lies
    // past the count and is ignored.
    EXPECT_EQ(c.events, (std::vector<std::uint16_t>{7, 9}));
    EXPECT_EQ(c.spells, (std::vector<std::uint8_t>{3, 5}));
    EXPECT_EQ(c.garrison_defence, 25);
    EXPECT_FALSE(w.locations[1].linked);
    EXPECT_TRUE(w.locations[1].recruits.empty());
    EXPECT_EQ(w.start.minutes, 1001.0);
}

// A market exists when it has a known item in its goods slots or random draws to make. Item 900 is
// unknown to the content, so alone it gives no shop, while the copy with three draws gets one.
TEST(WorldFromScenario, Markets) {
    auto s = scenario(10, 10);
    auto unknown_only = building(6, 1, 1);
    unknown_only.items[0] = 900;
    auto drawn = unknown_only;
    drawn.random = 3;
    drawn.price_min = 100;
    drawn.price_max = 0;
    auto fixed = building(1, 3, 3);
    fixed.items[2] = CHAINMAIL;
    fixed.items[7] = CANDLESTICK;  // past the goods slots
    fixed.price_min = 10;
    fixed.price_max = 20;
    auto capped = building(7, 5, 5);
    capped.random = 2;
    capped.price_min = 300;
    capped.price_max = 5000;
    auto smithy = building(8, 7, 7);
    smithy.items[0] = CHAINMAIL;
    smithy.random = 4;
    s.buildings = {unknown_only, drawn, fixed, capped, smithy};
    const World w = World::from_scenario(s, demo_content());

    EXPECT_FALSE(w.locations[0].shop);
    ASSERT_TRUE(w.locations[1].shop);
    // The bounds 100 and 0 leave no usable range, so the draws get the full one, from 0 to the
    // dearest item's 250.
    EXPECT_EQ(w.locations[1].shop->price, (std::pair<std::int32_t, std::int32_t>{0, 250}));
    EXPECT_EQ(w.locations[1].shop->random, 3u);
    EXPECT_EQ(w.locations[1].shop->timer, 1u);
    ASSERT_TRUE(w.locations[2].shop);
    const Shop& f = *w.locations[2].shop;
    ASSERT_EQ(f.places.size(), SHOP_PLACES);
    // Goods keep the slot they had in the record: the chainmail stays at index 2 and is not moved
    // to the front, and the slots around it remain as empty places.
    for (std::size_t i = 0; i < f.places.size(); ++i) {
        if (i == 2) {
            EXPECT_EQ(f.places[i], (Good{ItemId(CHAINMAIL), true}));
        } else {
            EXPECT_FALSE(f.places[i]) << i;
        }
    }
    EXPECT_EQ(f.price, (std::pair<std::int32_t, std::int32_t>{10, 20})) << "kept without draws";
    // highest capped at the top price 250, which is below the lowest.
    EXPECT_EQ(w.locations[3].shop->price, (std::pair<std::int32_t, std::int32_t>{0, 250}));
    EXPECT_FALSE(w.locations[4].shop) << "only towns, markets and churches trade";
}

// In ruins the highest price field holds the gold of the treasure. Items go into the treasure when
// the content knows them, and a garrison puts on what it can use before the rest is left lying.
TEST(WorldFromScenario, RuinsTreasure) {
    auto s = scenario(10, 10);
    auto empty = building(12, 2, 2);
    empty.items = {};
    empty.items[0] = CHAINMAIL;
    empty.items[1] = POTION;
    empty.items[2] = 900;
    empty.items[3] = CANDLESTICK;
    empty.items[4] = RUNE_BLADE;
    empty.items[5] = 0xffff;
    empty.price_max = 75;
    auto guarded = building(12, 6, 6);
    guarded.gar[0] = {SPEARMAN, 0, 2};
    guarded.items[0] = CANDLESTICK;
    guarded.items[1] = CHAINMAIL;
    s.buildings = {empty, guarded};
    const World w = World::from_scenario(s, demo_content());

    const Location& e = w.locations[0];
    EXPECT_EQ(e.treasure_gold, 75);
    EXPECT_EQ(e.treasure, (std::vector<ItemId>{ItemId(CHAINMAIL), ItemId(POTION),
                                               ItemId(CANDLESTICK), ItemId(RUNE_BLADE)}));
    EXPECT_FALSE(e.strengths_bare);
    // The raw list keeps the order of the record and even the unknown 900, which the treasure
    // above leaves out. The 0xffff of the last slot appears in it as 1.
    EXPECT_EQ(e.raw_treasure,
              (std::vector<std::uint32_t>{CHAINMAIL, POTION, 900, CANDLESTICK, RUNE_BLADE, 1}));

    const Location& g = w.locations[1];
    EXPECT_TRUE(g.strengths_bare);
    // The candlestick cannot be worn and stays; the chainmail goes to the
    // first spearman, who gains from it.
    EXPECT_EQ(g.treasure, (std::vector<ItemId>{ItemId(CANDLESTICK)}));
    ASSERT_EQ(g.garrison.size(), 2u);
    // Counts the slots that hold the chainmail, so a result of 1 also rules out one item filling
    // two slots of a troop.
    const auto worn = [](const Troop& t) {
        return std::count(t.worn.begin(), t.worn.end(), std::optional<ItemId>(ItemId(CHAINMAIL)));
    };
    EXPECT_EQ(worn(g.garrison[0]), 1);
    EXPECT_EQ(worn(g.garrison[1]), 0);
}

// The tile decides whether an army sails: a ship byte is cleared on land and on a bridge, and an
// army on deep sea gets ship 1 if its byte is 0. The figure then follows from the ship, or else
// from the leader or the behaviour.
TEST(WorldFromScenario, ArmiesShipsFiguresAndSpeeds) {
    auto s = scenario(12, 4);
    for (std::size_t x = 0; x < 12; ++x) s.terrain[x] = 2;  // row 0: deep sea
    auto bridge = building(14, 4, 0);
    s.buildings = {bridge};

    struct Case {
        const char* what;
        ka::kam::Army record;
        std::uint8_t ship, figure;
        std::uint32_t speed;
    };
    auto on = [](std::uint16_t x, std::uint16_t y) { return army(1, x, y); };
    std::vector<Case> cases;
    {
        auto a = on(4, 0);
        a.ship = 3;
        cases.push_back({"on a wooden bridge over water", a, 0, FIGURE_KNIGHT, 5});
    }
    {
        auto a = on(6, 0);
        cases.push_back({"on deep sea with ship byte 0", a, 1, FIGURE_HERO_SHIP, 5});
    }
    {
        auto a = on(7, 0);
        a.ship = 2;
        cases.push_back({"pirates", a, 2, FIGURE_SHIP_PIRATE, 5});
    }
    {
        auto a = on(7, 2);
        a.ship = 2;
        a.behaviour = 1;
        cases.push_back({"a ship byte on land", a, 0, FIGURE_ROGUE, 5});
    }
    {
        auto a = on(1, 2);
        // The field is an unsigned byte, so -3 is stored as 253 and read back as signed. The
        // correction is subtracted from the base speed: 5 - (-3) = 8.
        a.speed = static_cast<std::uint8_t>(-3);
        a.behaviour = 9;
        cases.push_back({"speed correction -3", a, 0, FIGURE_PEASANT, 8});
    }
    {
        auto a = on(1, 2);
        // 5 - 6 would be -1, and the speed is held at 1 or more. The Archmage below starts from 4,
        // so a correction of 4 gives 0 and ends at 1 too.
        a.speed = 6;
        cases.push_back({"speed correction 6", a, 0, FIGURE_KNIGHT, 1});
    }
    {
        auto a = on(1, 2);
        a.speed = 4;
        a.leader = 2;
        cases.push_back({"an Archmage leader, correction 4", a, 0, FIGURE_MAGE, 1});
    }
    {
        auto a = on(1, 2);
        a.leader = 2;
        cases.push_back({"an Archmage leader", a, 0, FIGURE_MAGE, 4});
    }
    // The list must hold the cases and nothing else, because the results are matched to them by
    // index.
    s.armies.clear();
    for (const Case& c : cases) s.armies.push_back(c.record);
    const World w = World::from_scenario(s, demo_content());
    ASSERT_EQ(w.armies.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Army& a = w.armies[i];
        EXPECT_EQ(a.ship, cases[i].ship) << cases[i].what;
        EXPECT_EQ(a.figure, cases[i].figure) << cases[i].what;
        EXPECT_EQ(a.speed, cases[i].speed) << cases[i].what;
    }
}

// The first army has a leader the content lacks, so that unit is dropped and the first placed
// troop takes over both the lead and the named character. The second has a valid leader but is
// inactive, which puts it in a list of its own.
TEST(WorldFromScenario, ArmyTroopsAttitudesAndItems) {
    auto s = scenario(10, 10);
    s.header.clock_start = 1'555'200'000;  // year 3000: past any fixed minute
    s.header.attitudes = {{{3, 2, 1, -2}, {2, 3, 1, -2}, {1, 1, 3, 1}, {-2, -2, 1, 3}}};
    s.buildings = {building(1, 1, 1)};

    auto lost_leader = army(7, 3, 3);
    lost_leader.leader = 99;
    lost_leader.troops[0] = {BANDIT, 1, 2};
    lost_leader.named = 4;
    lost_leader.home = 1;
    // The 16 bits are read as signed: 65526 - 65536 = -10.
    lost_leader.gold = 0xfff6;  // -10
    lost_leader.name = "Red  band";
    lost_leader.leader_name = "Old   Tom";
    auto led = army(8, 4, 4);
    led.leader = SPEARMAN;
    led.leader_level_minus_one = 4;
    led.troops[0] = {BANDIT, 0, 1};
    led.artefacts = {CHAINMAIL, CANDLESTICK, 200};
    led.spell = 3;
    led.named = 2;
    led.home = 9;  // past the last building
    led.inactive = 1;
    s.armies = {lost_leader, led};
    const World w = World::from_scenario(s, demo_content());

    ASSERT_EQ(w.armies.size(), 1u);
    ASSERT_EQ(w.inactive.size(), 1u);
    const Army& a = w.armies[0];
    EXPECT_EQ(w.dropped_units, 1u);
    ASSERT_EQ(a.troops.size(), 2u);
    EXPECT_EQ(a.troops[0].kind, WageKind::Leader) << "the first placed troop leads";
    EXPECT_EQ(a.troops[1].kind, WageKind::Recruit);
    EXPECT_EQ(a.troops[0].named, 4);
    EXPECT_EQ(a.troops[0].level, 2);
    EXPECT_EQ(a.id, 7);
    EXPECT_EQ(a.uid, 7u);
    EXPECT_EQ(a.home, 0u);
    EXPECT_EQ(a.gold, -10);
    EXPECT_EQ(a.name, "Red band");
    // Leader names follow the records of the map, inactive armies included, and an army without a
    // name keeps an empty entry so that the positions still match. Runs of spaces shrink to one.
    EXPECT_EQ(w.leader_names, (std::vector<std::string>{"Old Tom", ""}));
    EXPECT_EQ(a.post, (TilePair{3, 3}));
    // The position is in map units, where a row is 0.6875 high: tile row 3 lies at 2.0625. The
    // post above stays in tiles.
    EXPECT_EQ(a.pos, (Point{3.0f, 3 * 0.6875f}));
    EXPECT_TRUE(a.ai.enabled);

    const Army& b = w.inactive[0];
    EXPECT_FALSE(b.home);
    ASSERT_EQ(b.troops.size(), 2u);
    EXPECT_EQ(b.troops[0].unit, UnitId(SPEARMAN));
    EXPECT_EQ(b.troops[0].level, 5);
    // The chainmail has left the pack because a troop wears it, and the unknown item 200 is gone.
    // The candlestick cannot be worn and stays.
    EXPECT_EQ(b.items, (std::vector<std::uint32_t>{CANDLESTICK}));
    // Counted from the troop rather than written as a number, so the check of personal holds
    // whether the leader or the other troop took the chainmail.
    const std::uint8_t worn_first =
        static_cast<std::uint8_t>(std::count_if(b.troops[0].worn.begin(), b.troops[0].worn.end(),
                                                [](const auto& c) { return c.has_value(); }));
    EXPECT_EQ(b.troops[0].personal, worn_first);
    // The spell lasts for the whole game even on a map that starts late.
    for (const Troop& t : b.troops) {
        ASSERT_TRUE(t.spells[0]);
        EXPECT_EQ(t.spells[0]->spell, 3u);
        // The span runs from the start minute, which is the header's clock plus one. The ull
        // suffix makes the sum 64 bits wide.
        EXPECT_EQ(t.spells[0]->until, 1'555'200'001ull + MAP_SPELL_SPAN);
    }
}

// An attitude is half the sum of the army's own feeling and the player's feeling for its faction,
// rounded toward zero. Two cases skip the mean: an own value below 0 gives -1, even for -4, and a
// player's -2 gives -2, where 3 and -2 would have averaged 0.
TEST(WorldFromScenario, Attitudes) {
    // relations[0]: how the player's faction feels about factions 1 to 4.
    struct Case {
        std::uint8_t faction;
        std::int8_t own;
        std::int8_t attitude;
    };
    const std::vector<Case> cases = {
        {2, 3, 2},    // (3 + 2) / 2
        {3, 2, 1},    // (2 + 1) / 2
        {2, -1, -1},  // own below 0, player's above -2
        {4, 3, -2},   // the player's -2
        {1, 0, 1},    // (0 + 3) / 2
        {0, 5, 2},    // no faction: 5 / 2
        {7, -4, -1},  // no faction, own below 0
    };
    auto s = scenario(6, 6);
    s.header.attitudes = {{{3, 2, 1, -2}, {2, 3, 1, -2}, {1, 1, 3, 1}, {-2, -2, 1, 3}}};
    for (const Case& c : cases) {
        auto a = army(1, 1, 1);
        a.faction = c.faction;
        a.rel[0] = c.own;
        s.armies.push_back(a);
    }
    const World w = World::from_scenario(s, demo_content());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(w.armies[i].attitude, cases[i].attitude)
            << "faction " << int(cases[i].faction) << " own " << int(cases[i].own);
    }
}

// An event title is trimmed and cut at the # sign, and kind 9 falls back to 0. A point with radius
// 0 is unlit even when active. Character names, unlike army names, keep their double spaces.
TEST(WorldFromScenario, FixedTables) {
    auto s = scenario(5, 5);
    ka::kam::Event quest;
    quest.kind = 3;
    quest.title = "  Find the ring #note%flag";
    ka::kam::Event odd;
    odd.kind = 9;
    odd.title = "Odd";
    s.events = {quest, odd};
    ka::kam::Point lantern;
    lantern.x = 2;
    lantern.y = 3;
    lantern.radius = 4;
    lantern.active = 1;
    lantern.kind = 8;
    ka::kam::Point dark = lantern;
    dark.radius = 0;
    s.points = {lantern, dark};
    s.named_characters = {{"Bran  the Bold", 4}};
    const World w = World::from_scenario(s, demo_content());
    EXPECT_EQ(w.title, "Test map");
    ASSERT_EQ(w.event_infos.size(), 2u);
    EXPECT_EQ(w.event_infos[0], (EventInfo{"Find the ring", 3}));
    EXPECT_EQ(w.event_infos[1], (EventInfo{"Odd", 0}));
    EXPECT_EQ(w.points[0], (MapPoint{2, 3, 4, 8, true}));
    EXPECT_FALSE(w.points[1].lit);
    EXPECT_EQ(w.character_names, (std::vector<std::string>{"Bran  the Bold"}));
    // One entry for each tile of the 5 by 5 map.
    EXPECT_EQ(w.regions.size(), 25u);
    EXPECT_EQ(w.sea_cells.size(), 25u);
    EXPECT_TRUE(w.gang.empty());
    EXPECT_EQ(w.next_uid, FIRST_NEXT_UID);
    EXPECT_FALSE(w.demo);
}

// Cells are indexed x + y * 7, so the three checks look at (2, 1), (3, 1) and (3, 2): open sea,
// the shipyard's tile and land.
TEST(WorldFromScenario, SeaCells) {
    auto s = scenario(7, 3, 1);
    for (std::size_t i = 0; i < 7; ++i) s.terrain[14 + i] = 6;  // row 2: land
    s.buildings = {building(9, 3, 1)};                          // a shipyard on the sea
    const World w = World::from_scenario(s, demo_content());
    ASSERT_EQ(w.sea_cells.size(), 21u);
    EXPECT_TRUE(w.sea_cells[2 + 7]);
    EXPECT_FALSE(w.sea_cells[3 + 7]) << "a footprint is no sea";
    EXPECT_FALSE(w.sea_cells[3 + 14]) << "land is no sea";
}

// Units that are unknown or find no free slot are counted as dropped. A count of zero or less does
// nothing at all, so a negative count of an unknown unit must not lower the total.
TEST(WorldPlaceTroops, Counting) {
    const Content& c = demo_content();
    const auto placed = [&](std::vector<TroopEntry> entries) {
        return place_troops(c, {}, entries);
    };
    EXPECT_EQ(placed({{99, 1, 5}}).dropped, 5u);
    EXPECT_TRUE(placed({{99, 1, 5}}).troops.empty());
    EXPECT_EQ(placed({{SPEARMAN, 1, 0}, {SPEARMAN, 1, -3}}), PlacedTroops{});
    EXPECT_EQ(placed({{99, 1, -3}}), PlacedTroops{});
    EXPECT_EQ(placed({{SPEARMAN, 0, 1}}).troops[0].level, 1);

    const PlacedTroops many = placed({{SPEARMAN, 2, 13}});
    EXPECT_EQ(many.troops.size(), 12u);
    EXPECT_EQ(many.dropped, 1u);
    std::set<Slot> slots;
    for (const Troop& t : many.troops) slots.insert(t.slot);
    // A set drops repeats, so twelve entries prove that no two troops share a slot.
    EXPECT_EQ(slots.size(), 12u);

    // Earlier entries take the better slots; the first goes where a lone
    // new unit would.
    const rules::formation::Formation f = c.formation();
    const PlacedTroops two = placed({{BANDIT, 1, 1}, {SPEARMAN, 1, 1}});
    EXPECT_EQ(two.troops[0].slot, f.first_free({}, f.col_order()));
    EXPECT_EQ(two.troops[0].unit, UnitId(BANDIT));
    const std::vector<Slot> taken = {two.troops[0].slot};
    EXPECT_EQ(two.troops[1].slot, f.first_free(taken, f.col_order()));

    // Occupied slots count against the capacity.
    EXPECT_EQ(place_troops(c, {two.troops[0].slot}, {{SPEARMAN, 1, 12}}).dropped, 1u);

    const std::array<ka::kam::TroopSlot, 6> triples = {
        {{3, 0, 2}, {BANDIT, 0, 0}, {BANDIT, 4, 2}, {0, 0, 1}, {SPEARMAN, 0, 1}, {}}};
    // A triple is unit, level less one, and count. The hero unit 3, the zero count and the empty
    // unit 0 yield no entry, and {BANDIT, 4, 2} becomes two bandits of level 5.
    EXPECT_EQ(entries_of(triples), (std::vector<TroopEntry>{{BANDIT, 5, 2}, {SPEARMAN, 1, 1}}));
}

// A hero's start buildings come from two sources: the number in the class block, counted from 1,
// and the marks on the buildings themselves. The two are merged without repeats.
TEST(WorldHeroStart, BlocksAndStartBuildings) {
    auto s = scenario(10, 10);
    s.buildings = {building(3, 2, 2), building(13, 5, 5), building(2, 7, 7)};
    s.buildings[1].unknown_353 = 0x0101;  // Knight and Archmage
    s.buildings[2].unknown_355 = 1;       // Ranger
    auto& knight = s.header.classes[0];
    knight.start_x = 5;
    knight.start_y = 5;
    // 0xfffe is 65534, and 65534 - 65536 = -2.
    knight.gold = 0x1'fffe;  // the low 16 bits read signed: -2
    knight.mana = 40;
    knight.troops[0] = {SPEARMAN, 1, 2};
    knight.troops[1] = {2, 0, 1};  // a hero unit
    knight.artefacts = {CHAINMAIL, 0, 200};
    knight.spells = {0, 4, 0, 0, 2, 0};
    knight.start_building = 1;
    auto& ranger = s.header.classes[2];
    ranger.start_x = 2;
    ranger.start_y = 2;
    ranger.start_building = 3;
    const World w = World::from_scenario(s, demo_content());

    // The Archmage block is empty: the Knight block serves, the class stays.
    const HeroStart h = w.hero_start(s, demo_content(), 1);
    EXPECT_EQ(h.hero_class, 1);
    EXPECT_EQ(h.x, 5u);
    EXPECT_EQ(h.y, 5u);
    EXPECT_EQ(h.gold, -2);
    EXPECT_EQ(h.mana, 40);
    EXPECT_FALSE(h.location) << "the start tile is a bridge";
    EXPECT_EQ(h.items, (std::vector<ItemId>{ItemId(CHAINMAIL)}));
    EXPECT_EQ(h.spells, (std::vector<std::uint8_t>{4, 2}));
    ASSERT_EQ(h.troops.size(), 2u);
    EXPECT_EQ(h.troops[0].level, 2);
    // The hero needs a place in the formation too, so the troops must leave the leader's slot
    // free.
    for (const Troop& t : h.troops) EXPECT_NE(t.slot, h.leader_slot);
    // Index 0 comes from the borrowed Knight block, whose start building is 1, and index 1 from
    // the bridge's mark for the Archmage.
    EXPECT_EQ(h.start_buildings, (std::vector<std::size_t>{0, 1}));

    const HeroStart r = w.hero_start(s, demo_content(), 2);
    EXPECT_EQ(r.location, 0u);
    EXPECT_EQ(r.start_buildings, (std::vector<std::size_t>{2})) << "listed once";
    // Asked directly, the Archmage's own empty block is used, so the mark on the bridge is all
    // that counts.
    EXPECT_EQ(w.start_buildings(s, 1), (std::vector<std::size_t>{1}));

    auto past = s;
    past.header.classes[0].start_building = 9;
    // Building 9 does not exist and is passed over, which leaves the bridge marked for the Knight.
    EXPECT_EQ(w.start_buildings(past, 0), (std::vector<std::size_t>{1}));
}

TEST(WorldSpawn, UidsGangsAndStoryArmies) {
    auto s = scenario(10, 10);
    s.buildings = {building(3, 4, 4)};
    World w = World::from_scenario(s, demo_content());
    w.spawn_gang(0, 2, 3);
    // g refers into the army list, so its checks come before the next spawn, which may move the
    // armies in memory.
    const Army& g = w.armies.back();
    EXPECT_EQ(g.uid, 257u);
    EXPECT_EQ(g.id, 0);
    EXPECT_TRUE(g.troops.empty()) << "a map world has no gang template";
    // The post is the tile of the gang's home, while the position below is where it was spawned,
    // (2, 3), with the row scaled to 2.0625.
    EXPECT_EQ(g.post, (TilePair{4, 4}));
    EXPECT_EQ(g.pos, (Point{2.0f, 3 * 0.6875f}));
    EXPECT_EQ(g.home, 0u);
    EXPECT_EQ(g.name, "Bandit gang");
    EXPECT_EQ(g.speed, 6u);
    EXPECT_EQ(g.figure, FIGURE_ROGUE);
    EXPECT_EQ(g.attitude, -3);
    EXPECT_FALSE(g.ai.enabled);
    EXPECT_EQ(g.ai.exp_correction, 100);
    EXPECT_EQ(g.ai.garrison_level, 0);

    w.next_uid = 300;
    w.spawn_army(9, 1, 1, 2, 5, {Troop{}}, 4);
    EXPECT_EQ(w.armies.back().uid, 301u);
    // A new uid is one more than the larger of next_uid and 256: 300 gave 301 above, and 10 gives
    // 257 here.
    w.next_uid = 10;
    w.spawn_army(9, 1, 1, 2, 5, {}, 4);
    EXPECT_EQ(w.armies.back().uid, 257u);

    // relations[0] = {3, 2, 1, -2} (the default matrix).
    struct Case {
        std::uint8_t faction;
        std::int8_t attitude;
    };
    // A spawned army has no feeling of its own, so the mean is taken with 0: faction 2 gives (0 +
    // 2) / 2 = 1 and faction 3 gives (0 + 1) / 2 = 0. Faction 4 keeps the player's -2, and 7 is no
    // faction and gives 0.
    for (const Case& c : std::vector<Case>{{7, 0}, {2, 1}, {4, -2}, {1, 1}, {3, 0}}) {
        World v = World::empty("t", {}, 0);
        v.spawn_army(40, 3, 2, c.faction, 5, {}, 5);
        const Army& a = v.armies.back();
        EXPECT_EQ(a.attitude, c.attitude) << int(c.faction);
        EXPECT_EQ(a.post, (TilePair{3, 2}));
        EXPECT_EQ(a.figure, 5);
        EXPECT_TRUE(a.ai.enabled);
        EXPECT_EQ(a.ai.style, rules::ai::Style::Rogue);
        if (c.faction == 4) {
            // Factions count from 1 and the rows of the matrix from 0, so faction 4 takes row 3.
            // An army of no faction gets zeros instead of reading past the matrix.
            EXPECT_EQ(a.ai.relations, v.relations[3]);
        }
        if (c.faction == 7) {
            EXPECT_EQ(a.ai.relations, (std::array<std::uint8_t, 4>{}));
        }
    }
}

// gain_of previews an item and wear_item puts it on. A refused item must leave the troop as it was
// in both, which the copy taken at the start makes it possible to check.
TEST(WorldWear, TroopsTryItemsOn) {
    const Content& c = demo_content();
    Troop t;
    t.unit = UnitId(SPEARMAN);
    t.level = 1;
    const Troop before = t;
    EXPECT_EQ(t.gain_of(c, ItemId(CANDLESTICK), 0), std::nullopt);
    EXPECT_EQ(t, before) << "gain_of changes nothing";
    // Taken before the chainmail is put on, so that it can be compared with the real change
    // afterwards.
    const auto gain = t.gain_of(c, ItemId(CHAINMAIL), 0);
    ASSERT_TRUE(gain);
    EXPECT_GT(*gain, 0);
    EXPECT_EQ(t, before);
    EXPECT_FALSE(t.wear_item(c, ItemId(CANDLESTICK)));
    EXPECT_EQ(t, before);
    EXPECT_TRUE(t.wear_item(c, ItemId(CHAINMAIL)));
    EXPECT_NE(std::find(t.worn.begin(), t.worn.end(), std::optional<ItemId>(ItemId(CHAINMAIL))),
              t.worn.end());
    const auto [bare, now] = rules::ai::tactical_modes(c, t, 0);
    // The preview must agree with the result: the strength with the worn item less the bare
    // strength is the gain promised earlier. The last argument is 0 in both calls, as the two
    // values compare only under the same mode.
    EXPECT_EQ(now - bare, *gain);
    EXPECT_GE(bare, 1);
}

}  // namespace
