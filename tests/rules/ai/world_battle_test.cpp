// Battles of the world AI on the map: who pays whom, what the fallen leave,
// the news and clashes, and what a beaten army leaves for its respawn.
#include "rules/ai/world_battle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ai_world.h"
#include "base/panic.h"
#include "rules/ai/ai.h"
#include "rules/ai/beaten.h"
#include "rules/records/clash.h"
#include "runtime/i18n.h"

namespace {

using namespace ai_test;
using rules::ai::Style;
using rules::ai::Target;
using rules::game::Game;

// A weak army (one soldier) next to a strong one (six brutes), both near
// the hero, with a castle far off at (10, 10).
struct Field {
    // The armies are added by the member initialisers below, which run before this body, so they
    // can be named here. The names appear in the expected news and clashes.
    explicit Field(std::shared_ptr<const Content> content = ai_content())
        : g(ai_game(std::move(content))) {
        g.world.armies[weak].name = "Reds";
        g.world.armies[strong].name = "Blues";
        Location castle = place(LocationKind::Castle, {10, 10});
        castle.garrison = troops(SOLDIER, 1);
        g.world.locations.push_back(castle);
    }
    Game g;
    // An index, good until a battle removes an army. Its uid is 7 and its map id 3; the strong
    // army has 8 and 4.
    std::size_t weak = add_army(g, troops(SOLDIER, 1), 7, 3, {2, 2});
    std::size_t strong = add_army(g, troops(BRUTE, 6), 8, 4, {3, 2});

    // Finds an army by uid, because removing a beaten one shifts the indices: once index 0 is
    // gone, the strong army sits at 0 instead of 1. A missing uid fails the test but still returns
    // the first army, so at least one must be left.
    Army& army(std::uint32_t uid) {
        for (Army& a : g.world.armies) {
            if (a.uid == uid) return a;
        }
        ADD_FAILURE() << "no army " << uid;
        return g.world.armies.front();
    }
    Location& castle() { return g.world.locations[0]; }
};

TEST(AiBattle, NobodyToFightIsBeatenUnfought) {
    for (const bool storm : {false, true}) {
        Field f;
        if (storm) {
            f.castle().garrison.clear();
        } else {
            f.g.world.armies[f.weak].troops.clear();
        }
        const auto before = f.g.world.armies;
        // The last argument is an index into the locations for a Building and into the armies for
        // an Army.
        EXPECT_TRUE(rules::ai::ai_battle(f.g, f.strong, storm ? Target::Building : Target::Army,
                                         storm ? 0 : f.weak));
        EXPECT_EQ(f.g.world.armies, before);
        // An unfought win returns true but leaves no trace: no counter, news line or clash.
        EXPECT_EQ(f.g.ai_stats.battles, 0u);
        EXPECT_EQ(f.g.battles, 0u);
        EXPECT_TRUE(f.g.ai_log.empty());
        EXPECT_TRUE(f.g.clashes.empty());
    }
}

TEST(AiBattle, ABeatenAttackerGivesUpGold) {
    struct Case {
        const char* name;
        Style style;
        std::int32_t gold;
        bool storm;
        std::int32_t kept;
        std::int32_t prize;  // to the defender army, or the castle's treasure
    };
    // With wages of 15, a feudal army holding 20 gives up 20 + 15 = 35, and one holding 100 gives
    // up 50 + 15 = 65 and keeps 50. Debts follow the same sums: -50 + 15 = -35 passes to the
    // winner as a negative prize.
    const Case cases[] = {
        {"feudal below the minimum loses all, plus its wages", Style::Feudal, 20, false, 0, 35},
        {"feudal above the minimum loses half", Style::Feudal, 100, false, 50, 65},
        {"rogue loses all, no wages", Style::Rogue, 20, false, 0, 20},
        {"peasant keeps its gold in the field", Style::Peasant, 20, false, 20, 0},
        {"peasant pays at the walls", Style::Peasant, 20, true, 0, 20},
        {"a debt below the minimum is given up whole", Style::Rogue, -50, false, 0, -50},
        {"a feudal debt, less its wages", Style::Feudal, -50, false, 0, -35},
        {"a debt at the walls", Style::Peasant, -50, true, 0, -50},
    };
    for (const Case& k : cases) {
        Field f;
        // The castle needs a garrison as strong as the defending army, or the storm cases would be
        // won.
        f.castle().garrison = troops(BRUTE, 6);
        // A treasure that is not empty shows that the prize is added to it; the debt at the walls
        // takes it to 7 - 50 = -43.
        f.castle().treasure_gold = 7;
        Army& a = f.g.world.armies[f.weak];
        a.ai.style = k.style;
        a.gold = k.gold;
        a.mind.wage_bill = 15;
        // Given a value so that the check below can see it cleared.
        a.mind.standing = 0;
        a.troops[0].worn[0] = ItemId(SWORD);
        EXPECT_FALSE(rules::ai::ai_battle(f.g, f.weak, k.storm ? Target::Building : Target::Army,
                                          k.storm ? 0 : f.strong))
            << k.name;
        // Taken again by uid after the battle instead of relying on the earlier reference.
        const Army& beaten = f.army(7);
        EXPECT_EQ(beaten.gold, k.kept) << k.name;
        EXPECT_TRUE(beaten.battle_mark) << k.name;
        EXPECT_FALSE(beaten.mind.standing) << k.name;
        EXPECT_TRUE(beaten.troops[0].died_at) << k.name;
        EXPECT_FALSE(beaten.troops[0].worn[0]) << k.name;
        if (k.storm) {
            EXPECT_EQ(f.castle().treasure_gold, 7 + k.prize) << k.name;
        } else {
            EXPECT_EQ(f.army(8).gold, k.prize) << k.name;
        }
        EXPECT_EQ(f.g.ai_stats.battles, 1u);
        EXPECT_EQ(f.g.battles, 1u);
        // A beaten attacker stays in the world with its troops fallen and its battle mark set. A
        // beaten defender, by contrast, is removed during the battle.
        EXPECT_EQ(f.g.world.armies.size(), 2u) << k.name;
    }
}

TEST(AiBattle, AWinnerTakesTheLosersGold) {
    struct Case {
        const char* name;
        Style style;
        LocationKind kind;  // Palace: an army battle
        std::int32_t won;
        std::int32_t treasure_after;
        std::int32_t tribute_after;
        std::int32_t loser_gold = 40;
        std::int32_t loser_kept = 20;
    };
    // A castle or fort yields 40 + 500 + 100 = 640, empties the tribute and leaves the treasure
    // figure at 500. A ruin yields 250 and its treasure drops by as much. An army yields half of
    // 40 plus wages of 10, which is 30; with a debt of 40 it is -20 + 10 = -10.
    const Case cases[] = {
        {"a castle gives income, treasure and tribute", Style::Feudal, LocationKind::Castle, 640,
         500, 0},
        {"a fort the same", Style::Rogue, LocationKind::Fort, 640, 500, 0},
        {"a ruin gives half its treasure", Style::Feudal, LocationKind::Ruins, 250, 250, 100},
        {"an army half its gold and its wages", Style::Feudal, LocationKind::Palace, 30, 500, 100},
        {"an army half its debt and its wages", Style::Feudal, LocationKind::Palace, -10, 500, 100,
         -40, -20},
        {"a peasant takes nothing", Style::Peasant, LocationKind::Castle, 0, 500, 100},
    };
    for (const Case& k : cases) {
        Field f;
        const bool storm = k.kind != LocationKind::Palace;
        Location& l = f.castle();
        l.kind = k.kind;
        l.gold_income = 40;
        l.tribute_gold = 100;
        l.treasure_gold = 500;
        // Both possible losers wear a helm, here the garrison and further down the weak army, so
        // the loot check works for storms and field battles alike.
        l.garrison[0].worn[1] = ItemId(HELM);
        // Troops stationed in the place must go with its garrison when it falls.
        l.stationed.push_back(
            {rules::units::Unit::make(*f.g.content, UnitId(SOLDIER), Row::Front, 3)});
        Army& loser = f.g.world.armies[f.weak];
        loser.gold = k.loser_gold;
        loser.mind.wage_bill = 10;
        loser.troops[0].worn[1] = ItemId(HELM);
        Army& winner = f.g.world.armies[f.strong];
        winner.ai.style = k.style;
        EXPECT_TRUE(rules::ai::ai_battle(f.g, f.strong, storm ? Target::Building : Target::Army,
                                         storm ? 0 : f.weak))
            << k.name;
        EXPECT_EQ(l.treasure_gold, k.treasure_after) << k.name;
        EXPECT_EQ(l.tribute_gold, k.tribute_after) << k.name;
        // Found by uid: in a field battle the loser at index 0 is gone and the winner has moved
        // down.
        const Army& a = f.army(8);
        EXPECT_EQ(a.gold, k.won) << k.name;
        // Nothing is left to wait out before the winner plans anew.
        EXPECT_EQ(a.mind.countdown, 0) << k.name;
        // The helm of the fallen is the winner's now.
        const bool worn = std::any_of(a.troops.begin(), a.troops.end(), [](const Troop& t) {
            return t.worn[1] == std::optional(ItemId(HELM));
        });
        // The helm may be put on a troop or kept among the army's items; either counts as taken.
        const bool pooled = std::find(a.items.begin(), a.items.end(), HELM) != a.items.end();
        EXPECT_TRUE(worn || pooled) << k.name;
        if (storm) {
            EXPECT_TRUE(l.garrison.empty()) << k.name;
            EXPECT_TRUE(l.stationed.empty()) << k.name;
            EXPECT_EQ(f.g.world.armies.size(), 2u) << k.name;
        } else {
            ASSERT_EQ(f.g.world.armies.size(), 1u) << k.name;
            // The removed loser waits among the respawns with the gold it was left, half of 40 or
            // half of -40.
            EXPECT_EQ(f.g.world.respawns.at(0).army.gold, k.loser_kept) << k.name;
            // The loser is noted by its map id 3, not by its uid 7, and the winner's id 4 must not
            // be noted.
            EXPECT_TRUE(f.g.ai_beaten.contains(3)) << k.name;
            EXPECT_TRUE(rules::ai::army_beaten_by_anyone(f.g, 3)) << k.name;
            EXPECT_FALSE(rules::ai::army_beaten_by_anyone(f.g, 4)) << k.name;
        }
    }
}

// The content with 15 more items that nobody can wear: item 60 + k is worth
// 5 × (k + 1).
std::shared_ptr<const Content> with_trinkets() {
    const auto base = ai_content();
    // A copy, so the shared base content keeps its own list.
    std::vector<ka::data::ArtefactDef> items = base->items();
    for (std::uint32_t k = 0; k < 15; ++k)
        items.push_back(
            gear(60 + k, ka::data::ArtefactType::Item, static_cast<std::int32_t>(5 * (k + 1))));
    return std::make_shared<const Content>(base->units(), std::move(items),
                                           std::vector<ka::data::SpellDef>{}, base->globals(), true,
                                           6);
}

TEST(AiBattle, AHeldBuildingKeepsItsTwelveMostValuableItems) {
    // The castle holds in two ways: its garrison beats the attackers, or both sides have already
    // fallen.
    for (const bool both_fall : {false, true}) {
        Field f(with_trinkets());
        Location& castle = f.castle();
        castle.garrison = troops(BRUTE, 6);
        // Three in the treasure already (the cheapest among them), twelve
        // worn by the attackers.
        castle.treasure = {ItemId(60), ItemId(67), ItemId(74)};
        Army& a = f.g.world.armies[f.weak];
        a.troops = troops(SOLDIER, 2);
        // Runs from 61 to 73 and leaves out 67, which lies in the treasure: twelve items for the
        // cells of two troops. They are put into the cells directly, since nobody can wear them by
        // the rules.
        std::uint32_t next = 61;
        for (Troop& t : a.troops) {
            for (auto& cell : t.worn) {
                if (next == 67) ++next;
                cell = ItemId(next++);
            }
        }
        if (both_fall) {
            for (Troop& t : a.troops) t.died_at = 1;
            for (Troop& t : castle.garrison) t.died_at = 1;
        }
        // When both sides have fallen the attacker counts as the winner, yet the items still go to
        // the building.
        EXPECT_EQ(rules::ai::ai_battle(f.g, f.weak, Target::Building, 0), both_fall);
        std::vector<ItemId> kept;
        // From 74 down to 63, twelve items with the dearest first; 60, 61 and 62, worth 5, 10 and
        // 15, are dropped. The comparison covers the order as well.
        for (std::uint32_t id = 74; id >= 63; --id) kept.push_back(ItemId(id));
        EXPECT_EQ(castle.treasure, kept) << both_fall;
    }
}

TEST(AiBattle, AFallenLeaderIsRaisedTheOthersStayDown) {
    Field f;
    Army& a = f.g.world.armies[f.strong];
    // Fallen before the battle starts; the four brutes still standing are enough to win it.
    a.troops[0].died_at = 3;
    a.troops[0].worn[0] = ItemId(SWORD);
    a.troops[4].died_at = 3;
    a.troops[4].worn[1] = ItemId(HELM);
    EXPECT_TRUE(rules::ai::ai_battle(f.g, f.strong, Target::Army, f.weak));
    const Army& after = f.army(8);
    EXPECT_FALSE(after.troops[0].died_at);
    // The leader comes back with a single hit point, not with full health.
    EXPECT_EQ(rules::ai::troop_hp(*f.g.content, after.troops[0]).first, 1);
    EXPECT_EQ(after.troops[0].worn[0], std::optional(ItemId(SWORD)));
    // Victory raises the leader alone; another troop that had fallen earlier stays down.
    EXPECT_TRUE(after.troops[4].died_at);
    EXPECT_TRUE(after.troops[1].died_at == std::nullopt);
}

TEST(AiBattle, BothWipedOut) {
    Field f;
    // The troops are dead but still listed. That differs from an empty list, which counts as no
    // battle at all.
    for (Troop& t : f.g.world.armies[f.weak].troops) t.died_at = 1;
    for (Troop& t : f.g.world.armies[f.strong].troops) t.died_at = 1;
    f.g.world.armies[f.weak].troops[0].worn[1] = ItemId(HELM);
    // The attacker is given the win though none of its troops stand. The news names it as the
    // victor, but no clash is recorded.
    EXPECT_TRUE(rules::ai::ai_battle(f.g, f.weak, Target::Army, f.strong));
    EXPECT_TRUE(f.g.clashes.empty());
    ASSERT_EQ(f.g.ai_log.size(), 1u);
    EXPECT_EQ(f.g.ai_log[0].text, "Reds defeated Blues.");
    // The defender was removed as beaten, so the army left at index 0 is the attacker.
    ASSERT_EQ(f.g.world.armies.size(), 1u);
    EXPECT_TRUE(f.g.world.armies[0].battle_mark);
    EXPECT_FALSE(f.g.world.armies[0].troops[0].worn[1]);
    // The loot went to the beaten defender, waiting for its respawn.
    ASSERT_EQ(f.g.world.respawns.size(), 1u);
    const Army& back = f.g.world.respawns[0].army;
    // The helm may have been put on or stored, so both places are searched.
    const bool kept = std::find(back.items.begin(), back.items.end(), HELM) != back.items.end() ||
                      std::any_of(back.troops.begin(), back.troops.end(), [](const Troop& t) {
                          return t.worn[1] == std::optional(ItemId(HELM));
                      });
    EXPECT_TRUE(kept);
}

TEST(AiBattle, NewsAndClashes) {
    struct Case {
        const char* name;
        bool strong_attacks;
        bool storm;
        bool player_castle;
        std::size_t news;
        std::string text;
        std::string winner, loser;
        bool winner_building, loser_building;
    };
    // A clash is recorded in each of these cases, also where no news line is written. A storm
    // makes news here when it fails at a castle the player owns, and the building then stands as
    // the winner.
    const Case cases[] = {
        {"the defender falls", true, false, false, 1, "Blues defeated Reds.", "Blues", "Reds",
         false, false},
        {"the attacker falls", false, false, false, 1, "Blues defeated Reds.", "Blues", "Reds",
         false, false},
        {"a storm won: no line here", true, true, false, 0, "", "Blues", "a castle", false, true},
        {"a storm lost far off: unseen", false, true, false, 0, "", "a castle", "Reds", true,
         false},
        {"a storm lost at the player's walls", false, true, true, 1,
         "Reds fell at the walls of {place}.", "{place}", "Reds", true, false},
    };
    for (const Case& k : cases) {
        Field f;
        // The single soldier of the fixture gives way to six brutes, so that the weak army's storm
        // fails.
        if (!k.strong_attacks) f.castle().garrison = troops(BRUTE, 6);
        if (k.player_castle) {
            f.castle().owner = rules::world::PlayerOwner{};
            // A name that looks like a placeholder has to come out in the news and the clash
            // exactly as it is written.
            f.castle().name = "{place}";
        }
        // Fills the list to its limit, so one more clash must push out the oldest: "0" goes and
        // "1" becomes the first.
        for (int i = 0; i < 64; ++i) f.g.clashes.push_back({std::to_string(i)});
        const std::size_t attacker = k.strong_attacks ? f.strong : f.weak;
        const std::size_t defender = k.strong_attacks ? f.weak : f.strong;
        rules::ai::ai_battle(f.g, attacker, k.storm ? Target::Building : Target::Army,
                             k.storm ? 0 : defender);
        ASSERT_EQ(f.g.ai_log.size(), k.news) << k.name;
        EXPECT_EQ(f.g.ai_events.size(), k.news) << k.name;
        if (k.news > 0) {
            EXPECT_EQ(f.g.ai_log[0].text, k.text) << k.name;
        }
        ASSERT_EQ(f.g.clashes.size(), rules::ai::CLASH_LIMIT) << k.name;
        EXPECT_EQ(f.g.clashes.front().winner, "1") << k.name;
        const rules::ai::Clash& c = f.g.clashes.back();
        EXPECT_EQ(c.winner, k.winner) << k.name;
        EXPECT_EQ(c.loser, k.loser) << k.name;
        EXPECT_EQ(c.winner_building, k.winner_building) << k.name;
        EXPECT_EQ(c.loser_building, k.loser_building) << k.name;
        // The clash is placed on the attacker's tile, even for a storm of the castle at (10, 10).
        const auto at = k.strong_attacks ? std::pair{3, 2} : std::pair{2, 2};
        EXPECT_EQ(c.tile, at) << k.name;
    }
}

TEST(AiBattle, NewsInRussian) {
    // The language override outlives this test unless it is reset.
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    Field f;
    f.castle().garrison = troops(BRUTE, 6);
    f.castle().owner = rules::world::PlayerOwner{};
    // With its name empty, the army appears in the news under a general phrase instead.
    f.g.world.armies[f.weak].name.clear();
    rules::ai::ai_battle(f.g, f.weak, Target::Building, 0);
    // The weak army lost the storm but is still in the world at its old index, with its soldier
    // fallen, so this second battle is fought and reported too.
    rules::ai::ai_battle(f.g, f.strong, Target::Army, f.weak);
    // Reset before the first ASSERT, which would leave the test early on failure and keep later
    // tests in Russian.
    i18n::OVERRIDE.slot().reset();
    ASSERT_EQ(f.g.ai_log.size(), 2u);
    EXPECT_EQ(f.g.ai_log[0].text, "Некое войско гибнет под стенами (замок).");
    EXPECT_EQ(f.g.ai_log[1].text, "Битва: Blues побеждает, Некое войско терпит поражение.");
}

TEST(AiBattle, ClashesAreTakenOnlyBetweenSlices) {
    Game g = ai_game();
    g.clashes.push_back({"a"});
    g.clashes.push_back({"b"});
    // An engaged pause means a slice is under way: the call returns nothing and leaves both
    // clashes in the list.
    g.pause.emplace();
    EXPECT_TRUE(rules::ai::take_clashes(g).empty());
    EXPECT_EQ(g.clashes.size(), 2u);
    g.pause.reset();
    // With the pause gone, the clashes are handed over in the order they were recorded and the
    // list is emptied.
    const auto taken = rules::ai::take_clashes(g);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1].winner, "b");
    EXPECT_TRUE(g.clashes.empty());
}

TEST(AiBattle, TheBattleRecordIsLentOnce) {
    Field f;
    // Held in a named variable so that the loan lasts through the battle below, which has to
    // borrow the same cache.
    const auto loan = f.g.sim_cache.borrow();
    try {
        rules::ai::ai_battle(f.g, f.strong, Target::Army, f.weak);
        ADD_FAILURE() << "no panic";
    } catch (const base::Panic& p) {
        // The exact text tells this panic apart from one raised for another reason.
        EXPECT_STREQ(p.what(), "the simulation cache is already lent");
    }
}

TEST(AiArmyBeaten, WhatIsKeptForTheRespawn) {
    struct Case {
        const char* name;
        bool by_ai;
        bool respawn_all;
        std::uint32_t days;
        bool home;
        std::uint8_t id;
        std::size_t kept;
        bool returns;
    };
    // Beaten by the hero, an army keeps its first troop unless it respawns whole; beaten by
    // another army, it keeps all three. Without respawn days or a home it is still listed, but
    // with a due time that does not come.
    const Case cases[] = {
        {"by the hero: the leader only", false, false, 2, true, 3, 1, true},
        {"by the hero, respawning whole", false, true, 2, true, 3, 3, true},
        {"by an army: everyone", true, false, 2, true, 3, 3, true},
        {"no days: never back", true, false, 0, true, 3, 3, false},
        {"no home: never back", false, false, 2, false, 3, 1, false},
        {"map id 0 is noted nowhere", true, false, 2, true, 0, 3, true},
    };
    for (const Case& k : cases) {
        Game g = ai_game();
        g.clock.minutes = 100;
        // The beaten army is put between two others, at index 1, so that its removal shifts the
        // one behind it.
        add_army(g, troops(SOLDIER, 1), 5, 9, {8, 8});
        const std::size_t i = add_army(g, troops(SOLDIER, 3), 7, k.id, {2, 2});
        add_army(g, troops(SOLDIER, 1), 9, 10, {9, 9});
        // The hero's foe is the army at index 2, which must become index 1 once the beaten army is
        // erased.
        g.foe = rules::game::Army{2};
        Army& a = g.world.armies[i];
        a.ai.respawn_all = k.respawn_all;
        a.ai.respawn_days = k.days;
        if (k.home) a.home = 0;
        // The path, the contact and the spell below are set so that the checks can see each of
        // them reset in the kept copy.
        a.path = {{3, 3}};
        a.contact = 0;
        a.troops[1].spells[0] = rules::units::SpellSlot{};
        // The id starts in the set opposite to the one this defeat belongs to, so the checks prove
        // that it is moved and not noted twice.
        if (k.id != 0) (k.by_ai ? g.beaten_armies : g.ai_beaten).insert(k.id);
        // Erases the army at `i`; neither the index nor the reference `a` stands for it
        // afterwards.
        rules::ai::army_beaten(g, i, k.by_ai);
        ASSERT_EQ(g.world.armies.size(), 2u) << k.name;
        EXPECT_EQ(g.foe, std::optional<rules::game::Foe>(rules::game::Army{1})) << k.name;
        EXPECT_EQ(g.ai_beaten.contains(3), k.id != 0 && k.by_ai) << k.name;
        EXPECT_EQ(g.beaten_armies.contains(3), k.id != 0 && !k.by_ai) << k.name;
        // Id 0 is put in neither set, so such an army does not count as beaten by anyone, though
        // it is kept for its respawn.
        EXPECT_EQ(rules::ai::army_beaten_by_anyone(g, k.id), k.id != 0) << k.name;
        ASSERT_EQ(g.world.respawns.size(), 1u) << k.name;
        const auto& back = g.world.respawns[0];
        EXPECT_EQ(back.army.troops.size(), k.kept) << k.name;
        EXPECT_TRUE(back.army.path.empty()) << k.name;
        EXPECT_EQ(back.army.contact, 2) << k.name;
        for (const Troop& t : back.army.troops) EXPECT_FALSE(t.spells[0]) << k.name;
        // The days count from the clock at defeat: 100 + 2 x 1440 = 2980. The largest double
        // stands for no return.
        EXPECT_EQ(back.due, k.returns ? 100.0 + 2 * 1440.0 : std::numeric_limits<double>::max())
            << k.name;
    }
}

}  // namespace
