// The world AI's scores of armies, the hero and locations.
#include "rules/ai/scores.h"

#include <gtest/gtest.h>

#include "ai_world.h"
#include "rules/ai/ai.h"
#include "rules/day/day.h"
#include "rules/records/sim_cell.h"

namespace {

using namespace ai_test;
using rules::game::Game;

// Sets up a small world whose scores can be worked out by hand, then checks the AI's scoring
// functions against those numbers. These options feed ai_content, and Fixture builds four places
// and one army on top of them; a test changes one or two facts and asks for the score again.
// Further tests cover the sides handed to the battle simulation, spare gold, the option columns
// and hiring. Changing a figure here or in Fixture shifts many expected values at once.
ka::data::GlobalOptions targets() {
    ka::data::GlobalOptions g;
    g.min_atack_castle_target = row5(20);
    g.min_village_target = row5(10);
    // The village formula uses the gap to the minimum, 40 - 10 = 30, as the part that shrinks when
    // the tribute is large compared with gold_village_target plus the spare gold.
    g.max_village_target = row5(40);
    g.gold_village_target = row5(100);
    g.min_purchase_target = row5(10);
    g.max_purchase_target = row5(50);
    g.gold_purchase_target = row5(100);
    g.min_garrison_target = row5(10);
    // 31 makes the gap to the minimum 21, an odd number, so half of it is 10.5. That lets the
    // own-castle case tell half-to-even rounding, 10 + 10 = 20, from rounding up, 21.
    g.max_garrison_target = row5(31);
    return g;
}

rules::world::Shop shop_of(std::vector<std::uint32_t> items) {
    rules::world::Shop s;
    for (const std::uint32_t id : items) s.places.push_back(rules::world::Good{ItemId(id), false});
    s.timer = 1'000'000'000'000;  // no restock in these tests
    return s;
}

// A Rogue army of two soldiers with 100 gold (70 to spare) beside a castle,
// a town and a market of faction 3 and a village; the army dislikes faction
// 3 a little (-1).
struct Fixture {
    Game g = ai_game(ai_content(targets()));
    std::size_t a = 0;

    Fixture() {
        Location castle = place(LocationKind::Castle, {2, 2}, 1);
        castle.faction = 3;
        castle.gold_income = 9;
        Location town = place(LocationKind::Town, {5, 2}, 2);
        town.faction = 3;
        // A shop whose relation is -1 sells nothing, as a case below checks, so the town and the
        // market are set to 0 to keep them open to the army.
        town.relations[1] = 0;
        town.shop = shop_of({SWORD, HELM});
        Location village = place(LocationKind::Village, {8, 2}, 3);
        village.tribute_gold = 60;
        village.gold_max = 60;
        Location market = place(LocationKind::Market, {2, 8}, 4);
        market.relations[1] = 0;
        market.shop = shop_of({TOKEN});
        g.world.locations = {castle, town, village, market};
        // Runs after the list is filled, since it takes no arguments and has only the world itself
        // to work from.
        g.world.place_buildings();
        a = add_army(g, troops(SOLDIER, 2));
        army().gold = 100;
        // Faction 3 sits at index 2, as the numbering starts from 1. The field is an unsigned
        // byte, so -1 is stored as 255 and has to be read back as signed.
        army().ai.relations[2] = static_cast<std::uint8_t>(-1);
    }
    // Looks the army up anew on every call. Some cases add a guard, which may move the vector's
    // elements and would leave a kept reference dangling.
    rules::world::Army& army() { return g.world.armies[a]; }
    Location& at(std::size_t i) { return g.world.locations[i]; }
    std::int32_t score(std::size_t l) { return rules::ai::building_score(g, a, l); }
};

TEST(AiRescoreBuildings, HandWorkedList) {
    Fixture f;
    EXPECT_EQ(rules::ai::spare_gold(f.g, f.a), 70);
    // Castle: 20 x 50 / (9 + 1) = 100, undefended 100 / 4 + 1.
    // Town: only the helm is affordable: 100 x 50 / 70 + 10 x 100 / 30.
    // Village: (10 + 30 x (1 - 60 / 170)) x 3 for a Rogue.
    // Market: 100 x 50 / 70 + 10 x 100 / 20.
    const std::vector<std::int32_t> want{26, 105, 87, 121};
    // Rounding matters to these results. The town's 71.43 + 33.33 = 104.76 gives 105, so the parts
    // are added before rounding; the village's 29.41 becomes 29 before it is tripled, giving 87
    // and not 88. The market's 71.43 + 50 gives 121.
    rules::ai::rescore_buildings(f.g, f.a);
    EXPECT_EQ(f.army().mind.buildings, want);
    // Scoring one place by itself must agree with the stored list, because the cases below rely on
    // score() alone.
    for (std::size_t l = 0; l < want.size(); ++l) EXPECT_EQ(f.score(l), want[l]) << l;
}

TEST(AiRescoreBuildings, EveryMidnight) {
    Fixture f;
    const std::size_t idle = add_army(f.g, troops(SOLDIER, 1), 8, 4);
    // A disabled army is passed over at midnight, so its list stays empty and does not fill with
    // zeros.
    f.g.world.armies[idle].ai.enabled = false;
    rules::game::midnight(f.g);
    EXPECT_EQ(f.army().mind.buildings, (std::vector<std::int32_t>{26, 105, 87, 121}));
    EXPECT_TRUE(f.g.world.armies[idle].mind.buildings.empty());
}

TEST(AiBuildingScore, Cases) {
    struct Case {
        const char* name;
        std::size_t location;
        // A plain function pointer, so the lambdas in the table cannot capture and have to reach
        // everything through the Fixture.
        void (*change)(Fixture&);
        std::int32_t want;
    };
    // Two results need telling apart: 0 means that the place has no value for the army, -1 that
    // its defenders close it.
    const Case cases[] = {
        {"no interest gives 0", 0,
         [](Fixture& f) {
             // Both directions have to be cleared, because the place's dislike of the army is
             // enough for a score, as the next case shows.
             f.army().ai.relations[2] = 0;
             f.at(0).relations[1] = 0;
         },
         0},
        {"the castle's dislike is enough", 0, [](Fixture& f) { f.army().ai.relations[2] = 0; }, 26},
        {"bridges score nothing", 2, [](Fixture& f) { f.at(2).kind = LocationKind::StoneBridge; },
         0},
        {"the battle mark scores nothing", 3, [](Fixture& f) { f.army().battle_mark = true; }, 0},
        {"peasants never attack", 0,
         [](Fixture& f) { f.army().ai.style = rules::ai::Style::Peasant; }, 0},
        {"a Feudal army gets no triple village value", 2,
         [](Fixture& f) {
             f.army().ai.style = rules::ai::Style::Feudal;
             f.army().gold = 1000;  // 1000 - 5 x 30 to spare: 850
         },
         // 10 + 30 x (1 - 60 / 950) = 38.1
         38},
        {"a town at -2 is not attacked", 1,
         [](Fixture& f) {
             // Without its shop the town has no purchase value left, so the score shows the attack
             // alone. -2 is the last value that still prevents it.
             f.at(1).shop.reset();
             f.army().ai.relations[2] = static_cast<std::uint8_t>(-2);
         },
         0},
        {"a town at -3 is attacked", 1,
         [](Fixture& f) {
             f.at(1).shop.reset();
             f.army().ai.relations[2] = static_cast<std::uint8_t>(-3);
         },
         // 20 x 50 / 1 = 1000, undefended 1000 / 4 + 1, no income: x 50
         251 * 50},
        {"a hostile shop sells nothing", 3,
         [](Fixture& f) { f.at(3).relations[1] = static_cast<std::uint8_t>(-1); }, 0},
        {"nothing to spare buys nothing", 3, [](Fixture& f) { f.army().gold = 30; }, 0},
        {"a standing guard scored negatively closes", 0,
         [](Fixture& f) {
             const std::size_t b = add_army(f.g, troops(SOLDIER, 1), 9, 5, {2, 3});
             auto& guard = f.g.world.armies[b];
             guard.patrols = true;
             guard.mind.standing = 0;
             // The key 9 is the number passed to add_army for the guard. The stored score is
             // negative, and that is enough to close the castle.
             f.army().mind.scores[9] = -3;
         },
         -1},
        {"a guard scored afresh closes", 0,
         [](Fixture& f) {
             const std::size_t b = add_army(f.g, troops(BRUTE, 6), 9, 5, {2, 3});
             auto& guard = f.g.world.armies[b];
             guard.faction = 3;
             guard.patrols = true;
             guard.mind.standing = 0;
             // The stored score is positive here, yet the castle closes: this guard shares the
             // castle's faction and its six brutes are judged by a new score.
             f.army().mind.scores[9] = 4;
         },
         -1},
        {"a guard that walks is no guard", 0,
         [](Fixture& f) {
             const std::size_t b = add_army(f.g, troops(SOLDIER, 1), 9, 5, {2, 3});
             auto& guard = f.g.world.armies[b];
             guard.patrols = true;
             // The one real difference from the first guard case. With a radius the army is not
             // tied to the spot, so its -3 is ignored and the castle keeps its 26.
             guard.patrol_radius = 2;
             guard.mind.standing = 0;
             f.army().mind.scores[9] = -3;
         },
         26},
        {"a strong garrison closes the castle", 0,
         [](Fixture& f) { f.at(0).garrison = troops(BRUTE, 4); }, -1},
        {"an own castle with half the army's strength", 0,
         [](Fixture& f) {
             f.at(0).owner = rules::world::ArmyOwner{3};
             f.at(0).garrison = troops(SOLDIER, 1);
         },
         // 10 + round-half-even(3 x 21 / 6 = 10.5)
         20},
        {"an own castle as strong as the army", 0,
         [](Fixture& f) {
             f.at(0).owner = rules::world::ArmyOwner{3};
             // With equal strength there is no shortfall to fill, and the result is 0, not the
             // minimum of 10.
             f.at(0).garrison = troops(SOLDIER, 2);
         },
         0},
    };
    for (const Case& c : cases) {
        Fixture f;
        c.change(f);
        EXPECT_EQ(f.score(c.location), c.want) << c.name;
    }
}

TEST(AiBuildingScore, TwelveTroopsGetNoRecruitValue) {
    Fixture f;
    Location& town = f.at(1);
    town.shop.reset();
    town.recruits = {rules::world::Recruit{UnitId(SOLDIER), 3, 3, 0, 0},
                     rules::world::Recruit{UnitId(SPIRIT), 5, 5, 0, 1}};  // another nature
    f.army().gold = 10000;
    // Eleven troops leave one free place of twelve. The sum is 0.51 + 25 = 25.51, which rounds to
    // 26; a twelfth soldier takes the place and the value falls to 0 however much gold there is.
    f.army().troops = troops(SOLDIER, 11);
    // 10000 - 165 to spare; goods 120 / 3 x 1: 100 x 50 / 9835 + 10 x 100 / 40.
    EXPECT_EQ(f.score(1), 26);
    f.army().troops = troops(SOLDIER, 12);
    EXPECT_EQ(f.score(1), 0);
}

TEST(AiArmyScoreOf, TheHerosSideTakesTheGarrisonDefenceWhereItCounts) {
    struct Case {
        const char* name;
        rules::world::Owner owner;
        std::int8_t attitude;
        std::int32_t want;
    };
    const Case cases[] = {
        {"nobody's", rules::world::NeutralOwner{}, 0, 40},
        {"held, unfriendly", rules::world::PlayerOwner{}, 0, 0},
        {"held, friendly", rules::world::PlayerOwner{}, 1, 40},
    };
    for (const Case& c : cases) {
        Fixture f;
        Location& castle = f.at(0);
        castle.owner = c.owner;
        castle.attitude = c.attitude;
        castle.garrison_defence = 40;
        // Puts the hero at the castle, location 0, whose garrison_defence is 40. The cases show
        // when it counts: at a neutral castle, or at a held one with attitude 1, but not at a held
        // one with attitude 0.
        f.g.location = 0;
        f.g.hero_strength_bd = 3;
        const auto own = rules::ai::army_side(f.g, f.a, true);
        rules::ai::army_score_of(f.g, f.a, false, 0, own);
        const auto loan = f.g.sim_cache.borrow();
        // The score itself is not looked at. The simulated battle is read from the cache key, so
        // there must be exactly one entry before begin() can be trusted to be this battle.
        ASSERT_EQ(loan->map.size(), 1u) << c.name;
        const auto& side = loan->map.begin()->first.sides[1];
        EXPECT_EQ(side.defence, c.want) << c.name;
        EXPECT_EQ(side.strength, 3) << c.name;
        EXPECT_EQ(side.units.size(), 1u) << c.name;
    }
}

TEST(AiArmyScoreOf, SlowerTargetsScoreWorse) {
    Fixture f;
    // Built once and used for the three scores, since the army stays the same and only the hero's
    // speed settings change.
    const auto own = rules::ai::army_side(f.g, f.a, true);
    const std::int32_t at5 = rules::ai::army_score_of(f.g, f.a, false, 0, own);
    f.g.archetype = 3;
    const std::int32_t at4 = rules::ai::army_score_of(f.g, f.a, false, 0, own);
    f.g.speed_set = 1;
    const std::int32_t at1 = rules::ai::army_score_of(f.g, f.a, false, 0, own);
    EXPECT_LT(at5, 0);
    // Scores are negative here, so lower is worse. The first step down may tie; the second must
    // lower the score.
    EXPECT_LE(at4, at5);
    EXPECT_LT(at1, at4);
}

TEST(AiArmySide, LivingTroopsAndTheUnpaidOnlyForOthers) {
    Fixture f;
    auto& list = f.army().troops;
    list = troops(SOLDIER, 3);
    // The dead soldier 0 drops out of both views. Soldier 2 is unpaid and counts when others look
    // at the army, so the lists hold {1} and {1, 2}, as indices into troops.
    list[0].died_at = 4;
    list[2].unpaid = true;
    f.army().mind.defence = 6;
    f.army().mind.strength_bd = 9;
    const auto own = rules::ai::army_side(f.g, f.a, true);
    EXPECT_EQ(own.troops, std::vector<std::uint64_t>{1});
    const auto other = rules::ai::army_side(f.g, f.a, false);
    EXPECT_EQ(other.troops, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(other.defence, 6);
    EXPECT_EQ(other.strength, 9);
    EXPECT_FALSE(other.flag);
}

TEST(AiSpareGold, ByStyle) {
    struct Case {
        rules::ai::Style style;
        std::int32_t gold;
        std::int32_t raw;
    };
    // Reserve (2 x 40 + 10) / 3 = 30; income 10 and 4 a day; 5 days.
    for (const Case c : {Case{rules::ai::Style::Feudal, 100, 6},
                         {rules::ai::Style::Rogue, 100, 84},
                         {rules::ai::Style::Feudal, 10, -84},
                         {rules::ai::Style::Peasant, 10, -6},
                         {rules::ai::Style::Rogue, 5, -11}}) {
        Fixture f;
        f.army().ai.style = c.style;
        f.army().gold = c.gold;
        f.army().mind.income = 10;
        f.army().mind.village_avg = 4;
        // Feudal armies hold back five reserves and count four days of income: 100 - 5 x 30 + 4 x
        // 14 = 6. Rogues and peasants use one of each: 100 - 30 + 14 = 84. The raw figure may be
        // negative, 10 - 30 + 14 = -6, while spare_gold stops at 0.
        EXPECT_EQ(rules::ai::spare_gold_raw(f.g, f.a), std::min(c.raw, c.gold)) << c.gold;
        EXPECT_EQ(rules::ai::spare_gold(f.g, f.a), std::max(std::min(c.raw, c.gold), 0));
    }
}

TEST(AiPriorities, ColumnOfTheModel) {
    ka::data::GlobalOptions g;
    g.min_random_target = std::array<std::int32_t, 5>{1, 2, 3, 4, 5};
    g.gold_village_target = std::array<std::int32_t, 5>{-1, -2, -3, -4, -5};
    EXPECT_EQ(rules::ai::Priorities::of(g, 1).min_random_target, 2);
    // There are five columns, 0 to 4, so model 9 falls back to the last one and reads 5.
    EXPECT_EQ(rules::ai::Priorities::of(g, 9).min_random_target, 5);
    EXPECT_EQ(rules::ai::Priorities::of(g, 0).gold_village_target, -1);
    // This option was left unset above, and it reads as 0.
    EXPECT_EQ(rules::ai::Priorities::of(g, 3).max_village_target, 0);
}

TEST(AiSides, TheHeroThenEnabledUnmarkedArmies) {
    Fixture f;
    const std::size_t off = add_army(f.g, {}, 8, 4);
    f.g.world.armies[off].ai.enabled = false;
    const std::size_t marked = add_army(f.g, {}, 9, 5);
    f.g.world.armies[marked].battle_mark = true;
    add_army(f.g, {}, 10, 6);
    // The numbers are positions in the armies list, not a fresh count: 1 is disabled and 2 is
    // marked, so the fourth army keeps its 3.
    EXPECT_EQ(rules::ai::sides(f.g),
              (std::vector<rules::ai::SideRef>{{true, 0}, {false, 0}, {false, 3}}));
}

TEST(AiContentValues, FromTheGlobalOptions) {
    ka::data::GlobalOptions g;
    g.ai_distance = {90, 40, 20};
    g.ai_get_path_distance = 6;
    g.need_upkeep_day = 3;
    // Made with the same figures as kind 2, so the id 74 alone must account for the different
    // hiring answers: 74 goes with the spirit, 2 does not, and neither id is given a nature here.
    auto leader = kind(74, 10, 1, 0);
    auto undead = kind(11, 10, 1, 0);
    undead.nature = ka::data::Nature::Undead;
    auto spirit = kind(12, 10, 1, 0);
    spirit.nature = ka::data::Nature::Elemental;
    const Content c({kind(2, 10, 1, 0), leader, undead, spirit}, {}, {}, g, true, 6);
    EXPECT_EQ(rules::ai::scan_ranges(c), (std::array<std::int32_t, 4>{90, 40, 20, 6}));
    EXPECT_EQ(rules::ai::upkeep_days(c), 3);
    EXPECT_TRUE(rules::ai::may_hire(c, UnitId(2), UnitId(74)));
    EXPECT_FALSE(rules::ai::may_hire(c, UnitId(2), UnitId(12)));
    EXPECT_TRUE(rules::ai::may_hire(c, UnitId(74), UnitId(12)));
    EXPECT_FALSE(rules::ai::may_hire(c, UnitId(74), UnitId(11)));
    EXPECT_TRUE(rules::ai::may_hire(c, UnitId(11), UnitId(11)));
}

}  // namespace

TEST(AiBuildingScore, DefendedPlacesByStyleAndTurnLimit) {
    // Each call makes a new Fixture, so the two aggression values are scored from the same start.
    const auto feudal = [](std::int32_t aggression) {
        Fixture f;
        f.at(0).garrison = troops(BRUTE, 4);
        f.army().ai.style = rules::ai::Style::Feudal;
        f.army().ai.aggression = aggression;
        return f.score(0);
    };
    EXPECT_EQ(feudal(0), -1);  // nothing left of the army: it keeps away
    // Daring enough to count its whole strength: the base of 100 grows by
    // 5 x 30 x (what the defenders keep + 1) + 1.
    EXPECT_GT(feudal(100), 100 + 150);

    // A battle that runs out of turns leaves the base as it is.
    ka::data::GlobalOptions g = targets();
    g.battle_end_turn = 1;
    Fixture f;
    // Replaces the content Fixture built for itself with the same targets plus the turn limit. The
    // result is the base 20 x 50 / (9 + 1) = 100: neither quartered as for an undefended castle
    // nor closed with -1 as under the usual limit.
    f.g.content = ai_content(g);
    f.at(0).garrison = troops(BRUTE, 4);
    EXPECT_EQ(f.score(0), 100);
}
