/*
 * Checks what squad and town actions do to a Game: what they change on success, which error or
 * false they give on refusal, and that a refusal leaves the compared state as it was. Three
 * builders feed the tests: a bare squad, that same squad put in a hiring town, and a lone hero in
 * a market town. The larger tables build a fresh Game for a case, bend one condition, copy the
 * state, act, then compare with the copy. Units, pack cells and shop goods are addressed by
 * zero-based index, so the expectations depend on the order in which the builders list them.
 */
#include "rules/day/actions.h"

#include "rules/game/action_log.h"
#include "rules/game/settings.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "../helpers.h"

namespace rules::game {
namespace {

using content::ItemId;
using content::UnitId;
using formation::Row;
using formation::Slot;
using ka::data::ArtefactType;
using ka::data::Stat;
using pack::Cell;

// Kinds 1 (the hero), 5 a warrior promoting to 6 or 7, 6 and 7 its upgrades.
// Items: 1 a ring of +10 hits, 2 a healing potion, 3 a second ring, 4 a helm.
std::shared_ptr<const content::Content> fixture(content::ExperimentalRules rules = {}) {
    // The kinds differ only in id, name and hits, so a change of hit points in a test can be
    // traced back to the kind alone.
    auto kind = [](std::uint32_t id, std::int32_t hits) {
        auto u = rules_test::unit(id, "Kind " + std::to_string(id));
        u.hits = hits;
        u.attack_blow = 3;
        u.cost_multipler = 100;
        u.start_expirience = 40;
        u.level_multipler = 150;
        return u;
    };
    auto warrior = kind(5, 40);
    // The order matters to AutoPromote, where a draw of 0 must give 6 and a draw of 1 must give 7.
    // The Promote cases rely on upgrades being closed at level 1 and on 7 being open at level 2.
    warrior.upgrades = {{"", 6u, 1, 1}, {"", 7u, 1, 2}};
    auto item = [](std::uint32_t id, ArtefactType type) {
        auto a = rules_test::item(id, "Item " + std::to_string(id));
        a.artefact_type = type;
        return a;
    };
    auto ring = item(1, ArtefactType::Ring);
    // Raises the maximum while worn: a kind 5 unit goes from 40 to 50 hits, which Equip checks.
    ring.flat_changes = {{Stat::Hits, 10}};
    auto potion = item(2, ArtefactType::Potion);
    // Heals by 20 when drunk, so the Drink test sees 10 become 30, still below the maximum of 40.
    potion.fixed_values = {{Stat::Hits, 20}};
    auto ring2 = item(3, ArtefactType::Ring);
    auto helm = item(4, ArtefactType::Helm);
    return std::make_shared<const content::Content>(
        rules_test::content_of({kind(1, 30), warrior, kind(6, 50), kind(7, 60)},
                               {ring, potion, ring2, helm})
            .with_experimental(rules));
}

// Healing needs the content because the maximum comes from the kind. A unit made here starts at
// full health: 30 for kind 1, 40 for kind 5.
units::Unit unit_at(const content::Content& c, std::uint32_t kind, Row row, std::uint8_t col) {
    auto u = units::Unit::make(c, UnitId(kind), row, col);
    u.heal_full(c);
    return u;
}

Game squad_game(content::ExperimentalRules rules = {}) {
    Game g;
    g.content = fixture(rules);
    // The rules live both in the content and in the Game; copying them from the content keeps the
    // two equal.
    g.experimental = g.content->rules();
    // Index 0 is the hero, indices 1 and 2 are two warriors of the same kind, and 3 is the first
    // index past the squad. Tests that need distinct slots rely on Front 3, Front 2 and Back 3.
    g.squad = {unit_at(*g.content, 1, Row::Front, 3), unit_at(*g.content, 5, Row::Front, 2),
               unit_at(*g.content, 5, Row::Back, 3)};
    return g;
}

// Returns a Cell rather than an ItemId so that expected packs can mix items with std::nullopt in
// one list.
Cell item(std::uint32_t id) {
    return ItemId(id);
}

// Pins the numeric value as well as the text, so inserting or reordering an enumerator ahead of
// the checked ones fails here.
TEST(Errors, NamesInOrder) {
    EXPECT_EQ(record::to_string(HireError::NotOffered), "NotOffered");
    EXPECT_EQ(record::to_string(HireError::SquadFull), "SquadFull");
    EXPECT_EQ(static_cast<int>(HireError::SquadFull), 2);
    EXPECT_EQ(record::to_string(TradeError::NoMarket), "NoMarket");
    EXPECT_EQ(record::to_string(TradeError::NotForSale), "NotForSale");
    EXPECT_EQ(static_cast<int>(TradeError::NoSuchItem), 2);
}

TEST(Equip, PutsOnAndTakesOff) {
    Game g = squad_game();
    // The gap in the middle is deliberate: once the ring leaves cell 2, cells 1 and 2 are both
    // empty at the end and the pack must shrink from three cells to one.
    g.pack.cells = {item(4), std::nullopt, item(1)};
    ASSERT_TRUE(equip(g, 1, 2));
    EXPECT_EQ(g.squad[1].items[0], ItemId(1));
    EXPECT_EQ(g.squad[1].hp, 50);                           // full health follows the new maximum
    EXPECT_EQ(g.pack.cells, (std::vector<Cell>{item(4)}));  // trailing empties dropped

    // The second index is a worn cell, not a pack cell. The ring goes back behind the helm because
    // the shortened pack has no gap left to fill.
    ASSERT_TRUE(unequip(g, 1, 0));
    EXPECT_FALSE(g.squad[1].items[0].has_value());
    // Losing the ring lowers the maximum to 40, and current health may not stay above it.
    EXPECT_EQ(g.squad[1].hp, 40);
    EXPECT_EQ(g.pack.cells, (std::vector<Cell>{item(4), item(1)}));
}

TEST(Equip, Refusals) {
    struct Case {
        const char* what;
        std::uint64_t squad;
        std::uint64_t cell;  // pack cell for equip, worn cell for unequip
        bool take_off;
        EquipError error;
    };
    // Indices refer to the pack after the setup below has equipped cell 0, which leaves two empty
    // cells and then ring 3. Cell 1 is therefore empty, cell 3 is the first one past the end, and
    // cell 2 offers a second ring to a unit that already wears one.
    const Case cases[] = {
        {"empty pack cell", 1, 1, false, EquipError::NoSuchItem},
        {"cell past the pack", 1, 3, false, EquipError::NoSuchItem},
        {"unit past the squad", 3, 0, false, EquipError::NoSuchItem},
        {"a second ring, passed on from the item rules", 2, 2, false, EquipError::SameType},
        {"worn cell 6", 2, 6, true, EquipError::NoSuchItem},
        {"empty worn cell", 2, 3, true, EquipError::NoSuchItem},
        {"unit past the squad", 9, 0, true, EquipError::NoSuchItem},
    };
    for (const auto& c : cases) {
        Game g = squad_game();
        // Ring 3 sits last so that emptying cell 0 cannot shorten the pack or shift the cell
        // numbers used in the table.
        g.pack.cells = {item(1), std::nullopt, item(3)};
        ASSERT_TRUE(equip(g, 2, 0));  // unit 2 wears a ring
        // Copied after the setup's own equip, so the comparison covers the refused call alone.
        const Game before = g;
        const auto r = c.take_off ? unequip(g, c.squad, c.cell) : equip(g, c.squad, c.cell);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error(), c.error) << c.what;
        EXPECT_EQ(g.squad, before.squad) << c.what;
        EXPECT_EQ(g.pack, before.pack) << c.what;
    }
}

TEST(Drink, EmptiesTheCellOnlyWhenDrunk) {
    Game g = squad_game();
    g.pack.cells = {item(2), item(4)};
    g.squad[1].hp = 10;
    ASSERT_TRUE(drink(g, 1, 0));
    EXPECT_EQ(g.squad[1].hp, 30);
    // The emptied cell stays as a gap because the helm follows it; only empties at the end are
    // dropped.
    EXPECT_EQ(g.pack.cells, (std::vector<Cell>{std::nullopt, item(4)}));

    struct Case {
        std::uint64_t squad, cell;
        EquipError error;
    };
    // The first case names a unit past the squad with a filled cell, the second the cell just
    // emptied above, the third a helm. They share one Game, which works because each refusal must
    // leave pack and squad unchanged.
    for (const Case c : {Case{7, 1, EquipError::NoSuchItem}, Case{1, 0, EquipError::NoSuchItem},
                         Case{1, 1, EquipError::NotAPotion}}) {
        const Game before = g;
        const auto r = drink(g, c.squad, c.cell);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(g.pack, before.pack);
        EXPECT_EQ(g.squad, before.squad);
    }
}

TEST(Promote, RefusesTheHeroAndClosedKinds) {
    struct Case {
        std::uint64_t squad;
        std::int32_t level;
        std::uint32_t kind;
        bool promoted;
    };
    // Rows three and five bracket the level rule: unit 1 is refused at level 1 but may become kind
    // 7 at level 2. Row four has the same level as row five, so only the requested kind can cause
    // the refusal.
    const Case cases[] = {
        {0, 3, 6, false},  // the hero
        {5, 3, 6, false},  // past the squad
        {1, 1, 6, false},  // level 1 has no open upgrade
        {1, 2, 1, false},  // not an upgrade of the kind
        {1, 2, 7, true},
    };
    for (const auto& c : cases) {
        Game g = squad_game();
        // The level goes to the whole squad, so a row needs no valid index; row two names unit 5
        // of a squad of three.
        for (auto& u : g.squad) u.level = c.level;
        const Game before = g;
        EXPECT_EQ(promote(g, c.squad, UnitId(c.kind)), c.promoted) << c.squad << " to " << c.kind;
        if (c.promoted) {
            // Indexing with c.squad is valid here because the promoting row names an existing
            // unit; the other branch compares whole squads instead.
            EXPECT_EQ(g.squad[c.squad].def, UnitId(c.kind));
            EXPECT_EQ(g.squad[c.squad].level, 1);  // keep_xp off
        } else {
            EXPECT_EQ(g.squad, before.squad) << c.squad << " to " << c.kind;
        }
    }
}

TEST(MoveUnit, SlotsOfTheFormation) {
    struct Case {
        bool three_rows;
        std::uint8_t cols;
        Row row;
        std::uint8_t col;
        bool moved;
    };
    // With three rows and six columns the rows narrow towards the back: Reserve refuses column 1
    // but takes 2, and Back refuses 0 but takes 4. With four columns Reserve takes column 0. Two
    // rows have no Reserve at all, column 6 of six is one too far, and zero columns hold no slot.
    const Case cases[] = {
        {true, 6, Row::Reserve, 1, false}, {true, 6, Row::Reserve, 2, true},
        {true, 6, Row::Back, 0, false},    {true, 6, Row::Back, 4, true},
        {true, 6, Row::Front, 6, false},   {false, 6, Row::Reserve, 2, false},
        {false, 4, Row::Back, 3, true},    {true, 0, Row::Front, 0, false},
        {true, 4, Row::Reserve, 0, true},
    };
    for (const auto& c : cases) {
        Game g = squad_game();
        // The content is shared and const, so a new shape means a new Content behind the pointer
        // rather than a change in place.
        g.content = std::make_shared<const content::Content>(
            g.content->with_formation(c.three_rows, c.cols));
        const Slot before = g.squad[1].slot;
        EXPECT_EQ(move_unit(g, 1, c.row, c.col), c.moved) << int(c.row) << " " << int(c.col);
        // A refused move must leave the unit where it stood, even when the new shape no longer has
        // that slot, as with zero columns.
        EXPECT_EQ(g.squad[1].slot, (c.moved ? Slot{c.row, c.col} : before));
    }
}

TEST(MoveUnit, SwapsWithTheUnitThere) {
    Game g = squad_game();
    // Unit 1 leaves Front 2 for Back 3, where unit 2 stands, so unit 2 must land in Front 2.
    // Without the swap two units would share a slot.
    EXPECT_TRUE(move_unit(g, 1, Row::Back, 3));
    EXPECT_EQ(g.squad[1].slot, (Slot{Row::Back, 3}));
    EXPECT_EQ(g.squad[2].slot, (Slot{Row::Front, 2}));
    const auto squad = g.squad;
    // Moving onto its own slot counts as success yet changes nothing.
    EXPECT_TRUE(move_unit(g, 1, Row::Back, 3));  // its own slot
    EXPECT_EQ(g.squad, squad);
    EXPECT_FALSE(move_unit(g, 3, Row::Front, 0));
}

TEST(SetFormation, ChangesOnlyWhenDifferentAndNoBattle) {
    Game g = squad_game();
    g.content = std::make_shared<const content::Content>(g.content->with_formation(true, 4));
    // Acts as a marker: if the call with the unchanged pair reseated anyone, this slot would move.
    g.squad[1].slot = Slot{Row::Front, 5};  // outside four columns
    // Comparing shared pointers compares identity, so the checks below fail if the content is
    // rebuilt even with equal values.
    const auto shared = g.content;

    set_formation(g, true, 4);  // the same pair
    EXPECT_EQ(g.content, shared);
    EXPECT_EQ(g.squad[1].slot, (Slot{Row::Front, 5}));

    // A foe being set is what marks a battle here. The index need not name a real army, since the
    // call is expected to do nothing.
    g.foe = Army{0};
    set_formation(g, true, 6);
    EXPECT_EQ(g.content, shared);

    g.foe.reset();
    set_formation(g, true, 6);
    // The flag must follow the column count in both directions: true for six, false for four.
    EXPECT_TRUE(g.wide_row);
    EXPECT_EQ(g.content->columns(), 6);
    set_formation(g, true, 4);
    EXPECT_FALSE(g.wide_row);
    const formation::Formation four{true, 4};
    // Going to four columns must bring everyone inside, including the unit placed at column 5
    // above.
    for (const auto& u : g.squad) EXPECT_TRUE(four.contains(u.slot));
}

TEST(AutoPromote, DrawsAnUpgradeWhenAllowed) {
    content::ExperimentalRules on;
    on.auto_promotion = true;
    struct Case {
        const char* what;
        bool switch_on;
        std::uint64_t squad;
        std::int32_t level;
        std::int32_t hp;
        bool promoted;
    };
    // Each refused row breaks one condition of the last one, which has the switch on, a warrior
    // inside the squad, level 3 and hit points left.
    const Case cases[] = {
        {"switch off", false, 1, 3, 10, false},    {"the hero", true, 0, 3, 10, false},
        {"level 1", true, 1, 1, 10, false},        {"dead", true, 1, 3, 0, false},
        {"past the squad", true, 4, 3, 10, false}, {"open", true, 1, 3, 10, true},
    };
    for (const auto& c : cases) {
        Game g = squad_game(c.switch_on ? on : content::ExperimentalRules{});
        for (auto& u : g.squad) {
            u.level = c.level;
            u.hp = c.hp;
        }
        const auto before = g.squad;
        // A refusal must not draw either. A stray draw would shift the random numbers for
        // everything that follows.
        const std::uint32_t state = g.rng.state;
        auto_promote_unit(g, c.squad);
        if (!c.promoted) {
            EXPECT_EQ(g.squad, before) << c.what;
            EXPECT_EQ(g.rng.state, state) << c.what;
            continue;
        }
        // One draw picks 6 or 7; the unit comes back at level 1 and is not
        // promoted again.
        rng::Rng expect{state};
        // Repeats the draw on a copy of the earlier state, which fixes both the range and the
        // number of draws: the final states match only if exactly this one was made.
        const auto pick = expect.range(0, 1);
        EXPECT_EQ(g.squad[1].def, UnitId(pick == 0 ? 6 : 7)) << c.what;
        EXPECT_EQ(g.squad[1].level, 1) << c.what;
        EXPECT_EQ(g.rng.state, expect.state) << c.what;
    }
}

TEST(SquadActions, AreRecordedEvenWhenRefused) {
    // Declared outside the block so the records outlive the log that gathered them.
    std::vector<recording::actions::PlayerAction> seen;
    {
        rules_test::ActionLog log;
        Game g = squad_game();
        EXPECT_FALSE(equip(g, 9, 9));
        EXPECT_FALSE(promote(g, 0, UnitId(6)));
        EXPECT_FALSE(move_unit(g, 1, Row::Front, 9));
        seen = log.seen();
    }
    namespace act = recording::actions;
    // One record per call, in call order, with the arguments as given, even indices such as 9 that
    // name nothing.
    ASSERT_EQ(seen.size(), 3u);
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    EXPECT_EQ(seen[0], act::PlayerAction{(act::Equip{9, 9})});
    EXPECT_EQ(seen[1], act::PlayerAction{(act::Promote{0, 6})});
    EXPECT_EQ(seen[2], act::PlayerAction{(act::MoveUnit{1, {Row::Front, 9}})});
}

}  // namespace
}  // namespace rules::game

namespace rules::game {
namespace {

// A town hiring kind 5 (price 30 gold) and kind 6 (price 0), the hero on it.
Game hiring_game(std::optional<std::int32_t> stock = std::nullopt) {
    Game g = squad_game();
    // The new content is built from copies of the fixture's kinds with only the costs changed, so
    // the squad's units still find their kinds. It carries no items.
    auto units = std::vector<ka::data::UnitDef>{};
    for (std::uint32_t id : {1u, 5u, 6u, 7u}) {
        auto u = g.content->unit(UnitId(id));
        if (id == 5) u.cost = 30;
        // A negative cost checks that the price is floored: hire_price must report 0, not -4.
        if (id == 6) u.cost = -4;
        units.push_back(u);
    }
    g.content = std::make_shared<const content::Content>(rules_test::content_of(units));
    world::Location town;
    town.kind = world::LocationKind::Town;
    town.recruit_all_types = true;
    town.recruits = {world::Recruit{UnitId(5), stock, 5, 0, 0},
                     world::Recruit{UnitId(6), std::nullopt, 5, 0, 0}};
    g.world.locations.push_back(town);
    g.location = 0;
    // Pays for exactly one kind 5 recruit, so one gold less must be refused.
    g.gold = 30;
    // The fraction shows that times are cut to whole minutes: 1500.7 is expected as 1500 in
    // last_paid and in the chronicle.
    g.clock.minutes = 1500.7;
    return g;
}

TEST(Hire, ChecksInOrderAndChangesNothingOnRefusal) {
    struct Case {
        const char* what;
        // Runs on a Game where hiring kind 5 would succeed, so a row needs to spoil only what it
        // names.
        std::function<void(Game&)> setup;
        std::uint32_t kind;
        HireError error;
    };
    const Case cases[] = {
        {"away from any location", [](Game& g) { g.location.reset(); }, 5, HireError::NotOffered},
        {"a kind not offered", [](Game&) {}, 7, HireError::NotOffered},
        {"a listed kind the content lacks",
         [](Game& g) { g.world.locations[0].recruits[0].unit = UnitId(99); }, 99,
         HireError::NotOffered},
        {"stock 0", [](Game& g) { g.world.locations[0].recruits[0].stock = 0; }, 5,
         HireError::NotOffered},
        {"a village", [](Game& g) { g.world.locations[0].kind = world::LocationKind::Village; }, 5,
         HireError::NotOffered},
        {"too little gold", [](Game& g) { g.gold = 29; }, 5, HireError::NotEnoughGold},
        {"squad at its size with a free slot",
         [](Game& g) {
             // Two rows of two columns hold four units. The squad is grown to four, yet its last
             // member stands in Reserve, outside this shape, so Back 1 stays free. The refusal
             // must then come from the squad's size.
             g.content =
                 std::make_shared<const content::Content>(g.content->with_formation(false, 2));
             g.squad.resize(4, g.squad[1]);
             for (std::size_t i = 0; i < 3; ++i) {
                 g.squad[i].slot =
                     Slot{i < 2 ? Row::Front : Row::Back, static_cast<std::uint8_t>(i % 2)};
             }
             g.squad[3].slot = Slot{Row::Reserve, 0};  // outside: a slot stays free
         },
         5, HireError::SquadFull},
        {"no free slot",
         [](Game& g) {
             g.content =
                 std::make_shared<const content::Content>(g.content->with_formation(false, 2));
             g.squad.resize(3);
             g.squad[0].slot = Slot{Row::Front, 0};
             g.squad[1].slot = Slot{Row::Front, 1};
             g.squad[2].slot = Slot{Row::Back, 0};
             g.squad.push_back(g.squad[2]);  // two share a slot: four units, capacity 4
         },
         5, HireError::SquadFull},
    };
    for (const auto& c : cases) {
        // A limited stock of 1 makes a wrongly taken recruit visible when the locations are
        // compared.
        Game g = hiring_game(1);
        c.setup(g);
        const auto squad = g.squad;
        const auto locations = g.world.locations;
        const auto r = hire(g, UnitId(c.kind));
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error(), c.error) << c.what;
        EXPECT_EQ(g.squad, squad) << c.what;
        EXPECT_EQ(g.world.locations, locations) << c.what;
    }
}

TEST(Hire, AddsARecruitInTheFirstFreeSlot) {
    Game g = hiring_game(1);
    ASSERT_TRUE(hire(g, UnitId(5)));
    EXPECT_EQ(g.gold, 0);  // exactly the price
    ASSERT_EQ(g.squad.size(), 4u);
    const units::Unit& u = g.squad[3];
    EXPECT_EQ(u.def, UnitId(5));
    EXPECT_EQ(u.level, 1);
    EXPECT_EQ(u.hp, 40);
    EXPECT_EQ(u.wage_kind, content::WageKind::Recruit);
    EXPECT_EQ(u.last_paid, 1500u);
    // Reserve first, middle columns first (the squad holds Front 3, Front 2, Back 3).
    EXPECT_EQ(u.slot, (Slot{Row::Reserve, 3}));
    // The count reaches 0 but the entry stays in the list, so later entries keep their index.
    EXPECT_EQ(g.world.locations[0].recruits[0].stock, std::optional<std::int32_t>(0));
    // Enough gold for another, so the refusal below can come only from the used-up stock.
    g.gold = 100;
    const auto again = hire(g, UnitId(5));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), HireError::NotOffered);
    // A price below 1 is free; an unlimited entry never runs out.
    g.gold = 0;
    EXPECT_TRUE(hire(g, UnitId(6)));
    EXPECT_TRUE(hire(g, UnitId(6)));
    EXPECT_EQ(g.world.locations[0].recruits[1].stock, std::nullopt);
    EXPECT_EQ(hire_price(g, UnitId(6)), (std::pair<std::int32_t, bool>{0, false}));
    // The price is still reported for a kind whose stock has run out; only hire looks at the
    // stock.
    EXPECT_EQ(hire_price(g, UnitId(5)), (std::pair<std::int32_t, bool>{30, false}));
}

}  // namespace
}  // namespace rules::game

namespace rules::game {
namespace {

// A market town: items 1 (cost 100), 2 (cost 1), 3 (cost 2) and 4 (cost
// 100, carries Merchant); the shop holds 1, an empty place, then 3.
Game trade_game() {
    auto hero = rules_test::unit(1, "Hero");
    hero.hits = 30;
    auto merchant = rules_test::unit(5, "Trader");
    merchant.hits = 10;
    merchant.bonus = ka::data::Bonus(ka::data::Bonus::Merchant);
    // Every item is a ring and differs only in id and cost, so trade results depend on the price
    // alone.
    auto priced = [](std::uint32_t id, std::int32_t cost) {
        auto a = rules_test::item(id, "Item " + std::to_string(id));
        a.cost = cost;
        a.artefact_type = ArtefactType::Ring;
        return a;
    };
    auto charm = priced(4, 100);
    charm.bonus = ka::data::Bonus(ka::data::Bonus::Merchant);
    Game g;
    g.content = std::make_shared<const content::Content>(rules_test::content_of(
        {hero, merchant}, {priced(1, 100), priced(2, 1), priced(3, 2), charm}));
    // The content knows the Trader kind, but only the hero is in the squad, so no unit with the
    // Merchant bonus is present.
    g.squad = {unit_at(*g.content, 1, Row::Front, 3)};
    world::Location town;
    town.kind = world::LocationKind::Town;
    town.attitude = 1;  // prices as they stand
    town.shop = world::Shop{};
    // The empty middle place separates two ways of counting: good 1 is the second item on sale and
    // lies in place 2.
    town.shop->places = {world::Good{ItemId(1), false}, std::nullopt,
                         world::Good{ItemId(3), false}};
    g.world.locations.push_back(town);
    g.location = 0;
    g.clock.minutes = 2000.5;
    return g;
}

TEST(Buy, Refusals) {
    struct Case {
        const char* what;
        std::function<void(Game&)> setup;
        std::uint64_t good;
        TradeError error;
    };
    const Case cases[] = {
        {"away from any location", [](Game& g) { g.location.reset(); }, 0, TradeError::NoMarket},
        {"a location without a shop", [](Game& g) { g.world.locations[0].shop.reset(); }, 0,
         TradeError::NoMarket},
        {"index at the number of goods", [](Game&) {}, 2, TradeError::NoSuchItem},
        {"one gold short", [](Game& g) { g.gold = 99; }, 0, TradeError::NotEnoughGold},
    };
    for (const auto& c : cases) {
        Game g = trade_game();
        // Set before the case's own change, so the gold row can override it with 99, one below the
        // price of 100.
        g.gold = 500;
        c.setup(g);
        const Game before = g;
        const auto r = buy(g, c.good);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error(), c.error) << c.what;
        EXPECT_EQ(g.gold, before.gold) << c.what;
        EXPECT_EQ(g.world.locations, before.world.locations) << c.what;
        EXPECT_EQ(g.pack, before.pack) << c.what;
        EXPECT_EQ(g.chronicle, before.chronicle) << c.what;
        // The flag is raised by a completed trade, so a refused one must leave it down.
        EXPECT_FALSE(g.scan_on_close) << c.what;
    }
}

TEST(Buy, TakesTheGoodIntoThePack) {
    Game g = trade_game();
    g.gold = 2;
    // Item 4 carries Merchant but lies in the pack unworn, and the price of item 3 must stay at
    // its plain 2. The gap at cell 1 is where the bought item has to go.
    g.pack.cells = {item(4), std::nullopt, item(4)};
    // The second good is item 3 (the empty place is not counted).
    ASSERT_EQ(buy(g, 1), ItemId(3));
    EXPECT_EQ(g.gold, 0);  // exactly the price
    EXPECT_EQ(g.pack.cells, (std::vector<Cell>{item(4), item(3), item(4)}));
    // The sold place is emptied, not erased, so the other places keep their positions.
    const auto& places = g.world.locations[0].shop->places;
    EXPECT_TRUE(places[0].has_value());
    EXPECT_FALSE(places[2].has_value());
    EXPECT_TRUE(g.scan_on_close);
    ASSERT_EQ(g.chronicle.chapters.size(), 1u);
    EXPECT_EQ(g.chronicle.chapters[0].entries,
              (std::vector<chronicle::Entry>{{2000, chronicle::ArtefactBought{3}}}));
    // A full pack grows by a cell.
    g.gold = 100;
    ASSERT_EQ(buy(g, 0), ItemId(1));
    EXPECT_EQ(g.pack.cells, (std::vector<Cell>{item(4), item(3), item(4), item(1)}));
}

TEST(Sell, RefusalsAndTheCellEmptied) {
    struct Case {
        const char* what;
        // The pack before the sale; after holds the expected pack, equal to this one in the
        // refused rows.
        std::vector<Cell> pack;
        std::uint64_t cell;
        bool market;
        std::optional<TradeError> error;
        std::vector<Cell> after;
    };
    // In the fifth row cell 3 is sold but cell 1 empties: the cell only tells which item is meant,
    // and its first occurrence goes. In the last row the emptied end and the gap before it both
    // disappear.
    const Case cases[] = {
        {"no market", {item(1)}, 0, false, TradeError::NoMarket, {item(1)}},
        {"empty cell",
         {std::nullopt, item(1)},
         0,
         true,
         TradeError::NoSuchItem,
         {std::nullopt, item(1)}},
        {"past the pack", {item(1)}, 1, true, TradeError::NoSuchItem, {item(1)}},
        {"priced 1", {item(2)}, 0, true, TradeError::NotForSale, {item(2)}},
        {"an earlier cell of the same item goes",
         {item(3), item(1), std::nullopt, item(1)},
         3,
         true,
         std::nullopt,
         {item(3), std::nullopt, std::nullopt, item(1)}},
        {"the last cell shortens the pack",
         {item(3), std::nullopt, item(1)},
         2,
         true,
         std::nullopt,
         {item(3)}},
    };
    for (const auto& c : cases) {
        Game g = trade_game();
        if (!c.market) g.world.locations[0].shop.reset();
        g.pack.cells = c.pack;
        g.gold = 10;
        const auto r = sell(g, c.cell);
        if (c.error) {
            ASSERT_FALSE(r) << c.what;
            EXPECT_EQ(r.error(), *c.error) << c.what;
            EXPECT_EQ(g.gold, 10) << c.what;
        } else {
            // 120% × 25% of 100, the place's attitude playing no part.
            ASSERT_EQ(r, 30) << c.what;
            // The 10 gold held before plus the 30 received.
            EXPECT_EQ(g.gold, 40) << c.what;
            EXPECT_TRUE(g.scan_on_close) << c.what;
        }
        EXPECT_EQ(g.pack.cells, c.after) << c.what;
        // Unlike a purchase, a sale leaves no chronicle entry.
        EXPECT_TRUE(g.chronicle.chapters.empty()) << c.what;
    }
}

TEST(Hire, ChroniclesEachHireMergingAtOneMinute) {
    Game g = hiring_game(2);
    // Covers two recruits at 30 each; the kind 6 one is free.
    g.gold = 100;
    ASSERT_TRUE(hire(g, UnitId(5)));
    ASSERT_TRUE(hire(g, UnitId(5)));
    ASSERT_TRUE(hire(g, UnitId(6)));
    ASSERT_EQ(g.chronicle.chapters.size(), 1u);
    // Both kind 5 hires fall in minute 1500 and join into one entry with count 2. Another kind
    // gets its own entry even in the same minute.
    EXPECT_EQ(g.chronicle.chapters[0].entries,
              (std::vector<chronicle::Entry>{{1500, chronicle::Hired{5, 2}},
                                             {1500, chronicle::Hired{6, 1}}}));
}

TEST(ChronicleFallen, OnlyUnitsAliveBefore) {
    Game g = squad_game();
    g.clock.minutes = 90;
    g.squad[1].hp = 0;
    g.squad[2].hp = 0;
    // Unit 1 was alive, unit 2 had fallen already; a flag past the squad
    // is ignored.
    chronicle_fallen(g, {true, true, false, true});
    ASSERT_EQ(g.chronicle.chapters.size(), 1u);
    EXPECT_EQ(g.chronicle.chapters[0].entries,
              (std::vector<chronicle::Entry>{{90, chronicle::Fell{5, 1}}}));
}

TEST(ReseatAll, EveryGroupOfFighters) {
    Game g = squad_game();
    // Reserve in the three-row, six-column shape has no column 5, so anything left here has not
    // been reseated.
    const Slot outside{Row::Reserve, 5};
    world::Troop t;
    t.unit = UnitId(5);
    t.slot = outside;
    world::Location l;
    l.garrison = {t};
    l.stationed = {world::Stationed{unit_at(*g.content, 5, Row::Reserve, 5)}};
    g.world.locations = {l};
    g.world.gang = {t};
    world::Army a;
    a.troops = {t};
    g.world.armies = {a};
    g.world.inactive = {a};
    g.world.respawns = {ai::Respawn{0, a}};
    g.squad[2].slot = outside;
    // One call must reach the squad, garrisons, stationed units, the gang, and the troops of
    // active, inactive and respawning armies. A group added to the world needs a line here as
    // well.
    reseat_all(g);
    const formation::Formation f{true, 6};
    const world::World& w = g.world;
    for (const Slot s :
         {g.squad[2].slot, w.locations[0].garrison[0].slot, w.locations[0].stationed[0].unit.slot,
          w.gang[0].slot, w.armies[0].troops[0].slot, w.inactive[0].troops[0].slot,
          w.respawns[0].army.troops[0].slot}) {
        EXPECT_TRUE(f.contains(s));
    }
}

}  // namespace
}  // namespace rules::game
