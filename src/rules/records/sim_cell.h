// The game's cache of simulated battles: transient (never saved, empty in a
// copy and after a load) and lent to one user at a time.
#pragma once

#include <memory>

namespace rules::ai {

struct SimCache;

class SimCacheCell {
  public:
    SimCacheCell();
    ~SimCacheCell();
    // A copy starts empty: the cache is no part of the game's state.
    SimCacheCell(const SimCacheCell&);
    SimCacheCell& operator=(const SimCacheCell&);
    SimCacheCell(SimCacheCell&&) noexcept;
    SimCacheCell& operator=(SimCacheCell&&) noexcept;

    // The cache, lent until the loan ends; a second loan while one is out
    // is a fault.
    class Loan {
      public:
        explicit Loan(SimCacheCell& cell);
        ~Loan();
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;
        SimCache& operator*() const { return *cache_; }
        SimCache* operator->() const { return cache_; }

      private:
        SimCacheCell& cell_;
        SimCache* cache_;
    };
    Loan borrow() { return Loan(*this); }

  private:
    std::unique_ptr<SimCache> cache_;
    bool lent_ = false;
};

}  // namespace rules::ai
