/*
 * Checks what a building offers the squad and what each service does to the game. The tab tests
 * decide which parts of a place are open; the services refuse with NotHere when the part they need
 * is closed. Most service tests put the hero in a building with game_in, call a service and
 * compare the refusal through error_of, then check that a refusal changed nothing or that a
 * success changed the squad, the gold, the garrison or the chronicle. The garrison tests also move
 * the clock, since guards fall behind on pay only while somebody keeps looking. The last test
 * replays a recorded run and expects an equal game.
 */
#include "rules/economy/town.h"
#include "rules/recording/actions.h"

#include "rules/events/chronicle.h"
#include "rules/game/game.h"
#include "rules/recording/record.h"

#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include "../helpers.h"
#include "../recording/tape.h"

namespace rules::town {
namespace {

using content::ItemId;
using content::UnitId;
using formation::Row;
using formation::Slot;
using game::Game;
using world::LocationKind;

// Kinds: 1 the hero, 2 a warrior (cost 100, 40 hits), 3 an archer (cost 60,
// 20 hits). Spells 3 (100 gold), 4 (50 gold) and 5 (-50 gold, a modded table).
content::Content town_content(content::ExperimentalRules rules = {}) {
    // Kind 3 alone has a blow of 0. That sets the archer apart from the warrior, which looks for a
    // place in the front row first when it is stationed or taken back.
    auto kind = [](std::uint32_t id, std::int32_t cost, std::int32_t hits, std::int32_t blow) {
        auto u = rules_test::unit(id, "Kind " + std::to_string(id));
        u.cost = cost;
        u.hits = hits;
        u.attack_blow = blow;
        return u;
    };
    auto spell = [](std::uint32_t id, std::int32_t gold) {
        ka::data::SpellDef s;
        s.id = id;
        s.name = "Spell " + std::to_string(id);
        s.cost_gold = gold;
        return s;
    };
    return content::Content({kind(1, 0, 30, 5), kind(2, 100, 40, 5), kind(3, 60, 20, 0)},
                            {rules_test::item(1), rules_test::item(2), rules_test::item(7)},
                            {spell(3, 100), spell(4, 50), spell(5, -50)}, {}, true, 6)
        .with_experimental(rules);
}

world::Location place(LocationKind kind, bool owned = true) {
    world::Location l;
    l.kind = kind;
    // Without an owner the place counts as foreign, which closes the garrison and the store.
    if (owned) l.owner = world::PlayerOwner{};
    return l;
}

units::Unit unit(const Game& g, std::uint32_t kind, Row row, std::uint8_t col) {
    return units::Unit::make(*g.content, UnitId(kind), row, col);
}

// A game with the hero inside the given building, 1000 gold.
Game game_in(world::Location l, content::ExperimentalRules rules = {}) {
    Game g;
    // The content must be in place before the hero is made from it on the next line.
    g.content = std::make_shared<const content::Content>(town_content(rules));
    g.squad = {unit(g, 1, Row::Front, 2)};
    g.gold = 1000;
    g.world.locations.push_back(std::move(l));
    g.location = 0;
    return g;
}

world::Location castle() {
    world::Location l = place(LocationKind::Castle);
    // The recruit on offer is what opens the barracks in tests that turn this castle into a town.
    l.recruits.push_back(world::Recruit{UnitId(2), std::nullopt});
    return l;
}

// Turns a success into no value, so one comparison against a table's expected error covers both
// outcomes. It takes the results of different services, whatever they carry on success.
std::optional<ServiceError> error_of(const auto& result) {
    if (result) return std::nullopt;
    return result.error().error;
}

TEST(TownTabs, ByKindGuardAndOwner) {
    struct Case {
        const char* what;
        world::Location place;
        std::vector<Tab> tabs;
        std::optional<Tab> first;
    };
    // A foreign place with a single guard. For a castle, attitude 0 keeps the doors shut and 1
    // opens the hall; ruins stay shut at attitude 1 and open only when cleared, even with the
    // guard still listed.
    auto guarded = [](LocationKind k, std::int8_t attitude) {
        world::Location l = place(k, false);
        l.garrison.push_back(world::Troop{});
        l.attitude = attitude;
        return l;
    };
    // Takes the location by value, changes that copy and returns it, so a table row can adjust a
    // place in a single expression.
    auto with = [](world::Location l, auto change) {
        change(l);
        return l;
    };
    // The own castle with a store must stay at index 6, because the last check of this test picks
    // it by that index. A church has barracks even with no recruits, for raising the dead, while a
    // tavern without recruits has none.
    const Case cases[] = {
        {"guarded castle, attitude 0", guarded(LocationKind::Castle, 0), {}, std::nullopt},
        {"guarded castle, attitude 1", guarded(LocationKind::Castle, 1), {Tab::Hall}, Tab::Hall},
        {"guarded ruins, attitude 1", guarded(LocationKind::Ruins, 1), {}, std::nullopt},
        {"cleared ruins",
         with(guarded(LocationKind::Ruins, 0), [](auto& l) { l.cleared = true; }),
         {Tab::Hall},
         Tab::Hall},
        {"shipyard", place(LocationKind::Shipyard), {Tab::Ships}, Tab::Ships},
        {"bridge", place(LocationKind::StoneBridge), {}, std::nullopt},
        {"own castle with a store",
         with(castle(), [](auto& l) { l.treasure = {ItemId(1)}; }),
         {Tab::Hall, Tab::Barracks, Tab::Garrison, Tab::Store},
         Tab::Hall},
        {"foreign fort", place(LocationKind::Fort, false), {Tab::Hall}, Tab::Hall},
        {"church that hires nobody",
         with(place(LocationKind::Church, false), [](auto& l) { l.spells = {3}; }),
         {Tab::Hall, Tab::Barracks, Tab::Sanctuary},
         Tab::Hall},
        {"tavern that hires nobody", place(LocationKind::Tavern, false), {Tab::Hall}, Tab::Hall},
        {"village with a shop and a sanctuary",
         with(place(LocationKind::Village, false),
              [](auto& l) {
                  l.shop = world::Shop{};
                  // The tribute tab comes last in the list but is the one a village opens on, so
                  // the first tab is not simply the first in order.
                  l.spells = {3};
              }),
         {Tab::Hall, Tab::Market, Tab::Sanctuary, Tab::Tribute},
         Tab::Tribute},
    };
    content::ExperimentalRules store;
    // The rule is on for the whole table, so the rows without a store tab lack it because of the
    // place itself.
    store.building_store = true;
    const content::Content c = town_content(store);
    for (const auto& k : cases) {
        const Tabs t = tabs(k.place, c);
        // Compares whole lists, so the order of the tabs counts as well as their presence.
        EXPECT_EQ(std::vector<Tab>(t.view().begin(), t.view().end()), k.tabs) << k.what;
        EXPECT_EQ(first_tab(k.place, c), k.first) << k.what;
    }
    // Without the rule an own building keeps its store closed.
    EXPECT_FALSE(tabs(cases[6].place, town_content()).has(Tab::Store));
}

TEST(TownTabs, ShipyardAboardAndAshore) {
    Game g = game_in(place(LocationKind::Shipyard));
    // While the squad is aboard, the shipyard opens no window and shows no tabs. The same yard
    // opens once the ship is left.
    g.ship = ships::Ship{{0, 0}, true};
    EXPECT_EQ(window_at(g, 0), std::nullopt);
    EXPECT_TRUE(tabs_here(g).empty());
    g.ship->aboard = false;
    EXPECT_EQ(window_at(g, 0), Tab::Ships);
    EXPECT_TRUE(tabs_here(g).has(Tab::Ships));
    // Away from any location there are no tabs, whatever the state of the ship.
    g.location.reset();
    EXPECT_TRUE(tabs_here(g).empty());
}

TEST(TownServices, HealAndResurrect) {
    struct Case {
        const char* what;
        LocationKind kind;
        bool raise;  // resurrect, else heal
        // The warrior stands at index 1, behind the hero, so 5 points at nobody.
        std::uint64_t index;
        std::int32_t hp;
        std::int32_t gold;
        std::optional<ServiceError> error;
    };
    const Case cases[] = {
        {"heal outside barracks", LocationKind::Tavern, false, 1, 10, 1000, ServiceError::NotHere},
        {"heal nobody", LocationKind::Town, false, 5, 10, 1000, ServiceError::NoSuchUnit},
        {"heal the fallen", LocationKind::Town, false, 1, 0, 1000, ServiceError::NotWounded},
        {"heal the unhurt", LocationKind::Town, false, 1, 40, 1000, ServiceError::NotWounded},
        {"heal too dear", LocationKind::Town, false, 1, 10, 0, ServiceError::CannotAfford},
        {"heal", LocationKind::Town, false, 1, 10, 1000, std::nullopt},
        {"raise in a castle", LocationKind::Castle, true, 1, 0, 1000, ServiceError::NotHere},
        {"raise the living", LocationKind::Church, true, 1, 5, 1000, ServiceError::NotDead},
        {"raise too dear", LocationKind::Church, true, 1, 0, 10, ServiceError::CannotAfford},
        {"raise", LocationKind::Church, true, 1, -3, 1000, std::nullopt},
    };
    for (const auto& c : cases) {
        world::Location l = castle();
        l.kind = c.kind;
        // An empty recruit list closes the tavern's barracks, which is what makes healing there
        // fail with NotHere.
        if (c.kind == LocationKind::Tavern) l.recruits.clear();
        Game g = game_in(l);
        units::Unit u = unit(g, 2, Row::Back, 2);
        u.hp = c.hp;
        u.unpaid = true;
        // Only a fallen unit gets a time of death, so that raising it has something to clear.
        if (c.hp <= 0) u.died_at = 5;
        g.squad.push_back(u);
        g.gold = c.gold;
        // The copy is taken after the gold is set and before the service runs, so a refusal can be
        // compared with the exact earlier squad.
        const Game before = g;
        const auto r = c.raise ? resurrect(g, c.index) : heal(g, c.index);
        EXPECT_EQ(error_of(r), c.error) << c.what;
        if (c.error) {
            EXPECT_EQ(g.squad, before.squad) << c.what;
            EXPECT_EQ(g.gold, c.gold) << c.what;
            continue;
        }
        EXPECT_TRUE(r->empty());
        // Both services restore all 40 hits, even from below zero: the unit at -3 also ends at 40.
        EXPECT_EQ(g.squad[1].hp, 40) << c.what;
        // Only a drop is checked here; the amounts belong to the price tests.
        EXPECT_LT(g.gold, c.gold) << c.what;
        EXPECT_TRUE(g.scan_on_close) << c.what;
        if (c.raise) {
            // Raising also wipes the time of death and the unpaid mark, so the unit returns with
            // no debt. Healing is not checked for this.
            EXPECT_EQ(g.squad[1].died_at, std::nullopt);
            EXPECT_FALSE(g.squad[1].unpaid);
        }
    }
}

TEST(TownServices, LearnSpell) {
    struct Case {
        const char* what;
        std::uint32_t spell;
        // A book of 15 is full unless the unlimited rule is on, but one that already holds 16
        // still takes another spell. Changing the test for a full book to "15 or more" would break
        // the last row.
        std::size_t book;  // spells already known (ids 100, 101, ...)
        bool unlimited;
        std::int32_t gold;
        std::optional<ServiceError> error;
    };
    const Case cases[] = {
        {"not taught here", 4, 0, false, 1000, ServiceError::NotHere},
        {"exactly the price", 3, 0, false, 100, std::nullopt},
        {"one gold short", 3, 0, false, 99, ServiceError::CannotAfford},
        {"a book of 15", 3, 15, false, 1000, ServiceError::BookFull},
        {"a book of 15, unlimited", 3, 15, true, 1000, std::nullopt},
        {"a book of 16", 3, 16, false, 1000, std::nullopt},
    };
    for (const auto& c : cases) {
        world::Location l = place(LocationKind::Church, false);
        // The church lists a spell the content lacks next to a real one, and learning spell 3 must
        // still work.
        l.spells = {3, 9};  // 9 is unknown to the content
        content::ExperimentalRules rules;
        rules.unlimited_spells = c.unlimited;
        Game g = game_in(l, rules);
        // Ids from 100 upwards fill the book without ever being the spell that is to be learnt.
        for (std::size_t i = 0; i < c.book; ++i) g.spells.push_back(std::uint8_t(100 + i));
        g.gold = c.gold;
        const auto r = learn_spell(g, c.spell);
        EXPECT_EQ(error_of(r), c.error) << c.what;
        if (c.error) {
            EXPECT_EQ(g.spells.size(), c.book) << c.what;
            continue;
        }
        EXPECT_EQ(g.spells.back(), c.spell) << c.what;
        // Having exactly 100 gold is enough and leaves 0.
        EXPECT_EQ(g.gold, c.gold - 100) << c.what;
        const auto& entries = g.chronicle.chapters.back().entries;
        EXPECT_EQ(entries.back().kind, chronicle::EntryKind(chronicle::SpellLearned{3}));
        // In the row that started with 100 gold nothing is left by now, and the answer is still
        // AlreadyKnown, so that check comes before the one for money.
        EXPECT_EQ(error_of(learn_spell(g, 3)), ServiceError::AlreadyKnown) << c.what;
    }
    // A church with no spells has no sanctuary to learn in and lists nothing.
    Game g = game_in(place(LocationKind::Church, false));
    EXPECT_EQ(error_of(learn_spell(g, 9)), ServiceError::NotHere);
    EXPECT_TRUE(spells_here(g).empty());

    // A negative price is learnt for nothing, never paid out.
    world::Location odd = place(LocationKind::Church, false);
    // Spell 5 is priced at -50. Subtracting it as it stands would raise the 1000 gold to 1050.
    odd.spells = {5};
    Game h = game_in(odd);
    ASSERT_TRUE(learn_spell(h, 5));
    EXPECT_EQ(h.gold, 1000);
}

TEST(TownServices, LeaveInGarrison) {
    struct Case {
        const char* what;
        std::uint64_t index;
        Target target;
        std::uint8_t named;
        std::int32_t hp;
        // Without this rule a corpse can be left in the garrison like a living unit.
        bool no_corpses;
        // Twelve guards, six in front and six behind, fill the garrison even though the shape has
        // reserve slots as well.
        std::size_t stationed;  // guards at Front 0, 1, ...
        std::optional<ServiceError> error;
        Slot slot;
    };
    // With no target the unit keeps the slot it had in the squad if that is free in the garrison,
    // so this is the expected slot in several rows.
    const Slot own{Row::Back, 3};
    const Case cases[] = {
        {"the hero", 0, std::nullopt, 0, 10, false, 0, ServiceError::Hero, {}},
        {"nobody", 4, std::nullopt, 0, 10, false, 0, ServiceError::NoSuchUnit, {}},
        {"named", 1, std::nullopt, 7, 10, false, 0, ServiceError::Named, {}},
        {"fallen, corpses barred", 1, std::nullopt, 0, 0, true, 0, ServiceError::Dead, {}},
        {"fallen, corpses allowed", 1, std::nullopt, 0, 0, false, 0, std::nullopt, own},
        {"full", 1, std::nullopt, 0, 10, false, 12, ServiceError::GarrisonFull, {}},
        {"row 3 keeps its own slot", 1, std::nullopt, 0, 10, false, 3, std::nullopt, own},
        {"a free target", 1, Slot{Row::Reserve, 2}, 0, 10, false, 3, std::nullopt,
         Slot{Row::Reserve, 2}},
        // A warrior tries the front first: columns middle first, 0-2 taken.
        {"a taken target", 1, Slot{Row::Front, 0}, 0, 10, false, 3, std::nullopt,
         Slot{Row::Front, 3}},
        {"outside the shape", 1, Slot{Row::Reserve, 0}, 0, 10, false, 3, std::nullopt,
         Slot{Row::Front, 3}},
    };
    // With three guards the columns 0 to 2 of the front row are taken. Asking for Front 0, or for
    // a slot outside the shape, is no error: the warrior goes to column 3, the middle column that
    // is still free.
    for (const auto& c : cases) {
        content::ExperimentalRules rules;
        rules.no_corpse_garrison = c.no_corpses;
        Game g = game_in(castle(), rules);
        units::Unit u = unit(g, 2, own.row, own.col);
        u.named = c.named;
        u.hp = c.hp;
        g.squad.push_back(u);
        // An archer stands behind the warrior, so the checks can see that leaving removes the
        // right unit and that the archer moves up to index 1.
        g.squad.push_back(unit(g, 3, Row::Back, 1));
        auto& stationed = g.world.locations[0].stationed;
        for (std::size_t i = 0; i < c.stationed; ++i) {
            // The first six guards fill the front row and the rest go behind: guard 7 stands at
            // Back 1.
            const Row row = i < 6 ? Row::Front : Row::Back;
            stationed.push_back({unit(g, 3, row, std::uint8_t(i % 6))});
        }
        const auto r = leave_in_garrison(g, c.index, c.target);
        EXPECT_EQ(error_of(r), c.error) << c.what;
        if (c.error) {
            EXPECT_EQ(g.squad.size(), 3u) << c.what;
            continue;
        }
        ASSERT_EQ(g.squad.size(), 2u) << c.what;
        EXPECT_EQ(g.squad[1].def, UnitId(3)) << c.what;
        // A unit that is left goes to the end of the list of guards, so the newest guard is the
        // last one.
        EXPECT_EQ(stationed.back().unit.slot, c.slot) << c.what;
        EXPECT_EQ(stationed.back().unit.def, UnitId(2)) << c.what;
    }
    // A foreign castle has no garrison tab, so the answer is NotHere although the unit itself
    // could be left.
    Game g = game_in(place(LocationKind::Castle, false));
    g.squad.push_back(unit(g, 2, Row::Back, 2));
    EXPECT_EQ(error_of(leave_in_garrison(g, 1, std::nullopt)), ServiceError::NotHere);
}

TEST(TownServices, UnpaidAfterADayCostsItsWage) {
    Game g = game_in(castle());
    g.clock.minutes = 1000;
    g.squad.push_back(unit(g, 2, Row::Back, 2));
    // Pay is counted from minute 0, while the clock already stands at 1000.
    g.squad[1].last_paid = 0;
    open_garrison(g);  // the squad is seen at 1000
    ASSERT_TRUE(leave_in_garrison(g, 1, std::nullopt));
    // Points into the list of guards, so it follows the changes open_garrison makes. It must not
    // be used once the guard has been taken back, because the element is then gone.
    const auto& guard = g.world.locations[0].stationed[0].unit;
    EXPECT_FALSE(guard.unpaid);
    g.clock.minutes = 1440;  // exactly a day since the last pay: still paid
    open_garrison(g);
    EXPECT_FALSE(guard.unpaid);
    // One minute over a day of 1440 since the last pay. The previous look was only a minute ago,
    // at 1440, so the pay may lapse now.
    g.clock.minutes = 1441;
    open_garrison(g);
    EXPECT_TRUE(guard.unpaid);
    const std::int64_t wage = g.content->wage(UnitId(2));
    ASSERT_GT(wage, 0);

    // Gold equal to the wage is not enough. The payment below is refused until one more coin is
    // added, and that coin is what remains afterwards. Learning a spell differs: there the exact
    // price will do.
    g.gold = static_cast<std::int32_t>(wage);
    // The last argument says whether to pay the debt. With false the refusal carries the wage, so
    // the player can be told the sum before agreeing.
    const auto unpaid = take_from_garrison(g, 0, std::nullopt, false);
    ASSERT_FALSE(unpaid);
    EXPECT_EQ(unpaid.error(), (Refusal{ServiceError::Unpaid, wage}));
    {
        // The message is looked up in the current language, so English is forced for the length of
        // this block.
        rules_test::LangOverride en(i18n::Lang::En);
        EXPECT_EQ(message(unpaid.error()),
                  "Unpaid: " + std::to_string(wage) + " gold to take back.");
    }
    EXPECT_EQ(error_of(take_from_garrison(g, 0, std::nullopt, true)), ServiceError::CannotAfford);
    g.gold += 1;
    ASSERT_TRUE(take_from_garrison(g, 0, std::nullopt, true));
    EXPECT_EQ(g.gold, 1);
    EXPECT_FALSE(g.squad.back().unpaid);
    // The pay period starts anew at the moment of payment, minute 1441.
    EXPECT_EQ(g.squad.back().last_paid, 1441u);
    EXPECT_TRUE(g.world.locations[0].stationed.empty());

    // Seen more than a day ago: the pay has not lapsed while nobody looked.
    g.squad.back().last_paid = 0;
    g.squad.back().seen = 0;
    ASSERT_TRUE(leave_in_garrison(g, 1, std::nullopt));
    // Set once more on the guard itself, so that the last look lies 1441 minutes back whatever
    // leaving did to it. The pay is just as old as when it lapsed above, and only the long gap
    // between looks keeps the guard paid.
    g.world.locations[0].stationed[0].unit.seen = 0;
    open_garrison(g);
    EXPECT_FALSE(g.world.locations[0].stationed[0].unit.unpaid);
}

TEST(TownServices, TakeFromGarrisonChecks) {
    Game g = game_in(castle());
    auto& stationed = g.world.locations[0].stationed;
    stationed.push_back({unit(g, 2, Row::Front, 2)});  // the hero's slot
    // The garrison holds one guard, so index 1 is the first one past its end.
    EXPECT_EQ(error_of(take_from_garrison(g, 1, std::nullopt, false)), ServiceError::NoSuchUnit);
    ASSERT_TRUE(take_from_garrison(g, 0, std::nullopt, false));
    // The guard's own slot, Front 2, belongs to the hero, so it moves to the other middle column.
    EXPECT_EQ(g.squad.back().slot, (Slot{Row::Front, 3}));  // a warrior, front row
    // Fills the squad up to 12, its limit; the next guard is then refused for want of room.
    for (std::uint8_t i = 0; g.squad.size() < 12; ++i) g.squad.push_back(unit(g, 3, Row::Back, i));
    stationed.push_back({unit(g, 3, Row::Back, 0)});
    EXPECT_EQ(error_of(take_from_garrison(g, 0, std::nullopt, false)), ServiceError::SquadFull);
}

TEST(TownServices, SwapKeepsBothSlotsAndMoveGuard) {
    Game g = game_in(castle());
    g.clock.minutes = 500;
    units::Unit mine = unit(g, 2, Row::Back, 1);
    // An odd number of hit points, to show that the unit itself changes sides and is not made
    // anew.
    mine.hp = 7;
    g.squad.push_back(mine);
    units::Unit theirs = unit(g, 3, Row::Reserve, 2);
    // The guard was paid at minute 3 and the clock stands at 500; after the swap its last pay
    // reads 500.
    theirs.last_paid = 3;
    auto& stationed = g.world.locations[0].stationed;
    stationed.push_back({theirs});
    stationed.push_back({unit(g, 3, Row::Front, 0)});
    EXPECT_EQ(error_of(swap_with_garrison(g, 0, 0, true)), ServiceError::Hero);
    // There are two guards, at 0 and 1, so index 2 names nobody.
    EXPECT_EQ(error_of(swap_with_garrison(g, 1, 2, true)), ServiceError::NoSuchUnit);
    ASSERT_TRUE(swap_with_garrison(g, 1, 0, true));
    EXPECT_EQ(g.squad[1].def, UnitId(3));
    // The slots stay with their sides: the newcomer takes Back 1 from the warrior, and the warrior
    // takes Reserve 2 from the guard.
    EXPECT_EQ(g.squad[1].slot, (Slot{Row::Back, 1}));
    EXPECT_EQ(g.squad[1].last_paid, 500u);
    EXPECT_EQ(stationed[0].unit.def, UnitId(2));
    EXPECT_EQ(stationed[0].unit.hp, 7);
    EXPECT_EQ(stationed[0].unit.slot, (Slot{Row::Reserve, 2}));

    // Moving onto another guard trades places; outside the shape nothing moves.
    EXPECT_TRUE(move_guard(g, 0, Slot{Row::Front, 0}));
    // The two guards exchange slots, but their order in the list stays the same, so index 0 is
    // still the warrior.
    EXPECT_EQ(stationed[0].unit.slot, (Slot{Row::Front, 0}));
    EXPECT_EQ(stationed[1].unit.slot, (Slot{Row::Reserve, 2}));
    EXPECT_FALSE(move_guard(g, 0, Slot{Row::Reserve, 0}));
    // The slot is a valid one here; it is the guard's index that is out of range.
    EXPECT_FALSE(move_guard(g, 2, Slot{Row::Front, 1}));
    EXPECT_EQ(stationed[0].unit.slot, (Slot{Row::Front, 0}));
}

TEST(TownServices, StoreAndDismiss) {
    content::ExperimentalRules rules;
    rules.building_store = true;
    world::Location l = castle();
    l.treasure = {ItemId(1), ItemId(7)};
    Game g = game_in(l, rules);
    g.pack.add(ItemId(2));
    // Two of the same item take two cells, which is why the item from the store ends up in the
    // third.
    g.pack.add(ItemId(2));
    EXPECT_EQ(error_of(take_from_store(g, 2)), ServiceError::NoSuchItem);
    const auto r = take_from_store(g, 1);
    ASSERT_TRUE(r);
    // Index 1 of the store is item 7. Taking it leaves item 1 behind, which then moves to index 0
    // or stays there.
    EXPECT_EQ(*r, ItemId(7));
    EXPECT_EQ(g.pack.cells.size(), 3u);
    EXPECT_EQ(g.pack.cells[2], ItemId(7));
    EXPECT_EQ(g.world.locations[0].treasure, std::vector<ItemId>{ItemId(1)});
    EXPECT_EQ(g.chronicle.chapters.back().entries.back().kind,
              chronicle::EntryKind(chronicle::ArtefactFound{7}));
    ASSERT_TRUE(take_from_store(g, 0));
    // The store is empty now, so the tab is gone.
    EXPECT_EQ(error_of(take_from_store(g, 0)), ServiceError::NotHere);

    // The squad becomes the hero, a fallen archer at 1 and a named living warrior at 2.
    units::Unit dead = unit(g, 3, Row::Back, 0);
    dead.hp = 0;
    g.squad.push_back(dead);
    g.squad.push_back(unit(g, 2, Row::Back, 1));
    // A name bars a unit from the garrison but not from being dismissed.
    g.squad.back().named = 4;
    g.location.reset();  // dismissing works anywhere
    EXPECT_EQ(error_of(dismiss(g, 0)), ServiceError::Hero);
    EXPECT_EQ(error_of(dismiss(g, 3)), ServiceError::NoSuchUnit);
    // Counted before the fallen archer goes, so a stray entry for it would be noticed.
    const std::size_t entries = g.chronicle.chapters.back().entries.size();
    ASSERT_TRUE(dismiss(g, 1));  // fallen: not chronicled
    EXPECT_EQ(g.chronicle.chapters.back().entries.size(), entries);
    // The same index now means the warrior, who moved up when the archer was removed. As a living
    // unit it does get an entry.
    ASSERT_TRUE(dismiss(g, 1));
    EXPECT_EQ(g.chronicle.chapters.back().entries.back().kind,
              chronicle::EntryKind(chronicle::Dismissed{2, 1}));
    EXPECT_EQ(g.squad.size(), 1u);
}

// Plays recorded town inputs on a game.
TEST(TownServices, RecordedRunReplaysToAnEqualGame) {
    content::ExperimentalRules rules;
    rules.building_store = true;
    world::Location l = castle();
    // A town with a recruit, a spell and a treasure has barracks, a sanctuary and a store at once,
    // so a single place serves the whole run.
    l.kind = LocationKind::Town;
    l.spells = {3};
    l.treasure = {ItemId(1)};
    Game start = game_in(l, rules);
    units::Unit hurt = unit(start, 2, Row::Back, 2);
    hurt.hp = 5;
    start.squad.push_back(hurt);
    start.squad.push_back(unit(start, 3, Row::Back, 3));
    // The spell costs 100, so healing may take no more than 50 of this if both are to succeed.
    start.gold = 150;

    Game played = start;
    std::vector<recording::actions::PlayerAction> tape;
    {
        // The log has to be alive during the calls, and the tape is copied out before the block
        // ends.
        rules_test::TapeLog log;
        (void)heal(played, 1);
        (void)heal(played, 1);  // refused: healed already
        (void)learn_spell(played, 3);
        (void)learn_spell(played, 3);  // refused: known
        (void)take_from_store(played, 0);
        (void)take_from_store(played, 0);  // refused: no store left
        (void)dismiss(played, 2);
        (void)dismiss(played, 0);  // refused: the hero
        tape = log.actions();
    }
    // All eight calls are on the tape, the four refused ones included.
    ASSERT_EQ(tape.size(), 8u);
    Game replayed = start;
    // A refused action still counts as applied, so the replay runs through the same refusals as
    // the first run.
    for (const auto& a : tape) EXPECT_TRUE(recording::actions::apply_game(replayed, a));
    std::string a;
    std::string b;
    game::serialize(played, a);
    game::serialize(replayed, b);
    EXPECT_EQ(a, b);
    // Rules out that the two games match only because no service did anything.
    EXPECT_NE(played.gold, start.gold);
}

}  // namespace
}  // namespace rules::town
