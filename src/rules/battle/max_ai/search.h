// The search battle AI: alpha-beta search with iterative deepening over
// copies of a battle, leaves valued by rollouts, a shared transposition
// table and an optional parallel root search.
#pragma once

#include "rules/battle/battle.h"
#include "rules/battle/max_ai/moves.h"
#include "rules/battle/max_ai/tables.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace rules::battle::max_ai {

using Clock = std::chrono::steady_clock;

inline constexpr std::int64_t DECIDED = (std::int64_t{1} << 39) - 1;

struct MaxOptions {
    std::optional<Clock::duration> time;
    std::int64_t nodes = -1;  // -1: unlimited
    std::int32_t depth = 1;
    bool short_rollouts = false;
    bool parallel = false;
    bool prefetch = false;
    bool model_opponent = false;
    bool guard_casters = false;
    bool losing_fallback = false;
    bool human_rollouts = false;

    static MaxOptions thinker();
    static MaxOptions quick();
};

struct MaxReport {
    Clock::duration elapsed{};
    MaxMove chosen;
    MaxMove first;
    std::int64_t score = 0;
    std::int64_t first_score = 0;
    std::uint64_t nodes = 0;
    std::uint64_t rollouts = 0;
    std::uint64_t tt_cuts = 0;
    std::uint64_t table_hits = 0;
    std::uint32_t depth = 0;
    bool complete = false;
};

// A caller's control over a running search: its start, a budget that is
// only ever lowered, and a stop flag that is only ever set.
struct MaxStop {
    Clock::time_point start = Clock::now();
    std::atomic<std::int64_t> budget_ns{3'000'000'000};
    std::atomic<bool> stop{false};

    void lower_budget(std::int64_t ns);
    bool expired() const;
};

class Prefetch;

// The number of search threads: 1 on one processor or when unknown, else
// min(processors - 1, 4).
std::size_t max_threads();

std::optional<MaxReport> max_choice_with(const Battle& battle, const MaxOptions& options,
                                         MaxTables* tables, const MaxStop* stop);
MaxReport max_search(const Battle& battle, std::size_t active, const MaxOptions& options,
                     MaxTables* tables, const MaxStop* stop, Prefetch* prefetch);

// Among moves practically as good as the best, the one that hurts most now:
// (index, score).
std::pair<std::size_t, std::int64_t> root_pick(const Battle& battle,
                                               const std::vector<MaxMove>& moves,
                                               const std::vector<std::int64_t>& scores,
                                               std::int64_t margin, bool prefer_damaging);

// The root moves after which no own caster can be killed, when a caster is
// safe now and some move keeps it so; otherwise the moves as given.
std::vector<MaxMove> guard_root(const Battle& battle, Team side, std::vector<MaxMove> moves);

// Plays the battle to its end with the search AI on both sides.
Outcome max_play_to_end(Battle& battle, const MaxOptions& options);

// The mop-up rule of a campaign battle against one harmless foe: the move
// to play without searching, if the rule applies.
namespace mopup {
std::optional<MaxMove> mopup_move(const Battle& battle);
}

namespace human {
// A replacement for a planned step, if the human-play model gives one.
std::optional<MaxMove> human_rules(const Battle& battle, const MaxMove& step);
// Among the Heal options, the target with the lowest health fraction.
std::pair<bool, std::size_t> heal_target(
    const Battle& battle, const std::vector<std::pair<std::size_t, ActKind>>& options);
}  // namespace human

// One step of a rollout's policy.
void rollout_step(Battle& battle, Team side, bool model_opponent, bool human_rollouts);

// Plays a copy of the battle to its end and values it for the side; none
// when `stopped` says so (asked every 8 steps). With tables the value is
// stored under the start key and the keys after the first three steps.
struct RolloutContext {
    MaxTables* tables = nullptr;
    Team side = Team::Player;
    MaxKey mask;
    bool model_opponent = false;
    bool human_rollouts = false;
};
std::optional<std::int64_t> rollout(const RolloutContext& ctx, const Battle& battle,
                                    std::optional<MaxKey> start_key, Battle& copy,
                                    const std::function<bool()>& stopped);

}  // namespace rules::battle::max_ai
