// The search's threads: parallel root search and leaf prefetch.
#include "rules/battle/max_ai/search_state.h"
#include "runtime/i18n.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace rules::battle::max_ai {

namespace {

// Null means that no hook is set, and spawn_search_thread() then goes to base::try_spawn().
// Atomic, so it may be set while another thread reads it.
std::atomic<Spawner> SPAWNER{nullptr};

// Threads started for one job; all are joined when this ends.
struct Crew {
    std::vector<base::Thread> threads;
    ~Crew() { join(); }
    void join() {
        for (base::Thread& t : threads) (void)t.join();
        threads.clear();
    }
};

}  // namespace

void set_spawner(Spawner spawner) {
    SPAWNER.store(spawner);
}

base::Result<base::Thread, std::string> spawn_search_thread(std::string name,
                                                            std::function<void()> body) {
    if (const Spawner s = SPAWNER.load()) return s(std::move(name), std::move(body));
    return base::try_spawn(std::move(name), std::move(body));
}

// Saves the patch globals, the silent flag and the language override before it changes the first
// two; the destructor puts the three back.
ThreadState::ThreadState(const PatchGlobals& use)
    : patch(patch_globals()), silent(i18n::SILENT.slot()), lang(i18n::OVERRIDE.slot()) {
    set_patch_globals(use);
    i18n::SILENT.slot() = true;
}

ThreadState::ThreadState()
    : patch(patch_globals()), silent(i18n::SILENT.slot()), lang(i18n::OVERRIDE.slot()) {
    i18n::SILENT.slot() = true;
}

ThreadState::ThreadState(const PatchGlobals& use, i18n::Lang texts)
    : patch(patch_globals()), silent(i18n::SILENT.slot()), lang(i18n::OVERRIDE.slot()) {
    set_patch_globals(use);
    i18n::SILENT.slot() = false;
    i18n::OVERRIDE.slot() = texts;
}

ThreadState::~ThreadState() {
    set_patch_globals(patch);
    i18n::SILENT.slot() = silent;
    i18n::OVERRIDE.slot() = lang;
}

// --- Parallel root search ---

std::optional<RootResult> Search::parallel_root(const Battle& b, const std::vector<MaxMove>& moves,
                                                int depth, std::size_t threads) {
    const PatchGlobals patch = patch_globals();
    const std::int64_t low = min_strength(b);
    const std::int64_t c = exact ? 0 : 100 * low;
    const std::int64_t k = 1000 * low;
    const bool prefer = prefer_damaging && !exact;
    const std::size_t n = moves.size();

    std::atomic<std::size_t> next{0};
    std::mutex best_lock;
    std::int64_t best = -INF;
    std::optional<std::size_t> best_i;
    std::int64_t bestdmg = -INF;
    std::mutex table_lock;
    // The flag stays false for a move whose search aborted or never ran; one such entry fails the
    // whole depth.
    std::vector<std::pair<bool, std::int64_t>> table(n, {false, 0});

    std::vector<Search> forks;
    forks.reserve(threads);
    // Each searcher has its own fork, so node counts, flags and battle pools need no lock; the
    // forks share one tables pointer.
    for (std::size_t t = 0; t < threads; ++t) forks.push_back(fork());

    const auto body = [&](Search& s) {
        ThreadState state(patch);
        const Battle mine = b;
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= n) break;
            std::int64_t seen_best = 0;
            std::optional<std::size_t> seen_i;
            std::int64_t seen_dmg = 0;
            {
                // The snapshot may be out of date by the time the child search runs. best and
                // bestdmg can only rise, so an old window is merely wider: it costs nodes but
                // loses no move.
                std::lock_guard lock(best_lock);
                seen_best = best;
                seen_i = best_i;
                seen_dmg = bestdmg;
            }
            const bool dmg = prefer && damaging_root(mine, moves[i]);
            std::int64_t alpha = -INF;
            // The first move gets an open window, so its score is a value and not a bound. For the
            // others alpha sits one below the lowest score that could still matter to root_pick().
            // With low at 5, c is 500 and k is 5000; at best 9000 and bestdmg 3000 a damaging move
            // gets 3000 - 500 - 1 = 2499, another move max(8500, 8000) - 1 = 8499.
            if (i > 0) {
                // If a later move holds the best score, alpha drops by one so that a tie can still
                // be seen: with best 50 from move 3, move 2 searches above 49, returns 50 and
                // takes over as the lower index. Ties thus stay with the earlier move, as in
                // root().
                if (exact)
                    alpha = seen_i && *seen_i >= i ? seen_best - 1 : seen_best;
                else if (!prefer)
                    alpha = seen_best - c - 1;
                else if (dmg)
                    alpha = seen_dmg - c - 1;
                else
                    alpha = std::max(seen_best - c, seen_dmg + k) - 1;
            }
            const std::int64_t v = s.child(mine, moves[i], depth - 1, 1, alpha, INF);
            if (s.aborted) break;
            {
                std::lock_guard lock(table_lock);
                table[i] = {true, v};
            }
            std::lock_guard lock(best_lock);
            // A value at or below alpha is just an upper bound and must not become the best.
            if (i == 0 || v > alpha) {
                if (!best_i || v > best || (v == best && i < *best_i)) {
                    best = v;
                    best_i = i;
                }
            }
            if (dmg && v > bestdmg) bestdmg = v;
        }
    };

    {
        // The caller is one of the searchers: it takes the first move at once
        // while the others start, which takes a while; the moves go to
        // whoever is free, so a late or refused thread only means fewer
        // hands.
        Crew crew;
        for (std::size_t t = 1; t < threads; ++t) {
            Search* s = &forks[t];
            auto th = spawn_search_thread("", [&body, s] { body(*s); });
            if (th) crew.threads.push_back(std::move(*th));
        }
        body(forks[0]);
        // After this join the forks, the table and the best values are read without locks.
        crew.join();
    }

    for (const Search& s : forks) {
        nodes += s.nodes;
        rollouts += s.rollouts;
        tt_cuts += s.tt_cuts;
        table_hits += s.table_hits;
        aborted = aborted || s.aborted;
        horizon = horizon || s.horizon;
    }
    if (aborted) return std::nullopt;
    RootResult r;
    for (const auto& [done, v] : table) {
        if (!done) return std::nullopt;
        r.scores.push_back(v);
    }
    r.first_score = r.scores[0];
    if (exact) {
        r.index = best_i.value_or(0);
        r.score = best;
    } else {
        std::tie(r.index, r.score) = root_pick(b, moves, r.scores, c, prefer_damaging);
    }
    return r;
}

// --- Prefetch ---

bool Search::prefetch_leaves(const Battle& b, const std::vector<MaxMove>& moves, int depth,
                             int ply) {
    // Depth 1 means that the children are leaves, and from ply 7 or less they land at ply 8 or
    // less, where leaf() still does rollouts. Exact leaves do none, short rollouts use other keys,
    // and a single move leaves nothing to share.
    if (ply > 7 || depth != 1 || !prefetch || exact || moves.size() <= 1 || short_rollouts)
        return false;
    prefetch->post(b, moves);
    return true;
}

void Search::claim(std::size_t i) {
    prefetch->claim(i);
}

void Search::finish_batch() {
    prefetch->finish();
}

// Starts a new batch, with states 0 for free, 1 for taken and 2 for done. The new generation
// number makes done() ignore jobs from an earlier batch.
void Prefetch::post(const Battle& base, const std::vector<MaxMove>& moves) {
    {
        std::lock_guard lock(lock_);
        ++generation_;
        if (base_)
            base_->clone_from(base);
        else
            base_.emplace(base);
        patch_ = patch_globals();
        moves_ = moves;
        states_.assign(moves.size(), 0);
        count_ = moves.size();
    }
    wake_.notify_all();
}

// The caller must hold lock_. The position is copied here, under the lock, so the job stays valid
// when a later post() overwrites base_.
std::optional<Prefetch::Job> Prefetch::take(std::optional<Battle>& copy) {
    for (std::size_t i = 0; i < count_; ++i) {
        if (states_[i] != 0) continue;
        states_[i] = 1;
        if (copy)
            copy->clone_from(*base_);
        else
            copy.emplace(*base_);
        return Job{generation_, i, patch_, moves_[i]};
    }
    return std::nullopt;
}

// Runs without the lock and throws the value away: what counts is the entry left in the shared
// table, under the same key that leaf() looks up later.
void Prefetch::run(const Job& job, Battle& copy, std::optional<Battle>& rollout_copy) {
    set_patch_globals(job.patch);
    play_max_move(copy, job.move);
    if (!both_stand(copy) || copy.end != 4 || !ctx_.tables) return;
    const MaxKey key = max_key(copy, ctx_.side) ^ ctx_.mask;
    if (ctx_.tables->rollout_get(key)) return;
    if (!rollout_copy) rollout_copy.emplace(copy);
    (void)rollout(ctx_, copy, key, *rollout_copy, [] { return false; });
}

void Prefetch::done(const Job& job) {
    {
        std::lock_guard lock(lock_);
        if (generation_ == job.generation && job.index < count_) states_[job.index] = 2;
    }
    wake_.notify_all();
}

// Returns once move i is done or is the caller's own. A free move is marked 2 so that no worker
// starts it, and the caller's leaf() does the rollout. If another thread has it, the caller works
// on other free moves meanwhile and sleeps when none is left.
void Prefetch::claim(std::size_t i) {
    std::unique_lock lock(lock_);
    while (i < count_) {
        if (states_[i] == 0) {
            states_[i] = 2;
            break;
        }
        if (states_[i] == 2) break;
        if (const auto job = take(claim_copy_)) {
            lock.unlock();
            {
                const PatchGlobals before = patch_globals();
                run(*job, *claim_copy_, claim_rollout_);
                set_patch_globals(before);
            }
            done(*job);
            lock.lock();
        } else {
            wake_.wait(lock);
        }
    }
}

// With count_ at 0 nobody can take a move of this batch, and the new generation keeps late done()
// calls from touching the states of the next one.
void Prefetch::finish() {
    std::lock_guard lock(lock_);
    ++generation_;
    count_ = 0;
}

void Prefetch::stop() {
    {
        std::lock_guard lock(lock_);
        stop_ = true;
    }
    wake_.notify_all();
}

void Prefetch::work() {
    std::optional<Battle> copy;
    std::optional<Battle> rollout_copy;
    for (;;) {
        std::optional<Job> job;
        {
            std::unique_lock lock(lock_);
            for (;;) {
                if (stop_) return;
                job = take(copy);
                if (job) break;
                wake_.wait(lock);
            }
        }
        run(*job, *copy, rollout_copy);
        done(*job);
    }
}

MaxReport search_with_prefetch(const Battle& battle, std::size_t active, const MaxOptions& options,
                               MaxTables* tables, const MaxStop* stop) {
    const RolloutContext ctx{tables, battle.fighter(active).team,
                             policy_mask(options.model_opponent, options.human_rollouts),
                             options.model_opponent, options.human_rollouts};
    Prefetch prefetch(ctx);
    const PatchGlobals patch = patch_globals();
    Crew crew;
    // Workers asleep on wake_ could not be joined unless stop() came first. The guard is declared
    // after the crew, so it is destroyed before it.
    struct StopOnExit {
        Prefetch& p;
        Crew& c;
        ~StopOnExit() {
            p.stop();
            c.join();
        }
    };
    StopOnExit guard{prefetch, crew};
    for (std::size_t t = 1; t < max_threads(); ++t) {
        auto th = spawn_search_thread("", [&prefetch, patch] {
            ThreadState state(patch);
            prefetch.work();
        });
        if (th) crew.threads.push_back(std::move(*th));
    }
    return max_search(battle, active, options, tables, stop, &prefetch);
}

}  // namespace rules::battle::max_ai
