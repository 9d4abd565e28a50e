#include "rules/battle/max_ai/search.h"
#include "rules/battle/max_ai/search_state.h"
#include "runtime/i18n.h"
#include "world.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace max_test {
namespace {

using namespace rules::battle::max_ai;
using rules::battle::MaxMove;
using Type = MaxMove::Type;

// Installs a planner for one test.
struct PlannerFor {
    explicit PlannerFor(Planner p) { set_planner(p); }
    ~PlannerFor() { set_planner(nullptr); }
};

struct SpawnerFor {
    explicit SpawnerFor(Spawner s) { set_spawner(s); }
    ~SpawnerFor() { set_spawner(nullptr); }
};

MaxOptions limited(std::int64_t nodes, std::int32_t depth) {
    MaxOptions o;
    o.nodes = nodes;
    o.depth = depth;
    return o;
}

bool legal(const Battle& b, const MaxMove& m) {
    if (m.type == Type::Wait) return true;
    const auto all = max_moves(b, *b.active, false);
    return std::find(all.begin(), all.end(), m) != all.end();
}

TEST(MaxChoice, RefusedWhenNobodyMayAct) {
    const World w = search_world();
    Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    const MaxOptions o = limited(100, 2);
    Battle arranging = make_battle(w.content(), {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    Battle ended = b;
    ended.end = 3;
    Battle down = b;
    down.fighters[1].hp = 0;
    for (const Battle* x : {&arranging, &ended, &down})
        EXPECT_FALSE(max_choice_with(*x, o, nullptr, nullptr).has_value());
    EXPECT_TRUE(max_choice_with(b, o, nullptr, nullptr).has_value());
}

TEST(MaxChoice, OneMoveIsCompleteWithoutSearch) {
    const World w = search_world();
    PlannerFor plan([](const Battle&) { return MaxMove::pass(); });
    Battle b = fight(w, {{8, Row::Front, 2}}, {{3, Row::Front, 2}});
    for (auto& row : b.cells[0]) row.fill(false);
    b.cells[0][0][2] = true;
    const auto r = max_choice_with(b, limited(1000, 4), nullptr, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->chosen, MaxMove::pass());
    EXPECT_EQ(r->score, 0);
    EXPECT_EQ(r->depth, 0u);
    EXPECT_EQ(r->nodes, 0u);
    EXPECT_TRUE(r->complete);
}

TEST(MaxChoice, PlanHeadsTheOrderOnlyWhenItIsAMove) {
    const World w = search_world();
    Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    {
        PlannerFor plan([](const Battle&) { return MaxMove::act(ActKind::Strike, 1); });
        const auto order = max_order(b, 0, true);
        EXPECT_EQ(order.front(), MaxMove::act(ActKind::Strike, 1));
        EXPECT_EQ(std::count(order.begin(), order.end(), order.front()), 1);
    }
    PlannerFor plan([](const Battle&) { return MaxMove::act(ActKind::Heal, 1); });
    EXPECT_EQ(max_order(b, 0, true).front(), MaxMove::wait());
}

TEST(MaxChoice, BudgetSpentInTheFirstIteration) {
    const World w = search_world();
    const Battle b = fight(w, {{2, Row::Front, 2}, {4, Row::Back, 2}}, {{3, Row::Front, 2}});
    MaxOptions by_time = limited(-1, 3);
    by_time.time = std::chrono::nanoseconds(0);
    for (const MaxOptions& o : {limited(1, 3), by_time}) {
        const auto r = max_choice_with(b, o, nullptr, nullptr);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->chosen, r->first);
        // The head of the order: the built-in plan, Ann striking Tom.
        EXPECT_EQ(r->chosen, MaxMove::act(ActKind::Strike, 2));
        EXPECT_EQ(r->score, 0);
        EXPECT_EQ(r->depth, 0u);
        EXPECT_FALSE(r->complete);
    }
    // A stop record that is already spent does the same.
    MaxStop stop;
    stop.stop = true;
    const auto r = max_choice_with(b, limited(-1, 3), nullptr, &stop);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->depth, 0u);
}

TEST(MaxChoice, DeterministicWithNodeLimits) {
    const World w = search_world();
    const Battle b = fight(w, {{2, Row::Front, 2}, {4, Row::Back, 2}, {5, Row::Back, 3}},
                           {{3, Row::Front, 2}, {4, Row::Back, 3}, {6, Row::Front, 3}});
    std::optional<MaxReport> first;
    for (int run = 0; run < 3; ++run) {
        MaxTables t;
        const auto r = max_choice_with(b, limited(400, 4), &t, nullptr);
        ASSERT_TRUE(r);
        EXPECT_TRUE(legal(b, r->chosen));
        if (!first) {
            first = r;
            continue;
        }
        EXPECT_EQ(r->chosen, first->chosen);
        EXPECT_EQ(r->score, first->score);
        EXPECT_EQ(r->nodes, first->nodes);
        EXPECT_EQ(r->rollouts, first->rollouts);
        EXPECT_EQ(r->depth, first->depth);
    }
}

TEST(MaxChoice, SearchLeavesTheThreadAsItFoundIt) {
    const World w = search_world();
    const Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}, {6, Row::Front, 3}});
    PatchGlobals mine;
    mine.hunger_counter = 5;
    set_patch_globals(mine);
    i18n::SILENT.slot() = false;
    Recorder rec;
    const auto r = max_choice_with(b, limited(300, 3), nullptr, nullptr);
    ASSERT_TRUE(r);
    EXPECT_GT(r->nodes, 0u);
    EXPECT_EQ(patch_globals(), mine);
    EXPECT_FALSE(i18n::SILENT.slot());
    EXPECT_TRUE(rec.acts().empty());
    set_patch_globals(PatchGlobals{});
}

TEST(MaxChoice, QuickStakesPlayTheShortestWin) {
    const World w = search_world();
    // Ann wins whatever she does; striking the mite now wins at once.
    Battle b = fight(w, {{2, Row::Front, 2}}, {{6, Row::Front, 2}});
    ASSERT_EQ(b.active, 0u);
    b.max_stakes = MaxStakes::Quick;
    const auto quick = max_choice_with(b, limited(2000, 2), nullptr, nullptr);
    ASSERT_TRUE(quick);
    const MaxMove strike = MaxMove::act(ActKind::Strike, 1);
    EXPECT_EQ(quick->chosen, strike);
    EXPECT_TRUE(quick->complete);
    EXPECT_EQ(quick->depth, 1u);
    Battle after = b;
    play_max_move(after, strike);
    EXPECT_EQ(quick->score, max_eval(after, Team::Player) - (std::int64_t{1} << 32));

    b.max_stakes = MaxStakes::Campaign;
    const auto campaign = max_choice_with(b, limited(2000, 2), nullptr, nullptr);
    ASSERT_TRUE(campaign);
    EXPECT_GT(campaign->score, DECIDED);
    EXPECT_NE(campaign->score, quick->score);
}

TEST(MaxChoice, CampaignLostPositionFallsBack) {
    const World w = search_world();
    // The cart and the mite lose whatever they do.
    const Battle b = fight(w, {{8, Row::Front, 2}, {6, Row::Front, 3}},
                           {{2, Row::Front, 2}, {3, Row::Front, 3}});
    ASSERT_EQ(b.active, 0u);
    MaxOptions o = limited(3000, 2);
    const auto plain = max_choice_with(b, o, nullptr, nullptr);
    ASSERT_TRUE(plain);
    EXPECT_LT(plain->score, -DECIDED);
    EXPECT_EQ(plain->chosen, plain->first);
    EXPECT_EQ(plain->score, plain->first_score);

    o.losing_fallback = true;
    const auto fallback = max_choice_with(b, o, nullptr, nullptr);
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(legal(b, fallback->chosen));
    EXPECT_GE(fallback->score, fallback->first_score);
    EXPECT_LT(fallback->score, -DECIDED);
}

TEST(MaxChoice, GuardKeepsCastersOutOfReach) {
    const World w = search_world();
    // Sage may step into the front row, where Tom can kill her.
    Battle b = fight(w, {{2, Row::Front, 2}, {5, Row::Back, 2}}, {{3, Row::Front, 2}});
    ASSERT_EQ(b.active, 1u);
    b.fighters[1].hp = 3;
    ASSERT_FALSE(caster_exposed(b, Team::Player));
    const auto order = max_order(b, 1, true);
    const auto front = [](const std::vector<MaxMove>& ms) {
        return std::count_if(ms.begin(), ms.end(),
                             [](const MaxMove& m) { return m.type == Type::Move && m.row == 0; });
    };
    ASSERT_GT(front(order), 0);
    const auto kept = guard_root(b, Team::Player, order);
    EXPECT_EQ(front(kept), 0);
    EXPECT_EQ(kept.size(), order.size() - static_cast<std::size_t>(front(order)));

    // Already exposed: nothing is dropped.
    Battle shot =
        fight(w, {{2, Row::Front, 2}, {5, Row::Back, 2}}, {{3, Row::Front, 2}, {4, Row::Back, 2}});
    shot.fighters[1].hp = 3;
    ASSERT_TRUE(caster_exposed(shot, Team::Player));
    const auto all = max_order(shot, *shot.active, true);
    EXPECT_EQ(guard_root(shot, Team::Player, all), all);

    // The battle's switch guards the search's root.
    b.max_guard = true;
    const auto r = max_choice_with(b, limited(500, 2), nullptr, nullptr);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->chosen.type == Type::Move && r->chosen.row == 0);
}

TEST(MaxChoice, MopUpHealsBeforeTheLastFoeFalls) {
    struct Case {
        const char* what;
        MaxStakes stakes;
        std::int32_t ann_hp;
        std::uint32_t foe;
        std::int32_t end_turn;
        bool enemy_side;
        bool rule;
    };
    const Case cases[] = {
        {"campaign", MaxStakes::Campaign, 10, 6, 25, false, true},
        {"quick", MaxStakes::Quick, 10, 6, 25, false, false},
        {"a foe that can kill", MaxStakes::Campaign, 3, 3, 25, false, false},
        {"the enemy side", MaxStakes::Campaign, 10, 6, 25, true, true},
        {"the enemy side near the limit", MaxStakes::Campaign, 10, 6, 3, true, false},
    };
    for (const Case& c : cases) {
        World w = search_world();
        w.globals.battle_end_turn = c.end_turn;
        const std::vector<Placed> healers{{2, Row::Front, 2}, {5, Row::Back, 2}};
        const std::vector<Placed> foe{{c.foe, Row::Front, 2}};
        Battle b = c.enemy_side ? fight(w, foe, healers) : fight(w, healers, foe);
        const std::size_t ann = c.enemy_side ? 1 : 0;
        const std::size_t sage = ann + 1;
        ASSERT_EQ(b.active, sage) << c.what;
        b.max_stakes = c.stakes;
        b.fighters[ann].hp = c.ann_hp;
        const auto r = max_choice_with(b, limited(300, 2), nullptr, nullptr);
        ASSERT_TRUE(r) << c.what;
        if (!c.rule) {
            EXPECT_GT(r->nodes, 0u) << c.what;
            continue;
        }
        EXPECT_EQ(r->chosen, MaxMove::act(ActKind::Heal, ann)) << c.what;
        EXPECT_EQ(r->first, r->chosen) << c.what;
        EXPECT_EQ(r->nodes, 0u) << c.what;
        EXPECT_TRUE(r->complete) << c.what;
        // Ann cannot heal: she passes.
        play_max_move(b, r->chosen);
        ASSERT_EQ(b.active, ann) << c.what;
        const auto next = max_choice_with(b, limited(300, 2), nullptr, nullptr);
        ASSERT_TRUE(next) << c.what;
        EXPECT_EQ(next->chosen, MaxMove::pass()) << c.what;
    }
}

TEST(MaxChoice, RootPickPrefersTheHardestHitAmongEquals) {
    const World w = search_world();
    Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}, {6, Row::Front, 3}});
    ASSERT_EQ(b.active, 0u);
    const MaxMove tom = MaxMove::act(ActKind::Strike, 1);
    const MaxMove mite = MaxMove::act(ActKind::Strike, 2);
    ASSERT_GT(act_hit_value(b, tom), act_hit_value(b, mite));
    const std::vector<MaxMove> moves{MaxMove::wait(), mite, tom};
    struct Case {
        std::vector<std::int64_t> scores;
        std::int64_t margin;
        std::size_t pick;
    };
    const Case cases[] = {
        {{10, 10, 10}, 0, 2},  // equal: the harder hit
        {{10, 20, 10}, 0, 1},  // strictly best
        {{10, 20, 15}, 5, 2},  // within the margin
        {{30, 20, 20}, 5, 0},  // nothing reaches the first move's score
        {{10, 20, 20}, 0, 2},
    };
    for (const Case& c : cases) {
        const auto [i, score] = root_pick(b, moves, c.scores, c.margin, false);
        EXPECT_EQ(i, c.pick) << c.scores[0] << "," << c.scores[1] << "," << c.scores[2];
        EXPECT_EQ(score, c.scores[i]);
    }
    // Preferring damage: a non-damaging move must beat the best hit by a margin.
    const std::vector<MaxMove> mixed{MaxMove::wait(), MaxMove::pass(), tom};
    EXPECT_EQ(root_pick(b, mixed, {0, 15, 10}, 0, true).first, 2u);
    // The weakest fighter, the mite, sets that margin: 1000 x strength 1.
    EXPECT_EQ(root_pick(b, mixed, {0, 10 + 1000, 10}, 0, true).first, 2u);
    EXPECT_EQ(root_pick(b, mixed, {0, 10 + 1001, 10}, 0, true).first, 1u);
}

TEST(MaxHuman, CursesTheWorthiestAndHealsTheWeakest) {
    const World w = search_world();
    Battle b =
        fight(w, {{7, Row::Back, 2}, {2, Row::Front, 2}}, {{3, Row::Front, 2}, {4, Row::Back, 3}});
    ASSERT_EQ(b.active, 0u);
    // Tom is worth more per hit point left.
    b.fighters[2].strength = 40;
    b.fighters[2].hp = 10;
    b.fighters[3].strength = 20;
    const auto options = b.all_options(0);
    ASSERT_TRUE(std::count(options.begin(), options.end(),
                           std::pair<std::size_t, ActKind>{3, ActKind::Curse}));
    EXPECT_EQ(human::human_rules(b, MaxMove::act(ActKind::Curse, 3)),
              MaxMove::act(ActKind::Curse, 2));
    EXPECT_EQ(human::human_rules(b, MaxMove::act(ActKind::Strike, 3)), std::nullopt);
    EXPECT_EQ(human::human_rules(b, MaxMove::pass()), std::nullopt);

    const std::vector<std::pair<std::size_t, ActKind>> heals{
        {2, ActKind::Curse}, {1, ActKind::Heal}, {0, ActKind::Heal}, {3, ActKind::Heal}};
    b.fighters[0].hp = 10;  // 10 of 20
    b.fighters[1].hp = 10;  // 10 of 40
    b.fighters[3].hp = 5;   // 5 of 30
    EXPECT_EQ(human::heal_target(b, heals), (std::pair<bool, std::size_t>{true, 3}));
    EXPECT_FALSE(human::heal_target(b, {{2, ActKind::Curse}}).first);
}

TEST(MaxRollout, StoresItsKeysUnlessStopped) {
    const World w = search_world();
    const Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
    MaxTables t;
    const RolloutContext ctx{&t, Team::Player, {}, false, false};
    Battle copy = b;
    const MaxKey start = max_key(b, Team::Player);

    EXPECT_EQ(rollout(ctx, b, start, copy, [] { return true; }), std::nullopt);
    EXPECT_EQ(t.rollout_get(start), std::nullopt);

    const auto v = rollout(ctx, b, start, copy, [] { return false; });
    ASSERT_TRUE(v);
    EXPECT_GT(*v, DECIDED);  // Ann outhits Tom
    EXPECT_EQ(t.rollout_get(start), v);

    // A decided position gives its value at once.
    Battle won = b;
    won.fighters[1].hp = 0;
    const MaxKey won_key = max_key(won, Team::Player);
    EXPECT_EQ(rollout(ctx, won, won_key, copy, [] { return true; }), max_eval(won, Team::Player));
    EXPECT_EQ(t.rollout_get(won_key), max_eval(won, Team::Player));
}

TEST(MaxThreads, ParallelRootSearchEndsItsThreads) {
    const World w = search_world();
    const Battle b = fight(w, {{2, Row::Front, 2}, {4, Row::Back, 2}, {5, Row::Back, 3}},
                           {{3, Row::Front, 2}, {4, Row::Back, 3}, {6, Row::Front, 3}});
    MaxOptions o = MaxOptions::thinker();
    o.depth = 2;
    MaxTables t;
    const std::size_t before = thread_count();
    const auto r = max_choice_with(b, o, &t, nullptr);
    EXPECT_EQ(settled_thread_count(before), before);
    ASSERT_TRUE(r);
    EXPECT_TRUE(legal(b, r->chosen));
    EXPECT_GT(r->nodes, 0u);
    EXPECT_EQ(r->depth, 2u);
}

TEST(MaxThreads, RefusedThreadsLeaveTheSearchToTheCaller) {
    SpawnerFor refuse(
        [](std::string, std::function<void()>) -> base::Result<base::Thread, std::string> {
            return base::err(std::string("refused"));
        });
    const World w = search_world();
    const Battle b =
        fight(w, {{2, Row::Front, 2}, {4, Row::Back, 2}}, {{3, Row::Front, 2}, {6, Row::Front, 3}});
    MaxOptions parallel = MaxOptions::thinker();
    parallel.depth = 2;
    for (const MaxOptions& o : {parallel, MaxOptions::quick()}) {
        MaxTables t;
        const auto r = max_choice_with(b, o, &t, nullptr);
        ASSERT_TRUE(r);
        EXPECT_TRUE(legal(b, r->chosen));
        EXPECT_GT(r->nodes, 0u);
    }
}

// Waits until thread `tid` of this process has slept for 20 ms on end: a
// searching caller never sleeps, so it is then waiting for its threads. No
// allocation here, so the caller never waits on the allocator's lock for us.
// Gives up after 60 s, letting the test fail rather than hang.
void wait_until_blocked(pid_t tid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
    int asleep = 0;
    for (int i = 0; i < 60000 && asleep < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        char buf[512];
        ssize_t got = -1;
        if (const int fd = ::open(path, O_RDONLY); fd >= 0) {
            got = ::read(fd, buf, sizeof buf - 1);
            ::close(fd);
        }
        if (got <= 0) continue;
        buf[got] = 0;
        const char* close_paren = std::strrchr(buf, ')');
        const bool sleeping = close_paren && close_paren[1] == ' ' && close_paren[2] == 'S';
        asleep = sleeping ? asleep + 1 : 0;
    }
}

TEST(MaxThreads, TheCallerSearchesBesideItsThreads) {
    // Threads that are refused, or that start only after the caller has
    // taken every root move, leave the whole iteration to the caller, which
    // then scores each move as the sequential root search does; the late
    // threads find nothing to do and are gone when the search returns.
    using Spawn = base::Result<base::Thread, std::string>;
    struct Case {
        const char* what;
        Spawner spawner;
    };
    const Case cases[] = {
        {"refused",
         [](std::string, std::function<void()>) -> Spawn { return base::err(std::string("no")); }},
        {"late",
         [](std::string name, std::function<void()> body) -> Spawn {
             const pid_t caller = static_cast<pid_t>(::syscall(SYS_gettid));
             return base::try_spawn(std::move(name), [caller, body = std::move(body)] {
                 wait_until_blocked(caller);
                 body();
             });
         }},
    };
    const World w = search_world();
    const Battle b = fight(w, {{2, Row::Front, 2}, {4, Row::Back, 2}, {5, Row::Back, 3}},
                           {{3, Row::Front, 2}, {4, Row::Back, 3}, {6, Row::Front, 3}});
    const std::vector<MaxMove> moves = max_order(b, *b.active, true);
    ASSERT_GE(moves.size(), 3u);
    const Team side = b.fighters[*b.active].team;
    MaxTables alone_tables;
    Search alone(side, MaxOptions{}, &alone_tables, nullptr, nullptr);
    alone.prefer_damaging = true;
    const auto want = alone.root(b, moves, 2);
    ASSERT_TRUE(want);
    const std::size_t before = thread_count();
    for (const Case& c : cases) {
        SpawnerFor spawn(c.spawner);
        MaxTables tables;
        Search s(side, MaxOptions{}, &tables, nullptr, nullptr);
        s.prefer_damaging = true;
        const auto got = s.parallel_root(b, moves, 2, 4);
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->scores, want->scores) << c.what;
        EXPECT_EQ(got->index, want->index) << c.what;
        EXPECT_EQ(got->score, want->score) << c.what;
        EXPECT_EQ(got->first_score, want->first_score) << c.what;
        EXPECT_EQ(s.nodes, alone.nodes) << c.what;
        EXPECT_EQ(settled_thread_count(before), before) << c.what;
    }
}

TEST(MaxThreads, QuickBattlePlaysToTheEndWithPrefetch) {
    const World w = search_world();
    Battle b = make_battle(w.content(), {{2, Row::Front, 2}, {4, Row::Back, 2}, {5, Row::Back, 3}},
                           {{3, Row::Front, 2}, {4, Row::Back, 3}, {6, Row::Front, 3}});
    b.log_on = false;
    const std::size_t before = thread_count();
    Recorder rec;
    const Outcome out = max_play_to_end(b, MaxOptions::quick());
    EXPECT_EQ(settled_thread_count(before), before);
    EXPECT_NE(out, Outcome::Ongoing);
    EXPECT_EQ(rec.acts(), (std::vector<BattleAct>{act::MaxPlayToEnd{}}));
}

}  // namespace
}  // namespace max_test
