// The services of a building for a world-AI army: hiring order and nature,
// the troop caps of the recruit search, garrison buying, healing and
// raising prices, and the starting experience of new troops.
#include "rules/ai/hire.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "arrive_world.h"
#include "rules/ai/scores.h"
#include "rules/world/rng.h"

namespace {

using namespace arrive_test;
using rules::game::Game;

// Each test builds a fresh Shop, one army and one castle in a small game, calls a single hiring,
// garrison, healing or experience function on their two indices, and then reads troops, gold and
// stock back from the game. The called functions change the game in place, so the checks after a
// call see its full effect. Tests needing an owner, another kind of place or special army settings
// change them after construction and before the call.
struct Shop {
    Game g = arrive_game();
    // Initialised after g, since members are built in declaration order and add_army needs a
    // finished game.
    std::size_t a;
    // Fixed at 0, so the castle pushed by the constructor must be the first location in the game.
    std::size_t b = 0;

    explicit Shop(std::vector<Troop> list, std::vector<rules::world::Recruit> recruits,
                  std::int32_t gold = 100000, std::shared_ptr<const Content> c = arrive_content())
        : g(arrive_game(std::move(c))), a(add_army(g, std::move(list))) {
        Location l = open_place(LocationKind::Castle, {6, 6});
        l.recruits = std::move(recruits);
        l.has_barracks = true;
        g.world.locations.push_back(std::move(l));
        army().gold = gold;
    }
    // Looks the army up by index on every call, so no reference outlives a change to the vector.
    Army& army() { return g.world.armies[a]; }
    Location& where() { return g.world.locations[b]; }
};

TEST(AiHire, AnArmyWithoutTroopsHiresCasterShooterMeleeOfTheLivingOnly) {
    Shop s({}, {recruit(ZOMBIE, 0, 1), recruit(SOLDIER, 1, 1), recruit(ARCHER, 2, 1),
                recruit(MAGE, 3, 1)});
    EXPECT_TRUE(rules::ai::ai_hire(s.g, s.a, s.b));
    // The order is the reverse of the recruit list, which shows that the preference decides and
    // not the position in the list.
    EXPECT_EQ(units_of(s.army().troops), (std::vector<std::uint32_t>{MAGE, ARCHER, SOLDIER}));
    // The living army leaves the zombie entry untouched, even though it stands first and is in
    // stock.
    EXPECT_EQ(s.where().recruits[0].stock, 1);
    EXPECT_EQ(s.g.ai_stats.hired, 3u);
    EXPECT_EQ(s.army().troops[0].kind, rules::content::WageKind::Mercenary);
}

TEST(AiHire, TheLeadersNatureLimitsTheKinds) {
    struct Case {
        std::uint32_t leader;
        std::vector<std::uint32_t> hired;
    };
    for (const Case& c : {Case{LORD, {LORD, ARCHER, SPIRIT}}, Case{SOLDIER, {SOLDIER, ARCHER}},
                          Case{ZOMBIE, {ZOMBIE, ZOMBIE}}}) {
        Shop s({troop(c.leader)},
               {recruit(ZOMBIE, 0, 1), recruit(ARCHER, 1, 1), recruit(SPIRIT, 2, 1)});
        rules::ai::ai_hire(s.g, s.a, s.b);
        auto got = units_of(s.army().troops);
        // Only the leader's position is fixed. The rest is sorted, so the expected lists must name
        // their hires in ascending unit order.
        std::sort(got.begin() + 1, got.end());
        EXPECT_EQ(got, c.hired) << c.leader;
    }
}

TEST(AiHire, PassingTheSecondPreferenceCapsAtEightAndTheEndStops) {
    struct Case {
        std::uint8_t place;
        std::size_t troops;
    };
    // Six melee troops: caster and shooter come first and offer nothing.
    for (const Case& c : {Case{0, 8}, Case{5, 7}}) {
        Shop s(troops(SOLDIER, 6), {recruit(SOLDIER, c.place, 20)});
        // Twenty in stock and 100000 gold are more than enough, so neither sets the limit: from
        // six troops, place 0 brings two more and place 5 only one.
        EXPECT_TRUE(rules::ai::ai_hire(s.g, s.a, s.b));
        EXPECT_EQ(s.army().troops.size(), c.troops) << int{c.place};
    }
}

TEST(AiHire, OnlyTheFirstEntryOfAPlaceAndOnlyStockedEntriesAreOffered) {
    struct Case {
        std::vector<rules::world::Recruit> recruits;
        std::size_t hired;
    };
    // An empty first entry hides the archers behind it at the same place, but not those at another
    // place. An entry without a stock value offers nothing.
    const std::vector<Case> cases{
        {{recruit(SOLDIER, 0, 0), recruit(ARCHER, 0, 3)}, 0},
        {{recruit(SOLDIER, 0, 0), recruit(ARCHER, 1, 3)}, 3},
        {{recruit(ARCHER, 0, std::nullopt), recruit(SOLDIER, 1, std::nullopt)}, 0},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        Shop s({}, cases[k].recruits);
        // The return value tells whether anything was hired, so a visit that finds no offer gives
        // false.
        EXPECT_EQ(rules::ai::ai_hire(s.g, s.a, s.b), cases[k].hired > 0) << k;
        EXPECT_EQ(s.army().troops.size(), cases[k].hired) << k;
    }
}

TEST(AiHire, HiringNeverSpendsBeyondTheSpareGold) {
    // At 44 gold each, 150 gold pays for three soldiers at most (132), so the stock of 20 cannot
    // be what ends the hiring.
    Shop s({troop(SOLDIER)}, {recruit(SOLDIER, 0, 20)}, 150);
    rules::ai::ai_hire(s.g, s.a, s.b);
    EXPECT_GE(s.army().gold, 0);
    EXPECT_GT(s.army().troops.size(), 1u);
    // One more soldier (44 gold at a neutral place) would not fit the spare gold.
    EXPECT_LT(rules::ai::spare_gold(s.g, s.a), 44);
}

TEST(AiHire, ASmallFormationEndsHiringAndGarrisonBuyingCleanly) {
    // Two rows of three: room for six.
    Shop s(troops(SOLDIER, 0), {recruit(SOLDIER, 0, 20)}, 100000, arrive_content({}, false, 3));
    for (std::uint8_t k = 0; k < 5; ++k) {
        Troop t = troop(SOLDIER);
        // Fills front columns 0 to 2 and back columns 0 and 1, which leaves back column 2 as the
        // only free slot.
        t.slot = {k < 3 ? Row::Front : Row::Back, static_cast<std::uint8_t>(k % 3)};
        s.army().troops.push_back(t);
    }
    EXPECT_TRUE(rules::ai::ai_hire(s.g, s.a, s.b));
    EXPECT_EQ(s.army().troops.size(), 6u);

    s.where().owner = rules::world::ArmyOwner{s.army().id};
    // The garrison copies the full army of six and drops one, so garrison buying also meets
    // exactly one free slot.
    s.where().garrison = s.army().troops;
    s.where().garrison.pop_back();
    EXPECT_TRUE(rules::ai::ai_buy_garrison(s.g, s.a, s.b));
    EXPECT_EQ(s.where().garrison.size(), 6u);
}

TEST(AiBuyGarrison, KeepsAThirdOfTheGoldButMayGoBelowZero) {
    struct Case {
        std::uint32_t kind;
        std::size_t bought;
        std::int32_t gold;
    };
    // At its own castle the army pays three quarters: 450 for a giant, 30 for a soldier.
    for (const Case& c : {Case{GIANT, 1, -150}, Case{SOLDIER, 7, 90}}) {
        // The numbers fit a check of the remaining gold before each purchase, with a third of 300
        // as the limit: after six soldiers 120 is left, still above 100, so a seventh is bought
        // and leaves 90. One giant takes 300 straight to -150.
        Shop s({troop(SOLDIER)}, {recruit(c.kind, 0, 20)}, 300);
        s.where().owner = rules::world::ArmyOwner{s.army().id};
        EXPECT_TRUE(rules::ai::ai_buy_garrison(s.g, s.a, s.b));
        EXPECT_EQ(s.where().garrison.size(), c.bought) << c.kind;
        EXPECT_EQ(s.army().gold, c.gold) << c.kind;
        EXPECT_EQ(s.where().recruits[0].stock, 20 - static_cast<std::int32_t>(c.bought));
        // Garrison troops are paid as recruits, while those hired into the army are mercenaries.
        EXPECT_EQ(s.where().garrison[0].kind, rules::content::WageKind::Recruit);
    }
}

TEST(AiHeal, ThePriceFollowsTheHitPointsLeft) {
    // Soldiers have 10 hit points and cost 40: half of the cost per full
    // unit of health, scaled by 1.1 at a place of attitude 0.
    struct Case {
        std::int32_t hurt;
        std::int32_t price;
    };
    // With 9 of 10 hit points lost the price is 20 x 0.1 x 1.1 = 2.2, taken as 2. With 1 lost it
    // is 20 x 0.9 x 1.1 = 19.8, taken as 20. A lighter wound therefore costs more to heal.
    for (const Case& c : {Case{9, 2}, Case{1, 20}, Case{0, 0}}) {
        Shop s({troop(SOLDIER, 1, c.hurt)}, {recruit(SOLDIER, 0)}, 500);
        EXPECT_EQ(rules::ai::ai_heal(s.g, s.a, s.b, 100.0), c.hurt > 0) << c.hurt;
        EXPECT_EQ(s.army().gold, 500 - c.price) << c.hurt;
        EXPECT_EQ(s.army().troops[0].hurt, 0);
        if (c.hurt > 0) {
            // The visit began at time 100, so healing occupies the army for 60.
            EXPECT_EQ(s.army().mind.busy_until, 160.0);
        }
    }
}

TEST(AiHeal, HealingNeedsAnEntryOfTheLeadersKindOfNatureAndMoreGold) {
    // The only entry is a zombie, which does not match the soldier leading the army, so plenty of
    // gold does not help.
    Shop undead({troop(SOLDIER, 1, 5)}, {recruit(ZOMBIE, 0)}, 500);
    EXPECT_FALSE(rules::ai::ai_heal(undead.g, undead.a, undead.b, 0.0));
    // Healing costs 11 here: an army of exactly 11 gold keeps its wounds.
    Shop poor({troop(SOLDIER, 1, 5)}, {recruit(SOLDIER, 0)}, 11);
    EXPECT_FALSE(rules::ai::ai_heal(poor.g, poor.a, poor.b, 0.0));
    EXPECT_EQ(poor.army().troops[0].hurt, 5);
}

TEST(AiHeal, RaisingTakesTheWorthiestFirstAndSkipsWhatItCannotAfford) {
    // Raising costs three times the unit's cost: 600 for the brute, 120 for
    // a soldier, times 1.1.
    const auto fallen = [](std::uint32_t kind, std::int32_t level) {
        Troop t = troop(kind, level);
        t.died_at = 10;
        return t;
    };
    struct Case {
        std::int32_t gold;
        std::vector<bool> raised;
    };
    // A soldier costs 132 and the brute 660. With 300 gold the brute is passed over and both
    // soldiers rise for 264. With 200 only one fits, and the level 4 soldier comes before the
    // level 1 soldier listed ahead of it.
    for (const Case& c : {Case{300, {false, true, true}}, Case{200, {false, false, true}}}) {
        Shop s({fallen(BRUTE, 1), fallen(SOLDIER, 1), fallen(SOLDIER, 4)}, {}, c.gold);
        s.where().kind = LocationKind::Town;
        EXPECT_TRUE(rules::ai::ai_heal(s.g, s.a, s.b, 0.0));
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(!s.army().troops[k].died_at, c.raised[k]) << c.gold << " " << k;
        }
    }
    // The same kind of fallen soldier stays dead at a castle, even with 1000 gold.
    Shop castle({fallen(SOLDIER, 1)}, {}, 1000);
    EXPECT_FALSE(rules::ai::ai_heal(castle.g, castle.a, castle.b, 0.0));
}

TEST(AiHireXp, DrawsOnlyWhenThereIsExperienceToGive) {
    Shop s({troop(SOLDIER)}, {});
    // A copy of the generator's state: comparing it later shows whether a number was drawn, which
    // matters because an extra draw shifts every later random result.
    const rules::rng::Rng before = s.g.rng;
    EXPECT_EQ(rules::ai::hire_xp(s.g, s.a, UnitId(SOLDIER), 0), 0);
    EXPECT_EQ(s.g.rng, before);

    s.army().ai.hire_bonus_exp = 1;
    // A bonus of 1 still gives 0 but does use up a draw, so the result alone cannot tell the two
    // cases apart.
    EXPECT_EQ(rules::ai::hire_xp(s.g, s.a, UnitId(SOLDIER), 0), 0);
    EXPECT_NE(s.g.rng, before);

    s.army().ai.hire_bonus_exp = 40;
    for (int k = 0; k < 20; ++k) {
        const std::int32_t xp = rules::ai::hire_xp(s.g, s.a, UnitId(SOLDIER), 0);
        EXPECT_GE(xp, 20);
        EXPECT_LT(xp, 60);
    }
}

TEST(AiHireXp, TheBaseFollowsTheHerosSquadWhenAsked) {
    Shop s({troop(SOLDIER)}, {});
    EXPECT_EQ(rules::ai::hire_base_xp(s.g, s.a), 0);
    s.army().ai.exp_like_player = true;
    // An empty squad has nothing to follow and must give 0, even with the setting on.
    s.g.squad.clear();
    EXPECT_EQ(rules::ai::hire_base_xp(s.g, s.a), 0);
    s.g.squad = {rules::units::Unit::make(*s.g.content, UnitId(SOLDIER), Row::Front, 0)};
    s.g.squad[0].xp = 300;
    EXPECT_GE(rules::ai::hire_base_xp(s.g, s.a), 100);
}

TEST(AiHireXp, StartingExperienceRaisesLevels) {
    Shop s({troop(SOLDIER)}, {});
    // Soldiers need 10 experience a level.
    Troop t = troop(SOLDIER);
    rules::ai::give_start_xp(s.g, t, 7);
    // 7 stays below the 10 needed, so it is kept as experience, while 25 passes the threshold and
    // raises the level.
    EXPECT_EQ(t.level, 1);
    EXPECT_EQ(t.xp, 7);
    Troop u = troop(SOLDIER);
    rules::ai::give_start_xp(s.g, u, 25);
    EXPECT_GT(u.level, 1);
}

}  // namespace
