/*
 * Pins the numbers that rate a fighter and a whole side: strength turns one unit's stats into a
 * figure, role_with sorts a unit into melee, shooter or caster, and side_strength adds up the
 * entries of a side by health and place. Each test is a table of inputs and exact results, so any
 * change to the formula or its rounding shows up as a changed number. The stats helper builds
 * units that no content file has, which lets a single value or ability be varied at a time.
 */
#include "rules/content/experience.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../helpers.h"

namespace {

using ka::data::Bonus;
using ka::data::MagicDirection;
using ka::data::MagicSchool;
using ka::data::Stat;
using rules::content::Content;
using rules::content::UnitId;
using rules::experience::role_with;
using rules::experience::side_strength;
using rules::experience::SideEntry;
using rules::experience::strength;
using rules::units::Stats;

// Hits, AttackBlow, DefenceBlow, AttackShot, DefenceShot, MagicPower,
// Initiative, Manevres, ProtectLife, ProtectDeath, ProtectElemental, Regen,
// Vampirizm.
Stats stats(std::array<std::int32_t, 13> values, std::vector<Bonus> abilities = {},
            std::optional<MagicSchool> magic = {}, std::optional<MagicDirection> dir = {}) {
    // Callers may give fewer than 13 values: the rest of the array is zero, so {50, 10, 0, 9} has
    // no magic, no initiative and no moves. The order is the one of Stats::values, not that of the
    // demo table's rows.
    Stats s;
    s.values = values;
    for (auto& b : abilities) s.abilities.push_back(b);
    s.magic = magic;
    s.magic_direction = dir;
    return s;
}

// Runs the formula over real demo units, so a change to a unit's stats or its gains per level also
// moves these figures.
TEST(Strength, DemoUnits) {
    const Content demo = Content::builtin();
    struct Case {
        std::uint32_t id, level;
        std::int32_t threshold;
        std::int32_t want;
    };
    // Worked by hand from the formula: e.g. the Knight at level 1 has
    // D = round(180.448) + 70 = 250, raised by 35/560 to 265.625, L = 25.92,
    // T = 26.92 × 265.625 × 3.2 / 200 = 114.41.
    const std::vector<Case> cases = {
        {1, 1, 60, 114}, {2, 1, 60, 234}, {3, 1, 60, 175}, {4, 1, 60, 40}, {5, 1, 60, 34},
        {6, 1, 60, 62},  {7, 1, 60, 23},  {8, 1, 60, 30},  {9, 1, 60, 25}, {10, 1, 60, 212},
        {4, 3, 60, 62},  {5, 1, 14, 11},  {5, 1, 15, 34},
    };
    // The last two cases sit on either side of the threshold. The Archer's shot is 14: a threshold
    // of 14 is reached and 34 is cut to 34 / 3 = 11, while 15 is not reached and the full 34
    // stays.
    for (const Case& k : cases) {
        const Stats s = Stats::of_level(demo, UnitId(k.id), k.level);
        EXPECT_EQ(strength(s, 0, k.threshold), k.want)
            << "unit " << k.id << " level " << k.level << " threshold " << k.threshold;
    }
}

TEST(Strength, EdgeCases) {
    // Filled by position, so each case must spell out the bonus and the threshold, despite their
    // defaults, to reach want.
    struct Case {
        const char* what;
        Stats s;
        std::int32_t defence_bonus = 0;
        std::int32_t threshold = 60;
        std::int32_t want;
    };
    using B = Bonus;
    const auto life = MagicSchool::Life;
    // Many cases are meant to be read in pairs. The values 70, 24, 10, 0, 8, 0, 8, 1 with three
    // protections of 10 are the Knight's at level 1, worth 114: a defence bonus of 7 lifts them to
    // 141, one of -30 lowers them to 57, and abilities that don't count leave 114.
    // B::other("Garrison") shows that an ability is matched by its kind, not its spelling. Zero
    // hits give 0, but a unit with hits whose figure comes out as 0 gets 1, and negative hits keep
    // a negative result.
    const std::vector<Case> cases = {
        {"no hits", stats({0, 50, 5, 0, 5, 0, 10, 1}), 0, 60, 0},
        {"no hits, nothing else", stats({}), 0, 60, 0},
        {"ties of melee and ranged go to ranged", stats({50, 10, 0, 10, 0, 0, 10, 1}), 0, 60, 36},
        {"melee over equal magic", stats({50, 10, 0, 9, 0, 10, 10, 1}, {}, life), 0, 60, 28},
        {"magic above both casts", stats({50, 10, 0, 9, 0, 11, 10, 1}, {}, life), 0, 60, 37},
        {"no actions, no caster", stats({50, 10, 0, 9, 0, 11, 10, 0}, {B::HorseAtack}, life), 0, 60,
         2},
        {"back line, defence 5", stats({50, 0, 5, 20, 0, 0, 10, 1}), 0, 100, 75},
        {"back line, defence 6", stats({50, 0, 6, 20, 0, 0, 10, 1}), 0, 100, 76},
        {"defence bonus", stats({70, 24, 10, 0, 8, 0, 8, 1, 10, 10, 10}), 7, 60, 141},
        {"negative defence bonus", stats({70, 24, 10, 0, 8, 0, 8, 1, 10, 10, 10}), -30, 60, 57},
        {"invulnerable", stats({50, 10, 0, 0, 0, 0, 10, 1}, {B::Unvulnerabe}), 0, 60, 106},
        {"invulnerable, then garrison",
         stats({50, 10, 0, 0, 0, 0, 10, 1}, {B::Unvulnerabe, B::Garrison}), 0, 60, 386},
        {"elemental at the enemy",
         stats({40, 0, 0, 0, 0, 30, 10, 3}, {}, MagicSchool::Elemental, MagicDirection::ToEnemy), 0,
         60, 295},
        {"life at the enemy", stats({40, 0, 0, 0, 0, 30, 10, 3}, {}, life, MagicDirection::ToEnemy),
         0, 60, 139},
        {"no direction counts as at all", stats({40, 0, 0, 0, 0, 30, 10, 3}, {}, life), 0, 60, 226},
        {"at allies", stats({40, 0, 0, 0, 0, 30, 10, 3}, {}, life, MagicDirection::ToAlly), 0, 60,
         189},
        {"casters lose the 18",
         stats({40, 0, 0, 0, 0, 30, 10, 3}, {B::ArmorIgnore}, life, MagicDirection::ToAll), 0, 60,
         226},
        {"far shooter counts a third", stats({30, 0, 2, 70, 4, 0, 12, 1}), 0, 60, 55},
        {"artillery counts fully", stats({30, 0, 2, 70, 4, 0, 12, 1}, {B::Artillery}), 0, 60, 195},
        {"a shooter below the threshold", stats({9, 0, 0, 10, 0, 0, 1, 1}), 0, 11, 7},
        {"a third of 7 is 2", stats({9, 0, 0, 10, 0, 0, 1, 1}), 0, 10, 2},
        {"death curse", stats({1, 0, 0, 1, 0, 0, 0, 1}, {B::DeathCurse}), 0, 2, 150},
        {"0 becomes 1", stats({1, 0, 0, 0, 0, 0, 0, 1}), 0, 60, 1},
        {"negative hits", stats({-10, 5, 0, 0, 0, 0, 5, 1}), 0, 60, -3},
        {"vampire", stats({60, 20, 5, 0, 5, 0, 10, 2, 0, 0, 0, 0, 50}, {B::OldVampirsGist}), 0, 60,
         652},
        {"many abilities",
         stats({60, 20, 5, 0, 5, 0, 10, 2, 10, 20, 30, 10, 25},
               {B::HorseAtack, B::FlankStrike, B::GodAnger, B::GodStrike, B::Counterblow, B::Poison,
                B::DeathCurse, B::Garrison, B::Dead}),
         0, 60, 5434},
        {"unknown abilities count for nothing",
         stats({70, 24, 10, 0, 8, 0, 8, 1, 10, 10, 10}, {B::other("Garrison"), B::Flying}), 0, 60,
         114},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(strength(k.s, k.defence_bonus, k.threshold), k.want) << k.what;
    }
}

TEST(Strength, HugeValuesSaturate) {
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    // Inputs at the top of the range must end at the largest 32-bit value instead of wrapping to a
    // negative one. The first line drives the melee path together with the bonus, the second the
    // caster's.
    EXPECT_EQ(strength(stats({big, big, big, 0, big, 0, big, big}), big, big), big);
    EXPECT_EQ(strength(stats({1, 0, 0, 0, 0, big, big, big}, {}, MagicSchool::Life), 0, 60), big);
}

TEST(Roles, RoleWith) {
    struct Case {
        // The three attacks of the unit under test; they are placed into the stats array at the
        // positions for AttackBlow, AttackShot and MagicPower.
        std::int32_t melee, ranged, magic;
        std::vector<Bonus> abilities;
        // The roles expected without and with abilities taken into account. Where a case has no
        // abilities the two are the same.
        std::uint8_t plain, with;
    };
    using rules::experience::CASTER;
    using rules::experience::MELEE;
    using rules::experience::SHOOTER;
    // Ties show the order of preference: 10 melee against 10 ranged is a shooter, and 20 ranged
    // against 20 magic is a caster, as is a unit with no attack at all. Melee 20 against ranged 17
    // is still a shooter until Counterblow or GodAnger is counted, which tips it to melee.
    const std::vector<Case> cases = {
        {0, 0, 0, {}, CASTER, CASTER},
        {10, 10, 0, {}, SHOOTER, SHOOTER},
        {20, 5, 0, {}, MELEE, MELEE},
        {20, 17, 0, {Bonus::Counterblow}, SHOOTER, MELEE},
        {20, 17, 0, {Bonus::GodAnger}, SHOOTER, MELEE},
        {12, 0, 10, {}, CASTER, CASTER},
        {12, 0, 10, {Bonus::ArmorIgnore}, CASTER, MELEE},
        {0, 30, 20, {Bonus::GodStrike}, SHOOTER, MELEE},
        {0, 20, 20, {}, CASTER, CASTER},
        {30, 0, 0, {Bonus::FlankStrike}, MELEE, MELEE},
    };
    for (const Case& k : cases) {
        const Stats s = stats({10, k.melee, 0, k.ranged, 0, k.magic, 0, 1}, k.abilities);
        EXPECT_EQ(role_with(s, false), k.plain) << k.melee << "/" << k.ranged << "/" << k.magic;
        EXPECT_EQ(role_with(s, true), k.with) << k.melee << "/" << k.ranged << "/" << k.magic;
    }
}

TEST(Sides, SideStrength) {
    struct Case {
        const char* what;
        std::vector<SideEntry> entries;
        // Wider than the 32-bit result of strength, since it is a sum over many units.
        std::int64_t want;
    };
    // An entry reads as strength, hits, maximum hits, row and role. Strength is scaled by hits
    // over maximum and halves go to the even number: 5 × 1 / 2 = 2.5 gives 2 and 7 × 1 / 2 = 3.5
    // gives 4, together 6. A maximum of 0 is taken as 1, so 100 × 5 is 500. The dead add nothing
    // and don't count as company, which is why the caster beside a dead fighter is still alone.
    const std::vector<Case> cases = {
        {"empty", {}, 0},
        {"only the dead", {{100, 0, 10, 0, 0}, {50, -3, 10, 1, 1}}, 0},
        {"a lone back-row shooter", {{100, 50, 50, 1, 1}}, 8},
        {"a lone front-row caster", {{100, 50, 50, 0, 2}, {70, 0, 50, 0, 0}}, 20},
        {"a lone melee fighter", {{100, 50, 50, 0, 0}}, 100},
        {"no maximum divides by 1", {{100, 5, 0, 0, 0}}, 500},
        {"wounded, halves to even", {{5, 1, 2, 0, 0}, {7, 1, 2, 0, 0}}, 6},
        {"back line behind a weaker front", {{100, 10, 10, 0, 0}, {60, 10, 10, 1, 1}}, 204},
        {"back line behind a stronger front", {{200, 10, 10, 0, 0}, {50, 10, 10, 1, 0}}, 250},
        {"reserve counts fully",
         {{100, 10, 10, 0, 0}, {30, 10, 10, 5, 1}, {20, 10, 10, 2, 0}},
         150},
    };
    for (const Case& k : cases) EXPECT_EQ(side_strength(k.entries), k.want) << k.what;
}

}  // namespace
