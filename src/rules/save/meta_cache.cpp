/*
 * Keeps save headers in memory so that an unchanged file need not be unpacked again. Two locked
 * maps, one of headers and one of files that failed, are keyed by path, and an entry counts only
 * while the file's stamp matches. Requests put files found in neither map at the front of one
 * shared queue, from which up to four background readers take them and fill the maps. The queue
 * and its readers start on first need, and fork handlers let a child process begin again with its
 * own.
 */
#include "rules/save/meta_cache.h"

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/thread.h"
#include "rules/save/files.h"
#include "rules/save/folders.h"
#include "rules/save/listing.h"
#include "runtime/diag.h"

namespace rules::save {

namespace fs = std::filesystem;

namespace {

struct Cache {
    std::mutex lock;
    std::unordered_map<std::string, std::pair<FileStamp, SaveMeta>> map;
};
struct Failed {
    std::mutex lock;
    std::unordered_map<std::string, FileStamp> map;
};
// `lock` guards the other fields. `busy` counts the files taken out of `items` but not yet
// finished, so the queue is idle only when `items` is empty and `busy` is 0.
struct Queue {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<StampedFile> items;
    std::size_t busy = 0;
    bool paused = false;
};

// Created on first use and never destroyed: the readers outlive main.
Cache& cache() {
    static Cache* c = new Cache;
    return *c;
}
Failed& failed() {
    static Failed* f = new Failed;
    return *f;
}

void meta_reader(Queue& q);

std::mutex WARM_LOCK;
std::optional<base::Thread> WARM;
std::mutex QUEUE_LOCK;
std::atomic<Queue*> QUEUE{nullptr};

// The readers and the save list thread are this process's: a child forked
// from it (a test's second program) has neither, so the child leaves the
// parent's behind and starts its own on first use. The locks the child goes
// on using are held across the fork, so none stays taken by a thread the
// child lacks.
void lock_for_fork() {
    // Nothing else here holds one of these locks while taking another, so this order cannot
    // deadlock. Queue::lock is left out because the child drops the old Queue instead of using it.
    QUEUE_LOCK.lock();
    WARM_LOCK.lock();
    cache().lock.lock();
    failed().lock.lock();
}
void unlock_after_fork() {
    failed().lock.unlock();
    cache().lock.unlock();
    WARM_LOCK.unlock();
    QUEUE_LOCK.unlock();
}
void forget_threads_in_child() {
    unlock_after_fork();
    // Left as they are: the parent's threads use them, and the child has none.
    QUEUE.store(nullptr);
    // Moved to the heap and never freed, so no destructor in the child tries to join a thread that
    // exists only in the parent.
    if (WARM) (void)new base::Thread(std::move(*WARM));
    WARM.reset();
}
void follow_forks() {
    // A static initialiser runs once, so the handlers are registered a single time however often
    // this is called; a second set would lock the same mutexes twice and hang the fork.
    static const bool watched =
        pthread_atfork(lock_for_fork, unlock_after_fork, forget_threads_in_child) == 0;
    (void)watched;
}

Queue& queue() {
    if (Queue* q = QUEUE.load(std::memory_order_acquire)) return *q;
    follow_forks();
    const std::lock_guard lock(QUEUE_LOCK);
    if (Queue* q = QUEUE.load(std::memory_order_relaxed)) return *q;
    auto* made = new Queue;
    const unsigned cpus = std::thread::hardware_concurrency();
    // An unknown processor count is reported as 0 and gives 1 reader; 2 processors give 2 readers
    // and 16 give 4.
    const unsigned n = cpus == 0 ? 1 : std::min(cpus, 4u);
    for (unsigned i = 0; i < n; ++i) {
        auto thread =
            base::try_spawn("save metas " + std::to_string(i), [made] { meta_reader(*made); });
        // Never joined: the readers run until the program ends.
        if (thread) new base::Thread(std::move(*thread));
    }
    // Published only once complete: the release store pairs with the acquire load above, so a
    // caller that skips the lock sees a fully built Queue.
    QUEUE.store(made, std::memory_order_release);
    return *made;
}

bool known(const StampedFile& item) {
    return cached_meta(item.first, item.second).has_value() || failed_meta(item.first, item.second);
}

void meta_reader(Queue& q) {
    for (;;) {
        StampedFile item;
        {
            std::unique_lock lock(q.lock);
            q.wake.wait(lock, [&] { return !q.items.empty() && !q.paused; });
            item = std::move(q.items.front());
            q.items.pop_front();
            // Raised under the same lock as the pop; otherwise a waiter could see an empty queue
            // and no busy reader while this file is still unread.
            ++q.busy;
        }
        if (!known(item)) {
            if (auto meta = read_meta_uncached(item.first)) {
                remember_meta(item.first, item.second, *meta);
            } else {
                remember_failed(item.first, item.second, meta.error());
            }
        }
        {
            const std::lock_guard lock(q.lock);
            --q.busy;
            if (q.items.empty() && q.busy == 0) q.idle.notify_all();
        }
    }
}

}  // namespace

std::optional<FileStamp> stamp_of(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modified_ns = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
    return stamp;
}

std::optional<SaveMeta> cached_meta(const fs::path& file, const FileStamp& stamp) {
    auto& c = cache();
    const std::lock_guard lock(c.lock);
    const auto it = c.map.find(file.string());
    if (it == c.map.end() || !(it->second.first == stamp)) return std::nullopt;
    return it->second.second;
}

void remember_meta(const fs::path& file, const FileStamp& stamp, const SaveMeta& meta) {
    auto entry = std::pair<FileStamp, SaveMeta>(stamp, meta);
    auto& c = cache();
    const std::lock_guard lock(c.lock);
    c.map.insert_or_assign(file.string(), std::move(entry));
}

void remember_failed(const fs::path& file, const FileStamp& stamp, const SaveError& error) {
    auto& f = failed();
    {
        const std::lock_guard lock(f.lock);
        const auto it = f.map.find(file.string());
        if (it != f.map.end() && it->second == stamp) return;
        f.map.insert_or_assign(file.string(), stamp);
    }
    diag::log("saves: " + file.string() + " is damaged and not listed: " + message(error));
}

bool failed_meta(const fs::path& file, const FileStamp& stamp) {
    auto& f = failed();
    const std::lock_guard lock(f.lock);
    const auto it = f.map.find(file.string());
    return it != f.map.end() && it->second == stamp;
}

SaveResult<SaveMeta> read_meta_uncached(const fs::path& file) {
    const auto bytes = read_save(file);
    if (!bytes) return base::err(SaveError::io(bytes.error().text()));
    auto json = unpack(*bytes);
    if (!json) return base::err(json.error());
    return read_meta_json(*json);
}

SaveResult<SaveMeta> read_meta(const fs::path& file) {
    // The stamp is taken before the read: if the file is rewritten in between, the header sits
    // under the old stamp and the next lookup reads again, whereas a stamp taken afterwards could
    // tie an old header to the new file.
    const auto stamp = stamp_of(file);
    if (!stamp) return base::err(SaveError::io(std::strerror(errno != 0 ? errno : EIO)));
    if (auto hit = cached_meta(file, *stamp)) return *hit;
    auto meta = read_meta_uncached(file);
    if (meta) remember_meta(file, *stamp, *meta);
    return meta;
}

void request_metas(std::span<const StampedFile> files) {
    std::vector<StampedFile> wanted;
    for (const auto& f : files) {
        if (!known(f)) wanted.push_back(f);
    }
    if (wanted.empty()) return;
    auto& q = queue();
    {
        const std::lock_guard lock(q.lock);
        // Files already waiting are moved up, not queued twice: with A, B, C waiting, a request
        // for C, D leaves C, D, A, B. Stamps are compared too, so an entry for an older state of a
        // file stays.
        std::erase_if(q.items, [&](const StampedFile& item) {
            return std::find(wanted.begin(), wanted.end(), item) != wanted.end();
        });
        q.items.insert(q.items.begin(), wanted.begin(), wanted.end());
    }
    q.wake.notify_all();
}

void want_metas(std::span<const ListedSave> rows) {
    std::vector<StampedFile> files;
    files.reserve(rows.size());
    for (const auto& row : rows) files.emplace_back(row.path, row.stamp);
    request_metas(files);
}

void warm_meta_cache() {
    follow_forks();
    auto thread = base::try_spawn("save list", [] {
        const auto games = games_dir();
        if (!games) return;
        request_metas(files_of(*games, SaveKind::Manual));
        request_metas(files_of(*games, SaveKind::Auto));
    });
    // A thread that cannot start is no loss. An earlier one has long ended
    // and is joined as it is replaced.
    if (!thread) return;
    // Declared before the lock guard and so destroyed after it: the earlier thread is joined with
    // WARM_LOCK already free.
    std::optional<base::Thread> old;
    const std::lock_guard lock(WARM_LOCK);
    old = std::exchange(WARM, std::move(*thread));
}

void join_warm_up() {
    std::optional<base::Thread> warm;
    {
        const std::lock_guard lock(WARM_LOCK);
        // Joining under WARM_LOCK could deadlock with a fork: the forking thread holds QUEUE_LOCK
        // and waits for WARM_LOCK, while the thread being joined may wait for QUEUE_LOCK in
        // queue().
        warm = std::exchange(WARM, std::nullopt);
    }
    if (warm) (void)warm->join();
}

void wait_for_meta_readers() {
    // The warm-up thread may still add files, so it must end before an empty queue means anything.
    join_warm_up();
    auto& q = queue();
    std::unique_lock lock(q.lock);
    q.idle.wait(lock, [&] { return q.items.empty() && q.busy == 0; });
}

}  // namespace rules::save

namespace rules::save {

// A reader that already holds a file finishes it; the pause only keeps the next one from being
// taken.
void pause_meta_readers(bool paused) {
    auto& q = queue();
    {
        const std::lock_guard lock(q.lock);
        q.paused = paused;
    }
    q.wake.notify_all();
}

std::vector<StampedFile> queued_metas() {
    auto& q = queue();
    const std::lock_guard lock(q.lock);
    return {q.items.begin(), q.items.end()};
}

}  // namespace rules::save
