/*
 * Runs the operations that event scripts use, through GameWorld, against a small game and then
 * reads the result back from the fields of that Game. GameWorld works on the caller's Game itself,
 * so a test can change gold, squad or armies after building it and the next call sees the change.
 * Several calls take a target first: 0 means the hero's squad, and events::army_ref turns an
 * army's id into a target. Armies are found by id and may stand in the active or the inactive
 * list, while the foe is held as an index into the active list. The engine test near the end
 * drives the same object through a whole event.
 */
#include "rules/day/event_world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "../events/fake_world.h"
#include "base/panic.h"
#include "rules/game/field.h"

namespace rules::script {
namespace {

using content::ItemId;
using content::UnitId;
using rules_test::field::FURS;
using rules_test::field::RING;
using rules_test::field::SOLDIER;

// Counts the entries of the last chapter alone. A game without chapters counts as 0, because
// back() on an empty vector is undefined.
std::size_t entries(const game::Game& g) {
    return g.chronicle.chapters.empty() ? 0 : g.chronicle.chapters.back().entries.size();
}

TEST(GameWorldTest, GoldAndManaStayWithinTheirRange) {
    struct Case {
        std::int32_t start, change, expected;
    };
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    // Sums are held between 0 and the largest 32-bit value instead of wrapping: 300 - 500 = -200
    // becomes 0, top + 1 stays at top, and top - 5 + 3 = top - 2 goes through unchanged.
    for (const Case& c : {Case{300, -500, 0}, Case{top, 1, top}, Case{top - 5, 3, top - 2},
                          Case{0, std::numeric_limits<std::int32_t>::min(), 0}}) {
        auto g = rules_test::field::field_game();
        GameWorld w(g);
        g.gold = c.start;
        g.mana = c.start;
        w.add_gold(c.change);
        w.add_mana(c.change);
        EXPECT_EQ(g.gold, c.expected) << c.start << " + " << c.change;
        EXPECT_EQ(g.mana, c.expected) << c.start << " + " << c.change;
    }
}

TEST(GameWorldTest, ReadsTheHeroAndSquad) {
    auto g = rules_test::field::field_game();
    GameWorld w(g);
    EXPECT_EQ(w.hero_level(), 0);
    // The hero counts as a member of the squad, so the fixture's hero and two others make 3.
    EXPECT_EQ(w.squad_count(), 3u);
    EXPECT_FALSE(w.hero_alone());
    const auto units = w.player_units();
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[1].kind, SOLDIER);
    EXPECT_EQ(units[1].added, 0);
    EXPECT_EQ(w.now(), g.clock.whole());
}

TEST(GameWorldTest, TakeItemPrefersThePackThenTheFirstWearer) {
    auto g = rules_test::field::field_game();
    GameWorld w(g);
    // Three rings are handed out, to two wearers and the pack, so three calls succeed and the
    // fourth finds nothing. After the pack the wearer with the lower squad index loses the ring
    // first.
    g.squad[1].items[2] = ItemId(RING);
    g.squad[2].items[0] = ItemId(RING);
    g.pack.add(ItemId(FURS));
    g.pack.add(ItemId(RING));
    ASSERT_TRUE(w.take_item(RING));
    EXPECT_EQ(g.pack.cells.size(), 1u);  // the emptied trailing cell is dropped
    EXPECT_TRUE(g.squad[1].items[2]);
    ASSERT_TRUE(w.take_item(RING));
    EXPECT_FALSE(g.squad[1].items[2]);
    EXPECT_TRUE(g.squad[2].items[0]);
    ASSERT_TRUE(w.take_item(RING));
    EXPECT_FALSE(w.take_item(RING));
}

TEST(GameWorldTest, GiveItemAndLearnSpellChronicleOnlyWhatIsNew) {
    auto g = rules_test::field::field_game();
    GameWorld w(g);
    w.give_item(7);  // unknown
    EXPECT_TRUE(g.pack.cells.empty());
    w.give_item(FURS);
    ASSERT_EQ(g.pack.cells.size(), 1u);
    EXPECT_EQ(entries(g), 1u);
    // Learning spell 3 twice stores it once and writes one entry, and spell 0 adds neither. With
    // the entry for the furs the chapter goes from 1 to 2.
    w.learn_spell(3);
    w.learn_spell(3);
    w.learn_spell(0);
    EXPECT_EQ(g.spells, std::vector<std::uint8_t>{3});
    EXPECT_EQ(entries(g), 2u);
    // Written directly to get a duplicate that learn_spell would not make. Forgetting removes both
    // copies of spell 1, not just the first.
    g.spells = {1, 3, 1};
    w.forget_spell(1);
    EXPECT_EQ(g.spells, std::vector<std::uint8_t>{3});
}

TEST(GameWorldTest, SetSpellsFillsTheGivenCellsAndHasSpellsReadsThem) {
    auto g = rules_test::field::field_game();
    g.map_start = 1000;
    GameWorld w(g);
    // The second argument picks one unit by its squad index, here squad[1]. A spell keeps the
    // position it has in the list, so 7 lands in cell 2, and a 0 leaves its cell empty.
    w.set_spells(0, std::uint8_t{1}, {3, 0, 7, 0});
    const auto& cells = g.squad[1].spells;
    ASSERT_TRUE(cells[0]);
    EXPECT_EQ(cells[0]->spell, 3u);
    // The end is counted from map_start, not from the moment of the call: 1000 + 156588 = 157588.
    EXPECT_EQ(cells[0]->until, 1000u + 156'588u);
    EXPECT_FALSE(cells[1]);
    ASSERT_TRUE(cells[2]);
    EXPECT_EQ(cells[2]->spell, 7u);
    EXPECT_FALSE(cells[3]);
    EXPECT_FALSE(g.squad[0].spells[0]);

    const std::vector<std::uint8_t> both{3, 7};
    // With true the index picks a single unit; with false the squad answers as a whole, and one
    // member holding both spells is not enough. An index past the squad and an empty list of
    // spells both answer true.
    EXPECT_TRUE(w.has_spells(0, true, 1, both));
    EXPECT_FALSE(w.has_spells(0, false, 0, both));
    EXPECT_TRUE(w.has_spells(0, true, 9, both));  // past the squad
    EXPECT_TRUE(w.has_spells(0, false, 0, {}));

    // An army without troops has nobody who lacks a spell and answers true, whereas an id that no
    // army has answers false.
    rules_test::field::add_army(g, {5, 5}, {});
    EXPECT_TRUE(w.has_spells(*events::army_ref(3), false, 0, both));   // no troops
    EXPECT_FALSE(w.has_spells(*events::army_ref(4), false, 0, both));  // no such army
}

TEST(GameWorldTest, SetSpellsOnTroopsUsesTheMapStartDay) {
    auto g = rules_test::field::field_game();
    g.start_day = 2;
    rules_test::field::add_army(
        g, {5, 5}, {rules_test::field::troop(SOLDIER), rules_test::field::troop(SOLDIER)});
    GameWorld w(g);
    // Without a unit index the spells go to all troops of the army. With no map_start set here,
    // the start day gives the base: 2 * 1440 + 156588 = 159468.
    w.set_spells(*events::army_ref(3), std::nullopt, {1, 0, 0, 0});
    for (const auto& t : g.world.armies[0].troops) {
        ASSERT_TRUE(t.spells[0]);
        EXPECT_EQ(t.spells[0]->until, 2u * 1440u + 156'588u);
        EXPECT_FALSE(t.died_at);
    }
}

TEST(GameWorldTest, RandomDrawsFromTheEventGenerator) {
    struct Case {
        std::int32_t lo, hi;
        bool moves;
    };
    const auto min = std::numeric_limits<std::int32_t>::min();
    const auto max = std::numeric_limits<std::int32_t>::max();
    for (const Case& c : {Case{5, 5, true}, Case{7, 3, true}, Case{min, max, false}}) {
        auto g = rules_test::field::field_game();
        g.event_rng = 1;
        GameWorld w(g);
        const std::int32_t got = w.random(c.lo, c.hi);
        EXPECT_EQ(g.event_rng != 1, c.moves) << c.lo << ".." << c.hi;
        // Replays the draw from the same seed on a separate state, which shows that GameWorld adds
        // nothing of its own to random_draw.
        std::uint32_t state = 1;
        EXPECT_EQ(got, events::random_draw(state, c.lo, c.hi));
        if (c.lo == c.hi) {
            EXPECT_EQ(got, 5);
        }
        if (!c.moves) {
            EXPECT_EQ(got, min);
        }
    }
}

TEST(GameWorldTest, ArmiesAnswerByTheirIds) {
    auto g = rules_test::field::field_game();
    rules_test::field::add_army(g, {5, 5}, {rules_test::field::troop(SOLDIER)});
    g.world.armies[0].faction = 2;
    // The two sets are kept apart: player_defeated looks at beaten_armies and so denies 8, while
    // army_beaten_by_anyone also accepts an id from ai_beaten.
    g.beaten_armies.insert(9);
    g.ai_beaten.insert(8);
    GameWorld w(g);
    EXPECT_TRUE(w.army_active(3));
    EXPECT_FALSE(w.army_inactive(3));
    EXPECT_TRUE(w.army_at(3, 5, 5));
    EXPECT_FALSE(w.army_at(3, 5, 4));
    EXPECT_TRUE(w.army_at_home(3));   // no home
    EXPECT_TRUE(w.army_at_home(77));  // unknown
    EXPECT_TRUE(w.player_defeated(9));
    EXPECT_FALSE(w.player_defeated(8));
    EXPECT_TRUE(w.army_beaten_by_anyone(8));
    // The result is grouped by army: one outer element for the one army of faction 2, holding its
    // single troop. A faction without armies gives an empty outer list.
    ASSERT_EQ(w.faction_units(2).size(), 1u);
    EXPECT_EQ(w.faction_units(2)[0].size(), 1u);
    EXPECT_TRUE(w.faction_units(1).empty());

    w.change_patrol(3, 4);
    EXPECT_TRUE(g.world.armies[0].patrols);
    // A negative radius is stored as 0, and radius 0 ends the patrol, so the flag and the radius
    // change together.
    w.change_patrol(3, -9);
    EXPECT_EQ(g.world.armies[0].patrol_radius, 0);
    EXPECT_FALSE(g.world.armies[0].patrols);
}

TEST(GameWorldTest, RetypeKeepsWoundsInProportion) {
    auto g = rules_test::field::field_game();
    GameWorld w(g);
    // The reference stays usable after replace_unit because the unit is changed in its place in
    // the squad, not erased and added again.
    auto& soldier = g.squad[1];
    ASSERT_EQ(soldier.hp, soldier.max_hp(*g.content));
    w.replace_unit(0, 1, rules_test::field::BANDIT);
    EXPECT_EQ(soldier.def, UnitId(rules_test::field::BANDIT));
    EXPECT_EQ(soldier.hp, soldier.max_hp(*g.content));  // full stays full
    g.squad[2].hp = 15;
    w.replace_unit(0, 2, rules_test::field::BANDIT);
    // Hit points never end above the new kind's maximum: the wounded unit keeps 15, or takes that
    // maximum if it is lower.
    EXPECT_EQ(g.squad[2].hp, std::min(15, g.squad[2].max_hp(*g.content)));
    w.replace_unit(0, 2, 99);  // unknown kind
    EXPECT_EQ(g.squad[2].def, UnitId(rules_test::field::BANDIT));
}

// Four times the value is compared with the sum of the two middle values of the sorted list; an
// odd count uses its middle value twice. For 10, 30, 40 that is 30 + 30 = 60, and for 5, 10, 20,
// 30 it is 10 + 20 = 30. The comparison is strict, and an empty list makes nobody weak.
TEST(GameWorldTest, IsWeakComparesWithTheMiddleValues) {
    EXPECT_FALSE(game::is_weak(1, {}));
    EXPECT_TRUE(game::is_weak(4, {10, 40, 30}));     // 16 < 60
    EXPECT_FALSE(game::is_weak(15, {10, 40, 30}));   // 60 < 60 fails
    EXPECT_TRUE(game::is_weak(4, {10, 30, 20, 5}));  // 16 < 30
}

// A squad filled to the capacity of a two-row, four-column formation: the
// hero and seven units of equal value, the first wearing furs and the
// fourth a bandit.
game::Game full_squad() {
    auto g = rules_test::field::field_game();
    using formation::Row;
    // Leaves the hero alone in the squad, so that the loop below can fill the other seven slots
    // without two units sharing one.
    g.squad.resize(1);
    g.squad[0].slot = {Row::Front, 0};
    for (std::uint8_t i = 1; i < 8; ++i) {
        const auto row = i < 4 ? Row::Front : Row::Back;
        // Units 1 to 3 take front columns 1 to 3 beside the hero in column 0, and units 4 to 7
        // take back columns 0 to 3. The cast is needed because i - 4 is computed as an int.
        const std::uint8_t col = i < 4 ? i : static_cast<std::uint8_t>(i - 4);
        const auto kind = i == 4 ? rules_test::field::BANDIT : SOLDIER;
        g.squad.push_back(rules_test::field::member(*g.content, kind, row, col));
    }
    g.squad[1].items[0] = ItemId(FURS);
    return g;
}

TEST(GameWorldTest, AddUnitIntoAFullSquadSendsTheFirstWeakestAway) {
    auto g = full_squad();
    // A copy, not a reference, since the unit that holds this slot is about to be erased from the
    // vector.
    const auto freed = g.squad[1].slot;
    GameWorld w(g);
    w.add_unit(99, 0, false, 0);  // unknown kind
    EXPECT_EQ(g.squad.size(), 8u);
    w.add_unit(SOLDIER, 5, false, 0);
    ASSERT_EQ(g.squad.size(), 8u);
    // The bandit stood at index 4 and has moved to 3, which shows that a unit before it was
    // erased. Among the units of equal value the first one, squad[1], had to go.
    EXPECT_EQ(g.squad[3].def, UnitId(rules_test::field::BANDIT));
    // The unit now at index 1 is the former second one, which wears nothing. The furs of the unit
    // sent away were moved to the pack and not lost with it.
    EXPECT_FALSE(g.squad[1].items[0]);
    ASSERT_EQ(g.pack.cells.size(), 1u);
    EXPECT_EQ(g.pack.cells[0], ItemId(FURS));
    const auto& joined = g.squad.back();
    EXPECT_EQ(joined.slot, freed);
    EXPECT_EQ(joined.named, 5);
    EXPECT_TRUE(joined.from_event);
    EXPECT_EQ(joined.wage_kind, content::WageKind::Event);
    EXPECT_EQ(joined.hp, joined.max_hp(*g.content));
}

TEST(GameWorldTest, AddUnitTakingTheLastTroopDeactivatesTheArmy) {
    auto g = rules_test::field::field_game();
    auto t = rules_test::field::troop(SOLDIER);
    t.kind = content::WageKind::Recruit;
    t.level = 3;
    rules_test::field::add_army(g, {5, 5}, {t});
    GameWorld w(g);
    // With true the unit comes out of army 3 instead of being made new: it brings its level 3
    // along and is not marked as coming from an event.
    w.add_unit(SOLDIER, 0, true, 3);
    ASSERT_EQ(g.squad.size(), 4u);
    EXPECT_EQ(g.squad.back().level, 3);
    EXPECT_FALSE(g.squad.back().from_event);
    // Taking the last troop moves the army to the inactive list, so indices and references into
    // the active list must not be kept across this call.
    EXPECT_TRUE(g.world.armies.empty());
    ASSERT_EQ(g.world.inactive.size(), 1u);
    EXPECT_TRUE(g.world.inactive[0].troops.empty());
}

TEST(GameWorldTest, RemoveUnitIntoAnArmy) {
    struct Case {
        std::size_t index;
        bool first;
        std::size_t troops;  // the army's troops before
        std::size_t squad_after, troops_after;
        bool newcomer_first;
    };
    // Index 0 is the hero and 9 lies past the squad; both leave squad and army alone. Index 1
    // joins an army of one troop at the back or the front, as the flag says. An army of eight is
    // full, so it stays at 8 and one troop makes way.
    for (const Case& c : {Case{0, false, 1, 3, 1, false}, Case{9, false, 1, 3, 1, false},
                          Case{1, false, 1, 2, 2, false}, Case{1, true, 1, 2, 2, true},
                          Case{2, false, 8, 2, 8, false}, Case{2, true, 8, 2, 8, true}}) {
        auto g = rules_test::field::field_game();
        std::vector<world::Troop> troops;
        for (std::size_t i = 0; i < c.troops; ++i) {
            auto t = rules_test::field::troop(rules_test::field::BANDIT);
            // Fills front columns 0 to 3 and then back columns 0 to 3, so the eighth troop, i = 7,
            // stands in the back row at column 3.
            t.slot = {i < 4 ? formation::Row::Front : formation::Row::Back,
                      static_cast<std::uint8_t>(i % 4)};
            troops.push_back(t);
        }
        rules_test::field::add_army(g, {5, 5}, troops);
        // Wounds the unit that the full-army cases hand over, so that the check on hurt below can
        // tell whether the wound went with it.
        g.squad[2].hp = 3;
        GameWorld w(g);
        w.remove_unit(c.index, c.first, true, 3);
        const auto& army = g.world.armies[0].troops;
        EXPECT_EQ(g.squad.size(), c.squad_after) << c.index << " " << c.first << " " << c.troops;
        ASSERT_EQ(army.size(), c.troops_after) << c.index << " " << c.first << " " << c.troops;
        // The hero and the index past the squad stop here, as there is no newcomer to look at.
        if (c.squad_after == 3) continue;
        const auto& newcomer = c.newcomer_first ? army.front() : army.back();
        EXPECT_EQ(newcomer.unit, UnitId(SOLDIER));
        if (c.troops == 8) {
            // The newcomer takes over the slot of the eighth troop whether it is put first or last
            // in the list; order in the list and place in the formation are separate things.
            EXPECT_EQ(newcomer.slot, (formation::Slot{formation::Row::Back, 3}));
            EXPECT_GT(newcomer.hurt, 0);
        }
    }
}

TEST(GameWorldTest, DeactivatingShiftsTheFoeIndex) {
    for (std::uint8_t gone : {std::uint8_t{3}, std::uint8_t{4}}) {
        auto g = rules_test::field::field_game();
        rules_test::field::add_army(g, {5, 5}, {}, 7, 3);
        rules_test::field::add_army(g, {6, 5}, {}, 8, 4);
        // The foe is an index, here army 4 at index 1. When army 3 at index 0 leaves, the foe has
        // to become index 0 or it would point past the list; when the foe itself leaves, it is
        // cleared.
        g.foe = game::Army{1};
        GameWorld w(g);
        w.deactivate_army(gone);
        ASSERT_EQ(g.world.inactive.size(), 1u);
        EXPECT_EQ(g.world.inactive[0].id, gone);
        if (gone == 3) {
            EXPECT_EQ(g.foe, game::Foe{game::Army{0}});
        } else {
            EXPECT_FALSE(g.foe);
        }
    }
}

TEST(GameWorldTest, DeactivatingAShipMarkerOnlyDropsTheShip) {
    auto g = rules_test::field::field_game();
    world::Army marker;
    marker.id = 12;
    marker.ship_marker = true;
    g.world.inactive.push_back(marker);
    g.ship = ships::Ship{};
    // An optional that holds index 0, which is different from an empty one. Deactivating the
    // marker has to empty it along with the ship, while the marker itself stays in the inactive
    // list.
    g.ship_yard = 0;
    GameWorld w(g);
    w.deactivate_army(12);
    EXPECT_FALSE(g.ship);
    EXPECT_FALSE(g.ship_yard);
    EXPECT_EQ(g.world.inactive.size(), 1u);
}

TEST(GameWorldTest, AShipMarkerClearsTheShipyardFlagOfAnEngineInTheSlotOnly) {
    auto engine = events::testing::engine_of({});
    engine.set_engine_flag("EnterShipyard", true);
    auto cleared = engine;
    cleared.set_engine_flag("EnterShipyard", false);
    // Makes sure the flag shows in saved.flags at all; otherwise both expected values would be
    // equal and the comparison at the end would prove nothing.
    ASSERT_NE(cleared.saved.flags, engine.saved.flags);
    for (const bool in_slot : {true, false}) {
        auto g = rules_test::field::field_game();
        world::Army marker;
        marker.id = 12;
        marker.ship_marker = true;
        g.world.inactive.push_back(marker);
        g.script.emplace(engine);
        // During an engine step the engine is out of the game's slot.
        std::optional<game::Boxed<events::EventEngine>> stepping;
        // Moves the engine out and leaves the slot empty. Deactivating the marker then finds no
        // engine to change, and the one held here keeps its flag.
        if (!in_slot) stepping = std::exchange(g.script, std::nullopt);
        GameWorld(g).deactivate_army(12);
        const auto& held = in_slot ? *g.script : *stepping;
        EXPECT_EQ(held->saved.flags, in_slot ? cleared.saved.flags : engine.saved.flags) << in_slot;
    }
}

TEST(GameWorldTest, BuildAnswersTheContentsRuleEdition) {
    for (const bool variant : {false, true}) {
        ka::data::GlobalOptions globals;
        globals.drain_rule_a = variant;
        auto g = rules_test::field::field_game(rules_test::field::field_content({}, {}, globals));
        EXPECT_EQ(GameWorld(g).build(), variant);
    }
}

TEST(GameWorldTest, ActivatingAnAiArmyDrawsItsWanderPoints) {
    auto g = rules_test::field::field_game();
    world::Army resting;
    resting.id = 4;
    resting.uid = 40;
    resting.post = {5, 2};
    resting.ai.enabled = true;
    resting.troops = {rules_test::field::troop(SOLDIER)};
    g.world.inactive = {resting};
    // Copied before the call, so that a changed state afterwards proves that activating took draws
    // from the game's own generator.
    const auto rng = g.rng.state;
    const auto [active, index] = game::activate(g, 4);
    ASSERT_TRUE(active);
    ASSERT_TRUE(index);
    const auto& a = g.world.armies[*index];
    EXPECT_TRUE(a.mind.no_path);
    EXPECT_NE(g.rng.state, rng);  // the wander points were drawn
    for (const auto& p : a.mind.wander) EXPECT_TRUE(g.world.map.inside(p.first, p.second));
}

TEST(GameWorldTest, AReaderAnswersLikeTheWorldButRefusesChanges) {
    auto g = rules_test::field::field_game();
    rules_test::field::add_army(g, {5, 5}, {rules_test::field::troop(SOLDIER)});
    // A reader is built from a const Game. It gives the same answers as GameWorld, and a change
    // ends in a Panic before the gold is touched.
    const game::Game& read_only = g;
    GameReader reader(read_only);
    GameWorld world(g);
    EXPECT_EQ(reader.player_units(), world.player_units());
    EXPECT_EQ(reader.army_strength(), world.army_strength());
    EXPECT_TRUE(reader.army_active(3));
    EXPECT_EQ(reader.faction_units(0), world.faction_units(0));
    const auto before = g.gold;
    EXPECT_THROW(reader.add_gold(5), base::Panic);
    EXPECT_EQ(g.gold, before);
}

TEST(GameWorldTest, SetRelationRecomputesAttitudes) {
    auto g = rules_test::field::field_game();
    rules_test::field::add_army(g, {5, 5}, {}, 7, 3);
    g.world.armies[0].faction = 2;
    g.world.armies[0].ai.relations[0] = 6;
    world::Army waiting;
    waiting.id = 9;
    waiting.faction = 2;
    waiting.ai.relations[0] = 2;
    g.world.respawns.push_back({1e9, waiting});
    GameWorld w(g);
    const auto relations = g.world.relations;
    const auto attitude = g.world.armies[0].attitude;
    // These arguments are refused without a fault: neither the relations nor the attitude of the
    // army change.
    w.set_relation(0, 4, 10);
    EXPECT_EQ(g.world.relations, relations);
    EXPECT_EQ(g.world.armies[0].attitude, attitude);
    // A relation that is not negative is averaged with the army's own: (4 + 6) / 2 = 5 for the
    // active army and (4 + 2) / 2 = 3 for the one still waiting to respawn, which must be updated
    // too.
    w.set_relation(0, 1, 4);  // the hero's relation to faction 2
    EXPECT_EQ(g.world.relation(1, 2), 4);
    EXPECT_EQ(g.world.armies[0].attitude, 5);
    EXPECT_EQ(g.world.respawns[0].army.attitude, 3);
    // Negative relations arrive as a byte, -3 as 253, and are read back as signed. A negative
    // relation becomes the attitude as it is; the average with 6 would have been above zero.
    w.set_relation(0, 1, static_cast<std::uint16_t>(-3 & 0xFF));
    EXPECT_EQ(g.world.armies[0].attitude, -3);
    w.set_relation(0, 1, static_cast<std::uint16_t>(-1 & 0xFF));
    EXPECT_EQ(g.world.armies[0].attitude, -1);
    // With an army as target its own table is written, and it keeps the raw byte: -5 is stored as
    // 0xFB.
    w.set_relation(*events::army_ref(3), 0, static_cast<std::uint16_t>(-5 & 0xFF));
    EXPECT_EQ(g.world.armies[0].ai.relations[0], 0xFB);
}

TEST(GameWorldTest, PlaceAndPointUnderTheHero) {
    auto g = rules_test::field::field_game();
    // The first two points share the hero's cell and the later one answers, so position 1 gives
    // number 2.
    g.world.points = {{2, 3, 0, 11, false}, {2, 3, 0, 12, false}, {4, 4, 0, 13, false}};
    auto l = rules_test::field::place(world::LocationKind::Town, {7, 7}, 0);
    g.location = rules_test::field::add_place(g, l);
    GameWorld w(g);
    // Points go by their number, the position + 1, never by their kind.
    EXPECT_EQ(w.place(), events::Place{events::Point{2}});  // a building with id 0
    // With an id other than 0 the building goes before the point, while point() still names the
    // point beneath it.
    g.world.locations[*g.location].id = 5;
    EXPECT_EQ(w.place(), events::Place{events::Building{5}});
    EXPECT_EQ(w.point(), events::Place{events::Point{2}});
    g.point_zeroed = true;
    EXPECT_EQ(w.point(), std::nullopt);
    // The point is still zeroed, so without a location nothing is left to name.
    g.location.reset();
    EXPECT_EQ(w.place(), std::nullopt);
}

TEST(GameWorldTest, ArmySpeedFollowsTheValue) {
    auto g = rules_test::field::field_game();
    rules_test::field::add_army(g, {5, 5}, {rules_test::field::troop(2)});
    GameWorld w(g);
    // A larger argument gives a smaller stored speed, down to a floor of 1: 2 stores 3 and 100
    // stores 1. Target 0 writes speed_set of the game, not an army.
    w.set_army_speed(0, 2);
    EXPECT_EQ(g.speed_set, 3u);
    w.set_army_speed(0, 100);
    EXPECT_EQ(g.speed_set, 1u);
    w.set_army_speed(*events::army_ref(3), 0);
    EXPECT_EQ(g.world.armies[0].speed, 4u);  // kind 2 goes one slower
    w.set_army_speed(*events::army_ref(3), 100);
    EXPECT_EQ(g.world.armies[0].speed, 1u);
}

TEST(GameWorldTest, ArmyTargetsRouteActiveArmiesOnly) {
    auto g = rules_test::field::field_game();
    rules_test::field::add_army(g, {5, 5}, {}, 7, 3);
    world::Army resting;
    resting.id = 4;
    g.world.inactive.push_back(resting);
    g.world.armies[0].chasing = true;
    GameWorld w(g);
    w.set_army_target(3, 8, 5);
    const auto& a = g.world.armies[0];
    EXPECT_EQ(a.post, (world::TilePair{8, 5}));
    EXPECT_FALSE(a.chasing);
    ASSERT_FALSE(a.path.empty());
    EXPECT_EQ(a.path.back(), (world::TilePair{8, 5}));
    // The new post is kept even though no route leads there; the old path is dropped so that the
    // army does not walk on to its former target.
    w.set_army_target(3, 40, 40);  // off the map
    EXPECT_TRUE(g.world.armies[0].path.empty());
    EXPECT_EQ(g.world.armies[0].post, (world::TilePair{40, 40}));
    // An inactive army only gets its new post, without a path.
    w.set_army_target(4, 1, 1);
    EXPECT_EQ(g.world.inactive[0].post, (world::TilePair{1, 1}));
    EXPECT_TRUE(g.world.inactive[0].path.empty());
}

TEST(GameWorldTest, ApplySpellWaitsForTheReading) {
    auto g = rules_test::field::field_game();
    g.reading = magic::Reading{};
    GameWorld w(g);
    w.apply_spell(1);
    w.apply_spell(200);  // lowered to the number of spells
    // The queue takes the lowered number without asking whether such a spell exists. The same 200
    // cast directly, further below, becomes 2 as well and raises no event.
    EXPECT_EQ(g.queued_casts, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(g.effect_events.empty());
    g.reading.reset();
    w.apply_spell(1);
    ASSERT_EQ(g.effect_events.size(), 1u);
    EXPECT_EQ(g.effect_events[0], game::Event{game::EventSpell{1}});
    w.apply_spell(200);  // no spell 2
    EXPECT_EQ(g.effect_events.size(), 1u);
}

TEST(GameWorldTest, LanternsRevealAndNoteTheirCells) {
    auto g = rules_test::field::field_game();
    g.world.points = {{6, 4, 0, 8, false}, {6, 4, 2, 8, false}};
    GameWorld w(g);
    // 258 would turn into 2 if it were cut to a byte, and would then light the second point.
    w.light_lantern(2 + 256);  // no point has that number
    w.light_lantern(1);        // no radius
    w.light_lantern(8);        // the lanterns' kind, no point's number
    EXPECT_TRUE(g.pending_reveals.empty());
    w.light_lantern(2);
    ASSERT_EQ(g.pending_reveals.size(), 1u);
    EXPECT_EQ(g.pending_reveals[0], (std::array<std::int32_t, 3>{6, 4, 2}));
    EXPECT_TRUE(g.fog.explored(6, 4));
    ASSERT_EQ(g.reveals.size(), 1u);
    EXPECT_FALSE(g.reveals[0].cells.empty());
    EXPECT_FALSE(g.reveals[0].after_window);
    w.shown_by(12);
    // The first window stays noted; a later call does not replace it.
    w.shown_by(13);
    EXPECT_EQ(g.reveals[0].after_window, 12);
}

TEST(GameWorldTest, MoveArmyToHeroTakesTheFirstFreeNeighbour) {
    auto g = rules_test::field::field_game();  // the hero at (2, 3)
    rules_test::field::add_army(g, {1, 2}, {}, 8, 5);
    rules_test::field::add_army(g, {7, 7}, {}, 7, 3);
    g.world.armies[1].post = {7, 7};
    GameWorld w(g);
    // The cell (1, 2) beside the hero is held by army 5, so army 3 lands on (2, 2). Its post moves
    // along, but box_centre keeps the old place.
    w.move_army_to_hero(3);
    const auto& a = g.world.armies[1];
    EXPECT_EQ(a.tile(g.world.map), (map::Tile{2, 2}));
    EXPECT_EQ(a.post, (world::TilePair{2, 2}));
    EXPECT_EQ(a.box_centre, (world::TilePair{7, 7}));
}

TEST(GameWorldTest, TeleportLandsOnTheNearestLand) {
    auto g = rules_test::field::field_game();
    std::vector<std::uint8_t> codes(80, 2);  // deep sea
    // Cells are stored row by row, ten to a row, so (7, 3) is index 3 * 10 + 7 = 37.
    codes[3 * 10 + 7] = 5;                   // one grass cell at (7, 3)
    g.world.map = map::TileMap::from_codes(map::Grid::Square, 10, 8, codes, {});
    // A path and a location are set so that the checks below can see the teleport clear them; both
    // belong to the place the hero leaves.
    g.path = {{2, 4}};
    g.location = 0;
    GameWorld w(g);
    ASSERT_FALSE(g.fog.explored(7, 3));
    w.teleport_player(6, 3);
    EXPECT_EQ(g.world.map.tile_at(g.pos.first, g.pos.second), (map::Tile{7, 3}));
    EXPECT_TRUE(g.path.empty());
    EXPECT_FALSE(g.location);
    EXPECT_EQ(g.step_base, 5u * *g.world.map.cost(7, 3));
    EXPECT_TRUE(g.fog.explored(7, 3));  // the hero looks around where he lands

    g.world.map =
        map::TileMap::from_codes(map::Grid::Square, 10, 8, std::vector<std::uint8_t>(80, 2), {});
    const auto before = g.pos;
    w.teleport_player(1, 1);  // no land within eight rings
    EXPECT_EQ(g.pos, before);
}

TEST(GameWorldTest, ActivatingPutsArmiesOnTheMap) {
    auto g = rules_test::field::field_game();
    world::Army marker;
    marker.id = 12;
    marker.ship_marker = true;
    marker.post = {6, 6};
    world::Army resting;
    resting.id = 4;
    resting.post = {5, 2};
    resting.chasing = true;
    resting.troops = {rules_test::field::troop(SOLDIER)};
    g.world.inactive = {marker, resting};
    GameWorld w(g);

    // Activating a ship marker sets up the ship at the marker's post with nobody aboard. The
    // marker stays in the inactive list and no army appears.
    w.activate_army(12);
    ASSERT_TRUE(g.ship);
    EXPECT_EQ(g.ship->tile, (map::Tile{6, 6}));
    EXPECT_FALSE(g.ship->aboard);
    EXPECT_EQ(g.world.inactive.size(), 2u);
    EXPECT_TRUE(g.world.armies.empty());

    // An inactive army is first activated, which puts it on its post and ends its chase; then it
    // becomes the foe and the encounter is reported.
    w.start_battle(4);
    ASSERT_EQ(g.world.armies.size(), 1u);
    const auto& a = g.world.armies[0];
    EXPECT_EQ(a.tile(g.world.map), (map::Tile{5, 2}));
    EXPECT_FALSE(a.chasing);
    EXPECT_EQ(g.foe, game::Foe{game::Army{0}});
    ASSERT_EQ(g.effect_events.size(), 1u);
    EXPECT_EQ(g.effect_events[0], game::Event{game::Encounter{0}});
    // Activating an army that is already active answers with its present index, and an unknown id
    // answers false.
    EXPECT_EQ(game::activate(g, 4), (std::pair<bool, std::optional<game::ArmyIndex>>{true, 0}));
    EXPECT_EQ(game::activate(g, 99).first, false);
}

TEST(GameWorldTest, ArrangeJoinedOnlyWhenAskedAndSwitchedOn) {
    content::ExperimentalRules arrange;
    arrange.arrange_new_units = true;
    auto g = rules_test::field::field_game(rules_test::field::field_content({true, 6}, arrange));
    GameWorld w(g);
    const auto before = g.squad;
    w.arrange_joined(false);
    EXPECT_EQ(g.squad, before);
    g.experimental.arrange_new_units = true;
    // Rearranging needs both the argument and the switch in g.experimental. Afterwards each unit
    // has to stand inside the formation, on a slot of its own.
    w.arrange_joined(true);
    const formation::Formation shape{true, 6};
    for (std::size_t i = 0; i < g.squad.size(); ++i) {
        EXPECT_TRUE(shape.contains(g.squad[i].slot)) << i;
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(g.squad[i].slot, g.squad[j].slot) << i;
    }
}

TEST(GameWorldTest, AnEngineEventChangesTheGame) {
    ka::kam::Event ev = events::testing::global_event();
    ev.conditions.confirm_question = 1;
    ev.results.gold = 50;
    ev.results.artifacts_add = {static_cast<std::uint8_t>(FURS), 0, 0};
    auto engine = events::testing::engine_of({ev});
    auto g = rules_test::field::field_game();
    g.gold = 10;
    GameWorld w(g);
    // The tick applies the results through w: 10 + 50 = 60 gold and the furs in the pack. The two
    // zero entries of artifacts_add add nothing, so one cell is filled.
    const auto outcomes = engine.tick(w);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(g.gold, 60);
    ASSERT_EQ(g.pack.cells.size(), 1u);
    EXPECT_EQ(g.pack.cells[0], ItemId(FURS));
    EXPECT_EQ(engine.times_fired(1), 1u);
}

}  // namespace
}  // namespace rules::script
