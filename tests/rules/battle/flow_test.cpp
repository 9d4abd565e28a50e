/*
 * These tests drive a battle through its rounds and check who acts when, what the active fighter
 * may do, and what happens at round starts and between actions. Most build a small world, place
 * both armies, call begin and then pass, act or start further rounds; the option and move tests
 * query a battle that has not begun, so nobody has been shifted to another row. Hit points, buffs
 * and counters are often set by hand after begin, because begin itself runs the first round start.
 * Fighter numbers follow placement, the player's first, and rows count 0 front, 1 back, 2 reserve.
 */
#include "rules/battle/support.h"
#include "runtime/i18n.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace battle_test {
namespace {

using ka::data::MagicSchool;
using ka::data::Nature;

// Kinds by initiative; the player's fighters gain 1 initiative at the start.
World initiative_world() {
    // The values are chosen around the player's bonus of 1: EvenPlayer's 9 becomes 10 and ties
    // with an enemy Even, while a player's Fast reaches 80, above the first level of 75.
    World w;
    w.kinds = {
        {.id = 2, .name = "Fast", .hits = 10, .attack_blow = 1, .initiative = 79},
        {.id = 3, .name = "Slow", .hits = 10, .attack_blow = 1, .initiative = 60},
        {.id = 4, .name = "Even", .hits = 10, .attack_blow = 1, .initiative = 10},
        {.id = 5, .name = "EvenPlayer", .hits = 10, .attack_blow = 1, .initiative = 9},
        {.id = 6, .name = "Twice", .hits = 10, .attack_blow = 1, .initiative = 20, .manevres = 2},
        {.id = 7, .name = "Idle", .hits = 10, .attack_blow = 1, .initiative = 10, .manevres = 0},
    };
    return w;
}

bool contains_line(const Battle& b, const std::string& text) {
    // The whole line has to match, not a part of it.
    return std::find(b.log.begin(), b.log.end(), text) != b.log.end();
}

// Actions are handed out by a falling level, the threshold, and a fighter acts once the level has
// come down to its initiative. The first level is at most 75, so Fast with 80 acts at 75, and Slow
// follows at 60.
TEST(TurnFlow, FirstLevelIsCappedAt75) {
    Battle b =
        make_battle(initiative_world().content(), {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    b.begin();
    ASSERT_EQ(b.active, 0u);
    // The fighter keeps its full initiative of 80; only the level it acts at is capped.
    EXPECT_EQ(b.fighters[0].stats[Stat::Initiative], 80);
    EXPECT_EQ(b.threshold, 75);
    b.pass();
    ASSERT_EQ(b.active, 1u);
    EXPECT_EQ(b.threshold, 60);
    b.pass();
    // Round 2 starts at the first level acted on in round 1.
    EXPECT_EQ(b.round, 2u);
    EXPECT_EQ(b.active, 0u);
    EXPECT_EQ(b.threshold, 75);
    EXPECT_EQ(b.log.front(), "-- Turn 1 --");
    EXPECT_TRUE(contains_line(b, "-- Turn 2 --"));
}

// EvenPlayer's 9 + 1 equals the enemy's 10, so only the tie rule decides the order. Strict
// initiative may change how the queue is built, but not who wins a tie.
TEST(TurnFlow, TiesGoToThePlayerInBothModes) {
    for (const bool strict : {false, true}) {
        World w = initiative_world();
        w.rules.strict_initiative = strict;
        Battle b = make_battle(w.content(), {{5, Row::Front, 2}}, {{4, Row::Front, 2}});
        b.begin();
        // pass_order passes for whoever is active and gives the fighter numbers in turn; four
        // passes are two whole rounds here.
        EXPECT_EQ(pass_order(b, 4), (std::vector<std::size_t>{0, 1, 0, 1})) << strict;
    }
}

// A fighter with several actions spends them in a row before the level falls further: Twice at 21
// acts two times before Even at 11 gets its turn.
TEST(TurnFlow, ActionsAreTakenOneAfterAnother) {
    for (const bool strict : {false, true}) {
        World w = initiative_world();
        w.rules.strict_initiative = strict;
        // Twice (21) before Even (10) and Slow (60): Slow, Twice, Twice, Even.
        Battle b = make_battle(w.content(), {{6, Row::Front, 2}, {4, Row::Front, 3}},
                               {{3, Row::Front, 2}});
        b.begin();
        // Numbers 0 and 1 are the player's Twice and Even, and 2 is the enemy's Slow.
        EXPECT_EQ(pass_order(b, 4), (std::vector<std::size_t>{2, 0, 0, 1})) << strict;
        // The fourth pass used up the last action of round 1, so the next round has already
        // started.
        EXPECT_EQ(b.round, 2u);
    }
}

// An entry holds side, place within the side, key and fighter number, sorted by falling key, then
// side, then place. The key is the initiative, capped at the threshold for fighters still to come
// at this level and at one less for those it has passed. At level 15 and player place 1, Twice at
// place 2 is still to come, so its 21 becomes 15, while Even keeps its 11.
TEST(TurnFlow, QueueKeys) {
    World w = initiative_world();
    const auto content = w.content();
    // Player: 0 Even(10+1), 1 EvenPlayer(10), 2 Twice(21); enemy: 3 Slow(60), 4 Even(10).
    Battle b = make_battle(content, {{4, Row::Front, 1}, {5, Row::Front, 2}, {6, Row::Front, 3}},
                           {{3, Row::Front, 1}, {4, Row::Front, 2}});
    b.begin();
    // Slow is the active fighter, so it is missing from all the expected lists.
    ASSERT_EQ(b.active, 3u);

    struct Case {
        const char* what;
        std::uint8_t side;
        std::size_t pos;
        std::int32_t threshold;
        std::vector<QueueEntry> want;
    };
    // While the enemy's Slow (side 1, place 0) acts at level 60.
    const Case cases[] = {
        {"at the enemy's first place: every player fighter has passed this level",
         1,
         0,
         60,
         {{0, 2, 21, 2}, {0, 0, 11, 0}, {0, 1, 10, 1}, {1, 1, 10, 4}}},
        {"at the player's second place: the third player fighter and the enemy are to come",
         0,
         1,
         15,
         {{0, 2, 15, 2}, {0, 0, 11, 0}, {0, 1, 10, 1}, {1, 1, 10, 4}}},
        {"a low level: everyone waits at it, by side and place",
         0,
         2,
         11,
         {{0, 0, 10, 0}, {0, 1, 10, 1}, {0, 2, 10, 2}, {1, 1, 10, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The position is written straight into the battle, so several points of a round can be
        // checked without playing up to them. The place it stands on counts as passed: at level 11
        // and place 2, Twice gets 10, not 11.
        b.queue_side = c.side;
        b.queue_pos = c.pos;
        b.threshold = c.threshold;
        const Queue q = b.queue();
        EXPECT_TRUE(q.may_act);
        EXPECT_EQ(q.active, 3u);
        EXPECT_EQ(q.entries, c.want);
    }
    // Strict mode ignores the level: with side, place and threshold left from the last case, Twice
    // is back at its full 21.
    w.rules.strict_initiative = true;
    // The battle is given new content here so that the changed rule reaches it.
    b.content = w.content();
    EXPECT_EQ(b.queue().entries, (std::vector<QueueEntry>{
                                     {0, 2, 21, 2}, {0, 0, 11, 0}, {0, 1, 10, 1}, {1, 1, 10, 4}}));
}

// The limit is checked when an action closes, so its round still gets one action, and limits of 0
// and 1 both end in round 1. If nobody has an action to close, the end of the round has to stop
// the battle instead, and then no line is logged.
TEST(TurnFlow, RoundLimit) {
    struct Case {
        std::int32_t limit;
        std::uint32_t kind;  // both sides of this kind
        std::uint32_t round;
        bool line;
    };
    const Case cases[] = {
        {25, 4, 25, true},  // round 25 starts; the close of its first action ends it
        {0, 4, 1, true},    // the close of the very first action
        {1, 4, 1, true},
        {25, 7, 25, false},  // nobody can act: the round end of advance ends it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        World w = initiative_world();
        w.globals.battle_end_turn = c.limit;
        Battle b = make_battle(w.content(), {{c.kind, Row::Front, 2}}, {{c.kind, Row::Front, 2}});
        b.begin();
        // The number only has to be larger than the passes needed: 24 rounds of two passes and one
        // more are 49.
        pass_order(b, 1000);
        EXPECT_EQ(b.end, 3);
        EXPECT_EQ(b.round, c.round);
        // Once the battle is over nobody is active.
        EXPECT_EQ(b.active, std::nullopt);
        const std::string line = "Turn " + std::to_string(c.round) + " ends the battle";
        EXPECT_EQ(contains_line(b, line), c.line);
        // Reaching the limit with both sides standing counts as a victory for the player.
        EXPECT_EQ(b.outcome(), Outcome::Victory);
        EXPECT_EQ(b.end_reason(), 3);
    }
}

// A limit of 3 gives 2 + 2 + 1 = 5 passes: the second fighter of the last round never gets its
// turn. pass_order stops early when the battle ends, so the length of its result counts the
// actions.
TEST(TurnFlow, RoundLimitAfterTheFirstActionOfTheLastRound) {
    World w = initiative_world();
    w.globals.battle_end_turn = 3;
    Battle b = make_battle(w.content(), {{4, Row::Front, 2}}, {{4, Row::Front, 2}});
    b.begin();
    // Two passes a round: rounds 1 and 2 whole, then one pass of round 3.
    EXPECT_EQ(pass_order(b, 100).size(), 5u);
}

// A kind with a surrender value above 0 makes its side give up, and 0 means it fights on. If both
// give up, both lines are logged, the player's first, and end keeps 0, so it is the player who
// loses.
TEST(TurnFlow, Surrender) {
    struct Case {
        std::int32_t player;
        std::int32_t enemy;
        std::uint8_t end;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0, 5, 1, {"The enemy surrenders"}},
        {5, 0, 0, {"Your army surrenders"}},
        {5, 5, 0, {"Your army surrenders", "The enemy surrenders"}},
    };
    for (const Case& c : cases) {
        World w;
        w.kinds = {{.id = 2, .name = "P", .attack_blow = 1, .surrender = c.player},
                   {.id = 3, .name = "E", .attack_blow = 1, .surrender = c.enemy}};
        Battle b = make_battle(w.content(), {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
        b.begin();
        b.pass();
        EXPECT_EQ(b.end, c.end);
        // The first log line is the heading of turn 1, which is not part of the expected lines.
        std::vector<std::string> got(b.log.begin() + 1, b.log.end());
        EXPECT_EQ(got, c.lines);
        for (const Fighter& f : b.fighters) {
            const std::int32_t s = f.team == Team::Player ? c.player : c.enemy;
            // Surrender marks the whole side as fled and takes its hit points, while the other
            // side is left as it was.
            EXPECT_EQ(f.fled, s > 0);
            if (s > 0) {
                EXPECT_EQ(f.hp, 0);
            }
        }
        EXPECT_EQ(b.surrender_value[1], c.enemy);
        // end_reason hands the stored surrender code on unchanged, although a side without hit
        // points would otherwise give 2.
        EXPECT_EQ(b.end_reason(), c.end);
    }
}

// A dying fighter normally keeps its side standing, so without this rule a surrendered army could
// still count as being in the battle.
TEST(TurnFlow, SurrenderTakesADyingFighterOut) {
    World w;
    w.kinds = {{.id = 2, .name = "P", .attack_blow = 1, .surrender = 3},
               {.id = 3, .name = "E", .attack_blow = 1}};
    Battle b =
        make_battle(w.content(), {{2, Row::Front, 2}, {2, Row::Front, 3}}, {{3, Row::Front, 2}});
    b.begin();
    b.fighters[1].hp = 0;
    // Only the second fighter is dying; the first is healthy and gives up in the usual way, so the
    // test covers both states on one side.
    b.fighters[1].dying = true;
    b.pass();
    EXPECT_EQ(b.end, 0);
    EXPECT_FALSE(b.side_standing(Team::Player));
    EXPECT_EQ(b.outcome(), Outcome::Defeat);
}

// skip gives up all the remaining actions of the active fighter, not just one. It has no record of
// its own: three actions are recorded as three plain passes, so a replay needs only Pass.
TEST(TurnFlow, SkipPassesEveryAction) {
    World w = initiative_world();
    w.kinds.push_back(
        {.id = 8, .name = "Thrice", .attack_blow = 1, .initiative = 30, .manevres = 3});
    Battle b = make_battle(w.content(), {{8, Row::Front, 2}}, {{4, Row::Front, 2}});
    b.begin();
    Recorder rec;
    b.skip();
    EXPECT_EQ(rec.acts(), (std::vector<BattleAct>(3, act::Pass{})));
    EXPECT_TRUE(contains_line(b, "Thrice waits"));
    // Thrice has nothing left, so the turn goes to the enemy and does not return in this round.
    EXPECT_EQ(b.active, 1u);
}

// A command may call other commands to do its work. Only the outer call is recorded, since a
// replay would otherwise carry out the inner ones twice.
TEST(TurnFlow, OnlyTheOutermostCommandIsRecorded) {
    World w = initiative_world();
    Battle b = make_battle(w.content(), {{4, Row::Front, 2}}, {{4, Row::Front, 2}});
    // Recording starts before start_play, so the Begin is part of the expected list.
    Recorder rec;
    b.start_play();
    b.start_play();  // not arranging any more: nothing
    b.act(1);
    // The player's fighter has just acted, so it is now the enemy, number 1, that strikes number
    // 0.
    b.act_with(0, ActKind::Strike);
    // A target that does not exist is recorded like a real one: the record keeps the command as it
    // was given, not whether it succeeded.
    b.act(99);
    EXPECT_EQ(rec.acts(), (std::vector<BattleAct>{act::Begin{}, act::Act{1}, act::ActWith{0, 0},
                                                  act::Act{99}}));
    {
        // Commands given inside an engine scope are not recorded, so the list stays at four
        // although this pass is an outermost call.
        const rules::recording::hook::EngineScope engine;
        b.pass();
    }
    EXPECT_EQ(rec.acts().size(), 4u);
}

// There is one kind for each way to act: a blow, a shot, magic, flying, and a ghost with magic.
// Dummy has no attack at all, so it serves as a pure target.
World options_world() {
    World w;
    w.kinds = {
        {.id = 2, .name = "Sword", .hits = 10, .attack_blow = 5},
        {.id = 3, .name = "Bow", .hits = 10, .attack_shot = 5},
        {.id = 4, .name = "Mage", .hits = 10, .magic_power = 10, .magic = MagicSchool::Life},
        {.id = 5, .name = "Dummy", .hits = 10},
        {.id = 6, .name = "Wing", .hits = 10, .attack_blow = 5, .bonus = Bonus(Bonus::Flying)},
        {.id = 7,
         .name = "Shade",
         .hits = 10,
         .magic_power = 10,
         .magic = MagicSchool::Death,
         .direction = ka::data::MagicDirection::ToAlly,
         .bonus = Bonus(Bonus::Ghost)},
    };
    return w;
}

// Reach depends on the actor's row and on which enemy front cells are filled, so a case lists all
// the enemies that matter, not only the target. An enemy that cannot be reached gives no value.
TEST(TurnFlow, OptionsAgainstEnemies) {
    struct Case {
        const char* what;
        Placed actor;
        std::vector<Placed> enemies;
        std::vector<std::optional<ActKind>> want;  // per enemy
    };
    using K = ActKind;
    const std::optional<K> none;
    const Case cases[] = {
        {"a back-row blade reaches nobody",
         {2, Row::Back, 2},
         {{5, Row::Front, 2}, {5, Row::Back, 2}},
         {none, none}},
        {"a front blade strikes the front within one column",
         {2, Row::Front, 2},
         {{5, Row::Front, 1}, {5, Row::Front, 3}, {5, Row::Front, 4}, {5, Row::Back, 2}},
         {K::Strike, K::Strike, none, none}},
        {"with the near front empty, the nearest front fighter each way by a long strike",
         {2, Row::Front, 2},
         {{5, Row::Front, 5}, {5, Row::Front, 4}, {5, Row::Front, 0}, {5, Row::Back, 2}},
         {none, K::LongStrike, K::LongStrike, none}},
        {"no enemy in the reserve is ever a target",
         {3, Row::Back, 2},
         {{5, Row::Reserve, 2}, {5, Row::Front, 0}, {5, Row::Back, 4}},
         {none, K::Shoot, K::Shoot}},
        {"a front shooter shoots within reach, and past an open front",
         {3, Row::Front, 2},
         {{5, Row::Front, 3}, {5, Row::Back, 1}},
         {K::Shoot, none}},
        {"a front shooter facing an empty middle shoots anyone",
         {3, Row::Front, 2},
         {{5, Row::Front, 5}, {5, Row::Back, 1}},
         {K::Shoot, K::Shoot}},
        {"a front shooter at the edge has no open front",
         {3, Row::Front, 0},
         {{5, Row::Front, 5}, {5, Row::Back, 3}},
         {none, none}},
        {"a caster curses from the back row", {4, Row::Back, 2}, {{5, Row::Front, 0}}, {K::Curse}},
        {"flying strikes within reach from the back row",
         {6, Row::Back, 2},
         {{5, Row::Front, 3}, {5, Row::Front, 5}},
         {K::Strike, none}},
        {"a ghost casts on the front within reach",
         {7, Row::Front, 2},
         {{5, Row::Front, 1}},
         {K::Curse}},
        {"from the reserve nothing reaches an enemy",
         {3, Row::Reserve, 2},
         {{5, Row::Front, 2}},
         {none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Battle b = make_battle(options_world().content(), {c.actor}, c.enemies);
        for (std::size_t i = 0; i < c.enemies.size(); ++i) {
            const Fighter& a = b.fighters[0];
            // The target number is i + 1 because the actor is number 0. option_at takes a cell as
            // well, and here it is the one the actor already stands on.
            EXPECT_EQ(b.option_at(0, a.row, a.col, i + 1), c.want[i]) << "enemy " << i;
        }
    }
}

// A negative defence buff marks the enemy as cursed. The mage then gets a magic hit as its only
// option, where an enemy without the curse gives it Curse.
TEST(TurnFlow, MagicHitsACursedEnemy) {
    Battle b = make_battle(options_world().content(), {{4, Row::Back, 2}}, {{5, Row::Front, 2}});
    b.fighters[1].buff.defence = -1;
    EXPECT_EQ(b.options(0, 1), (std::vector<ActKind>{ActKind::MagicHit}));
}

// Healing comes before blessing: an ally below its 10 hit points is healed even if blessed, and
// only a whole one is considered for a blessing. Field and reserve do not reach each other, and
// the reserve alone may bless twice.
TEST(TurnFlow, OptionsOnAllies) {
    World w = options_world();
    const auto content = w.content();
    struct Case {
        const char* what;
        Placed actor;
        Placed ally;
        std::int32_t ally_hp;
        bool blessed;
        std::optional<ActKind> want;
    };
    const Case cases[] = {
        {"a wounded ally is healed",
         {4, Row::Back, 2},
         {2, Row::Front, 2},
         5,
         false,
         ActKind::Heal},
        {"a whole ally is blessed",
         {4, Row::Back, 2},
         {2, Row::Front, 2},
         10,
         false,
         ActKind::Bless},
        {"a whole blessed ally is left alone",
         {4, Row::Back, 2},
         {2, Row::Front, 2},
         10,
         true,
         std::nullopt},
        {"a wounded blessed ally is still healed",
         {4, Row::Back, 2},
         {2, Row::Front, 2},
         5,
         true,
         ActKind::Heal},
        {"the field does not reach the reserve",
         {4, Row::Back, 2},
         {2, Row::Reserve, 2},
         5,
         false,
         std::nullopt},
        {"the reserve reaches only the reserve",
         {4, Row::Reserve, 2},
         {2, Row::Front, 2},
         5,
         false,
         std::nullopt},
        {"in the reserve a whole blessed ally may be blessed again",
         {4, Row::Reserve, 2},
         {2, Row::Reserve, 3},
         10,
         true,
         ActKind::Bless},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ally is number 1 and the enemy number 2. Without begin both stay in the row the case
        // gives them.
        Battle b = make_battle(content, {c.actor, c.ally}, {{5, Row::Front, 0}});
        b.fighters[1].hp = c.ally_hp;
        b.fighters[1].blessed = c.blessed;
        EXPECT_EQ(b.option_at(0, b.fighters[0].row, b.fighters[0].col, 1), c.want);
    }
    // Nobody acts against or for the fallen, and a melee fighter has nothing for allies.
    Battle b = make_battle(content, {{4, Row::Back, 2}, {2, Row::Front, 2}}, {{5, Row::Front, 0}});
    // The sword has no magic, so it can do nothing for the mage on its own side.
    EXPECT_EQ(b.options(1, 0), std::vector<ActKind>{});
    b.fighters[1].hp = 0;
    EXPECT_EQ(b.options(0, 1), std::vector<ActKind>{});
    // An unknown target, like an unknown actor below, gives an empty list and is not an error.
    EXPECT_EQ(b.options(0, 99), std::vector<ActKind>{});
    EXPECT_EQ(b.all_options(99), (std::vector<std::pair<std::size_t, ActKind>>{}));
}

// Cells are given as row and column, sorted by row and then column, and an occupied cell is left
// out: {0, 3} is missing in the first case because the second fighter stands there. Rows get
// narrower to the rear: the front has columns 0 to 5, the back 1 to 4 and the reserve 2 and 3.
TEST(TurnFlow, Moves) {
    // The content is used long after the temporary World has gone, so it must not point back into
    // it.
    const auto content = options_world().content();
    struct Case {
        const char* what;
        std::vector<Placed> player;
        bool ready;
        std::vector<Cell> want;  // of fighter 0
    };
    const Case cases[] = {
        {"from the front: one column either way, the reserve while ready",
         {{2, Row::Front, 2}, {2, Row::Front, 3}},
         true,
         {{0, 1}, {1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}}},
        {"not ready: no way into the reserve",
         {{2, Row::Front, 2}, {2, Row::Front, 3}},
         false,
         {{0, 1}, {1, 1}, {1, 2}, {1, 3}}},
        {"from the reserve: any field cell, never another reserve cell",
         {{2, Row::Reserve, 2}, {2, Row::Front, 0}},
         true,
         {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Battle b = make_battle(content, c.player, {{5, Row::Front, 0}});
        // Only the ready flag opens the way into the reserve; moves within the field do not depend
        // on it.
        b.fighters[0].ready = c.ready;
        EXPECT_EQ(b.moves(0), c.want);
    }
}

// When a side's front is empty, the next filled row steps forward. The back row keeps its actions,
// but the reserve pays with them. The front then has only the cells of the row that moved up.
TEST(TurnFlow, Collapse) {
    const auto content = options_world().content();
    {
        Battle b =
            make_battle(content, {{2, Row::Front, 2}, {2, Row::Back, 3}}, {{5, Row::Front, 0}});
        b.begin();
        b.fighters[0].hp = 0;
        // One action is set by hand, so that keeping it here and losing it in the second part are
        // told apart whatever begin left.
        b.fighters[1].actions_left = 1;
        b.collapse(Team::Player);
        EXPECT_EQ(b.fighters[1].row, 0);
        EXPECT_EQ(b.fighters[1].actions_left, 1) << "the rear keeps its actions";
        EXPECT_EQ(b.log.back(), "Your rear steps forward");
        // The front takes the back row's cells; the back row is whole.
        EXPECT_EQ(b.cells[0][0], (std::array<bool, 6>{0, 1, 1, 1, 1, 0}));
        // The row that was left behind is opened to its full width, wider than the columns 1 to 4
        // it had before.
        EXPECT_EQ(b.cells[0][1], (std::array<bool, 6>{1, 1, 1, 1, 1, 1}));
    }
    {
        Battle b =
            make_battle(content, {{5, Row::Front, 0}}, {{2, Row::Front, 2}, {2, Row::Reserve, 3}});
        b.begin();
        // The player's only fighter is number 0 here, so 1 and 2 are the enemy's front and
        // reserve.
        b.fighters[1].hp = 0;
        b.fighters[2].actions_left = 1;
        b.collapse(Team::Enemy);
        EXPECT_EQ(b.fighters[2].row, 0);
        EXPECT_EQ(b.fighters[2].actions_left, 0) << "the reserve loses its actions";
        EXPECT_EQ(b.log.back(), "The enemy reserve steps forward");
        EXPECT_EQ(b.cells[1][0], (std::array<bool, 6>{0, 0, 1, 1, 0, 0}));
        const std::size_t lines = b.log.size();
        // A call with a filled front must change nothing, so it can be made after any fall without
        // checking first.
        b.collapse(Team::Enemy);  // a front again: nothing
        EXPECT_EQ(b.log.size(), lines);
    }
}

// The change is regen percent of the maximum hit points, with halves going to the even neighbour:
// 5% of 50 is 2.5 and gives 2, 5% of 70 is 3.5 and gives 4. A negative value is poison. The line
// names what was really gained, and a change of 0 logs nothing.
TEST(TurnFlow, RegenerationAndPoisonRounding) {
    struct Case {
        std::int32_t hits;
        std::int32_t hp;
        std::int32_t regen;
        bool god;
        Team team;
        std::int32_t want;
        const char* line;  // empty: none
    };
    const Case cases[] = {
        {30, 20, 5, false, Team::Player, 22, "R regenerates +2"},   // 1.5 -> 2
        {50, 20, 5, false, Team::Player, 22, "R regenerates +2"},   // 2.5 -> 2
        {70, 20, 5, false, Team::Player, 24, "R regenerates +4"},   // 3.5 -> 4
        {10, 5, 5, false, Team::Player, 5, ""},                     // 0.5 -> 0
        {30, 29, 10, false, Team::Player, 30, "R regenerates +1"},  // at most the maximum
        {30, 30, 10, false, Team::Player, 30, ""},
        {30, 20, -5, false, Team::Player, 18, "R loses 2 to poison"},  // -1.5 -> -2
        {10, 5, -25, false, Team::Enemy, 3, "R loses 2 to poison"},    // -2.5 -> -2
        {30, 20, -5, true, Team::Player, 20, ""},                      // god: no poison
        {30, 20, -5, true, Team::Enemy, 18, "R loses 2 to poison"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hits << " " << c.regen << " " << c.god);
        World w;
        w.kinds = {{.id = 2, .name = "R", .hits = c.hits, .attack_blow = 1},
                   {.id = 3, .name = "X", .hits = 10, .attack_blow = 1}};
        // The fighter under test can be on either side, because the god flag shields only the
        // player's army from poison.
        const bool mine = c.team == Team::Player;
        Battle b = make_battle(w.content(), {{mine ? 2u : 3u, Row::Front, 2}},
                               {{mine ? 3u : 2u, Row::Front, 2}});
        b.god = c.god;
        b.begin();
        const std::size_t r = mine ? 0 : 1;
        b.fighters[r].hp = c.hp;
        b.fighters[r].regen = c.regen;
        // Clearing the log drops the lines of round 1, so the comparison below covers this round
        // start alone.
        b.log.clear();
        b.start_turn();
        EXPECT_EQ(b.fighters[r].hp, c.want);
        std::vector<std::string> want = {"-- Turn 2 --"};
        // An empty string stands for no line; the check reads the first character, so a case must
        // not use a null pointer.
        if (*c.line) want.push_back(c.line);
        EXPECT_EQ(b.log, want);
    }
}

// A fall by poison has to have the same results as one in a fight: the rear steps forward and the
// shared counters are brought up to date.
TEST(TurnFlow, PoisonFells) {
    World w;
    w.kinds = {{.id = 2, .name = "R", .hits = 10, .attack_blow = 1}};
    Battle b =
        make_battle(w.content(), {{2, Row::Front, 2}, {2, Row::Back, 2}}, {{2, Row::Front, 2}});
    b.begin();
    b.fighters[0].hp = 1;
    b.fighters[0].regen = -20;
    b.start_turn();
    // 20% of 10 is 2, and hit points are not held at 0, so tests for the fallen have to accept
    // negative values.
    EXPECT_EQ(b.fighters[0].hp, -1);
    EXPECT_EQ(b.fighters[1].row, 0) << "the fall moved the rear forward";
    EXPECT_EQ(patch_globals().hunger_counter, 2u);
    // Two of the three fighters are left after the fall: the player's second one and the enemy.
    EXPECT_EQ(patch_globals().screen_living, 2u);
}

// A mean over nobody would divide by zero, so a side without standing fighters counts as 1. This
// holds both when all have fallen and when nobody was placed.
TEST(TurnFlow, NoStandingFightersMeanInitiativeOne) {
    World w;
    w.kinds = {{.id = 2, .name = "R", .hits = 10, .attack_blow = 1, .initiative = 40}};
    Battle b = make_battle(w.content(), {{2, Row::Front, 2}}, {{2, Row::Front, 2}});
    b.fighters[0].hp = 0;
    b.fighters[1].hp = 0;
    b.start_turn();
    EXPECT_EQ(b.mean_initiative, (std::array<double, 2>{1.0, 1.0}));
    Battle empty = make_battle(w.content(), {}, {});
    empty.start_turn();
    EXPECT_EQ(empty.mean_initiative, (std::array<double, 2>{1.0, 1.0}));

    Battle some =
        make_battle(w.content(), {{2, Row::Front, 2}, {2, Row::Front, 3}}, {{2, Row::Front, 2}});
    some.begin();
    // Two player fighters at 40 + 1 have a mean of 41; the enemy has no bonus and stays at 40.
    EXPECT_EQ(some.mean_initiative, (std::array<double, 2>{41.0, 40.0}));
}

// The doubling changes the base values and adds up: 10 becomes 20 in begin and 40 at the next
// round start.
TEST(TurnFlow, BastionDoublesEveryRound) {
    World w;
    w.kinds = {{.id = 2,
                .name = "B",
                .hits = 10,
                .attack_blow = 10,
                .defence_shot = 3,
                .bonus = Bonus(Bonus::Bastion)},
               {.id = 3, .name = "X", .hits = 10, .attack_blow = 1}};
    Battle b = make_battle(w.content(), {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    b.begin();
    EXPECT_EQ(b.fighters[0].base[Stat::AttackBlow], 20);
    EXPECT_EQ(b.fighters[0].base[Stat::DefenceShot], 6);
    b.start_turn();
    EXPECT_EQ(b.fighters[0].base[Stat::AttackBlow], 40);
    // Doubling 1 << 30 gives one more than an int32 can hold, and the negative value falls just
    // below the smallest one. Both have to stop at the limit, as a wrapped result would change its
    // sign.
    b.fighters[0].base[Stat::AttackBlow] = 1 << 30;
    b.fighters[0].base[Stat::DefenceBlow] = -(1 << 30) - 1;
    b.start_turn();
    EXPECT_EQ(b.fighters[0].base[Stat::AttackBlow], std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(b.fighters[0].base[Stat::DefenceBlow], std::numeric_limits<std::int32_t>::min());
}

// The expected initiative of 11 is the default 10 plus the player's 1. Fortify adds a quarter of
// the defence per round after the first, a fifth in the variant, for at most five rounds: 20 gives
// 5, later 25. The opening bonuses add 30, or 60 for the first shot in the variant, and are gone
// in round 2.
TEST(TurnFlow, RoundStartAbilities) {
    struct Case {
        const char* what;
        Kind kind;
        bool variant;
        std::uint32_t rounds;  // round starts after begin
        std::int32_t attack_buff;
        std::int32_t defence_buff;
        std::int32_t initiative;  // current
        std::int32_t actions;
    };
    const Case cases[] = {
        {"fortify from round 2",
         {.attack_blow = 1, .defence_blow = 20, .bonus = Bonus(Bonus::Fortify)},
         false,
         1,
         0,
         5,
         11,
         1},
        {"fortify grows to five rounds",
         {.attack_blow = 1, .defence_blow = 20, .bonus = Bonus(Bonus::Fortify)},
         false,
         9,
         0,
         25,
         11,
         1},
        {"fortify, variant",
         {.attack_blow = 1, .defence_blow = 20, .bonus = Bonus(Bonus::Fortify)},
         true,
         1,
         0,
         4,
         11,
         1},
        {"fortify at least 1",
         {.attack_blow = 1, .defence_blow = 2, .bonus = Bonus(Bonus::Fortify)},
         false,
         1,
         0,
         1,
         11,
         1},
        {"artillery opens faster",
         {.attack_shot = 1, .bonus = Bonus(Bonus::Artillery)},
         false,
         0,
         0,
         0,
         41,
         1},
        {"first shot, variant",
         {.attack_shot = 1, .bonus = Bonus(Bonus::FirstShot)},
         true,
         0,
         0,
         0,
         71,
         1},
        {"first shot", {.attack_shot = 1, .bonus = Bonus(Bonus::FirstShot)}, false, 0, 0, 0, 41, 1},
        {"the opening bonus lasts one round",
         {.attack_shot = 1, .bonus = Bonus(Bonus::Artillery)},
         false,
         1,
         0,
         0,
         11,
         1},
        {"a horse starts with an extra action",
         {.attack_blow = 1, .bonus = Bonus(Bonus::HorseAtack)},
         false,
         0,
         0,
         0,
         11,
         2},
        {"faster attack in rounds 1 and 2",
         {.attack_blow = 1, .bonus = Bonus(Bonus::FasterAttack)},
         false,
         1,
         0,
         0,
         11,
         2},
        {"faster attack ends",
         {.attack_blow = 1, .bonus = Bonus(Bonus::FasterAttack)},
         false,
         2,
         0,
         0,
         11,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // The table leaves out the number and the name, so they are filled in on a copy.
        Kind k = c.kind;
        k.id = 2;
        k.name = "F";
        w.kinds = {k, {.id = 3, .name = "X", .attack_blow = 1, .initiative = 1}};
        w.globals.drain_rule_a = c.variant;
        // The longest case reaches round 10, and the limit is kept far above that so it cannot
        // interfere.
        w.globals.battle_end_turn = 100;
        Battle b = make_battle(w.content(), {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
        b.begin();
        // begin has already started round 1, so 9 more starts lead to round 10.
        for (std::uint32_t r = 0; r < c.rounds; ++r) b.start_turn();
        const Fighter& f = b.fighters[0];
        EXPECT_EQ(f.buff.attack, c.attack_buff);
        EXPECT_EQ(f.buff.defence, c.defence_buff);
        EXPECT_EQ(f.stats[Stat::Initiative], c.initiative);
        EXPECT_EQ(f.actions_left, c.actions);
    }
}

// These abilities read counts kept outside the battle, so the test can set them to values that do
// not match the fighters on the field and see which source is used.
TEST(TurnFlow, BerserkFlockAndHungerUseTheSharedCounts) {
    World w;
    w.kinds = {
        {.id = 2, .name = "Berserk", .hits = 40, .attack_blow = 20, .bonus = Bonus(Bonus::Berserk)},
        {.id = 3, .name = "Flock", .hits = 10, .attack_blow = 10, .bonus = Bonus(Bonus::Flock)},
        {.id = 4, .name = "Hunger", .hits = 30, .attack_blow = 1, .bonus = Bonus(Bonus::Hunger)},
        {.id = 5, .name = "X", .hits = 10, .attack_blow = 1},
    };
    // The counts outlive this battle, so they are saved here and put back at the end for the tests
    // that follow.
    const PatchGlobals saved = patch_globals();
    Battle b =
        make_battle(w.content(), {{2, Row::Front, 1}, {3, Row::Front, 2}, {4, Row::Front, 3}},
                    {{5, Row::Front, 2}});
    b.begin();
    // Three against one at the start: the flock is the larger side.
    EXPECT_EQ(b.fighters[1].buff.attack, 2);

    b.fighters[0].hp = 10;
    // The shared pair says 1 against 4, although three player fighters still face one enemy. The
    // flock must follow the pair and turn from +2 to -2.
    set_patch_globals({{1, 4}, 7, 3, 0});
    b.fighters[2].hp = 5;
    b.start_turn();
    // 30 of 40 hit points are lost, so the buff is 75% of that share of the attack: 45000 / 40 /
    // 100 is 11 in whole numbers.
    EXPECT_EQ(b.fighters[0].buff.attack, 30 * 20 * 75 / 40 / 100);
    EXPECT_EQ(b.fighters[1].buff.attack, -2) << "the smaller side";
    EXPECT_EQ(b.fighters[2].hp, 30) << "the hunger counter moved: it feeds";
    // The counter of 7 is remembered as seen, and this is what stops a second meal at the next
    // round start.
    EXPECT_EQ(patch_globals().hunger_seen, 7u);
    b.fighters[2].hp = 5;
    b.start_turn();
    EXPECT_EQ(b.fighters[2].hp, 5) << "no new fall: no meal";
    set_patch_globals(saved);
}

// Without decay only a kind with its own drain or floor changes, by its own drain or else by its
// school's step: 40 - 2 = 38. With decay the school's step applies even without such values:
// elemental 10 - 5 = 5 is lifted to 15. The undead have other floors, 25 for death and 0 for
// elemental.
TEST(TurnFlow, SpellPowerEachRound) {
    struct Case {
        const char* what;
        bool decay;
        Kind kind;
        std::int32_t power;
        std::int32_t want;
    };
    using S = MagicSchool;
    // Default options: DecSpellLife 2, DecSpellelemental 5, DecSpellDeath 2,
    // MinSpellLife 15, MinSpellElemental 15, MinSpellDeath 0.
    const Case cases[] = {
        {"no magic values: no change", false, {.magic = S::Life}, 40, 40},
        {"own drain, school floor", false, {.magic = S::Life, .mana_drain = 3}, 40, 37},
        {"the floor holds", false, {.magic = S::Life, .mana_drain = 3}, 16, 15},
        {"school change with an own floor",
         false,
         {.magic = S::Death, .min_magic_power = 5},
         40,
         38},
        {"undead floor",
         false,
         {.magic = S::Death, .nature = Nature::Undead, .mana_drain = 1},
         20,
         25},
        {"concentration gains",
         false,
         {.magic = S::Life, .bonus = Bonus(Bonus::Concentration), .mana_drain = 3},
         40,
         43},
        {"no school: the floor is huge", false, {.mana_drain = 3}, 40, 16777215},
        {"decay: life", true, {.magic = S::Life}, 40, 38},
        {"decay: life below 16", true, {.magic = S::Life}, 17, 15},
        {"decay: elemental lifted to 15", true, {.magic = S::Elemental}, 10, 15},
        {"decay: undead elemental below 0",
         true,
         {.magic = S::Elemental, .nature = Nature::Undead},
         3,
         0},
        {"decay: other elemental below 0", true, {.magic = S::Elemental}, 3, 15},
        {"decay: undead death floor", true, {.magic = S::Death, .nature = Nature::Undead}, 27, 25},
        {"decay: death", true, {.magic = S::Death}, 10, 8},
        {"decay: no school", true, {}, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        Kind k = c.kind;
        k.id = 2;
        k.name = "M";
        k.magic_power = c.power;
        w.kinds = {k, {.id = 3, .name = "X", .attack_blow = 1}};
        w.globals.drain_rule_b = c.decay;
        Battle b = make_battle(w.content(), {{2, Row::Back, 2}}, {{3, Row::Front, 2}});
        b.begin();
        // The power is set once more because begin runs a round start of its own, and only the one
        // below is to be measured.
        b.fighters[0].power = c.power;
        b.start_turn();
        EXPECT_EQ(b.fighters[0].power, c.want);
        // The current stat has to follow the stored power in the same round start.
        EXPECT_EQ(b.fighters[0].stats[Stat::MagicPower], c.want);
    }
}

// If nobody stands in front at the start, the back row moves up at once, so no battle opens with
// an empty front.
TEST(TurnFlow, FrontFillAtTheStart) {
    const auto content = options_world().content();
    Battle b = make_battle(content, {{2, Row::Back, 2}, {3, Row::Back, 3}}, {{5, Row::Front, 0}});
    b.begin();
    EXPECT_EQ(b.fighters[0].row, 0);
    EXPECT_EQ(b.fighters[1].row, 0);
    // The arrangement keeps the places chosen before that move, number, row and column, so both
    // fighters are still listed in row 1.
    EXPECT_EQ(b.arrangement, (std::vector<Arranged>{{0, 1, 2}, {1, 1, 3}}));

    Battle held = make_battle(content, {{2, Row::Back, 2}}, {{5, Row::Front, 0}});
    // A held cell in the front row counts as taken even though no fighter stands there, so nothing
    // moves up.
    held.held_cells.push_back({0, 4});
    held.begin();
    EXPECT_EQ(held.fighters[0].row, 1) << "a held front cell keeps the row";
}

// Bleeding is taken when the fighter's turn is used, even by a pass. It is a share of blow and
// shot attack together: 25% of 12 + 8 is 5, so 10 hit points last for exactly two turns.
TEST(TurnFlow, BleedingOpensTheAction) {
    World w;
    w.kinds = {{.id = 2, .name = "Cut", .hits = 10, .attack_blow = 12, .attack_shot = 8},
               {.id = 3, .name = "X", .hits = 10, .attack_blow = 1}};
    Battle b = make_battle(w.content(), {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    b.begin();
    b.fighters[0].bleed = 25;  // 25% of 20
    b.pass();
    EXPECT_EQ(b.fighters[0].hp, 5);
    EXPECT_TRUE(contains_line(b, "Cut bleeds for 5"));
    b.pass();  // the enemy
    b.pass();  // bleeding to death: the action is cancelled
    EXPECT_EQ(b.fighters[0].hp, 0);
    // The bleeding ends with the fighter, so nothing is left to be taken from it later.
    EXPECT_EQ(b.fighters[0].bleed, 0);
    EXPECT_EQ(b.outcome(), Outcome::Defeat);
}

// Log lines are put into words when they are added. They stay Russian although the language is set
// back before they are compared.
TEST(TurnFlow, LogInTheThreadsLanguage) {
    Battle b =
        make_battle(initiative_world().content(), {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    // This has to be a reference, since changing a copy would leave the language as it was.
    auto& lang = i18n::OVERRIDE.slot();
    const auto saved = lang;
    lang = i18n::Lang::Ru;
    b.begin();
    const auto r = b.act(1);
    // The language is set back before the ASSERT, which leaves the test on failure and would
    // otherwise pass Russian on to later tests.
    lang = saved;
    ASSERT_TRUE(r);
    EXPECT_EQ(b.log, (std::vector<std::string>{"-- Ход 1 --", "Fast атакует. Slow теряет 1"}));
}

}  // namespace
}  // namespace battle_test
