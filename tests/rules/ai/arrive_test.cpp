// The arrival rules of a world-AI army: the scan, meetings with the hero and
// other armies, storming and taking buildings, tribute and the services of
// the building it stands in, and the final stance.
#include "rules/ai/arrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "arrive_world.h"
#include "rules/ai/arrive_battle.h"
#include "rules/ai/pool/flood_pool.h"
#include "rules/ai/step_run.h"
#include "rules/day/wait.h"
#include "rules/triggers/story.h"

namespace {

using namespace arrive_test;
using rules::ai::Defender;
using rules::ai::HeroGuard;
using rules::ai::ScanEntry;
using rules::game::Game;
using rules::map::Tile;
using rules::world::Good;

// Drives ai_arrive on small worlds and checks the stance it returns along with the changes it
// leaves in the Game. The fixture installs fake battle and reshuffle rules that record their calls
// in file-level lists and answer from file-level flags, so a test decides how a fight ends. A test
// usually calls make, adjusts army 0, adds armies or buildings, and then calls arrive, which scans
// first, or ai_arrive with a list written by hand. The run at the end uses no fixture: it passes
// hours of game time and compares whole worlds between planner requests.
constexpr std::uint8_t NEG1 = 0xFF;
// Regards are kept in unsigned bytes, so a negative one wraps around: -2 is stored as 256 - 2 =
// 0xFE.
constexpr std::uint8_t NEG2 = 0xFE;
constexpr std::uint8_t NEG3 = 0xFD;

// The battles the arrivals asked for, answered as the test says.
struct Fought {
    std::size_t attacker = 0;
    // The kind decides what the defender index points into: the armies for Army, the locations for
    // Building.
    Defender kind = Defender::Army;
    std::size_t defender = 0;
    bool operator==(const Fought&) const = default;
};
std::vector<Fought> fought;
// One answer serves each battle of a test, so a storm and the army fight that follows it are both
// won or both lost.
bool battles_won = false;
bool attacker_wiped_out = false;

// Records the request and leaves troops alone. A wiped-out attacker is only marked here, not
// erased, so the indices stay valid until the arrival itself removes the army.
bool fake_battle(Game& g, std::size_t attacker, Defender kind, std::size_t defender) {
    fought.push_back({attacker, kind, defender});
    if (attacker_wiped_out) g.world.armies[attacker].battle_mark = true;
    return battles_won;
}

std::vector<std::size_t> reshuffled;
void fake_reshuffle(Game&, std::size_t, std::size_t location) {
    reshuffled.push_back(location);
}

class AiArrive : public ::testing::Test {
  protected:
    // The lists and flags outlive a single test, so they are reset before each one. The setters
    // hand back the rules that were in force, and these are kept for TearDown to put back.
    void SetUp() override {
        fought.clear();
        reshuffled.clear();
        battles_won = false;
        attacker_wiped_out = false;
        old_battles = rules::ai::set_battle_rules(fake_battle);
        old_reshuffles = rules::ai::set_reshuffle_rules(fake_reshuffle);
    }
    void TearDown() override {
        rules::ai::set_battle_rules(old_battles);
        rules::ai::set_reshuffle_rules(old_reshuffles);
    }

    // A world of `size` tiles square with the hero at (1, 1) and army 7 at
    // (6, 6), whose noon lies far ahead.
    void make(std::int32_t size = 12) {
        // Only the two record lists are cleared, so that a loop can call make for every case.
        // battles_won and attacker_wiped_out keep their values across a second make in the same
        // test.
        fought.clear();
        reshuffled.clear();
        auto c = arrive_content();
        auto world = rules::world::World::empty(
            "arrive",
            rules::map::TileMap::from_codes(
                rules::map::Grid::Square, size, size,
                std::vector<std::uint8_t>(static_cast<std::size_t>(size * size), 5), {}),
            0);
        rules::units::Unit hero = rules::units::Unit::make(*c, UnitId(HERO), Row::Front, 0);
        g = rules::game::with_world(std::move(c), std::move(world), {hero}, 1, 1);
        // This is the first army added, so uid 7 sits at index 0, the default of army().
        add(7, 3, {6, 6});
    }
    std::size_t add(std::uint32_t uid, std::uint8_t id, std::pair<std::int32_t, std::int32_t> at) {
        const std::size_t i = add_army(g, {troop(SOLDIER)}, uid, id, at);
        g.world.armies[i].mind.next_noon = 1e12;
        // A relation is looked up at faction minus one: slot 0 is the hero's faction 1, slot 1 is
        // faction 2 and slot 2 is faction 3. All start at 0, and a test sets just the slots it
        // needs.
        g.world.armies[i].ai.relations = {0, 0, 0, 0};
        return i;
    }
    // The buildings are placed again after each push, so the world takes in the new one before an
    // army arrives there. The returned index is the value that mind.standing and home hold.
    std::size_t build(Location l) {
        g.world.locations.push_back(std::move(l));
        g.world.place_buildings();
        return g.world.locations.size() - 1;
    }
    Army& army(std::size_t i = 0) { return g.world.armies[i]; }
    // Finds the army by uid, as ai_arrive does, because indices shift when an army is removed.
    // With no such army the list stays empty and ai_arrive still runs. The same guard serves the
    // scan and the arrival.
    std::uint8_t arrive(const HeroGuard& guard) {
        const auto i = rules::ai::army_by_uid(g, 7);
        std::vector<ScanEntry> list;
        if (i) list = rules::ai::scan(g, *i, army(*i).tile(g.world.map), guard).list;
        return rules::ai::ai_arrive(g, 7, guard, list);
    }

    Game g;
    // Keeps the hero at (1, 1), away from the army at (6, 6), with meetings allowed by the last
    // field.
    HeroGuard far{Tile{1, 1}, std::nullopt, {1, 1}, true};
    rules::ai::BattleRules old_battles = nullptr;
    rules::ai::ReshuffleRules old_reshuffles = nullptr;
};

TEST(AiScan, DistancesFollowTheTiling) {
    struct Case {
        rules::map::Grid grid;
        Tile there;
        std::int32_t distance;
    };
    // Offsets are counted from (6, 6). On squares two across and two down is 3, while two across
    // and one down is 2. On hexes the two lower diagonals differ: (5, 7) touches the army at 1,
    // but (7, 7) is 2 away.
    const std::vector<Case> cases{
        {rules::map::Grid::Square, {8, 8}, 3}, {rules::map::Grid::Square, {8, 7}, 2},
        {rules::map::Grid::Square, {6, 6}, 0}, {rules::map::Grid::Hex, {8, 8}, 3},
        {rules::map::Grid::Hex, {7, 7}, 2},    {rules::map::Grid::Hex, {5, 7}, 1},
    };
    for (const Case& c : cases) {
        auto world = rules::world::World::empty(
            "scan",
            rules::map::TileMap::from_codes(c.grid, 12, 12, std::vector<std::uint8_t>(144, 5), {}),
            0);
        auto content = arrive_content();
        rules::units::Unit hero = rules::units::Unit::make(*content, UnitId(HERO), Row::Front, 0);
        Game g = rules::game::with_world(std::move(content), std::move(world), {hero}, 1, 1);
        add_army(g, {troop(SOLDIER)}, 7, 3, {6, 6});
        add_army(g, {troop(SOLDIER)}, 8, 4, {c.there.x, c.there.y});
        g.world.armies[0].mind.countdown = 5;
        const HeroGuard guard{Tile{0, 0}, std::nullopt, {0, 0}, true};
        const rules::ai::Scan s = rules::ai::scan(g, 0, g.world.armies[0].tile(g.world.map), guard);
        // The hero comes first and the other army second. The scanning army does not list itself,
        // yet an army on the very same tile, at distance 0, is still listed.
        ASSERT_EQ(s.list.size(), 2u);
        EXPECT_TRUE(s.list[0].hero);
        EXPECT_EQ(s.list[1].distance, c.distance) << c.there.x << "," << c.there.y;
        const auto& talk = g.world.armies[0].mind.talk;
        // The counter is keyed by the other army's uid. At distance 0 no point is gained and the
        // entry may be absent, so contains is asked before at, which would throw.
        EXPECT_EQ(talk.contains(8) ? talk.at(8) : 0, c.distance >= 1 ? 1 : 0);
        // The hero is too far to force planning; only an army in range does.
        EXPECT_EQ(s.plan, c.distance >= 1 && c.distance <= 5);
    }
}

TEST_F(AiArrive, AHostileArmyAttacksTheHeroOnlyWithAScoreMeetingsAndNoPeace) {
    struct Case {
        std::int32_t score;
        bool meetings;
        bool peace;
        std::uint8_t stance;
    };
    // Stance 0 is the attack on the hero and 2 means nothing came of it. The first case meets
    // every condition, and each of the others breaks exactly one.
    for (const Case& c : {Case{1, true, false, 0}, Case{0, true, false, 2},
                          Case{1, false, false, 2}, Case{1, true, true, 2}}) {
        make();
        army().ai.relations = {NEG1, 0, 0, 0};
        // Key 0 in the scores stands for the hero, while other armies are keyed by their uid.
        army().mind.scores[0] = c.score;
        g.cheats.peace = c.peace;
        HeroGuard near{Tile{7, 7}, std::nullopt, {7, 7}, c.meetings};
        EXPECT_EQ(arrive(near), c.stance) << c.score << c.meetings << c.peace;
    }
}

TEST_F(AiArrive, AFriendlyArmyNextToTheHeroTalksOnceItsCounterAllows) {
    struct Case {
        std::int32_t talk;
        bool meetings;
        std::uint8_t stance;
        std::int32_t after;
    };
    // The friendly gain is (0 + 2) / 2 + 1: the hero regards faction 2 at 2.
    for (const Case& c : {Case{0, true, 1, -500}, Case{-5, true, 2, -3}, Case{3, false, 2, 5}}) {
        make();
        army().talk = c.talk;
        army().mind.countdown = 9;
        HeroGuard near{Tile{7, 7}, std::nullopt, {7, 7}, c.meetings};
        // A list written by hand skips the scan, so the counter moves by the arrival's own gain
        // alone. The entry reads hero, unused index, distance 1.
        const std::vector<ScanEntry> list{{true, 0, 1}};
        EXPECT_EQ(rules::ai::ai_arrive(g, 7, near, list), c.stance) << c.talk;
        EXPECT_EQ(army().talk, c.after) << c.talk;
        EXPECT_EQ(army().mind.countdown, c.stance == 1 ? 0 : 9);
    }
}

TEST_F(AiArrive, TwoFriendlyArmiesBothReplanButOnlyTheArrivingOneWanders) {
    make();
    const std::size_t other = add(8, 4, {7, 6});
    army().mind.countdown = 9;
    army(other).mind.countdown = 9;
    // Both armies get a countdown of 0, but only the arriving one draws a new wander. The random
    // state must therefore change while the other army's wander stays as it was.
    const auto wander_before = army(other).mind.wander;
    const auto rng_before = g.rng;
    const std::vector<ScanEntry> list{{true, 0, 8}, {false, other, 1}};
    EXPECT_EQ(rules::ai::ai_arrive(g, 7, far, list), 2);
    EXPECT_EQ(army().mind.talk.at(8), -500);
    EXPECT_EQ(army(other).mind.talk.at(7), -500);
    EXPECT_EQ(army().mind.countdown, 0);
    EXPECT_EQ(army(other).mind.countdown, 0);
    EXPECT_NE(g.rng, rng_before);
    EXPECT_EQ(army(other).mind.wander, wander_before);
    EXPECT_TRUE(fought.empty());
}

TEST_F(AiArrive, HostileArmiesFightUnlessTheOtherHoldsAPlaceItDoesNotOwn) {
    struct Case {
        bool other_in_castle;
        std::int32_t score;
        bool ignored;
        std::size_t battles;
    };
    // The first case fights. The next three are stopped in turn by a score of 0, by the ignored
    // flag, and by the castle the other army is standing in.
    for (const Case& c : {Case{false, 1, false, 1}, Case{false, 0, false, 0},
                          Case{false, 1, true, 0}, Case{true, 5, false, 0}}) {
        make();
        const std::size_t other = add(8, 4, {7, 6});
        army().ai.relations = {0, NEG1, 0, 0};
        army().mind.scores[8] = c.score;
        army(other).mind.scores[7] = 4000;
        army(other).ai.ignored = c.ignored;
        if (c.other_in_castle) build(open_place(LocationKind::Castle, {7, 6}));
        const std::vector<ScanEntry> list{{false, other, 1}};
        EXPECT_EQ(rules::ai::ai_arrive(g, 7, far, list), 2);
        EXPECT_EQ(fought.size(), c.battles) << c.other_in_castle << c.score << c.ignored;
        if (c.battles == 1) {
            EXPECT_EQ(fought[0], (Fought{0, Defender::Army, other}));
        }
        // When the castle prevents the fight, both scores grow instead. The values fit a tripling
        // with a ceiling of 10000: 5 * 3 = 15, and 4000 * 3 = 12000 is cut to 10000.
        EXPECT_EQ(army().mind.scores.at(8), c.other_in_castle ? 15 : c.score);
        EXPECT_EQ(army(other).mind.scores.at(7), c.other_in_castle ? 10000 : 4000);
    }
}

TEST_F(AiArrive, OnABridgeNeitherAShipNorTheSailingHeroIsFought) {
    make();
    Location bridge = open_place(LocationKind::StoneBridge, {6, 6});
    // The army's regard for faction 3 is left at 0, so the bridge itself is not stormed and an
    // empty battle list speaks for the ship and the hero alone.
    bridge.faction = 3;
    build(bridge);
    const std::size_t other = add(8, 4, {7, 6});
    army(other).ship = 2;
    army().ai.relations = {NEG1, NEG1, 0, 0};
    // Both targets have a hostile regard and a positive score, so on open ground either would be a
    // fair target. Only the bridge under the army holds it back.
    army().mind.scores = {{0, 5}, {8, 5}};
    g.ship = rules::ships::Ship{Tile{7, 7}, true};
    const HeroGuard near{Tile{7, 7}, std::nullopt, {7, 7}, true};
    const std::vector<ScanEntry> list{{true, 0, 1}, {false, other, 1}};
    EXPECT_EQ(rules::ai::ai_arrive(g, 7, near, list), 2);
    EXPECT_TRUE(fought.empty());
}

TEST_F(AiArrive, AnArmyWipedOutInItsOwnFightIsRemoved) {
    make();
    const std::size_t other = add(8, 4, {7, 6});
    army().ai.relations = {0, NEG1, 0, 0};
    army().mind.scores[8] = 3;
    // The fake battle then sets battle_mark on the attacker, and the arrival has to act on that
    // mark by erasing the army.
    attacker_wiped_out = true;
    const std::vector<ScanEntry> list{{false, other, 1}};
    EXPECT_EQ(rules::ai::ai_arrive(g, 7, far, list), 2);
    EXPECT_FALSE(rules::ai::army_by_uid(g, 7));
    // Beaten armies are noted by their id, 3, and not by their uid, 7.
    EXPECT_TRUE(g.ai_beaten.contains(3));
}

TEST_F(AiArrive, TheStorysAttackGoalFightsTheAdjacentTarget) {
    make();
    const std::size_t other = add(8, 4, {7, 7});
    // The goal names its target by id 4, whereas the recorded battle holds the army's index.
    // Relations are 0 and no score is set, so nothing but the goal can start this fight.
    army().mind.goal = rules::ai::ArmyGoal{rules::ai::Attack{rules::ai::ArmyTarget{4}}};
    EXPECT_EQ(arrive(far), 2);
    EXPECT_EQ(fought, (std::vector<Fought>{{0, Defender::Army, other}}));

    make();
    army().mind.goal = rules::ai::ArmyGoal{rules::ai::Attack{rules::ai::HeroTarget{}}};
    EXPECT_EQ(arrive(HeroGuard{Tile{5, 5}, std::nullopt, {5, 5}, true}), 0);
}

TEST_F(AiArrive, StormingTheHerosBuildingWithTheHeroInsideIsAnAttackOnTheHero) {
    make();
    Location keep = open_place(LocationKind::Castle, {6, 6});
    keep.owner = rules::world::PlayerOwner{};
    keep.faction = 1;
    const std::size_t b = build(keep);
    // What puts the hero inside is the game's location, not the guard, which still says (1, 1).
    // The arrival then answers with stance 0 and leaves the battle, the stand and the building's
    // counter of 7 untouched.
    g.location = b;
    army().ai.relations = {NEG1, 0, 0, 0};
    army().mind.buildings = {7};
    EXPECT_EQ(arrive(far), 0);
    EXPECT_TRUE(fought.empty());
    EXPECT_FALSE(army().mind.standing);
    EXPECT_EQ(army().mind.buildings, (std::vector<std::int32_t>{7}));
}

TEST_F(AiArrive, ATownIsTakenOnlyByAnArmyThatRegardsItsFactionAtMinusThree) {
    struct Case {
        std::uint8_t regard;
        bool stormed;
        bool taken;
    };
    // At -2 the army walks in without a fight, so it stands there but owns nothing. At -3 it
    // storms, and the win makes the town both its possession and its home.
    for (const Case& c : {Case{NEG2, false, false}, Case{NEG3, true, true}}) {
        make();
        Location town = open_place(LocationKind::Town, {6, 6});
        town.faction = 3;
        town.garrison_defence = 20;
        const std::size_t b = build(town);
        battles_won = true;
        army().ai.relations = {0, 0, c.regard, 0};
        EXPECT_EQ(arrive(far), 2);
        EXPECT_EQ(fought.size(), c.stormed ? 1u : 0u);
        EXPECT_EQ(army().mind.standing, std::optional<std::uint64_t>{b});
        const Location& l = g.world.locations[b];
        EXPECT_EQ(std::holds_alternative<rules::world::ArmyOwner>(l.owner), c.taken);
        EXPECT_EQ(g.ai_stats.captures, c.taken ? 1u : 0u);
        EXPECT_EQ(army().home, c.taken ? std::optional<std::uint64_t>{b} : std::nullopt);
        if (c.taken) {
            EXPECT_EQ(l.faction, 2);
            // A taken place adopts the faction and relations of its new owner, and its garrison
            // defence of 20 passes to the army standing in it.
            EXPECT_EQ(l.relations, army().ai.relations);
            EXPECT_EQ(army().mind.defence, 20);
        }
    }
}

TEST_F(AiArrive, ALostStormLeavesTheArmyOutsideAndAltarsAreMadeNeutral) {
    make();
    Location altar = open_place(LocationKind::Altar, {6, 6});
    altar.faction = 3;
    altar.relations = {5, 5, 5, 5};
    altar.owner = rules::world::ArmyOwner{9};
    const std::size_t b = build(altar);
    army().ai.relations = {0, 0, NEG1, 0};
    // The army starts as if already inside, so the check below shows that a lost storm clears the
    // stand and does not merely fail to set it.
    army().mind.standing = b;
    EXPECT_EQ(arrive(far), 2);
    EXPECT_FALSE(army().mind.standing);
    EXPECT_TRUE(std::holds_alternative<rules::world::ArmyOwner>(g.world.locations[b].owner));

    battles_won = true;
    EXPECT_EQ(arrive(far), 2);
    const Location& l = g.world.locations[b];
    // A won altar loses its owner and its relations drop from 5 to 0, but it keeps faction 3 and
    // does not count as a capture.
    EXPECT_TRUE(std::holds_alternative<rules::world::NeutralOwner>(l.owner));
    EXPECT_EQ(l.faction, 3);
    EXPECT_EQ(l.relations, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(g.ai_stats.captures, 0u);
}

TEST_F(AiArrive, TheOwnersStandingArmyIsFoughtAfterTheStorm) {
    make();
    Location fort = open_place(LocationKind::Fort, {6, 6});
    fort.owner = rules::world::ArmyOwner{4};
    const std::size_t b = build(fort);
    const std::size_t guard = add(8, 4, {2, 9});
    // The guard is at (2, 9), far from the fort. It is fought because its stand names the fort,
    // not because it is near, and only after the building itself has fallen.
    army(guard).mind.standing = b;
    army().ai.relations = {0, NEG1, 0, 0};
    battles_won = true;
    EXPECT_EQ(arrive(far), 2);
    EXPECT_EQ(fought,
              (std::vector<Fought>{{0, Defender::Building, b}, {0, Defender::Army, guard}}));
}

TEST_F(AiArrive, TakingFromThePlayerIsAlwaysReportedFromAnArmyOnlyInSight) {
    struct Case {
        bool players;
        std::pair<std::int32_t, std::int32_t> at;
        bool reported;
    };
    // The hero is at (1, 1), so (50, 50) is out of sight and (2, 2) is in sight. A loss of the
    // player's own place is logged even from afar.
    for (const Case& c :
         {Case{true, {50, 50}, true}, Case{false, {50, 50}, false}, Case{false, {2, 2}, true}}) {
        // The default 12 tiles would not contain (50, 50).
        make(64);
        army().pos = g.world.map.center(c.at.first, c.at.second);
        Location keep = open_place(LocationKind::Castle, c.at, 42);
        keep.owner = c.players ? rules::world::Owner{rules::world::PlayerOwner{}}
                               : rules::world::Owner{rules::world::ArmyOwner{9}};
        keep.name = "Greywall";
        build(keep);
        g.story = std::make_shared<const rules::triggers::Story>();
        army().ai.relations = {NEG1, NEG1, 0, 0};
        battles_won = true;
        arrive(far);
        EXPECT_EQ(g.ai_stats.captures, 1u);
        ASSERT_EQ(g.ai_log.size(), c.reported ? 1u : 0u) << c.players << c.at.first;
        if (c.reported) {
            EXPECT_EQ(g.ai_log[0].text, "An army took Greywall.");
        }
        // Lost places are recorded by their id, 42, and not by their index in the world, which is
        // 0 here.
        EXPECT_EQ(g.triggers.lost_buildings,
                  c.players ? std::vector<std::uint16_t>{42} : std::vector<std::uint16_t>{});
    }
}

TEST_F(AiArrive, OnlyAFeudalArmyCollectsTributeAndAPeasantNeitherTradesNorHires) {
    struct Case {
        rules::ai::Style style;
        std::int32_t gold;
        bool hired;
    };
    // The gold is what the army has before hiring: 500 + 50 tribute = 550 for the feudal one, 500
    // for the others. An army that hires must end below it, and the peasant must end exactly on
    // it.
    for (const Case& c :
         {Case{rules::ai::Style::Feudal, 550, true}, Case{rules::ai::Style::Rogue, 500, true},
          Case{rules::ai::Style::Peasant, 500, false}}) {
        make();
        Location village = open_place(LocationKind::Village, {6, 6});
        village.tribute_gold = 50;
        village.has_barracks = true;
        village.recruits = {recruit(SOLDIER, 0, 1)};
        const std::size_t b = build(village);
        army().ai.style = c.style;
        army().gold = 500;
        army().mind.countdown = 9;
        arrive(far);
        EXPECT_EQ(army().mind.standing, std::optional<std::uint64_t>{b});
        EXPECT_EQ(army().troops.size(), c.hired ? 2u : 1u) << int(c.style);
        if (c.hired) {
            EXPECT_LT(army().gold, c.gold);
        } else {
            EXPECT_EQ(army().gold, c.gold);
        }
        const bool tribute = c.style == rules::ai::Style::Feudal;
        EXPECT_EQ(g.world.locations[b].tribute_gold, tribute ? 0 : 50);
        EXPECT_EQ(army().mind.village_today, tribute ? 50 : 0);
        EXPECT_EQ(army().mind.countdown, 0);
        // Entering resets the counter kept for this building, which is found by the building's
        // index.
        EXPECT_EQ(army().mind.buildings.at(b), 0);
    }
}

TEST_F(AiArrive, WithoutBarracksAnArmyStillBuysItsGarrison) {
    make();
    Location keep = open_place(LocationKind::Castle, {6, 6});
    keep.owner = rules::world::ArmyOwner{3};
    keep.recruits = {recruit(SOLDIER, 0, 4)};
    const std::size_t b = build(keep);
    army().home = b;
    // The wound shows whether the army was served: it stays at 4 without barracks and is healed to
    // 0 once there are some.
    army().troops[0].hurt = 4;
    army().gold = 1000;
    army().ai.garrison_level = 40;
    army().mind.buildings = {25};
    arrive(far);
    EXPECT_EQ(army().troops.size(), 1u);
    EXPECT_EQ(army().troops[0].hurt, 4);
    EXPECT_EQ(g.world.locations[b].garrison.size(), 4u);
    EXPECT_EQ(reshuffled, (std::vector<std::size_t>{b}));
    EXPECT_EQ(army().mind.buildings, (std::vector<std::int32_t>{0}));

    army().mind.buildings = {25};
    army().ai.garrison_level = 0;
    g.world.locations[b].garrison.clear();
    g.world.locations[b].has_barracks = true;
    // The stock is filled up again for the second visit. With no garrison wanted, all four
    // recruits join the army, which makes 1 + 4 = 5 troops.
    g.world.locations[b].recruits[0].stock = 4;
    arrive(far);
    EXPECT_TRUE(g.world.locations[b].garrison.empty());
    EXPECT_EQ(army().troops.size(), 5u);
    EXPECT_EQ(army().troops[0].hurt, 0);
}

TEST_F(AiArrive, LeavingABuildingClearsTheStand) {
    make();
    // Index 0 is a real value for a stand, not an empty one. There is no building under the army,
    // so the arrival has to drop it together with the two strengths.
    army().mind.standing = 0;
    army().mind.defence = 30;
    army().mind.strength_bd = 30;
    EXPECT_EQ(arrive(far), 2);
    EXPECT_FALSE(army().mind.standing);
    EXPECT_EQ(army().mind.defence, 0);
    EXPECT_EQ(army().mind.strength_bd, 0);
    EXPECT_EQ(army().mind.wage_bill, 5);
}

TEST_F(AiArrive, AGoneArmyGivesNothingNew) {
    make();
    // An unknown uid gives the plain stance 2 instead of failing, since an army may be gone by the
    // time its arrival is handled.
    EXPECT_EQ(rules::ai::ai_arrive(g, 99, far, {}), 2);
}

}  // namespace

namespace {

// A 256 by 256 grass world (pooled plans) with places of every kind and a
// dozen armies of friendly and hostile factions around them, after four
// hours at a planner request of `threads`.
Game settled(std::uint32_t threads) {
    auto c = arrive_content();
    auto world = rules::world::World::empty(
        "arrive",
        rules::map::TileMap::from_codes(rules::map::Grid::Square, 256, 256,
                                        std::vector<std::uint8_t>(256 * 256, 5), {}),
        0);
    const std::vector<LocationKind> kinds{
        LocationKind::Town,        LocationKind::Village, LocationKind::Castle, LocationKind::Fort,
        LocationKind::Market,      LocationKind::Church,  LocationKind::Altar,  LocationKind::Ruins,
        LocationKind::StoneBridge, LocationKind::Tavern,  LocationKind::Smithy, LocationKind::Camp};
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        // The places form a grid four wide: k = 5 falls in column 1 and row 1, at (82, 102).
        const std::int32_t x = 22 + static_cast<std::int32_t>(k % 4) * 60;
        const std::int32_t y = 32 + static_cast<std::int32_t>(k / 4) * 70;
        Location l = open_place(kinds[k], {x, y}, static_cast<std::uint16_t>(k + 1));
        l.faction = static_cast<std::uint8_t>(2 + k % 3);
        l.has_barracks = k % 2 == 0;
        l.recruits = {recruit(SOLDIER, 0, 3), recruit(ARCHER, 1, 2), recruit(MAGE, 2, 1)};
        l.tribute_gold = 40;
        // Owner id k + 1 matches the id given to army k below, whose home is also k. Place 3 thus
        // belongs to army id 4, which has index 3 as its home.
        if (k % 3 == 0) l.owner = rules::world::ArmyOwner{static_cast<std::uint8_t>(k + 1)};
        l.shop.emplace();
        l.shop->places = {Good{ItemId(SWORD), false}, Good{ItemId(HELM), false}};
        world.locations.push_back(std::move(l));
    }
    world.place_buildings();
    rules::units::Unit hero = rules::units::Unit::make(*c, UnitId(HERO), Row::Front, 0);
    Game g = rules::game::with_world(std::move(c), std::move(world), {hero}, 1, 1);
    for (std::uint32_t k = 0; k < 12; ++k) {
        // Every army starts three tiles west of a place, on its way there.
        const std::int32_t x = 19 + static_cast<std::int32_t>(k % 4) * 60;
        const std::int32_t y = 32 + static_cast<std::int32_t>(k / 4) * 70;
        const std::size_t i = add_army(g, troops(SOLDIER, 1 + k % 3), 100 + k,
                                       static_cast<std::uint8_t>(k + 1), {x, y});
        Army& a = g.world.armies[i];
        a.faction = static_cast<std::uint8_t>(2 + k % 3);
        // Armies with an even k regard nobody below 0. The odd ones hold -1, -3, -2 and -3, which
        // is low enough to bring on fights and storms.
        a.ai.relations = k % 2 == 0 ? std::array<std::uint8_t, 4>{0, 1, 1, 0}
                                    : std::array<std::uint8_t, 4>{0xFF, 0xFD, 0xFE, 0xFD};
        a.ai.style = static_cast<rules::ai::Style>(k % 3);
        a.ai.garrison_level = 30;
        a.gold = 400;
        a.items = {HELM, TOKEN};
        if (k % 3 == 0) a.home = k;
        // The third step ends on the place itself: 19 + 3 = 22 is the first column of places.
        a.path = {{x + 1, y}, {x + 2, y}, {x + 3, y}};
        a.mind.countdown = 4;
    }
    // The request is global, so it is set just before time passes and released right after, or it
    // would carry over into later tests.
    rules::ai::flood_pool::fix_slice_request(threads);
    std::vector<rules::game::Event> events;
    rules::game::pass_time(g, 240, events);
    rules::ai::flood_pool::fix_slice_request(std::nullopt);
    // No plan may still be under way, or the compared worlds would depend on how far the workers
    // had got.
    EXPECT_TRUE(g.pending_plans.empty());
    return g;
}

TEST(AiArriveRun, ArrivalsDoNotDependOnThePlannerThreads) {
    // A request of 0 plans inline without workers and serves as the yardstick for the pooled runs.
    const Game inline_run = settled(0);
    // The arrivals changed the world: troops were hired.
    EXPECT_GT(inline_run.ai_stats.hired, 0u);
    for (const std::uint32_t threads : {1u, 4u}) {
        const Game pooled = settled(threads);
        EXPECT_EQ(pooled.world.armies, inline_run.world.armies) << threads;
        EXPECT_EQ(pooled.world.locations, inline_run.world.locations) << threads;
        // An equal random state catches a run that made more or fewer draws, even where the armies
        // happen to come out the same.
        EXPECT_EQ(pooled.rng, inline_run.rng) << threads;
        EXPECT_EQ(pooled.ai_stats, inline_run.ai_stats) << threads;
        EXPECT_EQ(pooled.ai_log, inline_run.ai_log) << threads;
    }
}

}  // namespace
