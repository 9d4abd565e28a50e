/*
 * Fetches the hub catalogue on a detached thread and publishes the outcome through write-once
 * cells that readers poll. `start` claims the run and spawns `work`, which stores the first
 * attempt and goes on to `retry` only after a failure. `fresh` chooses between those two results,
 * and `newest` weighs that choice against a catalogue handed to `keep`. `stop` only raises a flag
 * and wakes a sleeping worker; it neither joins the thread nor breaks off a fetch in progress.
 */
#include "ui/install/launch.h"

#include <cstdlib>

#include "base/thread.h"
#include "hub/mods/unpack.h"
#include "hub/source.h"
#include "runtime/diag.h"

namespace ui::launch {

namespace {

// Never destroyed: a retry may still wait on it while the program exits.
Cells& program_cells() {
    static Cells* cells = new Cells;
    return *cells;
}

std::atomic<Cells*> CURRENT{nullptr};

Clock::time_point now_of(const Deps& deps) {
    return deps.now ? deps.now() : Clock::now();
}

std::optional<std::filesystem::path> dir_of(const Deps& deps) {
    return deps.dir ? deps.dir() : hub::local_dir();
}

// Sleeps `gap` unless a stop comes first; false on a stop.
bool sleep(Cells& cells, std::chrono::milliseconds gap) {
    std::unique_lock lock(cells.stop_mutex);
    // The predicate covers a stop raised before the wait as well as a spurious wake-up. A full
    // wait yields false, which is turned into true.
    return !cells.stop_wake.wait_for(lock, gap, [&] { return cells.stopping; });
}

}  // namespace

Cells& cells() {
    Cells* current = CURRENT.load(std::memory_order_acquire);
    return current ? *current : program_cells();
}

Scope::Scope(Cells& own) : before_(CURRENT.exchange(&own, std::memory_order_acq_rel)) {}

Scope::~Scope() {
    CURRENT.store(before_, std::memory_order_release);
}

Outcome fetch_from(const std::optional<std::filesystem::path>& dir, bool first) {
    if (!dir) return base::err(std::string("no folder for the hub"));
    if (first) hub::mods::drop_all_kept_archives(*dir);
    const hub::Hub hub{*dir, hub::Source::from_env(), {}, {}};
    return hub.fetch_catalog();
}

Outcome fetch() {
    return fetch_from(hub::local_dir(), true);
}

void retry(Cells& cells, const Deps& deps, const std::string& first_failure) {
    // Each wait counts from the end of the attempt before it: with the default 10, 60 and 300
    // seconds the third retry begins at least 370 seconds after the first failure.
    for (std::size_t i = 0; i < deps.waits.size(); ++i) {
        if (!sleep(cells, deps.waits[i])) return;
        const std::size_t number = i + 1;
        auto got = fetch_from(dir_of(deps), false);
        if (!got) {
            diag::log("hub catalog: retry " + std::to_string(number) + " failed: " + got.error());
            continue;
        }
        diag::log("hub catalog: the first fetch failed (" + first_failure + "); retry " +
                  std::to_string(number) + " read the fresh catalog");
        cells.RETRIED.set(Retried{std::move(*got), now_of(deps)});
        return;
    }
}

void work(Cells& cells, const Deps& deps) {
    // SETTLED even when an attempt ends abnormally.
    struct Settle {
        Cells& cells;
        ~Settle() { cells.SETTLED.store(true, std::memory_order_release); }
    } settle{cells};
    auto got = fetch_from(dir_of(deps), true);
    std::optional<std::string> failure;
    if (got) {
        // The time goes in before the catalogue, so a reader that sees a successful CATALOG also
        // finds its time.
        cells.FETCHED_AT.set(now_of(deps));
    } else {
        failure = got.error();
    }
    cells.CATALOG.set(std::move(got));
    if (failure) retry(cells, deps, *failure);
}

bool start(Cells& cells, Deps deps) {
    if (std::getenv("MORVEK_SNAPSHOT") != nullptr) return false;
    if (cells.STARTED.exchange(true, std::memory_order_acq_rel)) return false;
    // The detached thread holds `cells` by reference, so they must outlive it.
    auto thread =
        base::try_spawn("hub-catalog", [&cells, deps = std::move(deps)] { work(cells, deps); });
    if (!thread) {
        diag::log("hub catalog: the fetch cannot start: " + thread.error());
        // No worker exists to set this; STARTED stays true, so a later call does not try again.
        cells.SETTLED.store(true, std::memory_order_release);
        return false;
    }
    thread->detach();
    return true;
}

void start() {
    start(cells(), {});
}

void stop(Cells& cells) {
    {
        std::lock_guard lock(cells.stop_mutex);
        // Set under the mutex, or a worker between its check and its sleep could miss the wake-up.
        cells.stopping = true;
    }
    cells.stop_wake.notify_all();
}

void stop() {
    stop(cells());
}

std::optional<std::pair<const hub::Catalog*, Clock::time_point>> fresh(const Cells& cells) {
    const Outcome* first = cells.CATALOG.get();
    const Clock::time_point* at = cells.FETCHED_AT.get();
    if (first && at && *first) return std::pair{&**first, *at};
    if (const Retried* retried = cells.RETRIED.get())
        return std::pair{&retried->catalog, retried->at};
    return std::nullopt;
}

std::optional<std::pair<const hub::Catalog*, Clock::time_point>> fresh() {
    return fresh(cells());
}

void keep(Cells& cells, hub::Catalog catalog) {
    const auto launch = fresh(cells);
    Kept kept{std::move(catalog), launch ? launch->first : nullptr};
    const std::lock_guard lock(cells.kept_mutex);
    cells.kept = std::move(kept);
}

void keep(hub::Catalog catalog) {
    keep(cells(), std::move(catalog));
}

std::optional<hub::Catalog> newest(const Cells& cells) {
    const auto launch = fresh(cells);
    const hub::Catalog* later = launch ? launch->first : nullptr;
    {
        const std::lock_guard lock(cells.kept_mutex);
        // The pointers are compared for identity only. A catalogue kept while both attempts had
        // failed has a null `over`; once a retry succeeds, `later` is no longer null, the two
        // differ and the retried one wins.
        if (cells.kept && cells.kept->over == later) return cells.kept->catalog;
    }
    if (later) return *later;
    return std::nullopt;
}

std::optional<hub::Catalog> newest() {
    return newest(cells());
}

}  // namespace ui::launch
