/*
 * Pins down which fighters an act can reach and what a blow or a death costs the one who dealt it.
 * Each test builds a tiny battle from the two kinds of reach_world() and asks Battle directly,
 * without playing turns. make_battle() puts the player's units first in fighters and the enemies
 * after them, so the fixed indexes below depend on the order of the two lists. Where a test edits
 * a fighter by hand, it does so after the battle is made, and for first strikes after begin().
 */
#include "rules/battle/support.h"

#include <gtest/gtest.h>

namespace battle_test {
namespace {

// The numbers come back in the first strike tests: D hits for 3, and both kinds start with 20 hit
// points.
World reach_world() {
    World w;
    w.kinds = {{.id = 2, .name = "A", .hits = 20, .attack_blow = 5, .initiative = 30},
               {.id = 3, .name = "D", .hits = 20, .attack_blow = 3}};
    return w;
}

TEST(Reach, LongStrikeTargets) {
    // Enemies in the front row at every column 0 to 5 (fighters 1 to 6).
    std::vector<Placed> line;
    for (std::uint8_t c = 0; c < 6; ++c) line.push_back({3, Row::Front, c});
    const Battle b = make_battle(reach_world().content(), {{2, Row::Front, 0}}, line);
    using P = std::pair<std::optional<std::size_t>, std::optional<std::size_t>>;
    // The pair holds the nearest target to the right, then to the left, skipping direct
    // neighbours. The lone player is fighter 0, so the enemy in column c is fighter c + 1: from
    // column 2 the targets stand in columns 4 and 0, fighters 5 and 1.
    const std::pair<std::uint8_t, P> cases[] = {
        {0, {3, std::nullopt}}, {1, {4, std::nullopt}}, {2, {5, 1}}, {3, {6, 2}},
        {4, {std::nullopt, 3}}, {5, {std::nullopt, 4}},
    };
    for (const auto& [col, want] : cases) {
        EXPECT_EQ(b.long_strike_targets(Team::Enemy, col), want) << int(col);
    }
    // The nearest standing fighter each way.
    Battle gaps = b;
    gaps.fighters[4].hp = 0;  // column 3
    gaps.fighters[5].hp = 0;  // column 4
    // From column 1 the look to the right starts at column 3. With 3 and 4 down it goes on to
    // column 5, fighter 6.
    EXPECT_EQ(gaps.long_strike_targets(Team::Enemy, 1), (P{6, std::nullopt}));
}

TEST(Reach, FrontNear) {
    Battle b = make_battle(reach_world().content(), {{2, Row::Front, 0}},
                           {{3, Row::Front, 3}, {3, Row::Back, 1}});
    struct Case {
        std::uint8_t c;
        bool empty;
    };
    // The enemy at front column 3 fills columns 2 to 4. The one at column 1 stands in the back row
    // and leaves its column empty.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false},
                         Case{4, false}, Case{5, true}}) {
        EXPECT_EQ(b.front_near_empty(Team::Enemy, c.c), c.empty) << int(c.c);
    }
    EXPECT_TRUE(b.front_near_at(Team::Enemy, 2, 3));
    EXPECT_FALSE(b.front_near_at(Team::Enemy, 1, 3)) << "two columns apart";
    EXPECT_FALSE(b.front_near_at(Team::Enemy, 1, 1)) << "the back row does not count";
    // A dying fighter at zero hit points still stands in the way.
    b.fighters[1].hp = 0;
    b.fighters[1].dying = true;
    EXPECT_FALSE(b.front_near_empty(Team::Enemy, 3));
    b.fighters[1].dying = false;
    EXPECT_TRUE(b.front_near_empty(Team::Enemy, 3));
}

TEST(Reach, NoFirstStrikeWithTheVariant) {
    World w = reach_world();
    w.globals.drain_rule_a = true;
    Battle b = make_battle(w.content(), {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    b.begin();
    b.fighters[1].base.abilities.push_back(Bonus(Bonus::PreventiveStrike));
    std::optional<std::int32_t> total;
    EXPECT_TRUE(b.preventive_strike(0, 1, ActKind::Strike, total));
    EXPECT_EQ(total, std::nullopt);
    EXPECT_EQ(b.fighters[0].hp, 20);
}

TEST(Reach, FirstStrikeAddsToTheTotal) {
    Battle b = make_battle(reach_world().content(), {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    b.begin();
    b.fighters[1].base.abilities.push_back(Bonus(Bonus::PreventiveStrike));
    std::optional<std::int32_t> total = 4;
    // D's blow of 3 takes the attacker from 20 to 17 and raises the running total from 4 to 7. The
    // call also returns true in the test above, where nothing is struck, so the result alone does
    // not tell whether a blow fell.
    EXPECT_TRUE(b.preventive_strike(0, 1, ActKind::LongStrike, total));
    EXPECT_EQ(total, 7);
    EXPECT_EQ(b.fighters[0].hp, 17);
    EXPECT_EQ(b.fighters[0].lost, 0) << "a first strike is not counted as a loss";
}

TEST(Reach, DeathCurses) {
    struct Case {
        Bonus::Kind ability;
        std::int32_t manevres;    // of the dead
        std::int32_t protection;  // the killer's ProtectDeath
        bool god;
        Team killer;
        bool takes;
    };
    // The Ghost rows fit a limit of 30 protection per manevre of the dead: 29 is taken and 30 is
    // not at one manevre, and 59 is still taken at two. DeathCurse goes through even at 90. The
    // god flag spares a killer of the player's team but not an enemy.
    const Case cases[] = {
        {Bonus::DeathCurse, 1, 90, false, Team::Enemy, true},
        {Bonus::Ghost, 1, 29, false, Team::Enemy, true},
        {Bonus::Ghost, 1, 30, false, Team::Enemy, false},
        {Bonus::Ghost, 2, 59, false, Team::Enemy, true},
        {Bonus::Poison, 1, 0, false, Team::Enemy, false},
        {Bonus::DeathCurse, 1, 0, true, Team::Player, false},
        {Bonus::DeathCurse, 1, 0, true, Team::Enemy, true},
    };
    for (const Case& c : cases) {
        Battle b = make_battle(reach_world().content(), {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
        const std::size_t killer = c.killer == Team::Player ? 0 : 1;
        const std::size_t dead = 1 - killer;
        b.god = c.god;
        b.fighters[dead].base.abilities.push_back(Bonus(c.ability));
        b.fighters[dead].base[Stat::Manevres] = c.manevres;
        b.fighters[killer].stats[Stat::ProtectDeath] = c.protection;
        EXPECT_EQ(b.curse_takes(dead, killer), c.takes)
            << int(c.ability) << " " << c.manevres << " " << c.protection << " " << c.god;
    }
}

}  // namespace
}  // namespace battle_test
