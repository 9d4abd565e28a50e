/*
 * Checks the daily settlement at noon: income is collected, wages are paid, and those who stay
 * unpaid too long desert. Each test builds a game, adds members behind the one already at squad
 * index 0, sets gold or mana, calls pay_noon once and then reads both the returned summary and the
 * changed game. The clock stands at 20000 minutes, which the checks on the last payment are
 * reckoned from. The healing of the ranger's squad is tested on the same kind of game.
 */
#include "rules/economy/noon.h"

#include "rules/game/game.h"
#include "rules/game/timeflow_fixture.h"

#include <gtest/gtest.h>

namespace rules::economy {
namespace {

using namespace game::timeflow_test;
using content::WageKind;

constexpr content::UnitId FIVE{8};   // a mercenary of 5 a day
constexpr content::UnitId THREE{9};  // a mercenary of 3 a day

game::Game pay_game(content::ExperimentalRules rules = {}) {
    auto base = content_with(rules);
    std::vector<ka::data::UnitDef> units = base->units();
    // The second argument is the hit points and the third is twice a mercenary's daily wage: 10
    // gives 5 a day and 6 gives 3.
    units.push_back(kind(8, 10, 10));
    units.push_back(kind(9, 10, 6));
    // The content is built anew from the longer unit list, so the rules have to be applied again
    // here.
    auto c = std::make_shared<const content::Content>(
        rules_test::content_of(units).with_experimental(rules));
    return game_in(grass(map::Grid::Square, 8, 6, 20000), {1, 1}, c);
}

TEST(PayNoon, TheCheapestGoUnpaidUntilTheGoldReaches) {
    game::Game g = pay_game();
    g.squad.push_back(member(g, FIVE, WageKind::Mercenary, 1));
    g.squad.push_back(member(g, THREE, WageKind::Mercenary, 2));
    g.gold = 7;  // one short of 8
    const NoonPay pay = pay_noon(g);
    // Leaving the 3 unpaid brings the bill down to 5, which 7 gold covers. The 2 left over are not
    // kept: on a noon when the gold falls short it ends at 0.
    EXPECT_EQ(g.gold, 0);
    EXPECT_FALSE(g.squad[1].unpaid);
    EXPECT_TRUE(g.squad[2].unpaid);
    EXPECT_EQ(pay.unpaid, 1u);

    // A fallen recruit draws nothing but is a candidate like any other.
    game::Game f = pay_game();
    f.squad.push_back(member(f, FIVE, WageKind::Mercenary, 1));
    f.squad.push_back(member(f, THREE, WageKind::Mercenary, 2));
    f.squad[2].hp = 0;
    // The living member alone costs 5, one more than there is. Leaving the fallen one unpaid still
    // settles it, so the living one counts as paid.
    f.gold = 4;
    pay_noon(f);
    EXPECT_TRUE(f.squad[2].unpaid);
    EXPECT_FALSE(f.squad[1].unpaid);
    EXPECT_EQ(f.gold, 0);

    // Nobody left to leave unpaid: gold still ends at 0.
    game::Game n = pay_game();
    // A debt is wiped out as well: -20 becomes 0, and the member at index 0 is not counted as
    // unpaid.
    n.gold = -20;
    EXPECT_EQ(pay_noon(n).unpaid, 0u);
    EXPECT_EQ(n.gold, 0);
}

TEST(PayNoon, DesertionAfterTooLongUnpaid) {
    // MaxTimeNotUpkeep is 10080 minutes; the clock stands at 20000.
    const std::pair<std::uint64_t, bool> cases[] = {{20000 - 10080, false}, {20000 - 10081, true}};
    for (const auto& [last_paid, deserts] : cases) {
        game::Game g = pay_game();
        g.squad.push_back(member(g, FIVE, WageKind::Mercenary, 1));
        g.squad[1].last_paid = last_paid;
        // No gold, so the member goes unpaid this noon too; being paid would restart its clock and
        // prevent the desertion.
        g.gold = 0;
        const NoonPay pay = pay_noon(g);
        EXPECT_EQ(g.squad.size(), deserts ? 1u : 2u) << last_paid;
        // The summary names deserters by unit number, here 8, not by their place in the squad.
        EXPECT_EQ(pay.deserted,
                  deserts ? std::vector<std::uint32_t>{8} : std::vector<std::uint32_t>{});
    }
    // On a noon with enough gold nobody deserts and every clock restarts.
    game::Game g = pay_game();
    g.squad.push_back(member(g, FIVE, WageKind::Mercenary, 1));
    // Overdue by far, yet payment saves the member: its clock is set to the present 20000.
    g.squad[1].last_paid = 0;
    g.gold = 10;
    EXPECT_TRUE(pay_noon(g).deserted.empty());
    EXPECT_EQ(g.squad[1].last_paid, 20000u);
}

TEST(PayNoon, ManaRunsShortWithoutManaWages) {
    game::Game g = pay_game();
    g.squad.push_back(member(g, SPIRIT, WageKind::Mercenary, 1));
    // Without mana the spirit goes unpaid in spite of 100 gold. Hired as a mercenary it has no
    // wage due in mana, so mana_short stays false.
    g.mana = 0;
    g.gold = 100;
    pay_noon(g);
    EXPECT_TRUE(g.squad[1].unpaid);
    EXPECT_FALSE(g.mana_short);
    // A recruited spirit is paid in mana.
    game::Game r = pay_game();
    r.squad.push_back(member(r, SPIRIT, WageKind::Recruit, 1));
    r.mana = 50;
    const NoonPay pay = pay_noon(r);
    EXPECT_EQ(pay.mana_wages, r.content->wage_for(SPIRIT, WageKind::Recruit));
    EXPECT_EQ(r.mana, 50 - pay.mana_wages);
}

TEST(PayNoon, IncomeOfCastlesAndLinkedVillages) {
    game::Game g = pay_game();
    world::Location castle;
    castle.kind = world::LocationKind::Castle;
    castle.owner = world::PlayerOwner{};
    castle.gold_income = 30;
    castle.tribute_gold = 50;
    world::Location village;
    village.kind = world::LocationKind::Village;
    // An index into the list of locations set below, where 0 is the player's castle and 3 the
    // neutral one. The order of that list therefore matters.
    village.linked = 0;
    village.tribute_gold = 20;
    world::Location foreign = village;
    foreign.linked = 3;
    world::Location theirs;
    theirs.kind = world::LocationKind::Castle;
    theirs.owner = world::NeutralOwner{};
    g.world.locations = {castle, village, foreign, theirs};
    g.gold = 0;
    pay_noon(g);
    // The castle's tribute is raised by a fifth, 50 to 60, and the linked village adds its plain
    // 20, which makes 80.
    EXPECT_EQ(g.gold, 50 * 120 / 100 + 20);
    // The stored amount is the plain 30 and 20, without the added fifth; daily_income below does
    // include it, giving 36.
    EXPECT_EQ(g.stored_income, 30 + 20);
    EXPECT_EQ(g.world.locations[2].tribute_gold, 20);  // its place is not the player's
    EXPECT_EQ(daily_income(g), 30 * 120 / 100);
}

TEST(PayNoon, TheQuartermasterCut) {
    struct Case {
        bool flat;
        std::int32_t income;
        std::int32_t paid;
    };
    // A mercenary of 100 a day.
    const Case cases[] = {{false, 10, 69}, {false, 0, 30}, {true, 0, 69}};
    for (const auto& c : cases) {
        content::ExperimentalRules rules;
        rules.rear_service_flat = c.flat;
        game::Game g = pay_game(rules);
        g.squad.push_back(member(g, MERCENARY, WageKind::Mercenary, 1));
        g.squad.push_back(member(g, QUARTERMASTER, WageKind::Event, 2));
        world::Location fort;
        fort.kind = world::LocationKind::Fort;
        fort.owner = world::PlayerOwner{};
        fort.gold_income = c.income;
        g.world.locations = {fort};
        g.gold = 1000;
        pay_noon(g);
        EXPECT_EQ(g.gold, 1000 - c.paid) << c.flat << " " << c.income;
    }
}

TEST(RangerHeal, OnlyForTheRangerAndCapped) {
    game::Game g = pay_game();
    g.squad.push_back(member(g, FIVE, WageKind::Mercenary, 1));  // 10 hit points
    g.squad[0].hp = 7;
    g.squad[1].hp = 9;
    ranger_heal(g, 15);
    EXPECT_EQ(g.squad[0].hp, 7);
    g.archetype = 3;
    ranger_heal(g, 15);
    // 15% of 50 is 7.5, cut to 7, and 7 + 7 = 14. For the other member 15% of 10 is cut to 1,
    // which just reaches its full 10.
    EXPECT_EQ(g.squad[0].hp, 14);  // 15% of 50
    EXPECT_EQ(g.squad[1].hp, 10);  // +1, capped
    EXPECT_EQ(wage(g, 1), 5);
    // An index beyond the squad costs nothing instead of failing.
    EXPECT_EQ(wage(g, 9), 0);
}

}  // namespace
}  // namespace rules::economy
