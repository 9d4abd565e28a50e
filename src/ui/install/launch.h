// The hub catalogue fetched once per run in the background, right after the
// App is built, so that the launch's offers consult it without waiting: a
// worker "hub-catalog" with a first attempt and up to three delayed retries,
// and process-wide cells that hold the outcome for the UI thread, with the
// newest catalogue the hub screen's own downloads brought back since.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/result.h"
#include "hub/catalog.h"

namespace ui::launch {

using Clock = std::chrono::system_clock;
using Outcome = base::Result<hub::Catalog, std::string>;

// A value written at most once: the writer publishes it with release, a
// reader sees nothing or the final value (acquire), without a lock.
template <class T>
class SetOnce {
  public:
    // False (and `value` dropped) when it was already set.
    bool set(T value) {
        bool expected = false;
        if (!claimed_.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            return false;
        value_.emplace(std::move(value));
        ready_.store(true, std::memory_order_release);
        return true;
    }
    const T* get() const { return ready_.load(std::memory_order_acquire) ? &*value_ : nullptr; }
    bool is_set() const { return get() != nullptr; }

  private:
    std::atomic<bool> claimed_{false};
    std::atomic<bool> ready_{false};
    std::optional<T> value_;
};

struct Retried {
    hub::Catalog catalog;
    Clock::time_point at;
};

// A catalogue the hub screen downloaded, and the launch catalogue that was
// this run's freshest when it came (none when there was none).
struct Kept {
    hub::Catalog catalog;
    const hub::Catalog* over = nullptr;
};

// The fetch's cells, the hub screen's newest catalogue, and the stop flag
// the fetch's sleeps wait on.
struct Cells {
    std::atomic<bool> STARTED{false};
    SetOnce<Outcome> CATALOG;
    SetOnce<Clock::time_point> FETCHED_AT;
    SetOnce<Retried> RETRIED;
    std::atomic<bool> SETTLED{false};

    mutable std::mutex kept_mutex;
    std::optional<Kept> kept;

    std::mutex stop_mutex;
    std::condition_variable stop_wake;
    bool stopping = false;
};

// The program's cells. Tests hand each case fresh ones through `Scope`.
Cells& cells();

// Points `cells()` at `own` while alive.
class Scope {
  public:
    explicit Scope(Cells& own);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    Cells* before_;
};

// What the worker uses; tests give their own clock, folder and waits.
struct Deps {
    std::function<std::optional<std::filesystem::path>()> dir;  // empty: hub::local_dir
    std::function<Clock::time_point()> now;                     // empty: the system clock
    std::array<std::chrono::milliseconds, 3> waits{
        std::chrono::seconds(10), std::chrono::seconds(60), std::chrono::seconds(300)};
};

// One attempt against the hub folder `dir` with the environment's source;
// `first` also drops the package archives kept from earlier downloads.
Outcome fetch_from(const std::optional<std::filesystem::path>& dir, bool first);
// The first attempt: `fetch_from(hub::local_dir(), true)`.
Outcome fetch();

// The retries after a failed first attempt, each after its wait; a stop
// ends a wait, and the sequence, at once.
void retry(Cells& cells, const Deps& deps, const std::string& first_failure);
// The worker's body: the first attempt, the retries after a failure, then
// SETTLED.
void work(Cells& cells, const Deps& deps);

// Starts the worker once per run (never in a snapshot run); true when this
// call started it.
bool start(Cells& cells, Deps deps);
void start();
// Ends the retries' waits: the exit never waits on them.
void stop(Cells& cells);
void stop();

// The freshest catalogue of this run, with its fetch time: the first
// attempt's when it succeeded, else the retried one; never waits.
std::optional<std::pair<const hub::Catalog*, Clock::time_point>> fresh(const Cells& cells);
std::optional<std::pair<const hub::Catalog*, Clock::time_point>> fresh();

// Keeps a catalogue the hub screen downloaded as this run's newest, in place
// of the one kept before.
void keep(Cells& cells, hub::Catalog catalog);
void keep(hub::Catalog catalog);
// A copy of this run's newest catalogue: the one kept last, unless `fresh`
// gave another since it was kept (the retry read it later), else `fresh`'s;
// never waits.
std::optional<hub::Catalog> newest(const Cells& cells);
std::optional<hub::Catalog> newest();

}  // namespace ui::launch
