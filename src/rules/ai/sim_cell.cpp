/*
 * Owns a simulation cache that is made on first use and handed out to one Loan at a time.
 */
#include "rules/records/sim_cell.h"

#include <utility>

#include "base/panic.h"
#include "rules/ai/sim.h"

namespace rules::ai {

SimCacheCell::SimCacheCell() = default;
SimCacheCell::~SimCacheCell() = default;
// A copy starts with no cache of its own; its first loan makes one.
SimCacheCell::SimCacheCell(const SimCacheCell&) {}
SimCacheCell& SimCacheCell::operator=(const SimCacheCell& other) {
    if (this != &other) {
        // A Loan keeps a plain pointer to the cache, which the reset would leave dangling.
        if (lent_) base::panic("the simulation cache is replaced while lent");
        cache_.reset();
    }
    return *this;
}
SimCacheCell::SimCacheCell(SimCacheCell&& other) noexcept : cache_(std::move(other.cache_)) {
    lent_ = std::exchange(other.lent_, false);
}
SimCacheCell& SimCacheCell::operator=(SimCacheCell&& other) noexcept {
    if (this != &other) {
        cache_ = std::move(other.cache_);
        lent_ = std::exchange(other.lent_, false);
    }
    return *this;
}

SimCacheCell::Loan::Loan(SimCacheCell& cell) : cell_(cell) {
    if (cell_.lent_) base::panic("the simulation cache is already lent");
    if (!cell_.cache_) cell_.cache_ = std::make_unique<SimCache>();
    cell_.lent_ = true;
    cache_ = cell_.cache_.get();
}
SimCacheCell::Loan::~Loan() {
    cell_.lent_ = false;
}

}  // namespace rules::ai
