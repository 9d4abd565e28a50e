/*
 * These tests check how a battle is judged once it stops: who won and why, what a fighter earns,
 * and which hit points are reported for both sides. Small helpers build a two-kind world and a
 * begun battle. Most tests then overwrite fighters, starting totals or loss counters by hand, so
 * the expected numbers depend on no fight being played. Fighters are indexed in placement order,
 * the player's before the enemy's, and the hand edits rely on that.
 */
#include "rules/battle/support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace battle_test {
namespace {

World end_world() {
    World w;
    // Both kinds have 20 hit points, so the losses in the forced end below are multiples of 20.
    w.kinds = {{.id = 2, .name = "P", .hits = 20, .attack_blow = 2, .initiative = 20},
               {.id = 3, .name = "E", .hits = 20, .attack_blow = 2}};
    return w;
}

Battle started(std::vector<Placed> player, std::vector<Placed> enemy) {
    // The World is a temporary that is gone after this statement, so the battle relies on its
    // content outliving it.
    Battle b = make_battle(end_world().content(), player, enemy);
    b.begin();
    return b;
}

TEST(BattleEnd, OutcomeAndEndReason) {
    struct Case {
        const char* what;
        std::function<void(Battle&)> setup;
        Outcome outcome;
        std::optional<std::uint8_t> reason;
    };
    // The optional reason is 0 or 1 when the player or the enemy surrenders, 2 when a side has
    // fallen and 3 at the round limit; an undecided battle has none.
    const Case cases[] = {
        {"both standing", nullptr, Outcome::Ongoing, std::nullopt},
        {"the enemy has fallen", [](Battle& b) { b.fighters[1].hp = 0; }, Outcome::Victory, 2},
        {"the player has fallen", [](Battle& b) { b.fighters[0].hp = -3; }, Outcome::Defeat, 2},
        {"both fell by one action",
         [](Battle& b) {
             // When neither side stands, the player's fall decides, so a mutual kill is a defeat.
             b.fighters[0].hp = 0;
             b.fighters[1].hp = 0;
         },
         Outcome::Defeat, 2},
        {"a dying fighter still stands",
         [](Battle& b) {
             // Zero hit points alone do not remove a fighter: while the dying flag is set its side
             // still counts as standing.
             b.fighters[1].hp = 0;
             b.fighters[1].dying = true;
         },
         Outcome::Ongoing, std::nullopt},
        {"the round limit with both standing", [](Battle& b) { b.end = 3; }, Outcome::Victory, 3},
        {"the enemy surrendered",
         [](Battle& b) {
             // A surrender leaves its side without hit points too, so a reason already stored in
             // end must win over the 2 that a fallen side would give.
             b.end = 1;
             b.fighters[1].hp = 0;
         },
         Outcome::Victory, 1},
        {"the player surrendered",
         [](Battle& b) {
             b.end = 0;
             b.fighters[0].hp = 0;
         },
         Outcome::Defeat, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Battle b = started({{2, Row::Front, 2}}, {{3, Row::Front, 2}});
        // The first case has an empty std::function, and calling that would throw.
        if (c.setup) c.setup(b);
        EXPECT_EQ(b.outcome(), c.outcome);
        EXPECT_EQ(b.end_reason(), c.reason);
    }
    // With no fighters at all neither side stands, which is judged like a mutual fall.
    Battle empty = make_battle(end_world().content(), {}, {});
    EXPECT_EQ(empty.outcome(), Outcome::Defeat);
    EXPECT_EQ(empty.end_reason(), 2);
    empty.end = 3;
    EXPECT_EQ(empty.end_reason(), 3);
}

TEST(BattleEnd, ForceEnd) {
    for (const Team winner : {Team::Player, Team::Enemy}) {
        // begin is not called here, so force_end has to leave the arranging phase by itself.
        Battle b = make_battle(end_world().content(), {{2, Row::Front, 2}, {2, Row::Front, 3}},
                               {{3, Row::Front, 2}, {3, Row::Front, 3}});
        // The recorder has to exist before the command it is meant to catch.
        Recorder rec;
        b.force_end(winner);
        EXPECT_FALSE(b.arranging);
        const Team loser = other(winner);
        for (const Fighter& f : b.fighters) {
            // Only the losing side is struck down; the winner's fighters keep their hit points.
            EXPECT_EQ(f.hp > 0, f.team != loser);
            if (f.team == loser) {
                EXPECT_EQ(f.lost, 20);
            }
        }
        // Two fighters of 20 hit points each make 40, booked as this turn's losses of the losing
        // side.
        EXPECT_EQ(b.losses_turn[side_of(loser)], 40);
        EXPECT_EQ(b.log.back(), winner == Team::Player ? "The enemy falls to a cheat"
                                                       : "Your army falls to a cheat");
        EXPECT_EQ(b.outcome(), winner == Team::Player ? Outcome::Victory : Outcome::Defeat);
        // The recorded flag is true when the enemy wins, so a replay can tell the two forced ends
        // apart.
        EXPECT_EQ(rec.acts(), (std::vector<BattleAct>{act::ForceEnd{winner == Team::Enemy}}));
    }
}

// A decided battle whose pool is set by hand: the enemy's starting strength
// gives the base, the rest is zero.
Battle decided(std::int64_t pool, std::int64_t count, std::vector<Placed> player) {
    Battle b = started(player, {{3, Row::Front, 0}});
    // The enemy is placed last, so back() is its only fighter, and its fall decides the battle for
    // the player.
    b.fighters.back().hp = 0;
    // The base is the enemy's starting strength divided by 20, so a pool of 40 needs a strength of
    // 800.
    b.side_start[1].strength = pool * 20;
    b.side_start[0].count = count;
    b.forecast = {};
    b.losses_peak = {};
    // Clearing the losses keeps the share of hit points at 1, so without a forecast the pool is
    // exactly the base.
    for (Fighter& f : b.fighters) f.lost = 0;
    return b;
}

// With a forecast the wanted values fit base + peak + forecast * share, where the share is
// forecast / lost held between 0.8 and 3: 20 + 2 + 10 * 2 = 42. Without one the peak is ignored
// and the base is scaled by the hit points kept: 20 * 0.75 = 15.
TEST(Experience, Pool) {
    struct Case {
        const char* what;
        std::int64_t forecast;
        std::int64_t peak;
        std::int32_t lost;
        std::int64_t start_hp;
        std::int64_t want;
    };
    // The base is 20 in every case.
    const Case cases[] = {
        {"nothing lost", 5, 2, 0, 100, 37},
        {"losses against a forecast", 10, 2, 5, 100, 42},
        {"the forecast share at least 0.8", 10, 2, 100, 100, 30},
        {"the forecast share at most 3", 10, 2, 1, 100, 52},
        {"no forecast: the share of hit points kept", 0, 2, 25, 100, 15},
        {"no forecast, more lost than there was", 0, 0, 150, 100, 0},
        {"no forecast, no hit points at the start", 0, 7, 5, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Battle b = decided(20, 1, {{2, Row::Front, 2}});
        b.forecast[0] = c.forecast;
        b.losses_peak[0] = c.peak;
        b.fighters[0].lost = c.lost;
        b.side_start[0].hp = c.start_hp;
        EXPECT_EQ(b.pool(Team::Player), c.want);
    }
    // Halves go to the even neighbour: 21 * 0.5 and 23 * 0.5.
    for (const auto& [base, want] : {std::pair{21, 10}, std::pair{23, 12}}) {
        Battle b = decided(base, 1, {{2, Row::Front, 2}});
        b.fighters[0].lost = 50;
        b.side_start[0].hp = 100;
        EXPECT_EQ(b.pool(Team::Player), want);
    }
}

// A fighter that never acts gets 3/4, 1/2 or 1/4 of its part by row, and acting moves it evenly
// towards the whole: half the chances in the back give 20 + 20 / 2 = 30. Chances are the actions
// used plus those left; with none, even the front gets a quarter.
TEST(Experience, Awards) {
    struct Case {
        const char* what;
        std::int64_t pool;
        std::int64_t count;
        Row row;
        std::int32_t acts;
        std::int32_t used;
        std::int32_t left;
        std::int32_t want;
    };
    const Case cases[] = {
        {"acted at every chance, front", 40, 1, Row::Front, 2, 2, 0, 40},
        {"acted at every chance, reserve", 40, 1, Row::Reserve, 2, 2, 0, 40},
        {"never acted, front", 40, 1, Row::Front, 0, 2, 0, 30},
        {"never acted, back", 40, 1, Row::Back, 0, 1, 1, 20},
        {"never acted, reserve", 40, 1, Row::Reserve, 0, 3, 0, 10},
        {"no chances at all", 40, 1, Row::Front, 0, 0, 0, 10},
        {"half the chances, back", 40, 1, Row::Back, 1, 2, 0, 30},
        {"the side's count divides", 40, 4, Row::Reserve, 0, 1, 0, 2},  // 2.5 -> 2
        {"a tiny award becomes 1", 49, 25, Row::Reserve, 0, 1, 0, 1},   // 0.49
        {"halves to even: 2.5", 10, 1, Row::Reserve, 0, 1, 0, 2},
        {"halves to even: 3.5", 14, 1, Row::Reserve, 0, 1, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Battle b = decided(c.pool, c.count, {{2, c.row, 2}});
        Fighter& f = b.fighters[0];
        // begin can move a lone back-row fighter to the front, so the row under test is set again
        // afterwards.
        f.row = static_cast<std::uint8_t>(c.row);
        f.acts = c.acts;
        f.actions_used = c.used;
        f.actions_left = c.left;
        EXPECT_EQ(b.xp_awards(Team::Player), (Awards{{0, c.want}}));
    }
}

TEST(Experience, AwardsOnlyWhenDecided) {
    Battle arranging =
        make_battle(end_world().content(), {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    // The enemy has fallen, yet nothing is awarded while the armies are still being arranged.
    arranging.fighters[1].hp = 0;
    EXPECT_TRUE(arranging.xp_awards(Team::Player).empty());
    Battle open = started({{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    EXPECT_TRUE(open.xp_awards(Team::Player).empty());
    EXPECT_TRUE(open.player_xp().empty());

    // Only the asked side's fighters with hit points; the dying earn nothing.
    Battle b = decided(40, 1, {{2, Row::Front, 1}, {2, Row::Front, 2}, {2, Row::Front, 3}});
    b.fighters[1].hp = 0;
    b.fighters[1].dying = true;
    b.fighters[2].hp = 0;
    const Awards got = b.xp_awards(Team::Player);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, 0u);
    // The enemy's only fighter has fallen, so the list is empty.
    EXPECT_TRUE(b.xp_awards(Team::Enemy).empty());
}

TEST(Experience, PlayerExperience) {
    struct Case {
        std::int64_t pool;
        std::int32_t foe_percent;
        std::int32_t modifier;
        std::int32_t want;
    };
    // A reserve fighter that never acted earns the pool's quarter.
    const Case cases[] = {
        {40, 100, 50, 6},  // 100 * 120 * 50 * 10 / 1,000,000
        {40, 50, 50, 3},   // 3
        {40, 25, 50, 2},   // 1.5 -> 2
        {40, 100, 0, 0},   {std::int64_t{1} << 40, 100, 50, 5256},
        {40, -100, 50, 6},  // its absolute value
    };
    for (const Case& c : cases) {
        World w = end_world();
        // A modifier of 0 still yields an entry worth 0: the minimum of 1 in xp_awards does not
        // carry over to the player's experience.
        w.globals.hero_expirience_modificator = c.modifier;
        Battle b = make_battle(w.content(), {{2, Row::Reserve, 2}}, {{3, Row::Front, 0}});
        b.begin();
        b.fighters[1].hp = 0;
        b.side_start[1].strength = c.pool * 20;
        b.side_start[0].count = 1;
        b.forecast = {};
        b.losses_peak = {};
        b.fighters[0].lost = 0;
        b.fighters[0].acts = 0;
        b.foe_percent = c.foe_percent;
        EXPECT_EQ(b.player_xp(), (Awards{{0, c.want}})) << c.pool << " " << c.foe_percent;
    }
    Battle lost = started({{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    // A lost battle gives the player no entries, not entries of zero.
    lost.fighters[0].hp = 0;
    EXPECT_TRUE(lost.player_xp().empty());
}

TEST(BattleEnd, SideRecords) {
    World w = end_world();
    // Eight columns let 14 fighters fit in two rows: places 0 to 7 in front, 8 to 13 behind.
    w.cols = 8;
    std::vector<Placed> many;
    for (std::uint8_t i = 0; i < 14; ++i)
        many.push_back({2, static_cast<Row>(i / 8), static_cast<std::uint8_t>(i % 8)});
    Battle b = make_battle(w.content(), many, {{3, Row::Front, 0}});
    b.fighters[0].hp = 5;
    // The count of 3 marks how many old values belong to the record; those are replaced, and the
    // ones from index 3 on must survive.
    b.records[1].values = {9, 9, 9, 41, 42, 43, 44, 45, 46, 47, 48, 49};
    b.records[1].count = 3;
    const auto r = b.side_records();
    // A record holds 12 values, so the last two of the 14 fighters are left out.
    EXPECT_EQ(r[0], (std::array<std::int32_t, 12>{5, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}));
    // One living enemy fills the first place, the two other counted places become 0, and the tail
    // is untouched.
    EXPECT_EQ(r[1], (std::array<std::int32_t, 12>{20, 0, 0, 41, 42, 43, 44, 45, 46, 47, 48, 49}));
}

}  // namespace
}  // namespace battle_test
