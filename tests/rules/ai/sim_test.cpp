// Totals, simulated battles and their cache, and the small scoring rules.
#include "rules/ai/sim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai_world.h"
#include "rules/ai/wear.h"
#include "rules/battle/battle.h"
#include "rules/records/sim_cell.h"

namespace {

using namespace ai_test;
using rules::ai::Side;
using rules::ai::SimCache;
using rules::ai::SimKey;
using rules::ai::SimOutcome;
using rules::ai::SlotRecords;
using rules::units::Unit;

// Pins down the arithmetic and the battle cache on which the world AI's scoring rests. Tables
// cover rounding, troop totals, army scores, attack kinds and the choice of places to assault. The
// cache tests then build two sides, ask SimCache for the outcome and check three things together:
// the outcome, the records left for both sides, and whether a fight or a replay produced them.
// That last point comes from a counter hook which the fixture installs and removes around each
// test. The cell test at the end covers lending the cache out and copying it.
TEST(AiFpuRound, TiesToEvenAndNonFiniteToZero) {
    struct Case {
        double v;
        std::int64_t want;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The cut-off for large
    // values lies below the 64-bit limit of about 9.22e18: 9.1e18 is kept, while 9.2e18 would
    // still fit but gives 0.
    for (const Case c : {Case{2.5, 2},
                         {3.5, 4},
                         {-2.5, -2},
                         {-1.5, -2},
                         {0.49, 0},
                         {inf, 0},
                         {-inf, 0},
                         {std::nan(""), 0},
                         {9.2e18, 0},
                         {-9.3e18, 0},
                         {9.1e18, 9'100'000'000'000'000'000}}) {
        EXPECT_EQ(rules::ai::fpu_round(c.v), c.want) << c.v;
    }
}

TEST(AiTotals, SumsMoneyAndStrengthByTroopState) {
    const auto c = ai_content();
    EXPECT_EQ(rules::ai::totals(*c, {}, 0), rules::ai::Totals{});

    // A soldier (cost 40) at 6 of 10 hit points.
    Troop wounded = troop(SOLDIER, 1, 4);
    Troop fallen = troop(SOLDIER);
    fallen.died_at = 100;
    Troop merc = troop(SOLDIER);
    merc.kind = rules::content::WageKind::Mercenary;
    Troop spirit = troop(SPIRIT);  // recruit paid in mana: no gold wage

    const auto one = rules::ai::totals(*c, {fallen}, 0);
    EXPECT_EQ(one.revive_cost, 120);  // 300 / 100 x 40
    EXPECT_EQ(one.strength, rules::ai::tactical_now(*c, fallen, 0));
    // A fallen troop counts for its revival and its strength alone; it draws no pay and adds no
    // hit points.
    EXPECT_EQ(one.wages + one.upkeep + one.heal_cost + one.max_hp + one.missing_hp, 0);

    const auto all = rules::ai::totals(*c, {wounded, fallen, merc, spirit}, 0);
    EXPECT_EQ(all.wages, 5 + 20);         // recruit bracket 40 / 8, mercenary 40 / 2
    EXPECT_EQ(all.upkeep, 20 + 20 + 20);  // cost / CostRecrutDiv for the living
    EXPECT_EQ(all.heal_cost, 12);         // 6 x 40 / 10 / (100 / 50)
    // Three living troops of 10 hit points each; the fallen one is left out.
    EXPECT_EQ(all.max_hp, 30);
    EXPECT_EQ(all.missing_hp, 4);
    EXPECT_EQ(all.revive_cost, 120);
    // Summed troop by troop over all four, because the strength total includes the fallen one as
    // well.
    std::int32_t strength = 0;
    for (const Troop& t : {wounded, fallen, merc, spirit}) {
        strength += rules::ai::tactical_now(*c, t, 0);
    }
    EXPECT_EQ(all.strength, strength);
}

TEST(AiTotals, HalfPricesRoundToEven) {
    ka::data::GlobalOptions g;
    g.cost_recrut_div = 8;  // 40 / 8 = 5; 30 / 8 = 3.75
    const auto c = ai_content(g);
    EXPECT_EQ(rules::ai::totals(*c, {troop(SOLDIER), troop(PIKE)}, 0).upkeep, 5 + 4);
    g.cost_recrut_div = 0;  // a division by 0 gives 0, not a crash
    // The content is built again here, since c was made from the options before the divisor
    // changed.
    EXPECT_EQ(rules::ai::totals(*ai_content(g), {troop(SOLDIER)}, 0).upkeep, 0);
}

TEST(AiArmyScore, Table) {
    struct Case {
        const char* name;
        // Reads as the strength of side a before and after, the strength of side b before and
        // after, the turns taken, and whether side a lost.
        SimOutcome sim;
        std::int32_t aggression;
        std::int8_t attitude;
        std::int32_t bonus;
        std::int32_t want;
    };
    const Case cases[] = {
        {"nobody lost strength", {100, 100, 50, 60, 3, false}, 0, 0, 0, 0},
        {"out of turns", {100, 80, 100, 0, 25, false}, 0, 0, 0, 0},
        {"the attack pays", {100, 80, 100, 0, 3, false}, 0, 0, 0, 25},
        {"friendly attitude divides", {100, 80, 100, 0, 3, false}, 0, 2, 0, 8},
        {"attitude -4, s positive", {100, 80, 100, 0, 3, false}, 0, -4, 7, 0},
        {"attitude -2 adds the bonus", {100, 80, 100, 0, 3, false}, 0, -2, 7, 64},
        {"s above the floor", {10, 5, 1000, 900, 3, false}, 0, 0, 0, -45},
        {"s floored at -50, attitude -1", {10, 5, 2000, 1900, 3, false}, 0, -1, 0, -50},
        {"s = -50 at attitude -3", {10, 5, 2000, 1900, 3, false}, 0, -3, 0, -83},
        {"timid, not lost: pays", {100, 58, 100, 40, 3, false}, -10, 0, 0, 53},
        {"timid and lost: does not", {100, 58, 100, 40, 3, true}, -10, 0, 0, -9},
        {"zero defender strength", {100, 90, 0, 0, 3, false}, 0, 0, 0, 1},
        {"zero attacker strength", {0, 0, 100, 50, 3, false}, 0, 0, 0, -5},
    };
    for (const Case& c : cases) {
        // The last argument is the turn limit: the row that lasts 25 turns scores 0, while the
        // same kind of win in 3 turns scores 25. The two timid rows share every number and differ
        // only in the lost flag, which turns 53 into -9.
        EXPECT_EQ(rules::ai::army_score(c.sim, c.aggression, c.attitude, c.bonus, 4, 1, 1, 25),
                  c.want)
            << c.name;
    }
}

TEST(AiAttackKind, Table) {
    struct Case {
        std::int32_t blow, shot, magic;
        std::uint8_t want;
    };
    // The rows sit on the boundaries. Against a blow of 10, magic 6 gives 17 but magic 5, exactly
    // half, gives 4. A shot of 12 gives 7, while a shot equal to the blow gives 0, the same as a
    // unit with no attack.
    for (const Case k : {Case{10, 0, 6, 17},
                         {10, 12, 0, 7},
                         {0, 0, 0, 0},
                         {10, 3, 2, 4},
                         {10, 0, 5, 4},
                         {10, 10, 0, 0}}) {
        auto u = kind(1, 10, k.blow, 0);
        u.attack_shot = k.shot;
        u.magic_power = k.magic;
        const Content c = rules_test::content_of({u});
        EXPECT_EQ(rules::ai::attack_kind(c, UnitId(1)), k.want)
            << k.blow << "/" << k.shot << "/" << k.magic;
    }
}

TEST(AiAssaults, Table) {
    struct Case {
        const char* name;
        LocationKind kind;
        std::int8_t army_byte;  // the army's attitude to the location's faction 3
        std::int8_t place_attitude;
        rules::ai::Style style;
        bool owned;
        bool want;
    };
    using rules::ai::Style;
    // A castle is assaulted as soon as either party stands at -1. A town needs -3 from the army:
    // at -2 it is left alone even though the place itself is at -5.
    const Case cases[] = {
        {"castle of a disliked faction", LocationKind::Castle, -1, 0, Style::Rogue, false, true},
        {"nobody hostile", LocationKind::Castle, 0, 0, Style::Rogue, false, false},
        {"the place hostile", LocationKind::Castle, 0, -1, Style::Rogue, false, true},
        {"town at -2", LocationKind::Town, -2, -5, Style::Rogue, false, false},
        {"town at -3", LocationKind::Town, -3, 0, Style::Rogue, false, true},
        {"peasants never", LocationKind::Castle, -5, -5, Style::Peasant, false, false},
        {"own place", LocationKind::Castle, -5, -5, Style::Feudal, true, false},
    };
    for (const Case& c : cases) {
        Army a;
        a.id = 3;
        a.faction = 1;
        a.ai.style = c.style;
        a.ai.relations[2] = static_cast<std::uint8_t>(c.army_byte);
        Location l = place(c.kind, {2, 2});
        l.faction = 3;
        l.attitude = c.place_attitude;
        // Ownership goes by the army's id, which is 3 here. The location's faction is also 3, but
        // the army's own faction is 1.
        if (c.owned) l.owner = rules::world::ArmyOwner{3};
        EXPECT_EQ(rules::ai::assaults(a, l), c.want) << c.name;
    }
}

TEST(AiFillRecords, CopiesAtMostTwelveFromSlotZero) {
    SlotRecords r{};
    r[1].fill(9);
    rules::ai::fill_records(r, 1, {1, 2, 3});
    // A short list overwrites its own slots and leaves the rest, so the 9s from slot 3 on remain.
    // A list of 14 is cut to 12, and side 2 panics because there are rows for two sides only.
    EXPECT_EQ(r[1], (std::array<std::int32_t, 12>{1, 2, 3, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
    rules::ai::fill_records(r, 0, std::vector<std::int32_t>(14, 4));
    EXPECT_EQ(r[0], (std::array<std::int32_t, 12>{4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}));
    EXPECT_TRUE(rules_test::panic_of([&] { rules::ai::fill_records(r, 2, {1}); }));
}

// A side of `n` units of a kind, placed in the front and back rows.
Side side_of(const Content& c, std::uint32_t unit, std::size_t n) {
    Side s;
    for (std::size_t i = 0; i < n; ++i) {
        // Columns wrap at 6 and everything past the front row goes to the back. With n = 14, units
        // 12 and 13 therefore get back columns 0 and 1, the same as units 6 and 7.
        s.units.push_back(Unit::make(c, UnitId(unit), i < 6 ? Row::Front : Row::Back,
                                     static_cast<std::uint8_t>(i % 6)));
        s.troops.push_back(i);
    }
    return s;
}

// Globals, because the hook is given as a plain function pointer and cannot carry state of its
// own.
std::size_t HITS = 0;
std::size_t FIGHTS = 0;
void count(bool hit) {
    ++(hit ? HITS : FIGHTS);
}

class AiSimCache : public ::testing::Test {
  protected:
    void SetUp() override {
        HITS = FIGHTS = 0;
        rules::ai::set_fight_counter(&count);
    }
    // Takes the hook away again, so battles of tests outside this fixture are not counted.
    void TearDown() override { rules::ai::set_fight_counter(nullptr); }
    std::shared_ptr<const Content> c = ai_content();
};

TEST_F(AiSimCache, FightsBothSidesToAnEnd) {
    const Side strong = side_of(*c, BRUTE, 3);
    const Side weak = side_of(*c, SOLDIER, 2);
    const auto b = rules::ai::fight(c, strong, weak, false, {});
    EXPECT_EQ(b.outcome(), rules::battle::Outcome::Victory);
    EXPECT_FALSE(b.log_on);
    EXPECT_FALSE(b.forecast_on);
    EXPECT_FALSE(b.side_blocks_on);
    EXPECT_FALSE(b.screen_living_on);
    EXPECT_EQ(b.ai_level, 0);
    EXPECT_TRUE(rules::ai::fight(c, strong, weak, true, {}).forecast_on);

    Side walled = weak;
    // Set on the second side only. The values must turn up at index 1 of the battle, with index 0
    // left at its defaults.
    walled.defence = 20;
    walled.strength = 7;
    walled.flag = true;
    const auto w = rules::ai::fight(c, strong, walled, false, {});
    EXPECT_EQ(w.defence[1], 20);
    EXPECT_EQ(w.defence[0], 0);
    EXPECT_EQ(w.strength_defence[1], std::optional<std::int32_t>(7));
    EXPECT_TRUE(w.level_stats[1]);
    EXPECT_FALSE(w.level_stats[0]);
}

TEST_F(AiSimCache, ASecondIdenticalRequestHitsWithTheSameRecords) {
    SimCache cache;
    const Side a = side_of(*c, BRUTE, 2);
    const Side b = side_of(*c, SOLDIER, 3);
    const SimOutcome first = cache.get(c, a, b);
    const SlotRecords after = cache.records;
    EXPECT_EQ(FIGHTS, 1u);
    EXPECT_GT(first.a_before, 0);
    EXPECT_GT(first.b_before, first.b_after);
    EXPECT_FALSE(first.lost);

    // Spoils the records between the two requests. They can match the saved copy again only if the
    // hit writes them back.
    cache.records[0].fill(-3);
    EXPECT_EQ(cache.get(c, a, b), first);
    EXPECT_EQ(HITS, 1u);
    EXPECT_EQ(FIGHTS, 1u);
    EXPECT_EQ(cache.records, after);
    ASSERT_EQ(cache.map.size(), 1u);
    EXPECT_EQ(cache.map.begin()->second.size(), 1u);
    EXPECT_TRUE(cache.map.begin()->second.front().probes.empty());

    // The key keeps the order of the sides, so swapping them is a new battle, and lost now speaks
    // for the soldiers.
    const SimOutcome reversed = cache.get(c, b, a);
    EXPECT_TRUE(reversed.lost);
    EXPECT_EQ(FIGHTS, 2u);
}

TEST_F(AiSimCache, LongSidesKeyAllUnitsButRecordTwelve) {
    SimCache cache;
    Side a = side_of(*c, SOLDIER, 14);
    // Units 12 and 13 lie beyond the twelve recorded slots, yet their hit points and items must
    // still tell two keys apart.
    a.units[12].hp = 3;
    const Side b = side_of(*c, BRUTE, 1);
    const SimKey before = SimKey::of(a, b);
    cache.get(c, a, b);
    a.units[13].hp = 2;
    EXPECT_FALSE(SimKey::of(a, b) == before);
    // Puts the unit back as it was, so that the next difference comes from the sword alone.
    a.units[13] = side_of(*c, SOLDIER, 14).units[13];
    a.units[13].items[0] = ItemId(SWORD);
    EXPECT_FALSE(SimKey::of(a, b) == before);
    a.units[13].items[0].reset();
    a.units[13].carry = 0.5f;  // not part of the key
    EXPECT_TRUE(SimKey::of(a, b) == before);
    cache.get(c, a, b);
    EXPECT_EQ(FIGHTS, 1u);
    EXPECT_EQ(HITS, 1u);
}

TEST_F(AiSimCache, ShortSidesLeaveLaterSlotsAlone) {
    SimCache cache;
    cache.records[0].fill(777);
    cache.records[1].fill(555);
    const Side a = side_of(*c, BRUTE, 3);
    const Side b = side_of(*c, SOLDIER, 2);
    cache.get(c, a, b);
    // With 3 units against 2, slots from 3 and from 2 on were not used in this battle and must
    // keep what an earlier one left there.
    for (std::size_t k = 3; k < 12; ++k) EXPECT_EQ(cache.records[0][k], 777) << k;
    for (std::size_t k = 2; k < 12; ++k) EXPECT_EQ(cache.records[1][k], 555) << k;
    EXPECT_GT(cache.records[0][0], 0);
    EXPECT_EQ(cache.records[1][0], 0);  // the soldiers fell
}

TEST_F(AiSimCache, ProbesDecideWhichPlayedBattleIsReplayed) {
    SimCache cache;
    const Side a = side_of(*c, SOLDIER, 1);
    const Side b = side_of(*c, SOLDIER, 1);
    const SimKey key = SimKey::of(a, b);
    rules::ai::Played stored;
    // An outcome no real battle here would give, so a replay of the planted entry can be told from
    // a fight.
    stored.outcome = {1, 2, 3, 4, 5, true};
    stored.records[0].fill(42);
    stored.records[1].fill(43);
    stored.counts = {2, 1};
    // The soldier's record (10) is at most 9: false, as logged.
    stored.probes = {{0, 0, 9, false}, {1, 0, 10, true}};
    cache.map[key].push_back(stored);
    // The probes must be judged on records refilled from the sides, not on what lies here: a
    // leftover -1 would be at most 9, contradict the logged false and force a fight.
    cache.records[0].fill(-1);

    EXPECT_EQ(cache.get(c, a, b), stored.outcome);
    EXPECT_EQ(HITS, 1u);
    EXPECT_EQ(cache.records[0][0], 42);
    EXPECT_EQ(cache.records[0][1], 42);
    EXPECT_EQ(cache.records[0][2], -1);  // only two were stored
    EXPECT_EQ(cache.records[1][0], 43);
    EXPECT_EQ(cache.records[1][1], 0);

    // One probe that comes out otherwise forces a fight, kept after it.
    cache.map[key].front().probes = {{0, 0, 10, false}};
    // The soldier's 10 is at most 10, which contradicts the logged false, so the planted battle is
    // passed over. The new one is stored behind it, and the next request skips the first entry and
    // replays the second.
    const SimOutcome fought = cache.get(c, a, b);
    EXPECT_EQ(FIGHTS, 1u);
    EXPECT_FALSE(fought == stored.outcome);
    ASSERT_EQ(cache.map[key].size(), 2u);
    EXPECT_EQ(cache.get(c, a, b), fought);
    EXPECT_EQ(HITS, 2u);
}

TEST_F(AiSimCache, EmptiesOnlyWhenFullAndANewKeyMustBeFought) {
    SimCache cache;
    SimKey filler;
    // Fills the map with 49,999 distinct keys, told apart by defence; indexing alone creates each
    // entry. The first real battle brings it to 50,000.
    for (std::int32_t i = 0; i < 49'999; ++i) {
        filler.sides[0].defence = i;
        cache.map[filler];
    }
    const Side a = side_of(*c, BRUTE, 1);
    const Side b = side_of(*c, SOLDIER, 1);
    cache.get(c, a, b);
    EXPECT_EQ(cache.map.size(), 50'000u);
    cache.get(c, a, b);  // a hit never empties
    EXPECT_EQ(cache.map.size(), 50'000u);
    // The swapped sides form a key the full map lacks, so everything is dropped before the result
    // is stored, which leaves one entry.
    cache.get(c, b, a);
    EXPECT_EQ(cache.map.size(), 1u);
}

TEST_F(AiSimCache, AnEmptySideNeedsNoBattle) {
    SimCache cache;
    const SimOutcome out = cache.get(c, Side{}, side_of(*c, SOLDIER, 2));
    EXPECT_EQ(out.a_before, 0);
    EXPECT_EQ(out.a_after, 0);
    EXPECT_EQ(out.b_after, out.b_before);
    // Having nobody on side a does not count as a defeat, and side b comes out unharmed, so the
    // score below is 0.
    EXPECT_FALSE(out.lost);
    EXPECT_EQ(rules::ai::army_score(out, 0, 0, 0, 5, 1, 1, 25), 0);
}

TEST(AiSimCacheCell, LendsOneAtATimeAndCopiesEmpty) {
    const auto c = ai_content();
    rules::ai::SimCacheCell cell;
    {
        // The inner block bounds the loan. While it lasts a second borrow panics; once it ends the
        // cell can be borrowed again, and the battle fought through the loan is still there.
        const auto loan = cell.borrow();
        loan->get(c, side_of(*c, BRUTE, 1), side_of(*c, SOLDIER, 1));
        EXPECT_TRUE(rules_test::panic_of([&] { auto again = cell.borrow(); }));
    }
    EXPECT_EQ(cell.borrow()->map.size(), 1u);
    // A copied cell starts with a cache of its own that is empty, although the source holds one
    // battle.
    rules::ai::SimCacheCell copy = cell;
    EXPECT_TRUE(copy.borrow()->map.empty());
}

}  // namespace
