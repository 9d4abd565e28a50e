/*
 * Checks how a unit kind and a level become the Stats that fight: which fields are copied, how
 * they grow, and what the result says about role and abilities. Most growth tests change a UnitDef
 * and pass it through at(), which wraps it in a one-unit Content and calls Stats::of_level. Two
 * growth rules are covered: additive gains for stats such as hits, and percent gains for
 * protections, regen and vampirizm. The role and ability tests skip the content and fill a Stats
 * by hand.
 */
#include "rules/content/units.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "../helpers.h"

namespace {

using ka::data::Bonus;
using ka::data::MagicDirection;
using ka::data::MagicSchool;
using ka::data::Stat;
using ka::data::UnitDef;
using rules::content::Content;
using rules::content::UnitId;
using rules::units::Abilities;
using rules::units::Stats;
using rules_test::content_of;
using rules_test::LangOverride;
using rules_test::panic_of;
using rules_test::unit;

// Builds a new Content on each call, so a test may change u between calls and the next result
// reflects it. The lookup uses the unit's own global_index, which therefore has to match.
Stats at(const UnitDef& u, std::uint32_t level) {
    return Stats::of_level(content_of({u}), UnitId(u.global_index), level);
}

TEST(Stats, OfLevelCopiesTheKind) {
    auto u = unit(7);
    u.hits = 30;
    u.attack_blow = 1;
    u.defence_blow = 2;
    u.attack_shot = 3;
    u.defence_shot = 4;
    u.magic_power = 5;
    u.initiative = 6;
    u.manevres = 7;
    u.protect_life = 8;
    u.protect_death = 9;
    u.protect_elemental = 10;
    u.regen = 11;
    u.vampirizm = 12;
    u.magic = MagicSchool::Death;
    u.magic_direction = MagicDirection::ToAll;
    u.nature = ka::data::Nature::Undead;
    u.bonus = Bonus::Poison;
    u.min_magic_power = 4;
    u.evasion = 9;
    const Stats s = at(u, 1);
    // The list follows the order of the Stat values, hits first and vampirizm last. Its thirteen
    // numbers all differ, so two swapped fields would fail here.
    EXPECT_EQ(s.values, (std::array<std::int32_t, 13>{30, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(s.abilities, Abilities{Bonus::Poison});
    EXPECT_EQ(s.min_magic_power, 4);
    EXPECT_EQ(s.mana_drain, std::nullopt);
    EXPECT_EQ(s.evasion, 9);
    EXPECT_EQ(s.magic, MagicSchool::Death);
    EXPECT_EQ(s.magic_direction, MagicDirection::ToAll);
    EXPECT_EQ(s.nature, ka::data::Nature::Undead);
    EXPECT_EQ(s.max_hp(), 30);
    // Level 0 gives the same stats as level 1, because growth counts the steps above level 1.
    EXPECT_EQ(at(u, 0), s);

    u.evasion.reset();
    u.bonus.reset();
    EXPECT_EQ(at(u, 1).evasion, 0);
    EXPECT_TRUE(at(u, 1).abilities.empty());
    // The content holds unit 7 alone, so asking for 8 has to panic.
    EXPECT_EQ(panic_of([&] { Stats::of_level(content_of({u}), UnitId(8), 1); }), "no unit 8");
}

TEST(Stats, AdditiveGrowth) {
    const Content demo = Content::builtin();
    struct Case {
        std::uint32_t id, level;
        Stat stat;
        std::int32_t want;
    };
    // Growth is (level - 1) times the gain, added to the base. Unit 4 starts with 40 hits and
    // gains 4 a level, so level 3 gives 40 + 2 × 4 = 48. At level 2^30 + 2 there are 2^30 + 1
    // steps: the product wraps to 4, and the result is 44.
    const std::vector<Case> cases = {
        {4, 3, Stat::Hits, 48},
        {4, 3, Stat::AttackBlow, 20},
        {4, 3, Stat::DefenceBlow, 8},
        {4, 3, Stat::DefenceShot, 3},
        {1, 10, Stat::Hits, 142},
        {1, 10, Stat::DefenceShot, 17},
        {2, 5, Stat::MagicPower, 38},
        {2, 5, Stat::Initiative, 26},
        {7, 2, Stat::MagicPower, 16},
        {4, 0, Stat::Hits, 40},
        {4, 1, Stat::Hits, 40},
        // Levels from 2^31 on are negative: no growth.
        {4, 0x80000000u, Stat::Hits, 40},
        {4, 0xFFFFFFFFu, Stat::Hits, 40},
        // 4 × 2^30 wraps to 0 in 32 bits.
        {4, (1u << 30) + 1, Stat::Hits, 40},
        {4, (1u << 30) + 2, Stat::Hits, 44},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Stats::of_level(demo, UnitId(k.id), k.level)[k.stat], k.want)
            << "unit " << k.id << " level " << k.level << " " << ka::data::to_string(k.stat);
    }
}

TEST(Stats, MagicPowerNeedsASchool) {
    auto u = unit(1);
    u.magic_power = 5;
    // Without a school, magic power is 0 whatever the base and the gain say, while hits still
    // grow: 0 + 4 × 1 = 4. Once a school is set, the same kind has 5 + 4 × 3 = 17 at level 5.
    u.level_gains = {{Stat::MagicPower, 3}, {Stat::Hits, 1}};
    EXPECT_EQ(at(u, 5)[Stat::MagicPower], 0);
    EXPECT_EQ(at(u, 5)[Stat::Hits], 4);
    EXPECT_FALSE(at(u, 5).is_mage());
    u.magic = MagicSchool::Life;
    EXPECT_EQ(at(u, 5)[Stat::MagicPower], 17);
    EXPECT_TRUE(at(u, 5).is_mage());
}

TEST(Stats, PercentGrowthShrinksWhatIsLeft) {
    struct Case {
        const char* what;
        Stat stat;
        std::int32_t base;
        std::optional<std::int32_t> growth;
        std::uint32_t level;
        std::int32_t want;
    };
    // Each step adds the growth percentage of what is missing to 100: 10 with growth 10 goes to
    // 19, then 27.1, which gives 27. The cap of 99 applies to the end result, not between steps.
    // Growth 200 shows this: 10 goes to 190 and back to 10, so an even number of steps gives 10
    // and an odd number gives 190, cut to 99. A cap at each step would lose the way back.
    const std::vector<Case> cases = {
        {"three levels", Stat::ProtectLife, 10, 10, 3, 27},
        {"regen, two levels", Stat::Regen, 10, 10, 2, 19},
        {"level 1 takes no step", Stat::ProtectDeath, 10, 10, 1, 10},
        {"level 0 takes no step", Stat::ProtectDeath, 10, 10, 0, 10},
        {"cap without growth", Stat::ProtectElemental, 100, std::nullopt, 1, 99},
        {"cap above 100", Stat::ProtectElemental, 120, std::nullopt, 1, 99},
        {"zero growth still caps", Stat::Vampirizm, 100, 0, 7, 99},
        {"negative stays", Stat::ProtectLife, -40, std::nullopt, 5, -40},
        {"negative growth lowers", Stat::ProtectLife, 10, -10, 3, -9},
        {"growth to the cap", Stat::Regen, 50, 50, 10, 99},
        {"below the cap", Stat::Regen, 50, 50, 4, 94},
        {"exact half to even", Stat::Regen, 50, 50, 3, 88},
        {"ten steps", Stat::ProtectDeath, 0, 7, 11, 52},
        {"huge level settles", Stat::ProtectLife, 10, 10, 1u << 30, 99},
        {"alternating settles", Stat::ProtectLife, 10, 200, 0x7FFFFFFF, 10},
        {"alternating, odd steps", Stat::ProtectLife, 10, 200, 0x7FFFFFFE, 99},
    };
    for (const Case& k : cases) {
        auto u = unit(1);
        u.hits = 1;
        switch (k.stat) {
            case Stat::ProtectLife:
                u.protect_life = k.base;
                break;
            case Stat::ProtectDeath:
                u.protect_death = k.base;
                break;
            case Stat::ProtectElemental:
                u.protect_elemental = k.base;
                break;
            case Stat::Regen:
                u.regen = k.base;
                break;
            default:
                u.vampirizm = k.base;
                break;
        }
        // A missing growth leaves the stat out of level_gains, while a growth of 0 puts it in with
        // 0; the cap has to hold both ways.
        if (k.growth) u.level_gains[k.stat] = *k.growth;
        EXPECT_EQ(at(u, k.level)[k.stat], k.want) << k.what;
    }
}

TEST(Stats, HugeLevelsAreQuick) {
    const auto t0 = std::chrono::steady_clock::now();
    // The level is the largest that still counts as positive. The growths lie around the points
    // where the share left per step, 1 - g/100, changes behaviour: 1 at growth 0, 0 at 100 and -1
    // at 200. Walking some two billion steps per stat would not fit the time limit.
    for (std::int32_t g : {-3000, -100, -1, 1, 99, 100, 101, 199, 200, 201, 3000}) {
        auto u = unit(1);
        u.protect_life = 10;
        u.regen = -300;
        u.level_gains = {{Stat::ProtectLife, g}, {Stat::Regen, g}};
        at(u, 0x7FFFFFFF);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

TEST(Stats, Roles) {
    struct Case {
        std::int32_t melee, ranged, magic;
        std::optional<MagicSchool> school;
        const char* en;
        const char* ru;
    };
    // A role needs a value above 0, and mage needs a school as well: magic 5 without a school and
    // a school with magic 0 both end as civilian. Several roles are joined in the fixed order
    // melee, ranged, magic.
    const std::vector<Case> cases = {
        {5, 0, 0, {}, "warrior", "воин"},
        {5, 3, 0, {}, "warrior, shooter", "воин, стрелок"},
        {0, 3, 4, MagicSchool::Life, "shooter, mage", "стрелок, маг"},
        {1, 1, 1, MagicSchool::Death, "warrior, shooter, mage", "воин, стрелок, маг"},
        {0, 0, 5, {}, "civilian", "мирный житель"},
        {0, 0, 0, MagicSchool::Life, "civilian", "мирный житель"},
        {-1, -1, -1, MagicSchool::Life, "civilian", "мирный житель"},
    };
    for (const Case& k : cases) {
        Stats s;
        s[Stat::AttackBlow] = k.melee;
        s[Stat::AttackShot] = k.ranged;
        s[Stat::MagicPower] = k.magic;
        s.magic = k.school;
        {
            // The inner block ends this override before the Russian one begins, so the two never
            // overlap.
            const LangOverride en(i18n::Lang::En);
            EXPECT_EQ(s.role(), k.en);
        }
        const LangOverride ru(i18n::Lang::Ru);
        EXPECT_EQ(s.role(), k.ru);
    }
}

TEST(Stats, Abilities) {
    Stats s;
    EXPECT_FALSE(s.has(Bonus::Poison));
    EXPECT_FALSE(s.has_any({}));
    // A bonus made by other() is matched by its exact text, case included, and stays distinct from
    // the built-in value of the same name: other("Poison") is not Bonus::Poison.
    s.abilities = {Bonus::Poison, Bonus::other("Swim"), Bonus::Stun, Bonus::Flying};
    EXPECT_TRUE(s.has(Bonus::Poison));
    EXPECT_TRUE(s.has(Bonus::Flying));
    EXPECT_TRUE(s.has(Bonus::other("Swim")));
    EXPECT_FALSE(s.has(Bonus::other("swim")));
    EXPECT_FALSE(s.has(Bonus::other("Poison")));
    EXPECT_FALSE(s.has(Bonus::Ghost));
    EXPECT_TRUE(s.has_any({Bonus::Ghost, Bonus::Stun}));
    EXPECT_FALSE(s.has_any({Bonus::Ghost, Bonus::Dead}));
    EXPECT_FALSE(s.has_any({}));

    // The list keeps order past its in-place entries, and compares by entries.
    std::vector<Bonus> seen(s.abilities.begin(), s.abilities.end());
    EXPECT_EQ(seen, (std::vector<Bonus>{Bonus::Poison, Bonus::other("Swim"), Bonus::Stun,
                                        Bonus::Flying}));
    Abilities copy = s.abilities;
    EXPECT_EQ(copy, s.abilities);
    // A fifth entry in the copy must leave the source list untouched.
    copy.push_back(Bonus::Dead);
    EXPECT_NE(copy, s.abilities);
    EXPECT_EQ(copy.size(), 5u);
    EXPECT_EQ(copy[4], Bonus(Bonus::Dead));
    copy.clear();
    EXPECT_EQ(copy, Abilities{});
    EXPECT_NE(Abilities{Bonus::Dead}, Abilities{Bonus::Stun});
}

TEST(Stats, LabelsOfTheItemViews) {
    std::vector<std::string_view> labels;
    for (Stat s : ka::data::STATS) labels.push_back(rules::units::stat_label(s));
    EXPECT_EQ(labels,
              (std::vector<std::string_view>{"hits", "melee", "melee def.", "ranged", "ranged def.",
                                             "magic", "initiative", "actions", "life prot.",
                                             "death prot.", "elem. prot.", "regen", "vampirism"}));
    const LangOverride ru(i18n::Lang::Ru);
    // The English labels double as translation keys, so a label that tr hands back unchanged has
    // no Russian text and fails here.
    for (std::string_view l : labels) EXPECT_NE(i18n::tr(l), l) << l;
}

}  // namespace
