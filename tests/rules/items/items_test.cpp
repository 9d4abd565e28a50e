/*
 * Checks how worn items, drunk potions and spells change a unit, and when an item or potion is
 * refused. Each test builds a small content set from the shared kinds plus a few items, makes a
 * unit from it, then changes cells, hit points or counters directly to reach the state it needs.
 * Stat tests rebuild the stats from that state and compare single values or the abilities.
 * Equipping is split in two: slot_for only picks a cell or names the reason for refusal, while
 * put_on writes the cell and adjusts the hit points. Units refer to items by id, so an id must
 * exist in the content to have an effect.
 */
#include "rules/items/items.h"

#include <gtest/gtest.h>

#include <vector>

#include "../helpers.h"
#include "runtime/i18n.h"

namespace {

using ka::data::ArtefactDef;
using ka::data::ArtefactType;
using ka::data::Bonus;
using ka::data::MagicSchool;
using ka::data::Nature;
using ka::data::SpellDef;
using ka::data::Stat;
using rules::content::Content;
using rules::content::ExperimentalRules;
using rules::content::ItemId;
using rules::content::UnitId;
using rules::formation::Row;
using rules::items::EquipError;
using rules::items::PotionBlock;
using rules::items::rebuild_stats;
using rules::items::slot_for;
using rules::units::Abilities;
using rules::units::Stats;
using rules::units::Unit;

// Kinds: 1 a hero, 5 a warrior, 6 an archer, 7 a mage of life, 8 an undead
// warrior, 9 a sniper beyond the shot range, 10 a civilian.
std::vector<ka::data::UnitDef> kinds() {
    // Fills in what the kinds share. The expected numbers below rest on these values: defence 7,
    // initiative 5 and 2 actions are the starting points of the stat arithmetic, so changing one
    // here breaks tests far from this spot.
    auto make = [](std::uint32_t id, std::int32_t hits, std::int32_t blow, std::int32_t shot,
                   std::int32_t magic) {
        auto u = rules_test::unit(id, "Kind");
        u.hits = hits;
        u.attack_blow = blow;
        u.attack_shot = shot;
        u.magic_power = magic;
        u.defence_blow = 7;
        u.initiative = 5;
        u.manevres = 2;
        u.cost_multipler = 100;
        return u;
    };
    auto hero = make(1, 30, 5, 0, 0);
    auto warrior = make(5, 40, 6, 0, 0);
    auto archer = make(6, 30, 2, 8, 0);
    auto mage = make(7, 20, 1, 0, 9);
    // The school, not the magic figure alone, lets an item raise magic power. It also decides
    // which school-bound rings this kind may wear.
    mage.magic = MagicSchool::Life;
    auto undead = make(8, 40, 6, 0, 0);
    undead.nature = Nature::Undead;
    auto sniper = make(9, 30, 0, 80, 0);
    auto civilian = make(10, 10, 0, 0, 0);
    // Three actions instead of two give percent losses more room, so the rounding can be checked
    // between 0 and 4.
    civilian.manevres = 3;
    // The order matters: the bonus test changes the warrior through index 1 of this list.
    return {hero, warrior, archer, mage, undead, sniper, civilian};
}

// Makes an item with only its id and type chosen. Tests add the changes they need before the item
// goes into the content, because the content takes its own list by value.
ArtefactDef thing(std::uint32_t id, ArtefactType type) {
    auto a = rules_test::item(id, "Thing");
    a.artefact_type = type;
    return a;
}

// Combines the shared kinds with the given items. With no second argument the experimental rules
// keep their defaults, which the tests use as the plain four-cell game without a potion limit.
Content content_with(std::vector<ArtefactDef> items, ExperimentalRules rules = {}) {
    return rules_test::content_of(kinds(), std::move(items)).with_experimental(rules);
}

Unit unit_of(const Content& c, std::uint32_t kind) {
    Unit u = Unit::make(c, UnitId(kind), Row::Front, 0);
    // Starts the unit at full hit points, so a test that needs a wounded or dead one must set hp
    // afterwards.
    u.heal_full(c);
    return u;
}

// Spells are passed as pointers, so the definitions must outlive the call. The unit is const: the
// stats come back as a new value and the unit stays as it was.
Stats stats_of(const Content& c, const Unit& u, std::vector<const SpellDef*> spells = {}) {
    return rebuild_stats(c, u, spells);
}

// A fixed value replaces the kind's own figure instead of adding to it. The warrior starts with
// defence 7 and initiative 5.
TEST(RebuildStats, FixedValues) {
    auto low = thing(1, ArtefactType::Ring);
    // The -3 sits in cell 0 and is overridden by the later cells, so it never shows in the result.
    low.fixed_values = {{Stat::AttackBlow, 0}, {Stat::DefenceBlow, -3}, {Stat::Initiative, 9}};
    auto a = thing(2, ArtefactType::Amulet);
    a.fixed_values = {{Stat::DefenceBlow, 20}, {Stat::MagicPower, 15}};
    auto b = thing(3, ArtefactType::Helm);
    b.fixed_values = {{Stat::DefenceBlow, 11}};
    const Content c = content_with({low, a, b});
    Unit u = unit_of(c, 5);
    // Defence is set to -3 by cell 0, to 11 by cell 2 and to 20 by cell 5. Id 99 is not in the
    // content and is passed over without a fault. Cell 5 counts here although the six-cell rule
    // was not switched on.
    u.items = {ItemId(1), std::nullopt, ItemId(3), ItemId(99), std::nullopt, ItemId(2)};
    const Stats s = stats_of(c, u);
    EXPECT_EQ(s[Stat::AttackBlow], 6);    // a fixed 0 changes nothing
    EXPECT_EQ(s[Stat::DefenceBlow], 20);  // the higher cell wins
    EXPECT_EQ(s[Stat::Initiative], 9);
    EXPECT_EQ(s[Stat::MagicPower], 0);  // no school: no magic power
    Unit m = unit_of(c, 7);
    // The same amulet on a mage replaces magic power 9 with 15, since this kind has a school.
    m.items[0] = ItemId(2);
    EXPECT_EQ(stats_of(c, m)[Stat::MagicPower], 15);
}

// Flat changes come first and percentages work on the sum. The mage shows the order: (9 + 5) * 2
// is 28, while doubling first would give 9 * 2 + 5 = 23.
TEST(RebuildStats, FlatAndPercentChanges) {
    auto ring = thing(1, ArtefactType::Ring);
    // The flat 30 for ProtectLife must leave no trace, and the flat 0 for Manevres must leave the
    // actions to the percentage alone.
    ring.flat_changes = {{Stat::Hits, 10},
                         {Stat::MagicPower, 5},
                         {Stat::ProtectLife, 30},
                         {Stat::Manevres, 0},
                         {Stat::Initiative, 1}};
    auto amulet = thing(2, ArtefactType::Amulet);
    // Protections treat a percentage as points: the warrior's ProtectLife goes from 0 to 20, where
    // a true percentage of 0 would stay 0.
    amulet.percent_changes = {{Stat::DefenceBlow, -30},
                              {Stat::ProtectLife, 20},
                              {Stat::Manevres, 50},
                              {Stat::MagicPower, 100}};
    const Content c = content_with({ring, amulet});
    Unit u = unit_of(c, 5);
    u.items[0] = ItemId(1);
    u.items[1] = ItemId(2);
    const Stats s = stats_of(c, u);
    EXPECT_EQ(s[Stat::Hits], 50);
    EXPECT_EQ(s[Stat::MagicPower], 0);
    EXPECT_EQ(s[Stat::DefenceBlow], 5);   // 7 - 2.1 truncated
    EXPECT_EQ(s[Stat::ProtectLife], 20);  // flat changes none, percent adds points
    EXPECT_EQ(s[Stat::Manevres], 3);      // 200 + 100, above 200: 3
    EXPECT_EQ(s[Stat::Initiative], 6);
    Unit m = unit_of(c, 7);
    m.items[0] = ItemId(1);
    m.items[1] = ItemId(2);
    EXPECT_EQ(stats_of(c, m)[Stat::MagicPower], 28);  // (9 + 5) doubled
}

// Actions are reckoned in hundredths. For the civilian -50 percent leaves 150, which rounds to 2;
// -83 leaves 51 and rounds to 1; -84 leaves 48 and rounds to 0. A gain of 10 gives 330 and stays
// at 3, while 34 gives 402 and reaches 4.
TEST(RebuildStats, ActionsRoundLossesToTheNearest) {
    struct Case {
        std::int32_t percent;
        std::int32_t actions;
    };
    // The civilian has 3 actions.
    const Case cases[] = {{-50, 2}, {-83, 1}, {-84, 0}, {10, 3}, {34, 4}, {-100, 0}, {0, 3}};
    for (const auto& t : cases) {
        auto boots = thing(1, ArtefactType::Armor);
        boots.percent_changes = {{Stat::Manevres, t.percent}};
        const Content c = content_with({boots});
        Unit u = unit_of(c, 10);
        u.items[0] = ItemId(1);
        EXPECT_EQ(stats_of(c, u)[Stat::Manevres], t.actions) << t.percent;
    }
}

// Covers the bounds put on the finished stats, then two effects that depend on the unit's own
// state: drain and a hero's last hit point.
TEST(RebuildStats, LimitsDrainAndTheWoundedHero) {
    auto charm = thing(1, ArtefactType::Amulet);
    // Protections stay within 0 to 99, so 150 becomes 99 and -40 becomes 0. Vampirizm has the same
    // top of 99, but Regen may stay negative.
    charm.percent_changes = {{Stat::ProtectLife, 150},
                             {Stat::ProtectDeath, -40},
                             {Stat::Regen, -10},
                             {Stat::Vampirizm, 300}};
    charm.flat_changes = {{Stat::AttackShot, 5}};
    const Content c = content_with({charm});
    Unit u = unit_of(c, 5);
    u.items[3] = ItemId(1);
    Stats s = stats_of(c, u);
    EXPECT_EQ(s[Stat::ProtectLife], 99);
    EXPECT_EQ(s[Stat::ProtectDeath], 0);
    EXPECT_EQ(s[Stat::Regen], -10);
    EXPECT_EQ(s[Stat::Vampirizm], 99);
    EXPECT_EQ(s[Stat::AttackShot], 0);  // the kind does not shoot

    // Drain takes a percentage off the maximum: 25 of 40 hits leaves 30. A negative drain is
    // ignored, so it cannot raise the maximum above 40.
    for (auto [drain, hits] : {std::pair{25, 30}, std::pair{0, 40}, std::pair{-20, 40}}) {
        u.drain = drain;
        EXPECT_EQ(stats_of(c, u)[Stat::Hits], hits) << drain;
    }
    Unit hero = unit_of(c, 1);
    // A hero down to the last hit point acts with initiative 1. At 2 hit points the normal 5 is
    // back, so the rule starts exactly at 1.
    hero.hp = 1;
    EXPECT_EQ(stats_of(c, hero)[Stat::Initiative], 1);
    hero.hp = 2;
    EXPECT_EQ(stats_of(c, hero)[Stat::Initiative], 5);
    // The warrior keeps initiative 5 at 1 hit point, which ties the penalty to the hero kind and
    // not to being wounded.
    Unit other = unit_of(c, 5);
    other.hp = 1;
    EXPECT_EQ(stats_of(c, other)[Stat::Initiative], 5);
}

// Spells follow the order of items, flat before percent, and several spells add up before the
// percentage is applied.
TEST(RebuildStats, SpellsAndInitiative) {
    SpellDef slow;
    slow.flat_changes = {{Stat::Initiative, -5}, {Stat::Hits, 4}};
    SpellDef haste;
    haste.percent_changes = {{Stat::Initiative, 50}, {Stat::Hits, 50}};
    const Content c = content_with({});
    const Unit u = unit_of(c, 5);
    EXPECT_EQ(stats_of(c, u, {&slow})[Stat::Initiative], 0);
    // Slow brings initiative to 5 - 5 = 0, and haste then takes 50 percent of nothing, so it stays
    // 0.
    const Stats s = stats_of(c, u, {&slow, &haste});
    EXPECT_EQ(s[Stat::Hits], 66);  // (40 + 4) * 1.5
    EXPECT_EQ(s[Stat::Initiative], 0);
    // Haste alone gives 5 * 1.5 = 7.5, and the fraction is dropped.
    EXPECT_EQ(stats_of(c, u, {&haste})[Stat::Initiative], 7);  // 750 / 100
}

// Without simultaneous bonuses a unit has one bonus, and the last worn item that brings one
// decides it. With them the bonuses gather, but a stronger form pushes out its weaker one.
TEST(RebuildStats, Bonuses) {
    auto kinds_list = kinds();
    kinds_list[1].bonus = Bonus::Poison;  // the warrior
    auto strong = thing(1, ArtefactType::Ring);
    strong.bonus = Bonus::PoisonS;
    auto other = thing(2, ArtefactType::Amulet);
    other.bonus = Bonus::Berserk;
    auto wrath = thing(3, ArtefactType::Helm);
    wrath.bonus = Bonus::GodAnger;
    auto anger = thing(4, ArtefactType::Armor);
    anger.bonus = Bonus::GodStrike;
    // Both contents come from the same kinds and items and differ only in simultaneous_bonuses, so
    // one unit can be measured against either.
    const auto make = [&](bool all) {
        ExperimentalRules r;
        r.simultaneous_bonuses = all;
        r.six_cells = true;
        return rules_test::content_of(kinds_list, {strong, other, wrath, anger})
            .with_experimental(r);
    };
    const Content one = make(false);
    const Content all = make(true);
    Unit u = unit_of(one, 5);
    EXPECT_EQ(stats_of(one, u).abilities, Abilities{Bonus::Poison});
    // The kind's own Poison is lost under the single-bonus rule, because the helm in cell 2 comes
    // after the amulet in cell 0.
    u.items = {ItemId(2), std::nullopt, ItemId(3), std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(stats_of(one, u).abilities, Abilities{Bonus::GodAnger});
    EXPECT_EQ(stats_of(all, u).abilities,
              (Abilities{Bonus::Poison, Bonus::Berserk, Bonus::GodAnger}));
    // Berserk is worn twice, in cells 1 and 5. Cell 5 is last and so decides the single bonus,
    // while the gathered set lists it once. There PoisonS replaces the warrior's Poison and
    // GodStrike replaces GodAnger.
    u.items = {ItemId(1), ItemId(2), ItemId(3), ItemId(4), std::nullopt, ItemId(2)};
    EXPECT_EQ(stats_of(one, u).abilities, Abilities{Bonus::Berserk});
    EXPECT_EQ(stats_of(all, u).abilities,
              (Abilities{Bonus::PoisonS, Bonus::Berserk, Bonus::GodStrike}));
    Unit civilian = unit_of(one, 10);
    EXPECT_TRUE(stats_of(one, civilian).abilities.empty());
}

// The block gathers the lasting effects of the potions drunk into one flat and one percent table,
// leaving out entries with no effect.
TEST(PotionBlock, SumsAndReplaces) {
    auto a = thing(1, ArtefactType::Potion);
    // Only the AttackBlow part survives: flat changes to a protection do not count, and a change
    // of 0 gets no entry.
    a.flat_changes = {{Stat::AttackBlow, 4}, {Stat::ProtectLife, 9}, {Stat::Hits, 0}};
    a.percent_changes = {{Stat::Hits, 10}, {Stat::Regen, 5}};
    // The fixed Hits is healing done at the moment of drinking, so it stays out of the block. The
    // fixed Regen lands in the percent table.
    a.fixed_values = {{Stat::Hits, 20}, {Stat::Regen, 30}};
    auto b = thing(2, ArtefactType::Potion);
    b.flat_changes = {{Stat::AttackBlow, 1}};
    b.percent_changes = {{Stat::Hits, -3}};
    // This 12 replaces the 30 left by the first potion and is not added to it, unlike the Hits
    // percentages, which sum to 10 - 3 = 7.
    b.fixed_values = {{Stat::Regen, 12}};
    const Content c = content_with({a, b});
    // Drinking order matters because later fixed values win. Id 77 is not in the content and adds
    // nothing.
    const std::vector<ItemId> drunk = {ItemId(1), ItemId(2), ItemId(77)};
    const PotionBlock block = PotionBlock::of(c, drunk);
    EXPECT_EQ(block.flat, (std::map<Stat, std::int32_t>{{Stat::AttackBlow, 5}}));
    EXPECT_EQ(block.percent, (std::map<Stat, std::int32_t>{{Stat::Hits, 7}, {Stat::Regen, 12}}));
}

// Uses the archer, whose maximum is 30. The result of a drink is the real change in hit points
// after clamping, not the figure written on the potion.
TEST(Drink, HealsRaisesAndKills) {
    auto heal20 = thing(1, ArtefactType::Potion);
    heal20.fixed_values = {{Stat::Hits, 20}};
    auto raise = thing(2, ArtefactType::Potion);
    raise.fixed_values = {{Stat::Hits, 10000}};
    auto half = thing(3, ArtefactType::Potion);
    // Large figures are a share of the maximum: 5000 of 10000 gives the archer 15 of 30 hit
    // points. Such potions also work on the dead, which a plain heal does not.
    half.fixed_values = {{Stat::Hits, 5000}};
    auto poison = thing(4, ArtefactType::Potion);
    poison.fixed_values = {{Stat::Hits, -50}};
    auto strength = thing(5, ArtefactType::Potion);
    strength.flat_changes = {{Stat::AttackBlow, 4}};
    const Content c =
        content_with({heal20, raise, half, poison, strength, thing(6, ArtefactType::Ring)});
    struct Case {
        std::uint32_t potion;
        std::int32_t hp;  // of 30
        std::optional<std::uint64_t> died;
        std::int32_t change;
        std::int32_t hp_after;
        std::optional<std::uint64_t> died_after;
    };
    // Heal 20 at 15 reports 15, since it stops at the maximum, and at full health it reports 0 yet
    // still succeeds. Poison -50 at 20 reports -20 and stamps the time of death; raising the dead
    // clears that stamp.
    const Case cases[] = {
        {1, 15, std::nullopt, 15, 30, std::nullopt}, {1, 30, std::nullopt, 0, 30, std::nullopt},
        {2, 0, 100, 30, 30, std::nullopt},           {3, 0, 100, 15, 15, std::nullopt},
        {2, 12, std::nullopt, 18, 30, std::nullopt}, {4, 20, std::nullopt, -20, 0, 500},
        {5, 11, std::nullopt, 0, 11, std::nullopt},
    };
    for (const auto& t : cases) {
        Unit u = unit_of(c, 6);
        u.hp = t.hp;
        u.died_at = t.died;
        // The last argument is the current time, which becomes died_at when the potion kills.
        const auto r = rules::items::drink(c, u, ItemId(t.potion), 500);
        ASSERT_TRUE(r) << t.potion << " at " << t.hp;
        EXPECT_EQ(*r, t.change) << t.potion << " at " << t.hp;
        EXPECT_EQ(u.hp, t.hp_after) << t.potion << " at " << t.hp;
        EXPECT_EQ(u.died_at, t.died_after) << t.potion << " at " << t.hp;
        // The potion is counted even when it changed no hit points.
        EXPECT_EQ(u.potions_drunk, 1);
    }
    // Only potions with a lasting effect count in the stats.
    Unit u = unit_of(c, 6);
    u.hp = 10;
    ASSERT_TRUE(rules::items::drink(c, u, ItemId(1), 0));
    EXPECT_TRUE(u.potions.empty());
    ASSERT_TRUE(rules::items::drink(c, u, ItemId(5), 0));
    // Drink 5 is remembered for its flat change, so the archer's blow rises from 2 to 6 in the
    // unit's own stats.
    EXPECT_EQ(u.potions, std::vector<ItemId>{ItemId(5)});
    EXPECT_EQ(u.stats(c)[Stat::AttackBlow], 6);

    struct Refusal {
        std::uint32_t item;
        std::int32_t hp;
        EquipError error;
    };
    // Zero and negative hit points both mean dead. The heal is refused at 0 where the raising
    // potions above were accepted.
    for (const Refusal t :
         {Refusal{1, 0, EquipError::Dead}, Refusal{6, 10, EquipError::NotAPotion},
          Refusal{42, 10, EquipError::NoSuchItem}, Refusal{4, -1, EquipError::Dead}}) {
        Unit v = unit_of(c, 6);
        v.hp = t.hp;
        // The copy proves that a refused drink leaves the whole unit untouched, including its
        // potion count.
        const Unit before = v;
        const auto r = rules::items::drink(c, v, ItemId(t.item), 0);
        ASSERT_FALSE(r) << t.item;
        EXPECT_EQ(r.error(), t.error) << t.item;
        EXPECT_EQ(v, before);
    }
}

// The limit is off by default and stops the third potion when on. The refused one is not counted,
// so the counter stays at 2.
TEST(Drink, TwoPotionLimit) {
    auto tonic = thing(1, ArtefactType::Potion);
    tonic.fixed_values = {{Stat::Hits, 1}};
    ExperimentalRules limited;
    limited.two_potions = true;
    for (bool limit : {false, true}) {
        const Content c = content_with({tonic}, limit ? limited : ExperimentalRules{});
        Unit u = unit_of(c, 5);
        EXPECT_TRUE(rules::items::drink(c, u, ItemId(1), 0));
        EXPECT_TRUE(rules::items::drink(c, u, ItemId(1), 0));
        const auto third = rules::items::drink(c, u, ItemId(1), 0);
        EXPECT_EQ(third.has_value(), !limit);
        if (limit) {
            EXPECT_EQ(third.error(), EquipError::PotionLimit);
        }
        EXPECT_EQ(u.potions_drunk, limit ? 2 : 3);
    }
    const Content c = content_with({tonic});
    Unit u = unit_of(c, 5);
    // The counter stops at 255 instead of wrapping to 0, and the drink itself still succeeds.
    u.potions_drunk = 255;
    EXPECT_TRUE(rules::items::drink(c, u, ItemId(1), 0));
    EXPECT_EQ(u.potions_drunk, 255);
}

// Each row names the first reason that applies, so the table also fixes the order of the checks. A
// bare number is the cell chosen.
TEST(SlotFor, Refusals) {
    auto sword = thing(1, ArtefactType::BlowWeapon);
    auto bow = thing(2, ArtefactType::ShotWeapon);
    auto staff = thing(3, ArtefactType::Staff);
    auto helm = thing(4, ArtefactType::Helm);
    auto shield = thing(5, ArtefactType::Shield);
    auto holy = thing(12, ArtefactType::Amulet);
    auto noble = thing(154, ArtefactType::Ring);
    auto life = thing(20, ArtefactType::Ring);
    life.magic = MagicSchool::Life;
    auto death = thing(21, ArtefactType::Ring);
    death.magic = MagicSchool::Death;
    auto revive = thing(22, ArtefactType::Potion);
    // This potion is tried on a dead unit to show that NotWearable is reported before Dead.
    revive.fixed_values = {{Stat::Hits, 1000}};
    auto tonic = thing(23, ArtefactType::Potion);
    auto goods = thing(24, ArtefactType::Item);
    auto ring = thing(25, ArtefactType::Ring);
    auto amulet = thing(26, ArtefactType::Amulet);
    auto armour = thing(27, ArtefactType::Armor);
    const Content c = content_with({sword, bow, staff, helm, shield, holy, noble, life, death,
                                    revive, tonic, goods, ring, amulet, armour});
    using Cells = std::array<std::optional<ItemId>, 6>;
    struct Case {
        std::uint32_t kind;
        Cells worn;
        std::int32_t hp;
        std::uint32_t item;
        base::Result<std::uint8_t, EquipError> expected;
    };
    const Cells none{};
    // The helm sits in cell 0: cells are not tied to item types, so a second helm is refused by
    // type and not by place.
    const Cells helmed{ItemId(4)};
    // The mage has a blow of 1 and may therefore hold a sword, which lets the row reach the
    // SecondWeapon check.
    const Cells staffed{std::nullopt, ItemId(3)};
    const Cells full{ItemId(25), ItemId(26), ItemId(27), ItemId(4)};
    // With cell 1 empty between two filled ones, the shield goes to 1 and not behind the last
    // item.
    const Cells gap{ItemId(25), std::nullopt, ItemId(27)};
    const auto err = [](EquipError e) { return base::err(e); };
    // Item 154 is open to the hero but not to the warrior, and that is reported even for a dead
    // one. The undead are refused item 12. Weapons need the matching attack: blow for swords, a
    // shot within range for bows, magic for staffs.
    const Case cases[] = {
        {5, none, 40, 99, err(EquipError::NoSuchItem)},
        {5, none, 40, 154, err(EquipError::NotAllowed)},
        {1, none, 30, 154, 0},
        {5, none, 0, 22, err(EquipError::NotWearable)},
        {5, none, 0, 1, err(EquipError::Dead)},
        {5, none, 0, 154, err(EquipError::NotAllowed)},
        {5, none, 40, 23, err(EquipError::NotWearable)},
        {5, none, 40, 24, err(EquipError::NotWearable)},
        {10, none, 10, 5, err(EquipError::WrongClass)},
        {8, none, 40, 12, err(EquipError::Unholy)},
        {5, none, 40, 12, 0},
        {5, none, 40, 3, err(EquipError::WrongClass)},
        {7, none, 20, 3, 0},
        {5, none, 40, 2, err(EquipError::WrongClass)},
        {6, none, 30, 2, 0},
        {9, none, 30, 2, err(EquipError::WrongClass)},  // shoots beyond the shot range
        {10, none, 10, 1, err(EquipError::WrongClass)},
        {5, none, 40, 20, err(EquipError::WrongSchool)},
        {7, none, 20, 20, 0},
        {7, none, 20, 21, err(EquipError::WrongSchool)},
        {5, helmed, 40, 4, err(EquipError::SameType)},
        {7, staffed, 20, 1, err(EquipError::SecondWeapon)},
        {5, full, 40, 5, err(EquipError::NoFreeSlot)},
        {5, gap, 40, 5, 1},
    };
    for (const auto& t : cases) {
        Unit u = unit_of(c, t.kind);
        // Cells are written directly, so rows can set up any state without going through the
        // checks under test.
        u.items = t.worn;
        u.hp = t.hp;
        EXPECT_EQ(slot_for(c, u, ItemId(t.item)), t.expected) << t.kind << " " << t.item;
    }
}

using SlotResult = base::Result<std::uint8_t, EquipError>;

// The same unit is measured under different rules. Six cells open places 4 and 5 and also make
// items there count for the type check.
TEST(SlotFor, CellsFourAndFiveNeedSixCells) {
    auto shield = thing(5, ArtefactType::Shield);
    auto helm = thing(4, ArtefactType::Helm);
    auto ring = thing(25, ArtefactType::Ring);
    auto amulet = thing(26, ArtefactType::Amulet);
    auto armour = thing(27, ArtefactType::Armor);
    const std::array<std::optional<ItemId>, 6> four = {ItemId(25), ItemId(26), ItemId(27),
                                                       ItemId(4)};
    ExperimentalRules six;
    six.six_cells = true;
    ExperimentalRules unlimited;
    // Lifts the class and type checks but does not open more cells: with four filled the shield is
    // still refused.
    unlimited.unlimited_items = true;
    const std::vector<ArtefactDef> list = {shield, helm, ring, amulet, armour};

    const Content c4 = content_with(list);
    Unit u = unit_of(c4, 5);
    u.items = four;
    u.items[5] = ItemId(5);  // a shield in cell 5 does not count with four cells
    EXPECT_EQ(slot_for(c4, u, ItemId(5)), SlotResult(base::err(EquipError::NoFreeSlot)));
    const Content c6 = content_with(list, six);
    EXPECT_EQ(slot_for(c6, u, ItemId(5)), SlotResult(base::err(EquipError::SameType)));
    u.items[5].reset();
    EXPECT_EQ(slot_for(c6, u, ItemId(5)), SlotResult(4));
    // Without limits: any wearable item into the first free cell, even twice.
    const Content cu = content_with(list, unlimited);
    // The civilian could not wear a shield under the normal rules, and here it takes a second one.
    Unit civilian = unit_of(cu, 10);
    civilian.items[0] = ItemId(5);
    EXPECT_EQ(slot_for(cu, civilian, ItemId(5)), SlotResult(1));
    civilian.items = four;
    EXPECT_EQ(slot_for(cu, civilian, ItemId(5)), SlotResult(base::err(EquipError::NoFreeSlot)));
}

// Hit points keep their share of the maximum. With the mail it grows from 40 to 60, so 20 becomes
// 30; the robe brings it back to 40 and 30 becomes 20 again.
TEST(PutOn, ReplacesAndFollowsTheMaximum) {
    auto mail = thing(1, ArtefactType::Armor);
    mail.flat_changes = {{Stat::Hits, 20}};
    auto robe = thing(2, ArtefactType::Armor);
    const Content c = content_with({mail, robe});
    Unit u = unit_of(c, 5);
    u.hp = 20;
    rules::items::put_on(c, u, 2, ItemId(1));
    EXPECT_EQ(u.items[2], ItemId(1));
    EXPECT_EQ(u.hp, 30);
    // The cell is already taken, and put_on overwrites it without asking slot_for.
    rules::items::put_on(c, u, 2, ItemId(2));
    EXPECT_EQ(u.items[2], ItemId(2));
    EXPECT_EQ(u.hp, 20);
}

// A new error must be added to this list by hand to have its translation checked.
TEST(EquipError, MessagesAreTranslated) {
    rules_test::LangOverride ru(i18n::Lang::Ru);
    for (auto e :
         {EquipError::NoFreeSlot, EquipError::SameType, EquipError::SecondWeapon,
          EquipError::WrongClass, EquipError::Unholy, EquipError::WrongSchool,
          EquipError::NotAllowed, EquipError::NotWearable, EquipError::Dead, EquipError::NotAPotion,
          EquipError::PotionLimit, EquipError::PackFull, EquipError::NoSuchItem}) {
        const std::string_view text = rules::items::message(e);
        EXPECT_FALSE(text.empty());
        // Every message has a Russian entry: its first letter is Cyrillic.
        EXPECT_EQ(static_cast<unsigned char>(text[0]) & 0xF0, 0xD0) << text;
    }
    // The second override is made while the first is still in scope, and the later one must win.
    rules_test::LangOverride en(i18n::Lang::En);
    EXPECT_EQ(rules::items::message(EquipError::NoSuchItem), "Nothing there.");
    EXPECT_EQ(rules::items::message(EquipError::SecondWeapon),
              "Only one weapon or staff at a time.");
}

}  // namespace
