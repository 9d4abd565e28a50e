// The pondering thinker: one side's search AI on a background thread that
// thinks while the other side plays and answers each poll at once.
#pragma once

#include "rules/battle/max_ai/search.h"

#include <atomic>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace base {
class Thread;
}

namespace rules::battle::max_ai {

struct NotYet {
    bool operator==(const NotYet&) const = default;
};
struct NoMove {
    bool operator==(const NoMove&) const = default;
};
using PollAnswer = std::variant<MaxReport, NotYet, NoMove>;

class MaxThinker {
  public:
    static constexpr std::int64_t BUDGET_NS = 3'000'000'000;
    static constexpr std::int64_t FIRST_POLL_NS = 150'000'000;
    static constexpr int AHEAD = 16;

    explicit MaxThinker(Team side);
    ~MaxThinker();
    MaxThinker(const MaxThinker&) = delete;
    MaxThinker& operator=(const MaxThinker&) = delete;

    // Starts pondering the next position in which the side acts, if any.
    void think_ahead(const Battle& battle);
    // The answer for the battle's position; never waits.
    PollAnswer poll(const Battle& battle);
    // Replaces the job by a search of that position.
    void start(const Battle& copy, const PatchGlobals& patch, const MaxKey& key);
    // Stops and drops the job.
    void rest();

    bool has_job() const { return job_ != nullptr; }
    std::optional<MaxKey> job_key() const;
    Team side() const { return side_; }
    const std::vector<Clock::duration>& waits() const { return waits_; }
    const std::shared_ptr<MaxTables>& tables() const { return tables_; }

    bool parallel = true;

  private:
    struct Job;
    // Sets the job's stop flag and keeps its thread until it has ended.
    void drop_job();
    // Joins the dropped threads that have ended; with `all`, every one.
    void reap(bool all);

    Team side_;
    std::shared_ptr<MaxTables> tables_;
    std::unique_ptr<Job> job_;
    std::vector<std::unique_ptr<Job>> stopped_;
    std::vector<Clock::duration> waits_;
};

}  // namespace rules::battle::max_ai
