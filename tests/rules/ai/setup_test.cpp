// The world AI's set-up before the first slice, army insertion and idle
// offsets.
#include <gtest/gtest.h>

#include "ai_world.h"
#include "rules/ai/ai.h"
#include "rules/ai/scores.h"
#include "rules/ai/sim.h"

namespace {

using namespace ai_test;
using rules::game::Game;

// Checks what ai_init leaves in armies' minds for a new game (second argument false) and a loaded
// one (true), then how insert_army and set_idle_offsets treat the army lists. Each case builds its
// own SetupWorld, writes values by hand into active, inactive or respawning armies, makes one call
// and reads the fields back. Values planted before the call are mostly sentinels: a new game must
// clear or replace them, a loaded game must largely keep them. Inactive armies are copies, so they
// have to be taken after the values they should inherit are set.
ka::data::GlobalOptions scan_options() {
    ka::data::GlobalOptions g;
    g.ai_distance = {9, 4, 2};
    g.ai_get_path_distance = 3;
    return g;
}

struct SetupWorld {
    Game g = ai_game(ai_content(scan_options()));
    // Looks the army up afresh on each call, so no test has to hold a reference across add_army or
    // insert_army, which change the list.
    Army& army(std::size_t i) { return g.world.armies[i]; }
};

TEST(AiSetup, NextNoon) {
    // Noon falls at minute 720 of each 1440-minute day. A start exactly on noon keeps that noon
    // (720 gives 720), one minute later moves a whole day on (720 + 1440 = 2160), and midnight at
    // 2880 gives 2880 + 720 = 3600.
    for (const auto& [start, noon] : std::vector<std::pair<double, double>>{
             {720, 720}, {721, 2160}, {0, 720}, {1439.5, 2160}, {2880, 3600}}) {
        SetupWorld w;
        add_army(w.g, troops(SOLDIER, 1));
        w.g.world.inactive.push_back(w.army(0));
        w.g.clock.minutes = start;
        rules::ai::ai_init(w.g, false);
        EXPECT_EQ(w.army(0).mind.next_noon, noon) << start;
        EXPECT_EQ(w.g.world.inactive[0].mind.next_noon, noon) << start;
    }
}

TEST(AiSetup, NewGameMindsAndPay) {
    SetupWorld w;
    // The fort shares tile {4, 4} with army 0, which is why that army ends with standing 0, the
    // fort's index, and defence 25. Army 1 at {0, 11} is on no location and gets neither.
    Location fort = place(LocationKind::Fort, {4, 4}, 1);
    fort.garrison_defence = 25;
    w.g.world.locations = {fort};
    w.g.world.place_buildings();
    add_army(w.g, troops(SOLDIER, 2), 7, 3, {4, 4});
    add_army(w.g, troops(SOLDIER, 1), 8, 4, {0, 11});
    w.army(0).ai.extra_income = 12;
    w.army(0).budget = 30.0f;
    w.army(0).mind.strength_bd = 5;
    w.army(0).talk = 9;
    w.army(0).mind.talk[8] = 4;
    // A pay stamp that is already set must survive; the troop beside it still has 0 and is stamped
    // with the clock, 100.75 cut to 100.
    w.army(0).troops[1].last_paid = 77;
    w.army(1).patrols = true;  // standing
    // Copied before ai_init runs, so it carries the same tile, extra income and unpaid first troop
    // as army 0, plus stale scores, idle and offset that a new game has to wipe.
    Army gone = w.army(0);
    gone.mind.scores[1] = 3;
    gone.mind.idle = 4;
    gone.idle_offset = 99;
    w.g.world.inactive.push_back(gone);
    w.g.clock.minutes = 100.75;
    rules::ai::ai_init(w.g, false);

    const auto& m = w.army(0).mind;
    EXPECT_EQ(m.standing, 0u);
    EXPECT_EQ(m.defence, 25);
    // The planted 5 is gone, and the new defence of 25 is not what replaces it. In the loaded-game
    // test the same field takes the defence saved before the call, 15.
    EXPECT_EQ(m.strength_bd, 0);
    EXPECT_EQ(m.wage_bill, rules::ai::totals(*w.g.content, w.army(0).troops, 0).wages);
    EXPECT_EQ(m.income, 12);
    // The world holds no village, so 50 is what the average comes to without any to count.
    EXPECT_EQ(m.village_avg, 50);
    EXPECT_EQ(m.stand_facing, (rules::ai::Tile{0, 1}));
    EXPECT_TRUE(m.no_path);
    EXPECT_EQ(w.army(0).budget, 0.0f);
    EXPECT_EQ(w.army(0).talk, 0);
    EXPECT_TRUE(m.talk.empty());
    EXPECT_EQ(w.army(0).troops[0].last_paid, 100u);
    EXPECT_EQ(w.army(0).troops[1].last_paid, 77u);
    EXPECT_EQ(w.army(1).mind.standing, std::nullopt);
    EXPECT_EQ(w.army(1).mind.defence, 0);
    EXPECT_TRUE(w.army(1).mind.facing_none);
    EXPECT_FALSE(w.army(1).mind.stand_facing);

    const Army& fresh = w.g.world.inactive[0];
    EXPECT_TRUE(fresh.mind.scores.empty());
    EXPECT_EQ(fresh.mind.idle, 0);
    EXPECT_EQ(fresh.mind.defence, 25);
    // One zero for each location, and this world has just the fort.
    EXPECT_EQ(fresh.mind.buildings, std::vector<std::int32_t>(1, 0));
    EXPECT_EQ(fresh.mind.income, 12);
    EXPECT_EQ(fresh.idle_offset, 0);
    EXPECT_EQ(fresh.troops[0].last_paid, 100u);
}

TEST(AiSetup, LoadedGameKeepsItsSavedValues) {
    SetupWorld w;
    add_army(w.g, troops(SOLDIER, 2), 7, 3, {4, 4});
    add_army(w.g, troops(SOLDIER, 2), 8, 4, {8, 8});
    const std::int32_t wages = rules::ai::totals(*w.g.content, w.army(0).troops, 0).wages;
    // These two guards keep the test meaningful: if the computed wages were 0 or 120, a kept bill,
    // a computed bill and an untouched one could not be told apart.
    ASSERT_GT(wages, 0);
    ASSERT_NE(wages, 120);
    w.army(0).mind.wage_bill = 120;
    w.army(0).mind.defence = 15;
    w.army(0).mind.income = 40;
    // At minute 900 a new game would get 2160, so 5000 surviving shows that the saved noon is not
    // recomputed.
    w.army(0).mind.next_noon = 5000;
    w.army(0).troops[0].last_paid = 0;
    Army gone = w.army(0);
    gone.mind.idle = 4;
    w.g.world.inactive.push_back(gone);
    w.g.clock.minutes = 900;
    rules::ai::ai_init(w.g, true);

    EXPECT_EQ(w.army(0).mind.wage_bill, 120);
    // Army 1 was given no bill, and a missing bill is worked out even on a load. It has the same
    // two soldiers as army 0, so the same wages apply.
    EXPECT_EQ(w.army(1).mind.wage_bill, wages);
    EXPECT_EQ(w.army(0).mind.strength_bd, 15);
    EXPECT_EQ(w.army(0).mind.income, 40);
    EXPECT_EQ(w.army(0).mind.next_noon, 5000);
    EXPECT_EQ(w.army(0).troops[0].last_paid, 0u);
    EXPECT_EQ(w.g.world.inactive[0].mind.idle, 4);
}

TEST(AiSetup, CastleAndFortIncome) {
    const auto income = [](bool enabled, bool loaded, bool inactive) {
        SetupWorld w;
        Location castle = place(LocationKind::Castle, {2, 2}, 1);
        // Owners are matched by army id 7, not by the uid 70 given below. The town has the same
        // owner, and its 500 must stay out of the sum.
        castle.owner = rules::world::ArmyOwner{7};
        castle.gold_income = 30;
        Location town = place(LocationKind::Town, {5, 2}, 2);
        town.owner = rules::world::ArmyOwner{7};
        town.gold_income = 500;
        w.g.world.locations = {castle, town};
        add_army(w.g, troops(SOLDIER, 1), 70, 7, {8, 8});
        w.army(0).ai.enabled = enabled;
        if (inactive) {
            // The copy has to be made before the active list is cleared, since army(0) refers into
            // that list.
            w.g.world.inactive.push_back(w.army(0));
            w.g.world.armies.clear();
        }
        rules::ai::ai_init(w.g, loaded);
        return (inactive ? w.g.world.inactive[0] : w.army(0)).mind.income;
    };
    EXPECT_EQ(income(true, false, false), 30);
    EXPECT_EQ(income(true, false, true), 30);
    EXPECT_EQ(income(false, false, false), 0);  // a disabled army of that id earns nothing
    EXPECT_EQ(income(true, true, false), 0);    // a loaded income already holds the rates
}

TEST(AiSetup, FirstScoresWithinTheScanRange) {
    // Rogue armies scan 4 tiles.
    SetupWorld w;
    add_army(w.g, troops(SOLDIER, 2), 7, 3, {2, 2});
    add_army(w.g, troops(SOLDIER, 1), 8, 4, {6, 2});   // 4 away
    add_army(w.g, troops(SOLDIER, 1), 9, 5, {7, 2});   // 5 away
    add_army(w.g, troops(SOLDIER, 1), 10, 6, {2, 3});  // standing
    // A patrolling army one tile away is neither scored by others nor scores anyone itself.
    w.army(3).patrols = true;
    w.army(0).mind.scores[9] = 55;
    // The saved set is rebuilt rather than added to: 9 is 5 tiles off and drops out, 8 is exactly
    // 4 off and comes in.
    w.army(0).mind.clean = {9};
    rules::ai::ai_init(w.g, true);

    const auto& m = w.army(0).mind;
    EXPECT_EQ(m.clean, (std::set<std::uint32_t>{8}));
    EXPECT_EQ(m.scores.count(8), 1u);
    EXPECT_EQ(m.scores.at(9), 55);  // out of range: the saved score stays
    EXPECT_EQ(m.scores.count(10), 0u);
    EXPECT_TRUE(w.army(3).mind.scores.empty());
    EXPECT_EQ(w.army(1).mind.clean, (std::set<std::uint32_t>{7, 9}));
}

TEST(AiSetup, InsertArmyByIdKeepsTheFoe) {
    // The new army goes behind those with an equal id, so among ids 2, 5, 5, 9 it lands at index
    // 3. A foe index at or past that point moves up by one (3 to 4), while 2 and 0 stay.
    for (const auto& [foe, after] :
         std::vector<std::pair<std::uint64_t, std::uint64_t>>{{3, 4}, {2, 2}, {0, 0}}) {
        SetupWorld w;
        for (const std::uint8_t id : {2, 5, 5, 9}) {
            add_army(w.g, troops(SOLDIER, 1), 100u + w.g.world.armies.size(), id);
        }
        w.g.foe = rules::game::Army{foe};
        Army x;
        x.id = 5;
        x.uid = 42;
        rules::ai::insert_army(w.g, x);
        ASSERT_EQ(w.g.world.armies.size(), 5u);
        EXPECT_EQ(w.army(3).uid, 42u);
        EXPECT_EQ(std::get<rules::game::Army>(*w.g.foe).army, after);
    }
    SetupWorld w;
    Army x;
    x.id = 5;
    rules::ai::insert_army(w.g, x);
    EXPECT_EQ(w.g.world.armies.size(), 1u);
    EXPECT_FALSE(w.g.foe);
}

TEST(AiSetup, IdleOffsetsById) {
    SetupWorld w;
    for (const std::uint8_t id : {0, 1, 4, 5}) add_army(w.g, troops(SOLDIER, 1), 10u + id, id);
    // The -1 marks armies that no offset reaches. It is set before the inactive and respawning
    // copies are taken, so they start with it too.
    for (auto& a : w.g.world.armies) a.idle_offset = -1;
    Army inactive = w.army(1);
    inactive.id = 2;
    w.g.world.inactive.push_back(inactive);
    rules::ai::Respawn r;
    r.army = w.army(1);
    r.army.id = 3;
    w.g.world.respawns.push_back(r);
    // An army of id n takes entry n - 1, whichever of the three lists holds it. Four offsets cover
    // ids 1 to 4, so ids 0 and 5 keep their -1.
    rules::ai::set_idle_offsets(w.g, {100, 200, 300, 400});
    EXPECT_EQ(w.army(0).idle_offset, -1);
    EXPECT_EQ(w.army(1).idle_offset, 100);
    EXPECT_EQ(w.army(2).idle_offset, 400);
    EXPECT_EQ(w.army(3).idle_offset, -1);
    EXPECT_EQ(w.g.world.inactive[0].idle_offset, 200);
    EXPECT_EQ(w.g.world.respawns[0].army.idle_offset, 300);
}

}  // namespace
