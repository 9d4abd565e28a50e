// The state of one search thread and the prefetch queue, shared by the
// search's source files.
#pragma once

#include "base/thread.h"
#include "rules/battle/max_ai/search.h"
#include "runtime/i18n.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace rules::battle::max_ai {

inline bool both_stand(const Battle& b) {
    return b.side_standing(Team::Player) && b.side_standing(Team::Enemy);
}

// The smallest max(strength, 1) over all fighters; 1 without fighters.
inline std::int64_t min_strength(const Battle& b) {
    std::int64_t m = std::numeric_limits<std::int64_t>::max();
    for (const Fighter& f : b.fighters) m = std::min<std::int64_t>(m, std::max(f.strength, 1));
    return b.fighters.empty() ? 1 : m;
}

inline MaxKey policy_mask(bool model_opponent, bool human_rollouts) {
    MaxKey m;
    if (model_opponent) m = m ^ MaxKey { 0x504F4E454E542020ULL, 0x4D4F44454C204F50ULL };
    if (human_rollouts) m = m ^ MaxKey { 0x4C4C4F5554530001ULL, 0x48554D414E20524FULL };
    return m;
}

// How search threads are started; tests swap in one that refuses.
using Spawner = base::Result<base::Thread, std::string> (*)(std::string, std::function<void()>);
void set_spawner(Spawner spawner);
base::Result<base::Thread, std::string> spawn_search_thread(std::string name,
                                                            std::function<void()> body);

// Sets the thread's rule patch values and texts for a search, and puts the
// previous ones back on the way out.
struct ThreadState {
    PatchGlobals patch;
    bool silent;
    std::optional<i18n::Lang> lang;
    // A search: the given patch values (else the thread's own), texts silenced.
    explicit ThreadState(const PatchGlobals& use);
    ThreadState();
    // A battle played out for the game on another thread (the quick battle):
    // the game's patch values, its texts filled in the game's language.
    ThreadState(const PatchGlobals& use, i18n::Lang texts);
    ~ThreadState();
    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;
};

struct RootResult {
    std::size_t index = 0;  // of the move to play
    std::int64_t score = 0;
    std::int64_t first_score = 0;
    std::vector<std::int64_t> scores;
};

class Search {
  public:
    Team side = Team::Player;
    std::optional<Clock::time_point> deadline;
    const MaxStop* stop = nullptr;
    MaxTables* tables = nullptr;
    MaxKey mask;
    std::uint64_t node_limit = 0;
    std::uint64_t nodes = 0;
    std::uint64_t rollouts = 0;
    std::uint64_t tt_cuts = 0;
    std::uint64_t table_hits = 0;
    bool aborted = false;
    bool horizon = false;
    bool short_rollouts = false;
    bool exact = false;
    bool prefer_damaging = false;
    bool model_opponent = false;
    bool human_rollouts = false;
    std::unordered_map<MaxKey, MaxMove, MaxKeyHash> move_cache;
    Prefetch* prefetch = nullptr;

    Search(Team root_side, const MaxOptions& o, MaxTables* t, const MaxStop* s, Prefetch* p);
    // Settings and move cache only: no battle copies, counters at zero.
    Search(const Search& o);
    Search& operator=(const Search&) = delete;
    Search fork() const;

    std::optional<RootResult> root(const Battle& b, const std::vector<MaxMove>& moves, int depth);
    std::optional<RootResult> run_root(const Battle& b, const std::vector<MaxMove>& moves,
                                       int depth, bool parallel);
    std::optional<RootResult> parallel_root(const Battle& b, const std::vector<MaxMove>& moves,
                                            int depth, std::size_t threads);
    std::int64_t child(const Battle& parent, const MaxMove& move, int depth, int ply,
                       std::int64_t alpha, std::int64_t beta);
    std::int64_t leaf(const Battle& b, int ply);

    bool time_up() const;

  private:
    std::int64_t node(const Battle& b, int depth, int ply, std::int64_t alpha, std::int64_t beta);
    std::int64_t short_rollout(const Battle& b);
    RolloutContext rollout_context() const;
    Battle& rollout_battle(const Battle& like);
    bool prefetch_leaves(const Battle& b, const std::vector<MaxMove>& moves, int depth, int ply);
    void claim(std::size_t i);
    void finish_batch();

    std::vector<std::unique_ptr<Battle>> pool;  // one copy per ply
    std::unique_ptr<Battle> rollout_copy;
};

// Rollouts of the next leaves, computed by worker threads ahead of the
// searcher. One batch is open at a time: the children of the node the
// searcher is in.
class Prefetch {
  public:
    Prefetch(const RolloutContext& ctx) : ctx_(ctx) {}

    void post(const Battle& base, const std::vector<MaxMove>& moves);
    // Returns once move i's job is not being computed by a worker; runs
    // other free jobs meanwhile.
    void claim(std::size_t i);
    void finish();
    void stop();
    // A worker's loop, until `stop`.
    void work();

  private:
    struct Job {
        std::uint64_t generation = 0;
        std::size_t index = 0;
        PatchGlobals patch;
        MaxMove move;
    };
    // Under the lock: the first free job, copied into `copy`.
    std::optional<Job> take(std::optional<Battle>& copy);
    void run(const Job& job, Battle& copy, std::optional<Battle>& rollout_copy);
    void done(const Job& job);

    RolloutContext ctx_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::uint64_t generation_ = 0;
    std::optional<Battle> base_;
    PatchGlobals patch_;
    std::vector<MaxMove> moves_;
    std::vector<std::uint8_t> states_;
    std::size_t count_ = 0;
    bool stop_ = false;
    // The searcher's copies for jobs it runs itself while claiming.
    std::optional<Battle> claim_copy_;
    std::optional<Battle> claim_rollout_;
};

MaxReport search_with_prefetch(const Battle& battle, std::size_t active, const MaxOptions& options,
                               MaxTables* tables, const MaxStop* stop);

}  // namespace rules::battle::max_ai
