/*
 * Checks the numbers a battle reckons before anything is played: physical damage, resisted magic,
 * healing, and the blessing and curse tables. Most tests build a fresh two-fighter battle for each
 * row, adjust the state the rule reads, then call one reckoning method with attacker 0 and target
 * 1. The blessing and curse tables need no battle and are called with the global options alone. No
 * turn is taken, so the fighters' hit points neither change nor cap the physical results.
 */
#include "rules/battle/support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace battle_test {
namespace {

using ka::data::MagicSchool;
using ka::data::Nature;

// Rows with this value show that a share multiplies first and holds the product at MAX before it
// divides. Two thirds gives MAX / 3 = 715827882 and four fifths gives MAX / 100 = 21474836, so the
// order of the two steps is part of the expected result.
constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();

// The kinds name no attack or defence, so a case has to state each number it relies on.
World duel_world(bool variant = false) {
    World w;
    w.kinds = {{.id = 2, .name = "A", .hits = 50}, {.id = 3, .name = "D", .hits = 50}};
    // One switch alters several rules at once: in these tables evasion stops counting, a splash
    // attacker's first hit drops from 8 to 6, and Assault no longer lowers a blow of 12.
    w.globals.drain_rule_a = variant;
    return w;
}

// A (0, player) against D (1, enemy), both in the front row.
Battle duel(bool variant = false) {
    return make_battle(duel_world(variant).content(), {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
}

// Writes the ability to both base and stats because no refresh follows. Code that reads either
// copy then sees it.
void give(Fighter& f, Bonus::Kind k) {
    f.base.abilities.push_back(Bonus(k));
    f.stats.abilities.push_back(Bonus(k));
}

// Changes base and refreshes the fighter, unlike give above, which leaves the refresh out.
void set(Battle& b, std::size_t i, Stat s, std::int32_t v) {
    b.fighters[i].base[s] = v;
    b.refresh(i);
}

TEST(Damage, PhysicalDamage) {
    struct Case {
        const char* what;
        bool variant;
        ActKind mode;
        std::function<void(Battle&)> setup;
        std::int32_t want;
    };
    using K = ActKind;
    // The returned setup captures by value, since it runs long after this call's parameters are
    // gone.
    const auto attack = [](std::int32_t blow, std::int32_t defence) {
        return [=](Battle& b) {
            set(b, 0, Stat::AttackBlow, blow);
            set(b, 1, Stat::DefenceBlow, defence);
        };
    };
    // Runs the setups in order. attack comes first because it refreshes both fighters, and the
    // second step may write straight into stats, as the evasion rows do.
    const auto with = [](std::function<void(Battle&)> first, std::function<void(Battle&)> then) {
        return [=](Battle& b) {
            first(b);
            then(b);
        };
    };
    // Damage is attack minus defence with a floor of 1: 12 - 2 gives 10, while 10 - 10 and 5 - 10
    // both give 1. The floor also holds after a share is taken, so evasion 150 still lets 1
    // through.
    const Case cases[] = {
        {"attack above defence", false, K::Strike, attack(12, 2), 10},
        {"attack equal to the defence deals 1", false, K::Strike, attack(10, 10), 1},
        {"attack below the defence deals 1", false, K::Strike, attack(5, 10), 1},
        {"the attack buff counts", false, K::Strike,
         with(attack(12, 2), [](Battle& b) { b.fighters[0].buff.attack = 3; }), 13},
        {"building defence adds", false, K::Strike, with(attack(20, 10), [](Battle& b) { b.defence[1] = 4; }), 6},
        {"a long strike halves the defence before the building", false, K::LongStrike,
         with(attack(20, 10), [](Battle& b) { b.defence[1] = 4; }), 11},
        {"flank strike doubles a long strike", false, K::LongStrike,
         with(attack(20, 10), [](Battle& b) {
             // The index is the target's side. A long strike halves the fighter's own defence but
             // not the building's: 20 - 10 / 2 - 4 = 11. Halving the sum of both would give 13.
             b.defence[1] = 4;
             // The attack is doubled before the defences come off: 40 - 5 - 4 = 31. Doubling the
             // finished 11 would give 22.
             give(b.fighters[0], Bonus::FlankStrike);
         }),
         31},
        {"flank strike does nothing for a plain strike", false, K::Strike,
         with(attack(20, 10), [](Battle& b) {
             b.defence[1] = 4;
             give(b.fighters[0], Bonus::FlankStrike);
         }),
         6},
        {"spears triple the defence in round 1", false, K::Strike,
         with(attack(20, 5), [](Battle& b) {
             // Tripled in round 1, the defence leaves 20 - 15 = 5. In round 2 the same pair gives
             // 20 - 5 = 15.
             give(b.fighters[1], Bonus::SpearDefense);
             b.round = 1;
         }),
         5},
        {"spears in round 2", false, K::Strike,
         with(attack(20, 5), [](Battle& b) {
             give(b.fighters[1], Bonus::SpearDefense);
             b.round = 2;
         }),
         15},
        {"spears never against shots", false, K::Shoot,
         [](Battle& b) {
             set(b, 0, Stat::AttackShot, 20);
             set(b, 1, Stat::DefenceShot, 5);
             give(b.fighters[1], Bonus::SpearDefense);
             b.round = 1;
         },
         15},
        {"the back row adds Row2Def against shots", false, K::Shoot,
         [](Battle& b) {
             set(b, 0, Stat::AttackShot, 20);
             // Row 1 is the back row. D has no shot defence of its own here, so the whole drop
             // from 20 to 15 comes from the row.
             b.fighters[1].row = 1;
         },
         15},
        {"the back row adds nothing against blows", false, K::Strike,
         with(attack(20, 0), [](Battle& b) { b.fighters[1].row = 1; }), 20},
        {"armour ignored", false, K::Strike,
         with(attack(20, 15), [](Battle& b) { give(b.fighters[0], Bonus::ArmorIgnore); }), 20},
        {"artillery ignores shot defence", false, K::Shoot,
         [](Battle& b) {
             set(b, 0, Stat::AttackShot, 20);
             set(b, 1, Stat::DefenceShot, 15);
             give(b.fighters[0], Bonus::Artillery);
         },
         20},
        {"poison armour ignore, but not with the variant", true, K::Strike,
         with(attack(20, 15), [](Battle& b) { give(b.fighters[0], Bonus::PoisonArmorIgnore); }), 5},
        {"a ghost takes 1", false, K::Strike,
         with(attack(50, 0), [](Battle& b) { give(b.fighters[1], Bonus::Ghost); }), 1},
        {"an invulnerable takes 11 from god anger", false, K::Strike,
         with(attack(50, 0), [](Battle& b) {
             // The attack of 50 shrinks to 1 and god anger's 10 comes on top of that. Applying the
             // limit after the anger would leave 1 instead of 11.
             give(b.fighters[1], Bonus::Unvulnerabe);
             give(b.fighters[0], Bonus::GodAnger);
         }),
         11},
        {"god anger and god strike", false, K::Strike,
         with(attack(10, 0), [](Battle& b) {
             give(b.fighters[0], Bonus::GodAnger);
             give(b.fighters[0], Bonus::GodStrike);
         }),
         40},
        {"evasion 30", false, K::Strike,
         with(attack(10, 0), [](Battle& b) { b.fighters[1].stats.evasion = 30; }), 7},
        {"evasion above 100", false, K::Strike,
         with(attack(10, 0), [](Battle& b) { b.fighters[1].stats.evasion = 150; }), 1},
        {"evasion does nothing with the variant", true, K::Strike,
         with(attack(10, 0), [](Battle& b) { b.fighters[1].stats.evasion = 30; }), 10},
        {"evasive takes two thirds", false, K::Strike,
         with(attack(12, 0), [](Battle& b) { give(b.fighters[1], Bonus::Evasive); }), 8},
        {"two thirds of a saturated damage", false, K::Strike,
         with(attack(MAX, 0), [](Battle& b) { give(b.fighters[1], Bonus::VampirsGist); }), 715827882},
        {"the dead take three tenths of a shot", false, K::Shoot,
         [](Battle& b) {
             set(b, 0, Stat::AttackShot, 10);
             give(b.fighters[1], Bonus::Dead);
         },
         3},
        {"three tenths saturate", false, K::Shoot,
         [](Battle& b) {
             set(b, 0, Stat::AttackShot, MAX);
             // MAX * 3 is held at MAX, and MAX / 10 is 214748364. A true three tenths would be
             // about three times as much.
             give(b.fighters[1], Bonus::FastDead);
         },
         214748364},
        {"the dead take blows in full", false, K::Strike,
         with(attack(10, 0), [](Battle& b) { give(b.fighters[1], Bonus::Dead); }), 10},
        {"a hero's side takes four fifths", false, K::Strike,
         with(attack(10, 0), [](Battle& b) { b.hero_side[1] = true; }), 8},
        {"four fifths saturate", false, K::Strike,
         with(attack(MAX, 0), [](Battle& b) { b.hero_side[1] = true; }), 21474836},
        {"a garrison behind walls takes two thirds", false, K::Strike,
         with(attack(40, 0), [](Battle& b) {
             // The walls come off before the share: 40 - 10 = 30, and two thirds of 30 is 20.
             // Taking the share first would give 26 - 10 = 16.
             b.defence[1] = 10;
             give(b.fighters[1], Bonus::Garrison);
         }),
         20},
        {"a splash attacker's first target", false, K::Strike,
         with(attack(10, 0), [](Battle& b) { b.fighters[0].base.abilities.push_back(Bonus(Bonus::Splash)); }), 8},
        {"a splash attacker's first target, variant", true, K::Strike,
         with(attack(10, 0), [](Battle& b) { b.fighters[0].base.abilities.push_back(Bonus(Bonus::Splash)); }), 6},
        {"a pending shot repeat, attack 5", false, K::Shoot,
         [](Battle& b) {
             set(b, 0, Stat::AttackShot, 5);
             // The pending kind alone scales the hit, since A has no Splash ability here. Kind 2
             // goes with shots and kind 1 with blows; a kind that does not match leaves the damage
             // whole. At 39 in 100, an attack of 5 gives 1.95, cut to 1.
             b.splash.kind = 2;
         },
         1},
        {"a pending shot repeat, attack 100", false, K::Shoot,
         [](Battle& b) {
             set(b, 0, Stat::AttackShot, 100);
             b.splash.kind = 2;
         },
         39},
        {"a pending shot repeat, attack 100, variant", true, K::Shoot,
         [](Battle& b) {
             set(b, 0, Stat::AttackShot, 100);
             b.splash.kind = 2;
         },
         30},
        {"a pending blow repeat scales a blow", false, K::Strike,
         with(attack(10, 0), [](Battle& b) { b.splash.kind = 1; }), 3},
        {"a pending shot repeat does not scale a blow", false, K::Strike,
         with(attack(10, 0), [](Battle& b) { b.splash.kind = 2; }), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Setups change the battle for good, so no row may inherit one from the row before.
        Battle b = duel(c.variant);
        c.setup(b);
        // The expected value is the reckoned damage, not the hit points lost: the saturated rows
        // go far beyond D's 50 hits.
        EXPECT_EQ(b.physical_damage(0, 1, c.mode), c.want);
    }
}

TEST(Damage, AssaultReadsTheAttackersWallsAndSlowness) {
    struct Case {
        std::int32_t walls;       // building defence of the attacker's side
        std::int32_t initiative;  // the attacker's initiative buff
        bool variant;
        std::int32_t want;
    };
    // Assault cuts 12 to two thirds, 8. Neither input works as a simple threshold: walls of 10 and
    // 20 cut the blow but 0 and 200 do not, and initiative -3 and 4096 cut it but 0 and 100 do
    // not. One greater-than test cannot reproduce this table.
    const Case cases[] = {
        {0, -3, false, 8}, {0, 0, false, 12}, {0, 100, false, 12}, {0, 4096, false, 8},
        {10, 0, false, 8}, {20, 0, false, 8}, {200, 0, false, 12}, {0, -3, true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.walls << " " << c.initiative << " " << c.variant);
        Battle b = duel(c.variant);
        set(b, 0, Stat::AttackBlow, 12);
        give(b.fighters[1], Bonus::Assault);
        // Side 0 is the attacker's own, whereas the building defence in the table above belongs to
        // the target's side.
        b.defence[0] = c.walls;
        b.fighters[0].buff.initiative = c.initiative;
        EXPECT_EQ(b.physical_damage(0, 1, ActKind::Strike), c.want);
    }
}

TEST(Damage, ResistedPower) {
    struct Case {
        std::optional<MagicSchool> school;
        Stat protection;
        std::int32_t value;
        bool potent;
        std::int32_t power;
        std::int32_t want;
    };
    // Halves round to the even number: 15 at 50 percent is 7.5 and gives 8, while 25 gives 12.5
    // and 12. Protection is held between 0 and 100, so 150 leaves nothing and -20 adds nothing.
    const Case cases[] = {
        {MagicSchool::Life, Stat::ProtectLife, 50, false, 15, 8},
        {MagicSchool::Life, Stat::ProtectLife, 50, false, 25, 12},
        {MagicSchool::Elemental, Stat::ProtectElemental, 150, false, 40, 0},
        {MagicSchool::Death, Stat::ProtectDeath, -20, false, 40, 40},
        {MagicSchool::Death, Stat::ProtectLife, 50, false, 40, 40},  // another school's protection
        {MagicSchool::Life, Stat::ProtectLife, 50, true, 40, 40},
        {std::nullopt, Stat::ProtectLife, 50, false, 40, 40},
    };
    for (const Case& c : cases) {
        Battle b = duel();
        b.fighters[0].stats.magic = c.school;
        // Potent goes into base alone, and that is enough for the power to pass the protection
        // untouched.
        if (c.potent) b.fighters[0].base.abilities.push_back(Bonus(Bonus::Potent));
        b.fighters[1].stats[c.protection] = c.value;
        EXPECT_EQ(b.hostile_power_of(0, 1, c.power), c.want) << c.power << " " << c.value;
    }
}

TEST(Damage, MagicHealingAndBuffs) {
    struct Case {
        std::optional<MagicSchool> school;
        Nature target;
        std::int32_t strike;  // from a resisted power of 40
        std::int32_t heal;    // from a power of 40
    };
    // The school and the target's nature set the factor. Life doubles against undead, 40 to 80,
    // and Elemental strikes for three quarters, 30, and heals for half, 20. A caster without a
    // school keeps the full 40 both ways.
    const Case cases[] = {
        {MagicSchool::Life, Nature::Normal, 40, 40},
        {MagicSchool::Life, Nature::Undead, 80, 0},
        {MagicSchool::Life, Nature::Elemental, 30, 0},
        {MagicSchool::Elemental, Nature::Normal, 30, 20},
        {MagicSchool::Elemental, Nature::Undead, 30, 20},
        {MagicSchool::Death, Nature::Normal, 40, 0},
        {MagicSchool::Death, Nature::Undead, 20, 40},
        {std::nullopt, Nature::Undead, 40, 40},
    };
    for (const Case& c : cases) {
        Battle b = duel();
        b.fighters[0].stats.magic = c.school;
        b.fighters[1].stats.nature = c.target;
        EXPECT_EQ(b.strike_damage(0, 1, 40), c.strike);
        EXPECT_EQ(b.heal_amount(0, 1, 40), c.heal);
    }
    Battle b = duel();
    b.fighters[0].stats.magic = MagicSchool::Life;
    b.fighters[0].base.abilities.push_back(Bonus(Bonus::Potent));
    b.fighters[0].base.abilities.push_back(Bonus(Bonus::GodAnger));
    b.fighters[1].stats.nature = Nature::Undead;
    // The fighter's own power is separate from the 40 passed in. It decides here whether god anger
    // adds its 10.
    b.fighters[0].power = 0;
    EXPECT_EQ(b.strike_damage(0, 1, 40), 40) << "potent: no school factor; no power: no anger";
    b.fighters[0].power = 1;
    EXPECT_EQ(b.strike_damage(0, 1, 40), 50);
}

TEST(Damage, BlessingAndCurseTables) {
    // WizardMainSpell 7, BlessMainSpell 6, BlessNextSpell 12, CurseMainSpell 5,
    // CurseNextSpell 10.
    const ka::data::GlobalOptions g;
    struct Case {
        std::uint8_t school;
        std::int32_t power;
        Buff bless;
        Buff curse;
    };
    // Buff holds attack, defence, initiative and actions in that order. The Elemental initiative
    // fits 1 + power / 7 for both spells: 30 gives 5 and 256 gives 37. The Death curse fits 1 + 24
    // / 5 = 5 and 24 / 10 = 2, with fractions dropped.
    const Case cases[] = {
        {LIFE, 24, {3, 7, 0, 0}, {-2, -9, 0, 0}},
        {ELEMENTAL, 30, {0, 0, 5, 1}, {0, 0, -5, -1}},
        {ELEMENTAL, 19, {0, 0, 3, 0}, {0, 0, -3, 0}},
        {ELEMENTAL, 45, {0, 0, 7, 2}, {0, 0, -7, -2}},
        {ELEMENTAL, 256, {0, 0, 37, 3}, {0, 0, -37, -3}},
        {DEATH, 24, {5, 2, 0, 0}, {-5, -2, 0, 0}},
        {NO_SCHOOL, 24, {5, 2, 0, 0}, {-5, -2, 0, 0}},  // the sheet reads it as Death
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bless_effect(g, c.school, c.power), c.bless) << int(c.school) << " " << c.power;
        EXPECT_EQ(curse_effect(g, c.school, c.power), c.curse) << int(c.school) << " " << c.power;
    }
    ka::data::GlobalOptions variant;
    variant.drain_rule_a = true;
    EXPECT_EQ(bless_effect(variant, ELEMENTAL, 255).actions, 3);
    // Under the variant the extra actions stop at 256, while the default table still grants 3
    // there.
    EXPECT_EQ(bless_effect(variant, ELEMENTAL, 256).actions, 0);
    EXPECT_EQ(bless_effect(variant, ELEMENTAL, 19).actions, 0);

    // Divisor options below 2 count as 1.
    ka::data::GlobalOptions ones;
    // A zero here would otherwise be an integer division by zero. Counted as 1, it gives an
    // initiative of 1 + 30 / 1 = 31.
    ones.wizard_main_spell = 0;
    ones.curse_main_spell = 1;
    ones.curse_next_spell = -4;
    EXPECT_EQ(curse_effect(ones, ELEMENTAL, 30), (Buff{0, 0, -31, -1}));
    EXPECT_EQ(curse_effect(ones, DEATH, 30), (Buff{-31, -30, 0, 0}));
    EXPECT_EQ(curse_effect(ones, LIFE, 30), (Buff{-3, -31, 0, 0}));
}

TEST(Damage, BlessingByTheCaster) {
    Battle b = duel();
    Fighter& a = b.fighters[0];
    // These go straight into stats and must survive to the end of the test. The later calls to set
    // refresh fighter 1 and leave the caster alone.
    a.stats.magic = MagicSchool::Life;
    a.power = 24;
    b.fighters[1].stats.nature = Nature::Undead;
    // bless_of takes the power as an argument and knows the target's nature, but it does not look
    // at the target's attacks. bless_buff below does, and takes the power from the caster.
    EXPECT_EQ(b.bless_of(0, 1, 24), Buff{}) << "Life blesses no undead";
    b.fighters[1].stats.nature = Nature::Normal;
    EXPECT_EQ(b.bless_of(0, 1, 24), (Buff{3, 7, 0, 0}));
    // A target without attacks shows no attack part.
    EXPECT_EQ(b.bless_buff(0, 1), (Buff{0, 7, 0, 0}));
    set(b, 1, Stat::AttackShot, 1);
    // A shot attack of 1 is enough for the attack part to show, even with no blow.
    EXPECT_EQ(b.bless_buff(0, 1), (Buff{3, 7, 0, 0}));
    set(b, 1, Stat::AttackShot, 0);
    EXPECT_EQ(b.curse_buff(0, 1), (Buff{0, -9, 0, 0}));
    // The preview of a curse gives the same trimmed buff as curse_buff.
    EXPECT_EQ(b.preview(0, 1, ActKind::Curse).effect, (Buff{0, -9, 0, 0}));
}

}  // namespace
}  // namespace battle_test
