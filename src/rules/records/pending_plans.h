// The plans of the world AI handed to the planner pool, which the game holds
// while a slice's AI run is under way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

#include "rules/ai/pool/flood_pool.h"

namespace rules::ai {

// Plans handed to the pool, oldest first, by army uid. Not saved. Outside a
// slice's AI run it is empty; a game is copied only then, so copying one
// that holds a plan is a fault rather than a job shared by two games.
class PendingPlans {
  public:
    PendingPlans() = default;
    PendingPlans(const PendingPlans& other);
    PendingPlans& operator=(const PendingPlans& other);
    PendingPlans(PendingPlans&&) noexcept = default;
    PendingPlans& operator=(PendingPlans&&) noexcept = default;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void push(std::uint32_t uid, flood_pool::Ticket ticket);
    // The oldest entry's uid; the queue must not be empty.
    std::uint32_t front_uid() const;
    // The oldest entry's ticket, taken out; the queue must not be empty.
    flood_pool::Ticket pop_front();
    bool holds(std::uint32_t uid) const;
    // The ticket of the uid's first entry, taken out; it must be held.
    flood_pool::Ticket take(std::uint32_t uid);

    // Queues the plans held back so far (see flood_pool::dispatch).
    void release_held();

    // How many move keys come before the next one of the army that plans
    // now, when the run knows it; none when it does not. While it is known,
    // pooled plans are held back until the run releases them.
    void set_keys_ahead(std::optional<std::uint32_t> keys) { keys_ahead_ = keys; }
    std::optional<std::uint32_t> keys_ahead() const { return keys_ahead_; }

  private:
    std::deque<std::pair<std::uint32_t, flood_pool::Ticket>> entries_;
    std::optional<std::uint32_t> keys_ahead_;
};

}  // namespace rules::ai
