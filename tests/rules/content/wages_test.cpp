/*
 * Checks the numbers a Content derives from a unit kind: wages, experience steps, a hero's
 * starting gold and spells, and tactical cost. Each test builds a small Content from one altered
 * unit, or takes the demo one, and compares the answers with worked tables. The experience tests
 * also compare with a second calculation by running sums, because double rounding is part of the
 * expected result. Further tests cover the saved names of wage kinds and hero classes, and the
 * panics for unknown units.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../helpers.h"
#include "record/record.h"
#include "rules/content/content.h"
#include "rules/content/experience.h"
#include "rules/content/units.h"

namespace {

using ka::data::Nature;
using rules::content::Content;
using rules::content::HeroClass;
using rules::content::UnitId;
using rules::content::WageKind;
using rules_test::content_of;
using rules_test::panic_of;
using rules_test::unit;

constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();

// With the default divisors of 2, a recruit's wage is divided by 4 × 2 = 8 and a mercenary's by 2.
Content priced(std::int32_t cost, std::int32_t recruit_div = 2, std::int32_t merc_div = 2) {
    auto u = unit(1);
    u.cost = cost;
    ka::data::GlobalOptions g;
    g.cost_recrut_div = recruit_div;
    g.cost_mercenary_div = merc_div;
    return Content({u}, {}, {}, g, true, 6);
}

TEST(Wages, RecruitWageByCost) {
    // The cost is taken once up to 50, twice up to 100, three times up to 150 and four times
    // above, then divided by 8 and rounded with halves to even. So 50 gives 6.25, or 6, but 51
    // gives 102 / 8 = 12.75, or 13. Halves show at 20 (2.5 to 2) and 28 (3.5 to 4). Costs below 0
    // pay nothing. The largest cost needs 64 bits, as four times it does not fit in 32.
    const std::vector<std::pair<std::int32_t, std::int64_t>> cases = {
        {20, 2},
        {28, 4},
        {45, 6},
        {50, 6},
        {51, 13},
        {60, 15},
        {100, 25},
        {101, 38},
        {150, 56},
        {151, 76},
        {240, 120},
        {0, 0},
        {-40, 0},
        {1, 0},
        {4, 0},
        {12, 2},
        {I32_MAX, 1073741824},
    };
    for (const auto& [cost, wage] : cases) {
        EXPECT_EQ(priced(cost).wage(UnitId(1)), wage) << "cost " << cost;
    }
}

TEST(Wages, RecruitDivisor) {
    struct Case {
        std::int32_t div;
        std::int32_t cost;
        std::int64_t wage;
    };
    // There are two separate lower bounds. A divisor below 1 becomes 1 before the multiplication,
    // giving d = 4; a product that wraps to 0 or below becomes d = 1. Hence 60 at divisor 0 pays
    // 120 / 4 = 30, while 45 at 2^30 pays the full 45.
    const std::vector<Case> cases = {
        {1, 60, 30},          // d = 4
        {0, 60, 30},          // counts as 1
        {-9, 60, 30},         // counts as 1
        {3, 60, 10},          // d = 12
        {3, 54, 9},           // 108 / 12 = 9
        {3, 57, 10},          // 114 / 12 = 9.5, to even 10
        {1 << 30, 45, 45},    // 4 × 2^30 wraps to 0: d is 1
        {I32_MAX, 200, 800},  // 4 × (2^31 - 1) wraps to -4: d is 1
        {1 << 28, 240, 0},    // d = 2^30
    };
    for (const Case& k : cases) {
        EXPECT_EQ(priced(k.cost, k.div).wage(UnitId(1)), k.wage) << k.div << " " << k.cost;
    }
}

TEST(Wages, ByKind) {
    const Content c = priced(45);
    EXPECT_EQ(c.wage_for(UnitId(1), WageKind::Recruit), 6);
    EXPECT_EQ(c.wage_for(UnitId(1), WageKind::Mercenary), 22);
    EXPECT_EQ(priced(45, 2, 0).wage_for(UnitId(1), WageKind::Mercenary), 45);
    EXPECT_EQ(priced(-45).wage_for(UnitId(1), WageKind::Mercenary), 0);
    // Leaders and event units cost nothing, and this is settled before the unit is looked up: the
    // unknown unit 99 gives 0 here but panics for the two paid kinds.
    EXPECT_EQ(c.wage_for(UnitId(99), WageKind::Leader), 0);
    EXPECT_EQ(c.wage_for(UnitId(99), WageKind::Event), 0);
    EXPECT_EQ(panic_of([&] { c.wage_for(UnitId(99), WageKind::Recruit); }), "no unit 99");
    EXPECT_EQ(panic_of([&] { c.wage_for(UnitId(99), WageKind::Mercenary); }), "no unit 99");
    EXPECT_EQ(panic_of([&] { c.wage(UnitId(98)); }), "no unit 98");
}

TEST(Wages, PaidInManaByNature) {
    for (Nature n : {Nature::Normal, Nature::Undead, Nature::Elemental, Nature::Rogue,
                     Nature::Animal, Nature::Hero, Nature::People}) {
        auto u = unit(1);
        u.nature = n;
        EXPECT_EQ(content_of({u}).paid_in_mana(UnitId(1)), n == Nature::Elemental)
            << ka::data::to_string(n);
    }
}

TEST(Wages, NamesOfKindsAndClasses) {
    for (WageKind k : {WageKind::Leader, WageKind::Recruit, WageKind::Mercenary, WageKind::Event}) {
        EXPECT_EQ(rules::content::wage_kind_from_string(rules::content::to_string(k)), k);
    }
    EXPECT_EQ(rules::content::to_string(WageKind::Mercenary), "Mercenary");
    EXPECT_EQ(rules::content::wage_kind_from_string("recruit"), std::nullopt);
    EXPECT_EQ(HeroClass(HeroClass::Archmage).name(), "Archmage");
    EXPECT_EQ(HeroClass::from_name("Ranger"), HeroClass::Ranger);
    EXPECT_EQ(HeroClass::from_name("Mage"), std::nullopt);
    // The hero classes stand for units 1 to 3, so 0 and 4 test both sides of that range.
    EXPECT_EQ(HeroClass::of_unit(UnitId(1)), HeroClass::Knight);
    EXPECT_EQ(HeroClass::of_unit(UnitId(3)), HeroClass::Ranger);
    EXPECT_EQ(HeroClass::of_unit(UnitId(0)), std::nullopt);
    EXPECT_EQ(HeroClass::of_unit(UnitId(4)), std::nullopt);
    EXPECT_EQ(HeroClass(HeroClass::Ranger).hero_unit(), UnitId(3));
}

TEST(Wages, SavedNames) {
    EXPECT_EQ(record::to_text(WageKind::Mercenary), R"("Mercenary")");
    EXPECT_EQ(record::from_text<WageKind>(R"("Event")"), WageKind::Event);
    const auto bad = record::from_text<WageKind>(R"("Hired")");
    ASSERT_FALSE(bad);
    EXPECT_NE(record::message(bad.error())
                  .find("unknown variant `Hired`, expected one of `Leader`, `Recruit`, "
                        "`Mercenary`, `Event`"),
              std::string::npos)
        << record::message(bad.error());

    EXPECT_EQ(record::to_text(HeroClass(HeroClass::Archmage)), R"("Archmage")");
    const auto ranger = record::from_text<HeroClass>(R"("Ranger")");
    ASSERT_TRUE(ranger);
    EXPECT_EQ(*ranger, HeroClass::Ranger);
    // A class is read from its exact name as a quoted string; a number or a null is refused.
    for (const char* text : {R"("knight")", "1", "null"}) {
        EXPECT_FALSE(record::from_text<HeroClass>(text)) << text;
    }
}

// --- Experience steps ----------------------------------------------------------

Content series(std::int32_t start, std::int32_t mult) {
    // The multiplier is a percentage: 140 makes each step 1.4 times the one before.
    auto u = unit(1);
    u.start_expirience = start;
    u.level_multipler = mult;
    return content_of({u});
}

// The step as defined: two running sums from the start, the difference
// rounded halves to even and clamped.
std::int32_t xp_by_definition(std::int32_t start, std::int32_t mult, std::int64_t level) {
    const double m = start;
    const double g = mult / 100.0;
    const std::int64_t n = std::max<std::int64_t>(level - 1, 0);
    // Adds the first k terms. The step is taken as a difference of two such sums, not as the term
    // itself, because in large sums the rounding of each addition changes the difference.
    auto sum = [&](std::int64_t k) {
        double s = 0;
        double t = m;
        for (std::int64_t i = 0; i < k; ++i) {
            s = s + t;
            t = t * g;
        }
        return s;
    };
    const double d = sum(n + 1) - sum(n);
    const double r = std::nearbyint(d);  // default mode: halves to even
    // Reached by 3/-150 at level 2500: the terms overflow with alternating signs, and adding
    // opposite infinities gives NaN, which counts as a step of 0.
    if (std::isnan(r)) return 0;
    // The clamp must come before the cast, since converting an out-of-range double to an integer
    // is undefined.
    return static_cast<std::int32_t>(std::clamp<double>(r, I32_MIN, I32_MAX));
}

TEST(Experience, StepsOfWorkedSeries) {
    struct Case {
        std::int32_t start, mult;
        std::vector<std::int32_t> steps;  // from level 1
    };
    // Rounding applies to the step shown, not to the series: 40/150 goes 135, 202.5, 303.75 and
    // gives 202 and 304, whereas multiplying the rounded 202 would give 303.
    const std::vector<Case> cases = {
        {25, 140, {25, 35, 49, 69, 96}},
        {25, 150, {25, 38, 56, 84}},
        {40, 150, {40, 60, 90, 135, 202, 304}},
        {40, 100, {40, 40, 40}},
        {10, 50, {10, 5, 2, 1, 1, 0}},
        {-10, 150, {-10, -15, -22}},
        {0, 140, {0, 0}},
    };
    for (const Case& k : cases) {
        const Content c = series(k.start, k.mult);
        for (std::size_t i = 0; i < k.steps.size(); ++i) {
            const auto level = static_cast<std::int32_t>(i + 1);
            EXPECT_EQ(c.xp_to_next(UnitId(1), level), k.steps[i])
                << k.start << "/" << k.mult << " level " << level;
        }
    }
}

TEST(Experience, LevelsBelowOneCountAsOne) {
    const Content c = series(25, 140);
    // For I32_MIN, level - 1 does not fit in 32 bits, so the level has to be raised to 1 or
    // widened before the subtraction.
    for (std::int32_t level : {0, -1, -1000, I32_MIN}) {
        EXPECT_EQ(c.xp_to_next(UnitId(1), level), 25) << level;
    }
}

TEST(Experience, AgreesWithTheRunningSums) {
    struct Case {
        std::int32_t start, mult;
        std::int64_t level;
    };
    // Growing positive series stay at levels where the sums are finite, such as 25/140 at 2090.
    // Beyond that the two sums would be equal infinities, and their difference says nothing about
    // the step.
    const std::vector<Case> cases = {
        {25, 140, 40},       {25, 140, 62},           {25, 140, 64},      {25, 140, 2090},
        {25, 99, 3000},      {25, 99, 80000},         {7, -99, 81000},    {7, -100, 12345},
        {7, -100, 12346},    {3, -150, 2500},         {1000, 101, 70000}, {I32_MAX, 50, 1200},
        {I32_MIN, 300, 600}, {I32_MAX, 100, 5000000}, {-77, 100, 77777},
    };
    for (const Case& k : cases) {
        const auto level = static_cast<std::int32_t>(k.level);
        EXPECT_EQ(series(k.start, k.mult).xp_to_next(UnitId(1), level),
                  xp_by_definition(k.start, k.mult, k.level))
            << k.start << "/" << k.mult << " level " << k.level;
    }
}

TEST(Experience, ConstantStepsAboveTwoToThe53) {
    // With a factor of 1 the sums pass 2^53, where each addition rounds; the
    // steps there are still those of the running sums.
    const std::vector<std::int64_t> levels = {4194305, 4194306, 4194307, 8388609,
                                              8388610, 8388611, 9000001};
    // The starts are odd on purpose: above 2^53 doubles lie at least 2 apart, so an odd step
    // cannot come out exactly. A start of I32_MAX may then give 2^31, which the clamp below brings
    // back into range.
    for (std::int32_t start : {I32_MAX, (1 << 30) + 3, -I32_MAX}) {
        const Content c = series(start, 100);
        double sum = 0;
        std::int64_t k = 0;  // sum = S(k)
        for (std::int64_t level : levels) {
            // The sum carries over from one level to the next, so levels must be in ascending
            // order.
            for (; k < level - 1; ++k) sum = sum + start;
            const double step = (sum + start) - sum;
            EXPECT_EQ(c.xp_to_next(UnitId(1), static_cast<std::int32_t>(level)),
                      static_cast<std::int32_t>(std::clamp<double>(step, I32_MIN, I32_MAX)))
                << start << " level " << level;
        }
    }
}

TEST(Experience, HugeLevelsAreQuick) {
    const auto t0 = std::chrono::steady_clock::now();
    for (std::int32_t mult : {-1000, -101, -100, -99, 0, 1, 99, 100, 101, 140, 1000}) {
        for (std::int32_t start : {1, 25, I32_MAX, -5}) {
            series(start, mult).xp_to_next(UnitId(1), I32_MAX);
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    // Shrinking series end at 0, constant ones keep their step.
    EXPECT_EQ(series(25, 99).xp_to_next(UnitId(1), I32_MAX), 0);
    EXPECT_EQ(series(25, 100).xp_to_next(UnitId(1), I32_MAX), 25);
    // A factor of -1 flips the sign at each level: odd levels, I32_MAX among them, give +25 and
    // even ones -25.
    EXPECT_EQ(series(25, -100).xp_to_next(UnitId(1), I32_MAX), 25);
    EXPECT_EQ(series(25, -100).xp_to_next(UnitId(1), I32_MAX - 1), -25);
}

TEST(Experience, OverflowingSeriesNeedTheMost) {
    // Past the double range both sums are infinite; the step stays the largest.
    EXPECT_EQ(series(25, 140).xp_to_next(UnitId(1), 100), I32_MAX);
    // The sums at level 100 are still finite and the step merely clamps. Here both are infinite
    // and their difference would be NaN, so the result has to come from the direction of growth; a
    // negative start gives the lowest value instead.
    EXPECT_EQ(series(25, 140).xp_to_next(UnitId(1), 5000), I32_MAX);
    EXPECT_EQ(series(25, 140).xp_to_next(UnitId(1), I32_MAX), I32_MAX);
    EXPECT_EQ(series(-25, 140).xp_to_next(UnitId(1), 5000), I32_MIN);
}

// --- Hero starts ---------------------------------------------------------------

TEST(HeroStarts, StartGold) {
    // The whole text must be one number that fits in 32 bits, with at most one sign. A space, a
    // stray letter or 2147483648 makes it fall back to 100, as does a missing entry.
    const std::vector<std::pair<std::optional<std::string>, std::int32_t>> cases = {
        {"-50", -50},        {"+80", 80},
        {"80", 80},          {" 80", 100},
        {"80 ", 100},        {"8x", 100},
        {"+-5", 100},        {"", 100},
        {"-", 100},          {"2147483647", I32_MAX},
        {"2147483648", 100}, {"-2147483648", I32_MIN},
        {std::nullopt, 100},
    };
    for (const auto& [value, want] : cases) {
        ka::data::Extra extra;
        if (value) extra["StartGold"] = *value;
        const Content c = content_of({unit(2, "mage", extra)});
        EXPECT_EQ(c.start_gold(HeroClass::Archmage), want) << value.value_or("(absent)");
    }
    EXPECT_EQ(Content().start_gold(HeroClass::Knight), 100);
}

TEST(HeroStarts, StartSpells) {
    using V = std::vector<std::uint8_t>;
    // Unlike StartGold, a bad entry drops out alone: 300 and x go, while 1 and both 4s stay in
    // order, duplicates included. Tabs and no-break spaces separate entries too, and values run
    // from 0 to 255.
    const std::vector<std::pair<std::optional<std::string>, V>> cases = {
        {"1 4 300 x 4", {1, 4, 4}},
        {"\t+7\u00a0 0 255 256 -1 ", {7, 0, 255}},
        {"", {}},
        {std::nullopt, {}},
    };
    for (const auto& [value, want] : cases) {
        ka::data::Extra extra;
        if (value) extra["StartSpells"] = *value;
        const Content c = content_of({unit(3, "ranger", extra)});
        EXPECT_EQ(c.start_spells(HeroClass::Ranger), want) << value.value_or("(absent)");
    }
    EXPECT_EQ(Content().start_spells(HeroClass::Ranger), V{});
}

// --- Tactical cost -------------------------------------------------------------

TEST(TacticalCost, OfTheDemoUnits) {
    const Content c = Content::builtin();
    // Cost multiplier 100: the strength itself.
    EXPECT_EQ(c.tactical_cost(UnitId(1), 1), 114);
    EXPECT_EQ(c.tactical_cost(UnitId(2), 1), 234);
    // Level 0 is accepted here as well, with the stats of level 1.
    EXPECT_EQ(c.tactical_cost(UnitId(4), 0), 40);
    EXPECT_EQ(c.tactical_cost(UnitId(4), 3), 62);
    EXPECT_EQ(panic_of([&] { c.tactical_cost(UnitId(11), 1); }), "no unit 11");
}

TEST(TacticalCost, MultiplierAndFloor) {
    struct Case {
        std::int32_t multiplier;
        std::int32_t want;
    };
    auto u = unit(1);
    u.hits = 70;
    u.attack_blow = 24;
    u.defence_blow = 10;
    u.defence_shot = 8;
    u.protect_life = u.protect_death = u.protect_elemental = 10;
    u.initiative = 8;
    u.manevres = 1;  // strength 114, as the demo Knight
    // The cost is strength × multiplier / 100, so 150 gives 171 and 50 gives 57. A rounded result
    // r below 1 becomes 1 - r: 0 gives 1, -114 gives 115, and -1.14 rounds to -1 and gives 2. The
    // cost thus stays at 1 or more.
    const std::vector<Case> cases = {
        {100, 114}, {150, 171}, {50, 57}, {1, 1}, {0, 1}, {-100, 115}, {-1, 2},
    };
    for (const Case& k : cases) {
        u.cost_multipler = k.multiplier;
        EXPECT_EQ(content_of({u}).tactical_cost(UnitId(1), 1), k.want) << k.multiplier;
    }
}

}  // namespace
