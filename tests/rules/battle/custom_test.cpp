/*
 * Checks the custom battle screen's data: a setup of two sides of picks, its limits, and its way
 * into a battle and back. A setup stores unit and item numbers, so it can name things the content
 * lacks until fit() drops them. battle() arranges the picks into a Battle, and from_battle() reads
 * the standing fighters back. A Session wraps this in rounds: start_round() saves the global rule
 * values and end_round() restores them, so the two belong together.
 */
#include "rules/battle/custom.h"

#include "rules/battle/ai.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using rules::battle::Battle;
using rules::custom::Pick;
using rules::items::EquipError;
using CustomSetup = rules::custom::Setup;
using ka::data::ArtefactType;

constexpr std::int32_t KNIGHT = 10, ARCHER = 11, GHOST = 12, PIKE = 13, MONK = 14;
constexpr std::int32_t SWORD = 1, AXE = 2, RING = 3, POTION = 4, HELM = 5, RING2 = 6;

// The row and column arguments let tests build narrower contents, since whether a setup may be
// wide depends on both.
rules::content::Content make_content(bool three_rows = true, std::uint8_t cols = 6) {
    std::vector<ka::data::UnitDef> units;
    const auto unit = [&](std::int32_t id, std::int32_t hits, std::int32_t blow,
                          std::int32_t shot) {
        ka::data::UnitDef u;
        u.global_index = static_cast<std::uint32_t>(id);
        u.name = "Unit " + std::to_string(id);
        u.hits = hits;
        u.attack_blow = blow;
        u.attack_shot = shot;
        u.manevres = 1;
        u.initiative = 10;
        u.cost_multipler = 100;
        units.push_back(u);
    };
    unit(KNIGHT, 30, 5, 0);
    unit(ARCHER, 20, 0, 6);
    // Without hits the unit is left out of the choices, so lists drawn from this content have four
    // units, not five.
    unit(GHOST, 0, 5, 0);  // not choosable
    unit(PIKE, 25, 4, 0);
    unit(MONK, 15, 1, 0);
    std::vector<ka::data::ArtefactDef> items;
    const auto item = [&](std::int32_t id, ArtefactType type, std::int32_t cost, std::string name) {
        ka::data::ArtefactDef d;
        d.global_index = static_cast<std::uint32_t>(id);
        d.artefact_type = type;
        d.cost = cost;
        d.name = std::move(name);
        items.push_back(d);
    };
    item(SWORD, ArtefactType::BlowWeapon, 10, "Sword");
    item(AXE, ArtefactType::BlowWeapon, 30, "Axe");
    item(RING, ArtefactType::Ring, 10, "Gold ring");
    item(POTION, ArtefactType::Potion, 1, "Potion");
    // The negative cost tests that prices do not go below 0.
    item(HELM, ArtefactType::Helm, -3, "Helm");
    item(RING2, ArtefactType::Ring, 10, "Silver ring");
    return rules::content::Content(std::move(units), std::move(items), {}, {}, three_rows, cols);
}

std::vector<std::int32_t> units_of(const std::vector<Pick>& side) {
    std::vector<std::int32_t> out;
    for (const Pick& p : side) out.push_back(p.unit);
    return out;
}

TEST(CustomSetup, NewSetup) {
    const auto wide = make_content();
    const CustomSetup s = CustomSetup::make(wide);
    // The first three choosable units in content order; the ghost between archer and pikeman is
    // skipped.
    EXPECT_EQ(units_of(s.sides[0]), (std::vector<std::int32_t>{KNIGHT, ARCHER, PIKE}));
    EXPECT_EQ(s.sides[1], s.sides[0]);
    EXPECT_EQ(s.sides[0][0], (Pick{KNIGHT, 1, {}}));
    EXPECT_EQ(s.by_ai, (std::array<bool, 2>{false, true}));
    EXPECT_TRUE(s.wide);
    // Four columns are too few for a wide setup, and in the next line six columns without three
    // rows are not enough either.
    EXPECT_FALSE(CustomSetup::make(make_content(true, 4)).wide);
    EXPECT_FALSE(CustomSetup::make(make_content(false, 6)).wide);
    EXPECT_EQ(rules::custom::choices(wide),
              (std::vector<std::int32_t>{KNIGHT, ARCHER, PIKE, MONK}));
}

TEST(CustomSetup, Limits) {
    CustomSetup s;
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(s.add(0, KNIGHT));
    EXPECT_FALSE(s.add(0, ARCHER));
    EXPECT_EQ(s.sides[0].size(), 12u);
    // Sides are 0 and 1; another index is refused rather than stored.
    EXPECT_FALSE(s.add(2, KNIGHT));

    struct Case {
        std::int32_t level;
        std::int32_t stored;
    };
    // Levels are held within 1 to 30: 0 and -5 become 1, 99 becomes 30, and 7 is kept.
    for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{99, 30}, Case{30, 30}, Case{7, 7}}) {
        s.set_level(0, 3, c.level);
        EXPECT_EQ(s.sides[0][3].level, c.stored) << c.level;
    }
    // The calls that follow each point at something absent: card 12 is one past the last, side 1
    // is empty, and card 0 wears nothing. They must change nothing.
    const CustomSetup before = s;
    s.set_level(0, 12, 5);
    s.set_level(3, 0, 5);
    s.remove(0, 12);
    s.remove(1, 0);
    s.take_off(0, 0, 0);
    s.take_off(0, 20, 0);
    EXPECT_EQ(s, before);

    s.remove(0, 3);
    EXPECT_EQ(s.sides[0].size(), 11u);
    // The removed card had level 7 from the last case above, so a 1 here shows that the next card
    // moved into its place.
    EXPECT_EQ(s.sides[0][3].level, 1);
}

TEST(CustomSetup, FitDropsUnknownsAndKeepsTwelve) {
    const auto content = make_content();
    CustomSetup s;
    // The levels run from 1 to 15 so that the survivors can be told apart; only the first pick is
    // an unknown unit.
    for (int i = 0; i < 15; ++i) s.sides[0].push_back(Pick{i == 0 ? 99 : ARCHER, 1 + i, {}});
    s.sides[1] = {Pick{KNIGHT, 1, {SWORD, 77, RING}}, Pick{-4, 1, {}}};
    s.fit(content);
    // Unknown picks go before the cut to twelve: levels 2 to 13 stay. Cutting first would leave
    // eleven.
    ASSERT_EQ(s.sides[0].size(), 12u);
    EXPECT_EQ(s.sides[0][0].level, 2);  // the unknown first pick went
    EXPECT_EQ(s.sides[0][11].level, 13);
    ASSERT_EQ(s.sides[1].size(), 1u);
    // An unknown item is taken out of the list while its owner and the other items stay.
    EXPECT_EQ(s.sides[1][0].items, (std::vector<std::int32_t>{SWORD, RING}));
}

TEST(CustomSetup, Wearing) {
    const auto content = make_content();
    CustomSetup s;
    s.add(0, KNIGHT);
    ASSERT_TRUE(s.wear(content, 0, 0, SWORD).has_value());
    const auto second = s.wear(content, 0, 0, AXE);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), EquipError::SecondWeapon);
    // A refused item leaves the list as it was.
    EXPECT_EQ(s.sides[0][0].items, (std::vector<std::int32_t>{SWORD}));
    // A missing card or side is answered with an error, not with an access out of range.
    EXPECT_EQ(s.wear(content, 0, 20, RING).error(), EquipError::NotAllowed);
    EXPECT_EQ(s.wear(content, 5, 0, RING).error(), EquipError::NotAllowed);

    // An archer cannot hold a sword.
    s.add(0, ARCHER);
    EXPECT_EQ(s.wear(content, 0, 1, SWORD).error(), EquipError::WrongClass);
    const auto wearable = rules::custom::wearable(content, s.sides[0][1]);
    EXPECT_EQ(std::count(wearable.begin(), wearable.end(), SWORD), 0);
    EXPECT_EQ(std::count(wearable.begin(), wearable.end(), RING), 1);

    // An item list that no longer fits: the unit skips it, the list keeps it.
    const Pick both{KNIGHT, 3, {SWORD, AXE, RING}};
    const rules::units::Unit u = rules::custom::unit(content, both, rules::formation::Row::Back, 2);
    std::vector<std::uint32_t> worn;
    for (const auto& cell : u.items) {
        if (cell) worn.push_back(cell->value);
    }
    EXPECT_EQ(worn, (std::vector<std::uint32_t>{SWORD, RING}));
    EXPECT_EQ(u.level, 3);
    EXPECT_EQ(u.hp, u.max_hp(content));
    EXPECT_EQ(u.slot.row, rules::formation::Row::Back);
}

TEST(CustomSetup, Battle) {
    const auto content = make_content();
    CustomSetup s;
    s.add(0, KNIGHT);
    // Side 1 is still empty, and a battle needs fighters on both sides.
    EXPECT_FALSE(s.battle(content, false).has_value());
    s.add(1, ARCHER);
    s.add(1, PIKE);
    s.wide = false;
    const auto b = s.battle(content, true);
    ASSERT_TRUE(b.has_value());
    EXPECT_TRUE(b->arranging);
    // The second argument picks the AI level: true gives 2, false gives 1, as checked further
    // down.
    EXPECT_EQ(b->ai_level, 2);
    EXPECT_EQ(b->formation.cols, 4);
    EXPECT_TRUE(b->formation.three_rows);
    ASSERT_EQ(b->fighters.size(), 3u);
    // Sources of the first side count from 1 here, so the first card is not number 0.
    EXPECT_EQ(b->fighters[0].source, 1u);
    EXPECT_FALSE(b->fighters[0].hero);
    // Arranged: the archer behind, the pikeman in front.
    EXPECT_EQ(b->fighters[1].row, 1);
    EXPECT_EQ(b->fighters[2].row, 0);
    EXPECT_EQ(s.battle(content, false)->ai_level, 1);
    s.wide = true;
    EXPECT_EQ(s.battle(content, false)->formation.cols, 6);
}

TEST(CustomSetup, FromBattle) {
    const auto content = make_content();
    CustomSetup s;
    s.add(0, KNIGHT);
    s.add(0, PIKE);
    s.sides[0][0].items = {SWORD};
    s.add(1, ARCHER);
    s.wide = false;
    Battle b = *s.battle(content, false);
    // Higher than a pick may hold, so reading back must bring it down to 30.
    b.fighters[0].level = 45;
    b.fighters[1].hp = 0;
    const CustomSetup back = rules::custom::from_battle(b);
    // The pikeman at 0 hp is left out, and the knight alone remains on the first side.
    ASSERT_EQ(back.sides[0].size(), 1u);
    EXPECT_EQ(back.sides[0][0], (Pick{KNIGHT, 30, {SWORD}}));
    EXPECT_EQ(units_of(back.sides[1]), (std::vector<std::int32_t>{ARCHER}));
    EXPECT_FALSE(back.wide);
    EXPECT_EQ(back.by_ai, (std::array<bool, 2>{false, true}));
}

TEST(CustomLists, Prices) {
    const auto content = make_content();
    EXPECT_EQ(rules::custom::price(content, AXE), 30);
    EXPECT_EQ(rules::custom::price(content, HELM), 0);
    // Unknown and negative item numbers cost 0 instead of failing.
    EXPECT_EQ(rules::custom::price(content, 999), 0);
    EXPECT_EQ(rules::custom::price(content, -1), 0);
}

TEST(CustomLists, ItemList) {
    const auto content = make_content();
    const auto ids = [](const std::vector<rules::listings::PickerEntry>& list) {
        std::vector<std::uint32_t> out;
        for (const auto& e : list) out.push_back(e.id);
        return out;
    };
    struct Case {
        std::uint8_t tab;
        std::uint8_t order;
        const char* query;
        std::vector<std::uint32_t> want;
    };
    // Tab 0 leaves out the potion. Order 0 is content order, 1 is by rising price and 2 by falling
    // price. The three items at price 10 keep their content order both ways, and the helm sorts as
    // the cheapest.
    const Case cases[] = {
        {0, 0, "", {SWORD, AXE, RING, HELM, RING2}},
        {0, 1, "", {HELM, SWORD, RING, RING2, AXE}},
        {0, 2, "", {AXE, SWORD, RING, RING2, HELM}},
        {1, 0, "", {SWORD, AXE}},
        {5, 0, "", {RING, RING2}},
        {0, 0, "ring", {RING, RING2}},
        {0, 0, "silver", {RING2}},
        // The kind in the item's line counts as well as the name.
        {0, 0, "melee", {SWORD, AXE}},
        {0, 0, "ring weapon", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + " " + std::to_string(c.order) + " " + c.query);
        EXPECT_EQ(ids(rules::custom::item_list(content, nullptr, c.tab, c.order, c.query)), c.want);
    }
    const Pick archer{ARCHER, 1, {}};
    // Given a pick, the list holds only what that unit can wear; the weapon tab has just the two
    // blades, which an archer cannot hold.
    EXPECT_EQ(ids(rules::custom::item_list(content, &archer, 1, 0, "")),
              std::vector<std::uint32_t>{});
    EXPECT_EQ(rules::custom::unit_list(content, "").size(), 4u);
}

TEST(CustomSession, RoundsStartFromTheSameRuleValues) {
    rules::battle::install_ai_hooks();
    const auto content = make_content();
    // The rule values are global and outlive a battle, so the state before the first round is kept
    // as the measure for the rest of the test.
    const rules::battle::PatchGlobals outside = rules::battle::patch_globals();
    rules::custom::Session session = rules::custom::Session::make(content);
    session.setup.sides[0].push_back(Pick{99, 1, {}});

    auto first = session.start_round(content, false);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->arranging);
    EXPECT_EQ(first->max_stakes, rules::battle::MaxStakes::Quick);
    // The default three picks plus the unknown 99 make four, and start_round() fits the session's
    // own setup before the battle is made.
    EXPECT_EQ(session.setup.sides[0].size(), 3u);  // fitted
    ASSERT_TRUE(session.saved_patch.has_value());
    EXPECT_EQ(*session.saved_patch, outside);
    rules::battle::auto_play_to_end(*first);
    rules::battle::PatchGlobals changed = rules::battle::patch_globals();
    // Changed by hand so that there is something to restore, whatever the play-out did to the
    // values.
    changed.hunger_counter += 7;
    rules::battle::set_patch_globals(changed);

    session.end_round();
    EXPECT_FALSE(session.saved_patch.has_value());
    EXPECT_EQ(rules::battle::patch_globals(), outside);
    auto second = session.start_round(content, false);
    ASSERT_TRUE(second.has_value());
    // The second round starts from the same values as the first, not from those the first one left
    // behind.
    EXPECT_EQ(*session.saved_patch, outside);
    session.end_round();
    // A second end without a round has nothing saved and must leave the globals as they are.
    session.end_round();
    EXPECT_EQ(rules::battle::patch_globals(), outside);

    // A side left empty by fitting starts no round.
    session.setup.sides[1] = {Pick{99, 1, {}}};
    EXPECT_FALSE(session.start_round(content, false).has_value());
    // A round that fails to start saves nothing, so no end_round() is needed after it.
    EXPECT_FALSE(session.saved_patch.has_value());
    // Leaves the global values as they were found, for tests that run later in the same process.
    rules::battle::set_patch_globals(outside);
}

}  // namespace
