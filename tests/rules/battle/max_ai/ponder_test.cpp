/*
 * Exercises a thinker that searches for a move in a background job while its owner polls.
 * think_ahead starts a job for a predicted position, and poll gives a report, "not yet" or "no
 * move" for the real one; the job key ties a job to its position, so a wrong guess shows up as a
 * different key. The last tests cover moves replayed from a recording and the recording of applied
 * moves. Planner, spawner and playback are set outside the thinker, so a test that replaces one
 * puts it back at its end.
 */
#include "rules/battle/max_ai/ponder.h"
#include "rules/battle/max_ai/search_state.h"
#include "rules/recording/tape.h"
#include "world.h"

#include <gtest/gtest.h>

#include <thread>

namespace max_test {
namespace {

using namespace rules::battle::max_ai;
using rules::battle::MaxMove;
using namespace std::chrono_literals;

Battle duel() {
    const World w = search_world();
    // Indexes 0 and 1 are the player's fighters, 2 and 3 the enemy's, so 4 is the first target
    // past the list.
    return fight(w, {{2, Row::Front, 2}, {4, Row::Back, 2}},
                 {{3, Row::Front, 2}, {6, Row::Front, 3}});
}

// Polls until the answer is no longer "not yet"; each poll must be quick.
PollAnswer settle(MaxThinker& t, const Battle& b) {
    // The limit keeps a stuck job from hanging the test run: after ten seconds the last "not yet"
    // is returned and the caller's check on the answer fails.
    const auto until = Clock::now() + 10s;
    for (;;) {
        const auto before = Clock::now();
        PollAnswer a = t.poll(b);
        EXPECT_LT(Clock::now() - before, 100ms);
        if (!std::holds_alternative<NotYet>(a) || Clock::now() > until) return a;
        std::this_thread::sleep_for(5ms);
    }
}

TEST(MaxThinker, PollsWithoutWaitingAndAnswers) {
    // Counted before the inner block, whose end destroys the thinker; the count at the bottom then
    // shows whether its thread has gone.
    const std::size_t threads = thread_count();
    {
        const Battle b = duel();
        ASSERT_EQ(b.fighters[*b.active].team, Team::Player);
        MaxThinker t(Team::Player);
        const auto started = Clock::now();
        const PollAnswer first = t.poll(b);
        EXPECT_LT(Clock::now() - started, 100ms);
        EXPECT_TRUE(std::holds_alternative<NotYet>(first) ||
                    std::holds_alternative<MaxReport>(first));
        // A report ends its job, so polling again after one would start a new search instead of
        // returning the same answer.
        const PollAnswer a = std::holds_alternative<MaxReport>(first) ? first : settle(t, b);
        ASSERT_TRUE(std::holds_alternative<MaxReport>(a));
        const MaxReport& r = std::get<MaxReport>(a);
        // A job younger than 150 ms gets until 150 ms after its start.
        EXPECT_LT(r.elapsed, 1s);
        EXPECT_FALSE(t.has_job());
        EXPECT_EQ(t.waits().size(), 1u);
        const auto all = max_moves(b, *b.active, false);
        // A wait is accepted separately because the plan can bring it in without max_moves listing
        // it.
        EXPECT_TRUE(r.chosen.type == MaxMove::Type::Wait ||
                    std::find(all.begin(), all.end(), r.chosen) != all.end());
    }
    EXPECT_EQ(settled_thread_count(threads), threads);
}

TEST(MaxThinker, AWrongPredictionRestartsTheJob) {
    Battle b = duel();
    MaxThinker t(Team::Player);
    t.think_ahead(b);
    ASSERT_TRUE(t.has_job());
    const auto predicted = t.job_key();
    t.think_ahead(b);  // the same position keeps the job
    EXPECT_EQ(t.job_key(), predicted);

    Battle real = b;
    // Five hit points less on an enemy make a position the job wasn't started for. The next poll
    // has to drop that job and start one for the real position, so it can only say "not yet".
    real.fighters[2].hp -= 5;
    EXPECT_TRUE(std::holds_alternative<NotYet>(t.poll(real)));
    EXPECT_NE(t.job_key(), predicted);
    EXPECT_EQ(t.job_key(), max_key(real, Team::Player));
    EXPECT_TRUE(std::holds_alternative<MaxReport>(settle(t, real)));
}

TEST(MaxThinker, ThinksAheadThroughTheOtherSide) {
    Battle b = duel();
    MaxThinker t(Team::Enemy);
    t.think_ahead(b);
    ASSERT_TRUE(t.has_job());
    // The player is to move, so the job belongs to the position expected once the enemy's turn
    // comes, not to the current one.
    EXPECT_NE(t.job_key(), max_key(b, Team::Enemy));
    t.rest();
    // A second rest finds no job and must do nothing.
    t.rest();
    EXPECT_FALSE(t.has_job());
}

TEST(MaxThinker, ThinksAheadThroughAtMostSixteenPredictedMoves) {
    // The planner passes, so the player's fighter is predicted to pass once
    // per action left before the enemy acts.
    set_planner([](const Battle&) { return MaxMove::pass(); });
    const World w = search_world();
    struct Case {
        std::int32_t passes;
        bool job;
    };
    for (const Case c : {Case{1, true}, Case{15, true}, Case{16, false}, Case{17, false}}) {
        SCOPED_TRACE(c.passes);
        Battle b = fight(w, {{2, Row::Front, 2}}, {{3, Row::Front, 2}});
        ASSERT_EQ(b.active, 0u);
        // Each pass uses up one action, so the enemy's turn comes after exactly this many
        // predicted moves. With 15 the thinker gets there and starts a job; with 16 it gives up
        // and has none.
        b.fighters[0].actions_left = c.passes;
        Battle after = b;
        std::optional<MaxKey> key;
        {
            ThreadState keep;
            // Plays the same passes by hand on a copy, to get the key that the thinker's own
            // prediction has to match.
            for (std::int32_t i = 0; i < c.passes; ++i) play_max_move(after, MaxMove::pass());
            ASSERT_EQ(after.active, 1u);
            key = max_key(after, Team::Enemy);
        }
        MaxThinker t(Team::Enemy);
        t.think_ahead(b);
        EXPECT_EQ(t.has_job(), c.job);
        if (c.job) {
            EXPECT_EQ(t.job_key(), key);
        }
    }
    set_planner(nullptr);
}

TEST(MaxThinker, NoMoveWhenNobodyMayAct) {
    Battle b = duel();
    // With the battle ended there is nothing to search, so the answer is a final "no move" and no
    // job stays behind.
    b.end = 3;
    MaxThinker t(Team::Player);
    EXPECT_TRUE(std::holds_alternative<NoMove>(settle(t, b)));
    EXPECT_FALSE(t.has_job());
}

TEST(MaxThinker, NoMoveWhenTheThreadIsRefused) {
    // Returns an error without running the function it is given. The poll must then answer "no
    // move", since "not yet" would leave the caller waiting for a job that never started.
    set_spawner([](std::string, std::function<void()>) -> base::Result<base::Thread, std::string> {
        return base::err(std::string("refused"));
    });
    const Battle b = duel();
    MaxThinker t(Team::Player);
    EXPECT_TRUE(std::holds_alternative<NoMove>(t.poll(b)));
    EXPECT_FALSE(t.has_job());
    t.think_ahead(b);
    EXPECT_FALSE(t.has_job());
    set_spawner(nullptr);
}

TEST(MaxThinker, ReplayAnswersFromRecordedMoves) {
    const Battle b = duel();
    using rules::recording::stream::MaxCode;
    struct Case {
        const char* what;
        MaxCode code;
        std::optional<MaxMove> move;  // none: the poll searches
    };
    // A code holds the move's type, then the option kind of an act or the row of a move, then the
    // column, then the target: {2, 2, 1, 0} is a move to row 2, column 1. Values out of range give
    // no move.
    const Case cases[] = {
        {"wait", {0, 0, 0, 0}, MaxMove::wait()},
        {"strike", {1, 0, 0, 2}, MaxMove::act(ActKind::Strike, 2)},
        {"move to row 2", {2, 2, 1, 0}, MaxMove::move(2, 1)},
        {"pass", {3, 0, 0, 0}, MaxMove::pass()},
        {"move to row 3", {2, 3, 1, 0}, std::nullopt},
        {"option kind 7", {1, 7, 0, 2}, std::nullopt},
        {"target past the fighters", {1, 0, 0, 4}, std::nullopt},
        {"unknown kind", {9, 0, 0, 0}, std::nullopt},
    };
    auto& hook = rules::recording::hook::HOOK.slot();
    for (const Case& c : cases) {
        // Decisions are looked up by the battle's ordinal and the index of the decision within it,
        // 0 for a battle where none was applied yet. emplace discards the previous playback, so
        // each case sees only its own code.
        hook.playback.emplace().decisions[{b.ordinal, 0}] = c.code;
        MaxThinker t(Team::Player);
        const PollAnswer a = t.poll(b);
        if (c.move) {
            ASSERT_TRUE(std::holds_alternative<MaxReport>(a)) << c.what;
            EXPECT_EQ(std::get<MaxReport>(a).chosen, *c.move) << c.what;
            EXPECT_TRUE(std::get<MaxReport>(a).complete) << c.what;
            EXPECT_FALSE(t.has_job()) << c.what;
        } else {
            EXPECT_TRUE(t.has_job()) << c.what;  // searching instead
        }
    }
    // A decision of another index is no answer.
    hook.playback.emplace().decisions[{b.ordinal, 1}] = MaxCode{3, 0, 0, 0};
    MaxThinker t(Team::Player);
    t.poll(b);
    EXPECT_TRUE(t.has_job());
    // Without this, later tests could get recorded answers where they expect a search.
    hook.playback.reset();
}

TEST(MaxThinker, AppliedMovesAreRecordedAndCounted) {
    using rules::recording::stream::Decision;
    Battle b = duel();
    b.ordinal = 4;
    rules_test::TapeLog tape;
    MaxReport r;
    r.chosen = MaxMove::act(ActKind::Strike, 2);
    EXPECT_EQ(apply_max(b, r).kind, Played::Kind::Done);
    r.chosen = MaxMove::wait();
    apply_max(b, r);
    const std::vector<Decision> seen = tape.items<Decision>();
    ASSERT_EQ(seen.size(), 2u);
    // The entry holds the battle's ordinal, the decision's index and the code. The index comes
    // from max_count, which grows with each applied move, here from 0 to 2.
    EXPECT_EQ(seen[0], (Decision{4, 0, {1, 0, 0, 2}}));
    EXPECT_EQ(seen[1], (Decision{4, 1, {0, 0, 0, 0}}));
    EXPECT_EQ(tape.entries().size(), 2u);  // the moves played record no acts
    EXPECT_EQ(b.max_count, 2);
    for (const Decision& d : seen) {
        // Decoding needs the battle to check the target against its fighters. Encoding the result
        // again must give the same code, or a replay would play something other than what was
        // recorded.
        const auto m = code_move(b, d.code);
        ASSERT_TRUE(m);
        EXPECT_EQ(max_code(*m), d.code);
    }
}

}  // namespace
}  // namespace max_test
