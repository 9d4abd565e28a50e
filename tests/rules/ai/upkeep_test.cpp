// A world-AI army's noon and its fallen troops: when it pays, what it
// collects, who goes unpaid on a short noon, and how long the fallen stay.
#include "rules/ai/upkeep.h"

#include <gtest/gtest.h>

#include <vector>

#include "arrive_world.h"

namespace {

using namespace arrive_test;
using rules::ai::Style;
using rules::game::Game;

// Runs ai_noon on an army whose clock, gold and last payments are set by hand, and drop_fallen on
// an army with one dead troop. A noon first collects income and then pays wages from the gold, so
// the final gold shows both. Whoever goes without pay is marked unpaid, and on a short noon a
// troop whose last payment lies too far back deserts. Times are minutes on the game clock, and the
// limits are tested to the minute.
struct Noon {
    // Declared before `a`, because adding the army needs the finished game.
    Game g;
    std::size_t a;

    explicit Noon(std::vector<Troop> list, Style style = Style::Feudal,
                  std::shared_ptr<const Content> c = arrive_content())
        : g(arrive_game(std::move(c))), a(add_army(g, std::move(list))) {
        army().ai.style = style;
    }
    Army& army() { return g.world.armies[a]; }
};

TEST(AiNoon, PaysOnlyOnceTheClockHasPassedItsNoon) {
    struct Case {
        double clock;
        bool paid;
    };
    // The comparison is strict: at 720 exactly nothing happens. At 721 the soldier's wage of 5 is
    // paid and the next noon moves one day on, 720 + 1440 = 2160, counted from the old noon and
    // not from the clock.
    for (const Case& c : {Case{720.0, false}, Case{721.0, true}}) {
        Noon n({troop(SOLDIER)});
        n.army().gold = 100;
        n.army().mind.next_noon = 720.0;
        n.g.clock.minutes = c.clock;
        rules::ai::ai_noon(n.g, n.a);
        EXPECT_EQ(n.army().gold, c.paid ? 95 : 100) << c.clock;
        EXPECT_EQ(n.army().mind.next_noon, c.paid ? 2160.0 : 720.0) << c.clock;
        // The payment is stamped with the clock's 721, not with the noon it was due.
        EXPECT_EQ(n.army().troops[0].last_paid, c.paid ? 721u : 0u) << c.clock;
    }
}

TEST(AiNoon, IncomeComesFromHeldCastlesAndTheirVillages) {
    Noon n({troop(SOLDIER)});
    Army& a = n.army();
    a.gold = 0;
    a.ai.extra_income = 7;
    Location castle = open_place(LocationKind::Castle, {2, 2}, 1);
    castle.owner = rules::world::ArmyOwner{a.id};
    castle.tribute_gold = 50;
    castle.gold_income = 30;
    Location village = open_place(LocationKind::Village, {3, 3}, 2);
    // The link is the castle's index among the locations, so the castle has to stay first in the
    // list below.
    village.linked = 0;
    village.tribute_gold = 20;
    Location other = open_place(LocationKind::Fort, {4, 4}, 3);
    other.tribute_gold = 40;
    n.g.world.locations = {castle, village, other};
    n.g.clock.minutes = 10.0;
    rules::ai::ai_noon(n.g, n.a);
    // 7 + 50 + 20 collected, then 5 paid to the soldier.
    EXPECT_EQ(n.army().gold, 72);
    // The recorded income counts the castle's gold_income of 30, not the 50 of tribute just
    // collected from it.
    EXPECT_EQ(n.army().mind.income, 7 + 30 + 20);
    EXPECT_EQ(n.g.world.locations[0].tribute_gold, 0);
    EXPECT_EQ(n.g.world.locations[1].tribute_gold, 0);
    // Nobody holds the fort for this army, so its tribute stays where it is.
    EXPECT_EQ(n.g.world.locations[2].tribute_gold, 40);
}

TEST(AiNoon, RoguesAndPeasantsPayNothingAndNeverDesert) {
    for (const Style style : {Style::Rogue, Style::Peasant}) {
        Noon n({troop(SOLDIER), troop(KNIGHT)}, style);
        n.army().gold = 0;
        n.army().troops[1].unpaid = true;
        // Far more than 10080 minutes after a last payment at 0 and with no gold, an army that
        // owes wages would lose troops here.
        n.g.clock.minutes = 50000.0;
        rules::ai::ai_noon(n.g, n.a);
        EXPECT_EQ(n.army().gold, 0);
        ASSERT_EQ(n.army().troops.size(), 2u);
        for (const Troop& t : n.army().troops) {
            // The knight's old mark is cleared too: these styles count as paid at each noon.
            EXPECT_FALSE(t.unpaid);
            EXPECT_EQ(t.last_paid, 50000u);
        }
    }
}

TEST(AiNoon, AQuartermasterCutsTheWages) {
    struct Case {
        bool flat;
        std::int32_t stored;
        std::int32_t paid;
    };
    // Wages 5 + 5 + 20 + 5 = 35: 35 x 78 / 256 = 10, 35 x 178 / 256 = 24.
    for (const Case& c : {Case{false, 0, 10}, Case{true, 0, 24}, Case{false, 3, 24}}) {
        auto content = std::make_shared<Content>(*arrive_content());
        rules::content::ExperimentalRules rules;
        rules.rear_service_flat = c.flat;
        Noon n({troop(SOLDIER), troop(SOLDIER), troop(KNIGHT), troop(QUARTER)}, Style::Feudal,
               std::make_shared<const Content>(content->with_experimental(rules)));
        // Set before the noon, since it decides which of the two rates applies.
        n.g.stored_income = c.stored;
        n.army().gold = 100;
        n.g.clock.minutes = 1.0;
        rules::ai::ai_noon(n.g, n.a);
        EXPECT_EQ(n.army().gold, 100 - c.paid) << c.flat << c.stored;
    }
}

TEST(AiNoon, AShortNoonLeavesTheCheapestUnpaidAndEndsAtZero) {
    Noon n({troop(SOLDIER), troop(KNIGHT), troop(SOLDIER)});
    // Wages are 5 + 20 + 5 = 30. Leaving both soldiers out saves the missing 10, and the 20 left
    // pays the knight exactly.
    n.army().gold = 20;
    // Still within 10080 minutes of a last payment at 0, so the unpaid soldiers stay in the army.
    n.g.clock.minutes = 5000.0;
    rules::ai::ai_noon(n.g, n.a);
    EXPECT_EQ(n.army().gold, 0);
    ASSERT_EQ(n.army().troops.size(), 3u);
    const auto& t = n.army().troops;
    EXPECT_TRUE(t[0].unpaid);
    EXPECT_FALSE(t[1].unpaid);
    EXPECT_TRUE(t[2].unpaid);
    EXPECT_EQ(t[0].last_paid, 0u);
    EXPECT_EQ(t[1].last_paid, 5000u);
    EXPECT_EQ(t[2].last_paid, 0u);
}

TEST(AiNoon, TroopsUnpaidPastTheLimitDesertOnAShortNoon) {
    Noon n({troop(SOLDIER), troop(KNIGHT)});
    // Both are equally overdue; the knight is kept because this noon pays it.
    n.army().troops[0].last_paid = 100;
    n.army().troops[1].last_paid = 100;
    // The knight is paid in part from the refund; the soldier was last paid
    // more than 10080 minutes ago.
    n.army().gold = 20;
    // 10081 minutes since the last payment, one more than the limit.
    n.g.clock.minutes = 100.0 + 10081.0;
    rules::ai::ai_noon(n.g, n.a);
    EXPECT_EQ(units_of(n.army().troops), (std::vector<std::uint32_t>{KNIGHT}));
}

TEST(AiNoon, ManaPaidTroopsCountAsPaidAndTheHerosManaStays) {
    Noon n({troop(SPIRIT), troop(SOLDIER)});
    n.army().gold = 0;
    n.g.mana = 33;
    n.g.mana_short = false;
    // Late enough for unpaid troops to desert: with no gold the soldier goes, while the spirit
    // counts as paid and stays.
    n.g.clock.minutes = 20000.0;
    rules::ai::ai_noon(n.g, n.a);
    EXPECT_EQ(n.g.mana, 33);
    EXPECT_FALSE(n.g.mana_short);
    ASSERT_EQ(n.army().troops.size(), 1u);
    EXPECT_EQ(n.army().troops[0].unit, UnitId(SPIRIT));
    EXPECT_EQ(n.army().troops[0].last_paid, 20000u);
}

TEST(AiNoon, OtherArmiesForgetTheirViewOfThePayingArmy) {
    Noon n({troop(SOLDIER)});
    const std::size_t other = add_army(n.g, {troop(SOLDIER)}, 8, 4, {2, 2});
    // The paying army's own set is emptied whole, while another army's set loses just the payer's
    // uid and keeps its 0.
    n.army().mind.clean = {0, 8};
    n.g.world.armies[other].mind.clean = {0, n.army().uid};
    n.g.clock.minutes = 1.0;
    rules::ai::ai_noon(n.g, n.a);
    EXPECT_TRUE(n.army().mind.clean.empty());
    EXPECT_EQ(n.g.world.armies[other].mind.clean, (std::set<std::uint32_t>{0}));
}

TEST(AiFallen, AFallenTroopStaysExactlyAsLongAsItCanBeRaised) {
    struct Case {
        double clock;
        std::size_t left;
    };
    // With a death at minute 50, an age of 10080 minutes still keeps the troop and 10081 drops it.
    // The living soldier stays in both cases.
    for (const Case& c : {Case{10080.0 + 50.0, 2}, Case{10081.0 + 50.0, 1}}) {
        Noon n({troop(SOLDIER), troop(SOLDIER)});
        n.army().troops[1].died_at = 50;
        n.g.clock.minutes = c.clock;
        rules::ai::drop_fallen(n.g, n.a);
        EXPECT_EQ(n.army().troops.size(), c.left) << c.clock;
    }
}

}  // namespace
