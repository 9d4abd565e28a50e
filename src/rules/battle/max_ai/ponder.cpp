/*
 * Searches one side's next position on a background thread and hands the result over when asked.
 * think_ahead() plays predicted moves on a copy until that side is to act, then start() gives the
 * position to a thread, which sends its report through a channel. poll() matches the job by
 * position key, starts a new one if it does not fit, and shortens the budget on the first ask.
 * Dropped jobs get their stop flag set and wait in stopped_ until reap() joins them; the tables
 * outlive them and serve the next job.
 */
#include "rules/battle/max_ai/ponder.h"

#include "base/channel.h"
#include "base/thread.h"
#include "rules/battle/max_ai/search_state.h"
#include "runtime/i18n.h"

#include <algorithm>

namespace rules::battle::max_ai {

using Channel = base::Channel<std::optional<MaxReport>>;

struct MaxThinker::Job {
    std::shared_ptr<Channel> result;
    MaxKey key;
    std::optional<MaxReport> report;
    std::optional<Clock::time_point> first_poll;
    bool asked = false;
    std::shared_ptr<MaxStop> control;
    std::shared_ptr<std::atomic<bool>> ended;
    base::Thread thread;
};

MaxThinker::MaxThinker(Team side) : side_(side), tables_(std::make_shared<MaxTables>()) {}

MaxThinker::~MaxThinker() {
    drop_job();
    reap(true);
}

std::optional<MaxKey> MaxThinker::job_key() const {
    if (!job_) return std::nullopt;
    return job_->key;
}

void MaxThinker::drop_job() {
    if (!job_) return;
    job_->control->stop.store(true);
    stopped_.push_back(std::move(job_));
}

void MaxThinker::reap(bool all) {
    // join() could block on a running search, so without `all` a job is kept until its ended flag
    // is set.
    std::erase_if(stopped_, [all](std::unique_ptr<Job>& j) {
        if (!all && !j->ended->load()) return false;
        (void)j->thread.join();
        return true;
    });
}

void MaxThinker::rest() {
    drop_job();
    reap(false);
}

void MaxThinker::start(const Battle& copy, const PatchGlobals& patch, const MaxKey& key) {
    drop_job();
    reap(false);
    auto job = std::make_unique<Job>();
    job->key = key;
    job->result = std::make_shared<Channel>();
    job->control = std::make_shared<MaxStop>();
    job->control->start = Clock::now();
    job->control->budget_ns.store(BUDGET_NS);
    job->ended = std::make_shared<std::atomic<bool>>(false);

    MaxOptions options;
    options.nodes = -1;
    options.depth = 24;
    options.parallel = parallel;
    options.losing_fallback = true;
    auto body = [battle = copy, patch, tables = tables_, control = job->control,
                 result = job->result, ended = job->ended, options] {
        // Closes the channel before it sets ended, so that poll() can tell a finished search from
        // a running one. Declared first, it runs after ThreadState has restored the globals.
        struct End {
            Channel& c;
            std::atomic<bool>& e;
            ~End() {
                c.close();
                e.store(true);
            }
        } end{*result, *ended};
        ThreadState state(patch);
        result->send(max_choice_with(battle, options, tables.get(), control.get()));
    };
    auto thread = spawn_search_thread("max-ai", std::move(body));
    if (!thread) return;  // no job: the caller falls back
    job->thread = std::move(*thread);
    job_ = std::move(job);
}

void MaxThinker::think_ahead(const Battle& battle) {
    // The moves played below may change the patch globals; this restores them on return.
    ThreadState state;
    Battle copy = battle;
    copy.log.clear();
    copy.log_on = false;
    for (int n = 0; n < AHEAD && playable(copy); ++n) {
        const std::size_t a = *copy.active;
        if (copy.fighters[a].team == side_) {
            const MaxKey key = max_key(copy, side_);
            if (!job_ || job_->key != key) start(copy, patch_globals(), key);
            return;
        }
        const std::vector<MaxMove> moves = max_moves(copy, a, false);
        const auto among = [&](const MaxMove& m) {
            return std::find(moves.begin(), moves.end(), m) != moves.end();
        };
        // The guess for the other side's move: the best move the tables hold for this position if
        // it is among the moves found here, else the plan, else a wait.
        MaxMove predicted = MaxMove::wait();
        const auto entry = tables_->tt_get(max_key(copy, side_));
        if (entry && entry->best &&
            (entry->best->type == MaxMove::Type::Wait || among(*entry->best)))
            predicted = *entry->best;
        else if (const MaxMove plan = plan_move(copy); among(plan))
            predicted = plan;
        play_max_move(copy, predicted);
    }
}

PollAnswer MaxThinker::poll(const Battle& battle) {
    reap(false);
    if (playable(battle) && battle.fighters[*battle.active].team == side_) {
        if (const auto m = recorded_move(battle)) {
            MaxReport r;
            r.chosen = *m;
            r.first = *m;
            r.complete = true;
            return r;
        }
    }
    const MaxKey key = max_key(battle, side_);
    if (!job_ || job_->key != key) {
        Battle copy = battle;
        copy.log.clear();
        start(copy, patch_globals(), key);
        if (!job_) return NoMove{};
    }
    Job& job = *job_;
    const Clock::time_point now = Clock::now();
    if (!job.asked) {
        job.asked = true;
        job.first_poll = now;
        const auto age =
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - job.control->start).count();
        // The budget counts from the start of the search. A job first asked after 40 ms may run to
        // 150 ms in total; one first asked after 2 s has its budget cut to its age and expires at
        // its next check.
        job.control->lower_budget(std::max<std::int64_t>(age, FIRST_POLL_NS));
    }
    if (!job.report) {
        std::optional<std::optional<MaxReport>> got = job.result->try_recv();
        // The thread may send and close between the first try_recv() and closed(), so a closed
        // channel is read once more before it counts as empty.
        if (!got && job.result->closed()) got = job.result->try_recv();
        if (!got) {
            if (!job.result->closed()) return NotYet{};
            drop_job();
            return NoMove{};
        }
        if (!*got) {
            drop_job();
            return NoMove{};
        }
        job.report = std::move(**got);
    }
    MaxReport report = std::move(*job.report);
    waits_.push_back(now - *job.first_poll);
    // The report is handed over once: with the job dropped, another poll of the same position
    // starts a new search.
    drop_job();
    return report;
}

}  // namespace rules::battle::max_ai
