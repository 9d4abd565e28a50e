/*
 * Checks what the passing of time does to a game: wages at noon, regrowth and healing at midnight,
 * and the moves of armies at the end of a time slice. Some tests let the clock run through
 * world_slice, so that a noon is found on the way; others call new_day, midnight or slice_tail
 * directly to test one step with chosen numbers. The hero is squad[0] throughout, and members
 * added by a test follow him.
 */
#include "rules/day/day.h"

#include "rules/day/slice.h"
#include "rules/game/timeflow_fixture.h"

#include <gtest/gtest.h>

namespace rules::game {
namespace {

using namespace timeflow_test;
using map::Tile;
using world::LocationKind;

// Runs a whole slice in world mode and returns its events. The game keeps its clock between calls,
// so successive calls add up.
std::vector<Event> world_slice(Game& g, float minutes) {
    std::vector<Event> events;
    begin_slice(g, MODE_WORLD, minutes, events);
    run_to_end(g, events);
    return events;
}

// Tells whether a noon was reported. A noon can also be settled without a report, so false does
// not prove that none passed.
bool has_new_day(const std::vector<Event>& events) {
    return std::any_of(events.begin(), events.end(),
                       [](const Event& e) { return std::holds_alternative<DayReport>(e); });
}

// Noon lies at minute 720 of each day. From 700, the first slice ends at 730 and passes day 0's
// noon unpaid; the next stops at 2120, just before day 1's at 2160, and the last crosses it. The
// mercenary's 100 is then paid out of 1000, and noon_from moves on to day 2.
TEST(Noon, TheStartDaysNoonIsNeverPaid) {
    Game g = small_game({1, 1}, 700);
    g.squad.push_back(member(g, MERCENARY, content::WageKind::Mercenary, 1));
    g.gold = 1000;
    EXPECT_FALSE(has_new_day(world_slice(g, 30)));  // noon of day 0
    EXPECT_FALSE(g.noon_due.has_value());
    world_slice(g, 1390);                    // to 2120
    const auto events = world_slice(g, 60);  // noon of day 1
    ASSERT_TRUE(has_new_day(events));
    EXPECT_EQ(g.gold, 900);
    EXPECT_EQ(g.noon_from, std::optional<std::uint64_t>(2));
    EXPECT_TRUE(g.noon_label.has_value());
    ASSERT_EQ(g.chronicle.chapters.size(), 1u);
    EXPECT_EQ(g.chronicle.chapters[0].entries.back().kind,
              chronicle::EntryKind(chronicle::Noon{1000, 0, 100, 900}));
}

// The report and the payment can differ, as each looks at a different income. In the third case
// the 5 stored beforehand gives a reported wage of 69, but the noon itself counts no income and
// takes 30, leaving 470. The report's gold is the sum before payment.
TEST(NewDay, WagesWithAQuartermasterAndFreeUnits) {
    struct Case {
        bool rear_service_flat;
        std::int32_t stored_income;
        std::int32_t wages;  // reported, by the income stored before the noon
        std::int32_t paid;   // by the income the noon counts (none here)
    };
    // 100 × 78 / 256 = 30.47 and 100 × 178 / 256 = 69.5, truncated.
    const Case cases[] = {{false, 0, 30, 30}, {true, 0, 69, 69}, {false, 5, 69, 30}};
    for (const auto& c : cases) {
        content::ExperimentalRules rules;
        rules.rear_service_flat = c.rear_service_flat;
        Game g = game_in(grass(map::Grid::Square, 8, 6), {1, 1}, content_with(rules));
        g.squad.push_back(member(g, MERCENARY, content::WageKind::Mercenary, 1));
        g.squad.push_back(member(g, QUARTERMASTER, content::WageKind::Event, 2));
        g.stored_income = c.stored_income;
        g.gold = 500;
        const auto report = new_day(g, 1);
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->wages, c.wages);
        EXPECT_EQ(report->gold, 500);
        EXPECT_EQ(g.gold, 500 - c.paid);
    }

    // Free units and no income: no report, yet the noon is settled.
    content::ExperimentalRules free;
    free.free_units = true;
    Game g = game_in(grass(map::Grid::Square, 8, 6, 2100), {1, 1}, content_with(free));
    g.squad.push_back(member(g, MERCENARY, content::WageKind::Mercenary, 1));
    // Makes day 1's noon, at minute 2160, the next one to settle. The slice from 2100 to 2200
    // crosses it, and last_paid takes the minute the slice ends, not that of noon.
    g.noon_from = 1;
    const auto events = world_slice(g, 100);
    EXPECT_FALSE(has_new_day(events));
    EXPECT_TRUE(g.chronicle.chapters.empty() || g.chronicle.chapters[0].entries.empty());
    EXPECT_EQ(g.noon_from, std::optional<std::uint64_t>(2));
    EXPECT_EQ(g.squad[1].last_paid, 2200u);
}

// The growth is the income times the root of the missing share, rounded to the nearest whole
// number with halves going to the even one: 2.5 gives 2 and 3.5 gives 4. The result is held
// between 0 and the maximum; a maximum of 0 means no growth at all.
TEST(Midnight, TributeGrowsByTheRootOfTheShareMissing) {
    struct Case {
        std::int32_t income, max, tribute, grown;
    };
    const Case cases[] = {
        {10, 100, 75, 80},    // √0.25 × 10 = 5
        {5, 100, 75, 77},     // 2.5 rounds to 2
        {7, 100, 75, 79},     // 3.5 rounds to 4
        {10, 100, 100, 100},  // full: nothing
        {500, 100, 0, 100},   // capped at the most
        {-50, 100, 10, 0},    // never below 0
        {10, 0, 5, 5},        // no most
    };
    for (const auto& c : cases) {
        Game g = small_game();
        world::Location v;
        v.kind = LocationKind::Village;
        v.anchor = {6, 4};
        v.gold_income = c.income;
        v.gold_max = c.max;
        v.tribute_gold = c.tribute;
        g.world.locations = {v};
        midnight(g);
        EXPECT_EQ(g.world.locations[0].tribute_gold, c.grown) << c.income << " " << c.tribute;
    }
}

TEST(Midnight, RecruitsRegrowAndUnitsHeal) {
    Game g = small_game();
    world::Location fort;
    fort.kind = LocationKind::Fort;
    fort.anchor = {6, 4};
    // MaxDayCountForNewUnit 10 over a most of 20: k = 0, one unit a night.
    fort.recruits = {world::Recruit{MERCENARY, 3, 20, 0}, world::Recruit{MERCENARY, 20, 20, 0},
                     world::Recruit{MERCENARY, std::nullopt, 20, 0}};
    world::Troop hurt;
    hurt.unit = MERCENARY;
    // Garrison troops store hits lost while stationed units store hits left, so the same healing
    // of 4 lowers this 30 to 26 and raises the other's 10 to 14.
    hurt.hurt = 30;
    fort.garrison = {hurt};
    units::Unit resting = member(g, MERCENARY, content::WageKind::Mercenary, 0);
    resting.hp = 10;
    fort.stationed = {world::Stationed{resting}};
    g.world.locations = {fort};
    g.squad.push_back(member(g, MEDIC, content::WageKind::Event, 1));
    g.squad[0].hp = 20;
    // Kept to prove that midnight draws a random number. Skipping the draw when it changes nothing
    // would shift later results for the same seed.
    const std::uint32_t before = g.rng.state;
    midnight(g);
    const auto& l = g.world.locations[0];
    EXPECT_EQ(l.recruits[0].stock, std::optional<std::int32_t>(4));
    EXPECT_EQ(l.recruits[1].stock, std::optional<std::int32_t>(20));
    EXPECT_FALSE(l.recruits[2].stock.has_value());
    EXPECT_NE(g.rng.state, before);  // the draw is made even when k is 0
    // GarrisonAutoHeal 10%: 4 of 40 both ways.
    EXPECT_EQ(l.garrison[0].hurt, 26);
    EXPECT_EQ(l.stationed[0].unit.hp, 14);
    // The squad's medic: 10% of the hero's 50.
    EXPECT_EQ(g.squad[0].hp, 25);
}

// Six cells is the last distance at which a hostile army gives chase; at seven it stays where it
// is.
TEST(SliceTail, HostileArmiesChaseFromSixCells) {
    for (const std::int32_t away : {6, 7}) {
        Game g = game_in(grass(map::Grid::Square, 12, 3), {0, 1});
        world::Army a = army_at(g, {away, 1}, 9);
        a.attitude = -1;
        a.speed = 1;
        g.world.armies.push_back(a);
        std::vector<Event> events;
        slice_tail(g, 30, 0, {0, 1}, {0, 1}, std::nullopt, {}, {}, false, events);
        const world::Army& after = g.world.armies[0];
        EXPECT_EQ(after.chasing, away == 6) << away;
        if (away == 6) {
            // Budget 30 at cost 5 a step: six steps would reach the hero's
            // cell, which it never enters.
            EXPECT_EQ(after.tile(g.world.map), (Tile{1, 1}));
            // Five steps use 25 of the 30 minutes. The 5 left over are dropped when the chase
            // stops beside the hero, not saved for the next slice.
            EXPECT_EQ(after.walk.minutes.size(), 5u);
            EXPECT_EQ(after.budget, 0.0f);
        } else {
            EXPECT_EQ(after.tile(g.world.map), (Tile{7, 1}));
        }
    }
}

// Each step takes the tile's cost of 2 in minutes, as it would at speed 1. The two steps come out
// of the 200 already in the budget, leaving 196; the slice's 30 minutes are not added on top.
TEST(SliceTail, ASpeedOfZeroCountsAsOne) {
    Game g = game_in(grass(map::Grid::Square, 12, 3), {0, 1});
    std::fill(g.world.map.costs.begin(), g.world.map.costs.end(), 2);
    world::Army a = army_at(g, {8, 1}, 9);
    a.budget = 200;
    a.path = {{9, 1}, {10, 1}};
    g.world.armies.push_back(a);
    std::vector<Event> events;
    slice_tail(g, 30, 0, {0, 1}, {0, 1}, std::nullopt, {}, {}, false, events);
    EXPECT_EQ(g.world.armies[0].walk.minutes, (std::vector<float>{2, 2}));
    EXPECT_EQ(g.world.armies[0].budget, 196.0f);
}

// The slice starts at minute 100 and lasts 30, so the rest begins at 130 and is at most 150
// minutes long. Its length is random, hence the check of a range.
TEST(SliceTail, PatrolsRestAfterTheirTries) {
    Game g = small_game();
    world::Army a = army_at(g, {5, 3}, 9);
    a.patrols = true;
    a.patrol_radius = 1;
    a.post = {5, 3};
    g.world.armies.push_back(a);
    std::vector<Event> events;
    slice_tail(g, 30, 100, {1, 1}, {1, 1}, std::nullopt, {}, {}, false, events);
    const world::Army& after = g.world.armies[0];
    EXPECT_GE(after.rest_until, 130.0);
    EXPECT_LE(after.rest_until, 280.0);
    EXPECT_NE(g.rng.state, 1u);
}

// A gang leaves on each third day as long as fewer than two call the camp home: one on day 3, none
// on day 4, a second on day 6 and no more on day 9. Home is the camp's index in the location list.
TEST(NewDay, TheDemoSendsGangsFromItsCamps) {
    Game g = small_game();
    g.world.demo = true;
    g.world.gang = {world::Troop{}};
    world::Location camp;
    camp.kind = LocationKind::Camp;
    camp.anchor = camp.tile = {6, 4};
    // A copy that differs only in being cleared, so the single army on day 3 shows that cleared
    // camps send nobody.
    world::Location cleared = camp;
    cleared.cleared = true;
    g.world.locations = {camp, cleared};
    new_day(g, 3);
    ASSERT_EQ(g.world.armies.size(), 1u);
    EXPECT_EQ(g.world.armies[0].home, std::optional<std::uint64_t>(0));
    new_day(g, 4);  // not a third day
    new_day(g, 6);
    new_day(g, 9);  // two homed: no more
    EXPECT_EQ(g.world.armies.size(), 2u);
}

}  // namespace
}  // namespace rules::game
