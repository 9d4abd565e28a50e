/*
 * Keeps uid and ticket pairs in arrival order and moves each ticket out to the caller before its
 * entry is erased. Asking for an entry that isn't there trips base::check.
 */
#include "rules/records/pending_plans.h"

#include <algorithm>

#include "base/panic.h"

namespace rules::ai {

PendingPlans::PendingPlans(const PendingPlans& other) {
    base::check(other.entries_.empty(), "a game copied while it held pending plans");
}

PendingPlans& PendingPlans::operator=(const PendingPlans& other) {
    base::check(other.entries_.empty(), "a game copied while it held pending plans");
    // The check covers only the source; plans this object still held are dropped here.
    entries_.clear();
    return *this;
}

void PendingPlans::push(std::uint32_t uid, flood_pool::Ticket ticket) {
    entries_.emplace_back(uid, std::move(ticket));
}

std::uint32_t PendingPlans::front_uid() const {
    base::check(!entries_.empty(), "no pending plan");
    return entries_.front().first;
}

flood_pool::Ticket PendingPlans::pop_front() {
    base::check(!entries_.empty(), "no pending plan");
    flood_pool::Ticket t = std::move(entries_.front().second);
    entries_.pop_front();
    return t;
}

bool PendingPlans::holds(std::uint32_t uid) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return e.first == uid; });
}

// With entries for 7, 9 and 7, take(7) returns the first ticket and leaves 9, 7 in order.
flood_pool::Ticket PendingPlans::take(std::uint32_t uid) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const auto& e) { return e.first == uid; });
    base::check(it != entries_.end(), "no pending plan for the army");
    flood_pool::Ticket t = std::move(it->second);
    entries_.erase(it);
    return t;
}

// Released entries stay queued, so their tickets must still be collected with pop_front or take.
void PendingPlans::release_held() {
    for (auto& [uid, ticket] : entries_) ticket.release();
}

}  // namespace rules::ai
