/*
 * Checks how a unit gains experience, rises in level, is offered upgrades and changes into another
 * kind. Each test builds a small content set, puts a unit at a chosen level and experience, calls
 * one operation and compares the results. A unit names its kind by id, so the content is passed
 * along wherever level steps, maximum hit points or upgrade targets are needed. Many cases sit at
 * the limits: saturated sums, free steps, the highest level and refused promotions.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <vector>

#include "../helpers.h"
#include "rules/content/experience.h"
#include "rules/content/units.h"

namespace {

using ka::data::Stat;
using ka::data::Upgrade;
using rules::content::Content;
using rules::content::UnitId;
using rules::formation::Row;
using rules::units::Unit;
using rules::units::UpgradeStep;
using rules_test::content_of;

constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();

// A kind whose steps start at `start` and grow by `growth` percent.
ka::data::UnitDef kind(std::uint32_t id, std::int32_t start, std::int32_t growth,
                       std::int32_t hits = 30) {
    auto u = rules_test::unit(id);
    u.start_expirience = start;
    // This is a percentage of the step before: 100 keeps the steps equal, 150 gives 40, 60, 90,
    // and 0 leaves one paid step followed by zeros.
    u.level_multipler = growth;
    u.hits = hits;
    u.attack_blow = 4;
    u.cost_multipler = 100;
    return u;
}

Upgrade upgrade(std::optional<std::uint32_t> target, std::int32_t level, std::uint8_t slot) {
    return Upgrade{"", target, level, slot};
}

// Sets level and experience directly, so a test can begin anywhere, even at level 0 or the highest
// one. The heal comes last because the maximum can grow with the level.
Unit at(const Content& c, std::uint32_t id, std::int32_t level, std::int32_t xp) {
    Unit u = Unit::make(c, UnitId(id), Row::Front, 0);
    u.level = level;
    u.xp = xp;
    u.heal_full(c);
    return u;
}

TEST(GainXp, RisesThroughEveryLevelItReaches) {
    // Steps 40, 60, 90, 135, 202.
    const Content c = content_of({kind(1, 40, 150)});
    struct Case {
        std::int32_t level, xp, amount;
        std::uint32_t gained;
        std::int32_t level_after, xp_after;
    };
    // A grant of 200 pays 40 + 60 + 90 = 190 for three levels and leaves 10. Experience already
    // held counts, so 30 + 70 pays 40 + 60 exactly. The fifth step is 202.5 cut to 202, which
    // makes 527 the price of five levels. A negative grant takes nothing away.
    const Case cases[] = {
        {1, 0, 39, 0, 1, 39},
        {1, 0, 40, 1, 2, 0},  // exactly one step leaves nothing over
        {1, 0, 200, 3, 4, 10},
        {1, 30, 70, 2, 3, 0},
        {2, 59, 1, 1, 3, 0},
        {1, 0, 527, 5, 6, 0},
        {1, 5, 0, 0, 1, 5},
        {1, 5, -10, 0, 1, 5},
        // The sum saturates at the largest 32-bit value before the steps.
        {1, MAX - 1, 5, 42, 43, 157163909},
    };
    for (const auto& t : cases) {
        Unit u = at(c, 1, t.level, t.xp);
        EXPECT_EQ(u.gain_xp(c, t.amount), t.gained) << t.level << "/" << t.xp << "+" << t.amount;
        EXPECT_EQ(u.level, t.level_after) << t.amount;
        EXPECT_EQ(u.xp, t.xp_after) << t.amount;
    }
}

// Hit points keep their share of the maximum, which goes from 30 to 30 + 3 * 10 = 60, so 10
// becomes 20. The old maximum has to be taken before the level changes; taken afterwards it would
// be 60 as well, and hp would stay at 10.
TEST(GainXp, FollowsTheMaximumOnceFromBeforeTheGain) {
    auto k = kind(1, 10, 100, 30);
    k.level_gains[Stat::Hits] = 10;
    const Content c = content_of({k});
    Unit u = at(c, 1, 1, 0);
    u.hp = 10;
    EXPECT_EQ(u.gain_xp(c, 30), 3);
    EXPECT_EQ(u.level, 4);
    EXPECT_EQ(u.max_hp(c), 60);
    EXPECT_EQ(u.hp, 20);
    EXPECT_EQ(u.carry, 0.0f);
    // No level gained: the hit points stay as they were, above the maximum too.
    u.hp = 99;
    u.carry = 0.5f;
    EXPECT_EQ(u.gain_xp(c, 5), 0);
    EXPECT_EQ(u.hp, 99);
    EXPECT_EQ(u.carry, 0.5f);
}

// A step that costs nothing could be paid forever, so a step of zero or less must end the climb.
// Experience still piles up and saturates: MAX - 3 plus 100 gives MAX.
TEST(GainXp, AStepOfZeroOrLessNeverRises) {
    const Content c = content_of({kind(1, 0, 150), kind(2, -5, 100), kind(3, 10, 0)});
    Unit zero = at(c, 1, 1, 0);
    EXPECT_EQ(zero.gain_xp(c, MAX - 3), 0);
    EXPECT_EQ(zero.gain_xp(c, 100), 0);
    EXPECT_EQ(zero.xp, MAX);
    EXPECT_EQ(zero.level, 1);
    Unit negative = at(c, 2, 1, 0);
    EXPECT_EQ(negative.gain_xp(c, 1000), 0);
    EXPECT_EQ(negative.xp, 1000);
    // Growth 0: one step of 10, then steps of 0.
    Unit once = at(c, 3, 1, 0);
    EXPECT_EQ(once.gain_xp(c, 1000), 1);
    EXPECT_EQ(once.level, 2);
    EXPECT_EQ(once.xp, 990);
}

// With equal steps the results follow from division: MAX / 3 is 715827882 with 1 left over, and
// 1000 / 7 is 142 with 6 left. At one point per level a grant of MAX means over two billion
// levels, so the time limit is a real demand on gain_xp.
TEST(GainXp, HugeGrantsFinishQuickly) {
    const Content c = content_of(
        {kind(1, 1, 100), kind(2, 3, 100), kind(3, 1, 99), kind(4, 1, 101), kind(5, 7, 100)});
    const auto start = std::chrono::steady_clock::now();
    struct Case {
        std::uint32_t kind;
        std::int32_t level, xp;
        std::uint32_t gained;
        std::int32_t level_after, xp_after;
    };
    const Case cases[] = {
        // The level stops at the largest 32-bit value.
        {1, 1, MAX, 2147483646u, MAX, 1},
        {2, 1, MAX, 715827882u, 715827883, 1},
        {5, 1, 1000, 142, 143, 6},
        {5, 1, 6, 0, 1, 6},
        // A level read from a save next to the top.
        {1, MAX - 1, 10, 1, MAX, 9},
        {1, MAX, 10, 0, MAX, 10},
    };
    for (const auto& t : cases) {
        Unit u = at(c, t.kind, t.level, 0);
        EXPECT_EQ(u.gain_xp(c, t.xp), t.gained) << t.kind;
        EXPECT_EQ(u.level, t.level_after) << t.kind;
        EXPECT_EQ(u.xp, t.xp_after) << t.kind;
    }
    // Shrinking steps end at 0, growing ones pass any experience.
    Unit shrinking = at(c, 3, 1, 0);
    const std::uint32_t gained = shrinking.gain_xp(c, MAX);
    EXPECT_GT(gained, 0u);
    EXPECT_LE(shrinking.xp_to_next(c), 0);
    Unit growing = at(c, 4, 1, 0);
    EXPECT_GT(growing.gain_xp(c, MAX), 0u);
    // A step of 1 growing by 1 percent has to get somewhere: if the fraction were cut off after
    // each level, the step would stay at 1.
    EXPECT_GT(growing.xp_to_next(c), growing.xp);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(GainXp, JumpsMatchSingleSteps) {
    // Steps of a kind without growth taken one by one through the content.
    const Content c = content_of({kind(1, 3, 100), kind(2, 1, 100)});
    for (std::int32_t level : {1, 2, 1000, 1 << 20}) {
        for (std::int32_t amount : {1, 2, 3, 7, 100, 99999}) {
            Unit u = at(c, 1, level, 0);
            std::int32_t l = level, xp = amount;
            std::uint32_t n = 0;
            while (c.xp_to_next(UnitId(1), l) <= xp) {
                xp -= c.xp_to_next(UnitId(1), l);
                ++l;
                ++n;
            }
            EXPECT_EQ(u.gain_xp(c, amount), n) << level << "+" << amount;
            EXPECT_EQ(u.level, l);
            EXPECT_EQ(u.xp, xp);
        }
    }
}

// The tree keeps the order of the definition and repeated targets, but drops the entry without a
// target and the one for kind 77, which the content lacks. The shown level is one above the listed
// level and at least 2: 5 gives 6, while 1, 0 and -4 give 2.
TEST(UpgradeTree, KnownTargetsWithTheShownLevel) {
    auto base = kind(1, 40, 150);
    base.upgrades = {upgrade(2, 0, 1),  upgrade(std::nullopt, 3, 2),
                     upgrade(77, 3, 3), upgrade(3, 5, 2),
                     upgrade(2, 1, 3),  upgrade(3, -4, 1)};
    const Content c = content_of({base, kind(2, 40, 175), kind(3, 40, 125)});
    Unit u = at(c, 1, 2, 0);
    // The step shown with level 6 is open to a unit of level 2: what counts is being above level 1
    // and not the hero, not the step's own level.
    const std::vector<UpgradeStep> open = {
        {UnitId(2), 2, true}, {UnitId(3), 6, true}, {UnitId(2), 2, true}, {UnitId(3), 2, true}};
    EXPECT_EQ(u.upgrade_tree(c, false), open);
    EXPECT_TRUE(u.promotion_ready(c, false));
    EXPECT_TRUE(u.promotion_sign(c, false));
    u.sign_off = true;
    EXPECT_FALSE(u.promotion_sign(c, false));
    EXPECT_TRUE(u.promotion_ready(c, false));
    // The hero and level-1 units see the steps closed.
    for (auto [level, hero] : {std::pair{2, true}, std::pair{1, false}, std::pair{0, false}}) {
        Unit v = at(c, 1, level, 0);
        const auto tree = v.upgrade_tree(c, hero);
        ASSERT_EQ(tree.size(), 4u);
        for (const auto& step : tree) EXPECT_FALSE(step.open);
        EXPECT_FALSE(v.promotion_ready(c, hero));
    }
    EXPECT_TRUE(at(c, 2, 5, 0).upgrade_tree(c, false).empty());
    EXPECT_FALSE(at(c, 2, 5, 0).promotion_ready(c, false));
}

// The new kind starts at level 1, and with keep the unit's 100 points are spent on its steps. Kind
// 2 takes 40 and leaves 60, short of 70; kind 3 takes 40 + 50 and leaves 10; kind 4 takes 40 + 60
// and leaves 0. Points that paid for the old level 3 do not come back.
TEST(Promote, CarriesTheExperienceWhenAsked) {
    auto base = kind(1, 40, 150, 30);
    base.upgrades = {upgrade(2, 1, 1), upgrade(3, 1, 2), upgrade(4, 1, 3)};
    // Steps 40, 70; 40, 50, 62; 40, 60, 90.
    const Content c =
        content_of({base, kind(2, 40, 175, 60), kind(3, 40, 125, 60), kind(4, 40, 150, 60)});
    struct Case {
        std::uint32_t target;
        bool keep;
        std::int32_t level, xp;
    };
    const Case cases[] = {
        {2, true, 2, 60}, {3, true, 3, 10}, {4, true, 3, 0}, {2, false, 1, 0}, {4, false, 1, 0},
    };
    for (const auto& t : cases) {
        Unit u = at(c, 1, 3, 100);
        u.hp = 15;
        u.items[1] = rules::content::ItemId(7);
        u.sign_off = true;
        u.wage_kind = rules::content::WageKind::Mercenary;
        EXPECT_TRUE(u.promote(c, UnitId(t.target), t.keep, false)) << t.target;
        EXPECT_EQ(u.def, UnitId(t.target));
        EXPECT_EQ(u.level, t.level) << t.target << " " << t.keep;
        EXPECT_EQ(u.xp, t.xp) << t.target << " " << t.keep;
        EXPECT_EQ(u.hp, 30);  // half of the old maximum, half of the new one
        EXPECT_EQ(u.items[1], rules::content::ItemId(7));
        EXPECT_TRUE(u.sign_off);
        EXPECT_EQ(u.wage_kind, rules::content::WageKind::Mercenary);
    }
}

TEST(Promote, RefusedChangesNothing) {
    auto base = kind(1, 40, 150);
    base.upgrades = {upgrade(2, 9, 1), upgrade(99, 1, 2)};
    const Content c = content_of({base, kind(2, 40, 175), kind(3, 40, 125)});
    struct Case {
        std::int32_t level;
        bool hero;
        std::uint32_t target;
    };
    // The refusals in turn: a unit still at level 1, the hero, a known kind that is not an upgrade
    // of kind 1, a listed upgrade the content lacks, and the unit's own kind.
    for (const Case t : {Case{1, false, 2}, Case{3, true, 2}, Case{3, false, 3}, Case{3, false, 99},
                         Case{3, false, 1}}) {
        Unit u = at(c, 1, t.level, 100);
        const Unit before = u;
        EXPECT_FALSE(u.promote(c, UnitId(t.target), true, t.hero)) << t.target;
        EXPECT_EQ(u, before);
    }
    // The step's level is not checked.
    Unit u = at(c, 1, 2, 0);
    EXPECT_TRUE(u.promote(c, UnitId(2), true, false));
    EXPECT_EQ(u.level, 1);
}

// A cost multiplier of 0 would bring the result to nothing, so it is held at 1 or more. Otherwise
// the multiplier is a percentage of the strength, 250 meaning two and a half times.
TEST(Tactical, AtLeastOne) {
    auto none = kind(1, 40, 150);
    none.cost_multipler = 0;
    auto some = kind(2, 40, 150);
    some.cost_multipler = 250;
    const Content c = content_of({none, some});
    EXPECT_EQ(at(c, 1, 1, 0).tactical(c, 0), 1);
    const Unit u = at(c, 2, 1, 0);
    const auto s = rules::experience::strength(u.stats(c), 3, c.globals().shot_weapon_range);
    EXPECT_EQ(u.tactical(c, 3), 250 * s / 100);
    EXPECT_EQ(u.tactical(c, 0), c.tactical_cost(UnitId(2), 1));
}

}  // namespace
