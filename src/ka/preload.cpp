/*
 * Loads picture files ahead of need and on demand, and keeps the results in memory. Queued paths
 * go to the workers while callers load through decode_shared; both routes pass through load, which
 * runs unlocked, and then finish, which updates the store under mutex_. A pending entry marks a
 * path as claimed, and changed_ wakes the threads waiting on it. With drop_pictures on, a picture
 * leaves memory once its cache entry is known to exist and nobody holds it, so a later request
 * reads it back from disk.
 */
#include "ka/preload.h"

#include <pthread.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include "ka/install.h"
#include "ka/pic_cache.h"
#include "runtime/diag.h"

namespace ka::preload {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::uint64_t pixel_bytes(const std::vector<gfx::Image>& pictures) {
    std::uint64_t t = 0;
    for (const gfx::Image& p : pictures) t += p.rgba.size();
    return t;
}

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

}  // namespace

// Goes straight to the decoder, because load has already tried the cache by the time it calls
// this.
base::Result<std::vector<gfx::Image>, KaError> Seam::decode(const Path& path) {
    return gfx::decode_uncached(path);
}
std::optional<Path> Seam::cache_dir() {
    return picture_cache::cache_dir();
}
std::optional<std::uint64_t> Seam::source_key(const Path& path) {
    return picture_cache::source_key(path);
}
std::optional<std::vector<gfx::Image>> Seam::read(const Path& folder, std::uint64_t key) {
    return picture_cache::read(folder, key);
}
void Seam::write(const Path& folder, std::uint64_t key, std::span<const gfx::Image> pictures) {
    picture_cache::write(folder, key, pictures);
}
// The error_code overload turns a file system failure into false instead of a throw, so a picture
// whose entry cannot be confirmed stays in memory.
bool Seam::entry_exists(const Path& folder, std::uint64_t key) {
    std::error_code ec;
    return fs::exists(picture_cache::entry_path(folder, key), ec);
}
bool Seam::snapshot() {
    return std::getenv("MORVEK_SNAPSHOT") != nullptr;
}

Preloader::Preloader(std::shared_ptr<Seam> seam, bool drop_pictures, std::uint64_t cap)
    : seam_(std::move(seam)), cap_(cap) {
    store_.drop_pictures = drop_pictures;
}

// The order matters: a worker may still start a writer from finish, so the workers are joined
// before writers_running_ is waited on. The lock is released for both rounds of joins, since the
// threads need mutex_ to finish. Paths still queued are abandoned.
Preloader::~Preloader() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
    lock.unlock();
    for (base::Thread& t : workers_) (void)t.join();
    lock.lock();
    changed_.wait(lock, [&] { return writers_running_ == 0; });
    std::vector<Writer> writers = std::move(writers_);
    lock.unlock();
    for (Writer& w : writers) (void)w.thread.join();
}

// Decides whether a path may stay in ready; the caller holds mutex_. With dropping on, a path not
// yet in cached is kept, because memory has the only finished copy. For example, a path with a
// hold count of 1 stays even when cached, and goes when the count reaches 0.
bool Preloader::kept(const Path& path) const {
    if (!store_.drop_pictures) return true;
    auto h = store_.holds.find(path);
    if (h != store_.holds.end() && h->second > 0) return true;
    return !store_.cached.contains(path);
}

void Preloader::drop_ready(const Path& path) {
    auto it = store_.ready.find(path);
    if (it == store_.ready.end()) return;
    // The std::min keeps the unsigned total from wrapping below zero.
    store_.bytes -= std::min(store_.bytes, pixel_bytes(*it->second));
    store_.ready.erase(it);
    // Remembered only so that a later load of this path can be logged as a re-read.
    store_.dropped.insert(path);
}

// Takes mutex_ itself, so it must be called without it.
void Preloader::mark_cached(const Path& path, std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    // A write begun before forget_ready must not mark paths in the emptied store.
    if (generation != store_.generation) return;
    store_.cached.insert(path);
    if (!kept(path)) drop_ready(path);
    changed_.notify_all();
}

// Runs without mutex_. Without a folder or a key the cache is skipped both ways: the file is
// decoded and the source carries no target, so finish starts no writer.
base::Result<Preloader::Loaded, KaError> Preloader::load(const Path& path) {
    auto folder = seam_->cache_dir();
    auto key = seam_->source_key(path);
    if (folder && key) {
        if (auto hit = seam_->read(*folder, *key)) {
            return Loaded{std::move(*hit), Source{Source::Kind::Cached, std::nullopt}};
        }
    }
    auto decoded = seam_->decode(path);
    if (!decoded) return base::err(decoded.error());
    Source source{Source::Kind::Decoded, std::nullopt};
    if (folder && key) source.target = Source::Target{*folder, *key};
    return Loaded{std::move(*decoded), std::move(source)};
}

void Preloader::preload(std::span<const Path> paths) {
    if (seam_->snapshot()) return;
    std::lock_guard lock(mutex_);
    if (!store_.started) store_.started = Clock::now();
    store_.done_logged = false;
    for (const Path& p : paths) {
        if (store_.ready.contains(p) || store_.pending.contains(p)) continue;
        // False means queued but not begun. Every queued path has such an entry, which is how a
        // repeated path is skipped here and how decode_shared_now finds one it can take over.
        store_.pending[p] = false;
        store_.queue.push_back(p);
    }
    if (store_.workers == 0) {
        for (int i = 0; i < 2; ++i) {
            auto t = base::try_spawn("art ahead", [this] { worker(); });
            if (t) workers_.push_back(std::move(*t));
        }
        store_.workers = 2;
    }
    changed_.notify_all();
}

void Preloader::worker() {
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || !store_.queue.empty(); });
        if (stopping_) return;
        Path path = std::move(store_.queue.front());
        store_.queue.pop_front();
        // The path leaves the queue and becomes an active decode under one lock, so no other
        // thread sees it as unclaimed.
        store_.pending[path] = true;
        // Read before unlocking, so finish can tell whether forget_ready ran during the load.
        const std::uint64_t g = store_.generation;
        lock.unlock();

        (void)finish(path, load(path), g, true);

        lock.lock();
        // pending also covers loads made by callers, so the message waits for those too.
        // done_logged limits it to one until the next preload.
        if (store_.queue.empty() && store_.pending.empty() && !store_.done_logged &&
            store_.decoded > 0) {
            store_.done_logged = true;
            if (store_.started) {
                const double s =
                    std::chrono::duration<double>(Clock::now() - *store_.started).count();
                diag::log(fmt::format(
                    "art ahead: queue done, {} pictures, {:.1f} MiB decoded, {:.1f} s",
                    store_.ready.size(), static_cast<double>(store_.bytes) / 1048576.0, s));
            }
        }
    }
}

// Publishes one load under mutex_ and frees its claim. On failure nothing is stored: waiters wake,
// find the path neither ready nor pending, and try the load themselves.
base::Result<Pictures, KaError> Preloader::finish(const Path& path,
                                                  base::Result<Loaded, KaError> result,
                                                  std::uint64_t generation, bool from_worker) {
    std::unique_lock lock(mutex_);
    store_.pending.erase(path);
    if (!result) {
        changed_.notify_all();
        return base::err(result.error());
    }
    const std::uint64_t t = pixel_bytes(result->first);
    Pictures shared = std::make_shared<const std::vector<gfx::Image>>(std::move(result->first));
    const Source& source = result->second;
    const bool current = generation == store_.generation;
    bool store_it = current;
    // A picture that came from the cache can be read again, so marking it here makes kept refuse
    // it below unless it is held.
    if (current && source.kind == Source::Kind::Cached && store_.drop_pictures) {
        store_.cached.insert(path);
    }
    if (current && from_worker) {
        // The cap stops only worker results; a caller's own load is stored regardless. With a cap
        // of 100 and 90 bytes stored, a 10-byte result fits and a 20-byte one is refused. The
        // queued paths lose their pending entries too, or later callers would take them for
        // claimed.
        if (store_.bytes + t > cap_) {
            for (const Path& q : store_.queue) store_.pending.erase(q);
            store_.queue.clear();
            diag::log(fmt::format(
                "art ahead: the {} MiB cap is reached, the rest of the queue decodes on demand",
                MEMORY_CAP / 1048576));
            store_it = false;
        } else {
            ++store_.decoded;
        }
    }
    if (store_it && kept(path)) {
        // A replaced entry's bytes come off before the new ones are added: 500 stored, 200
        // replaced by 250, gives 550.
        auto old = store_.ready.find(path);
        if (old != store_.ready.end())
            store_.bytes -= std::min(store_.bytes, pixel_bytes(*old->second));
        store_.ready[path] = shared;
        store_.bytes += t;
    }
    // Not tied to the generation or the cap: the disk entry is useful even when the result is not
    // kept in memory.
    if (source.kind == Source::Kind::Decoded && source.target) {
        start_writer(path, *source.target, shared, generation);
    }
    changed_.notify_all();
    return shared;
}

// Called with mutex_ held.
void Preloader::start_writer(const Path& path, Source::Target target, Pictures pictures,
                             std::uint64_t generation) {
    std::vector<Writer> finished;
    // Finished writers are only moved out here and joined at the end, so writers_ does not grow
    // with every decode.
    std::erase_if(writers_, [&](Writer& w) {
        if (!*w.done) return false;
        finished.push_back(std::move(w));
        return true;
    });
    auto done = std::make_shared<bool>(false);
    const bool drop = store_.drop_pictures;
    auto t = base::try_spawn("art cache", [this, path, target, pictures, generation, drop, done] {
        seam_->write(target.folder, target.key, *pictures);
        // write reports no errors, so the entry is looked for before the memory copy may go. This
        // comes before the lock below because mark_cached locks mutex_ too, and before the count
        // falls so that wait_idle also covers the drop.
        if (drop && seam_->entry_exists(target.folder, target.key)) mark_cached(path, generation);
        std::lock_guard lock(mutex_);
        *done = true;
        --writers_running_;
        changed_.notify_all();
    });
    if (t) {
        // Counting after the spawn is sound because the caller holds mutex_, which the new thread
        // needs before it can decrement. If the spawn fails, the picture is simply not written.
        ++writers_running_;
        writers_.push_back(Writer{std::move(*t), done});
    }
    // The finished threads have left the lock for good; their joins are quick.
    for (Writer& w : finished) (void)w.thread.join();
}

base::Result<Pictures, KaError> Preloader::decode_shared(const Path& path) {
    const bool profiling = diag::profiling();
    if (!profiling) return decode_shared_now(path, false);
    const auto began = Clock::now();
    auto out = decode_shared_now(path, true);
    // The time includes waiting for another thread's decode of the same path.
    const double ms = ms_since(began);
    if (ms > 2.0) diag::log(fmt::format("slow load: {} {:.1f} ms", path.string(), ms));
    return out;
}

base::Result<Pictures, KaError> Preloader::decode_shared_now(const Path& path, bool profiling) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (auto it = store_.ready.find(path); it != store_.ready.end()) return it->second;
        auto p = store_.pending.find(path);
        if (p == store_.pending.end()) break;
        // Still queued, so the caller takes it over and decodes now instead of waiting behind the
        // rest of the queue.
        if (!p->second) {
            store_.pending.erase(p);
            std::erase(store_.queue, path);
            break;
        }
        // Loops afterwards because a wake-up may concern another path, and because a finished
        // decode may have failed or not been kept; then this caller loads the file itself.
        changed_.wait(lock);
    }
    store_.pending[path] = true;
    const std::uint64_t g = store_.generation;
    const bool was_dropped = store_.dropped.contains(path);
    lock.unlock();

    const auto load_began = Clock::now();
    auto loaded = load(path);
    if (was_dropped && profiling) {
        diag::log(fmt::format(
            "slow load: re-read {} from the picture cache, {:.1f} ms (dropped from the store)",
            path.string(), ms_since(load_began)));
    }
    return finish(path, std::move(loaded), g, false);
}

base::Result<std::vector<gfx::Image>, KaError> Preloader::decode_file(const Path& path) {
    auto shared = decode_shared(path);
    if (!shared) return base::err(shared.error());
    // Copies the pictures, so the caller may change them without touching the shared ones.
    return std::vector<gfx::Image>(**shared);
}

bool Preloader::is_ready(const Path& path) {
    std::lock_guard lock(mutex_);
    return store_.ready.contains(path);
}

// Counts holds per occurrence: a path listed twice needs two releases. It loads nothing, and may
// come before the picture does.
void Preloader::hold(std::span<const Path> paths) {
    std::lock_guard lock(mutex_);
    for (const Path& p : paths) ++store_.holds[p];
    changed_.notify_all();
}

void Preloader::release(const Path& path) {
    std::lock_guard lock(mutex_);
    // A release without a hold changes no count, but can still drop a cached picture below.
    if (auto h = store_.holds.find(path); h != store_.holds.end()) {
        if (--h->second == 0) store_.holds.erase(h);
    }
    if (!kept(path)) drop_ready(path);
    changed_.notify_all();
}

// Pictures already handed out live on through their shared pointers. Queue and pending stay:
// queued paths load under the new generation, while loads in progress still reach their callers
// but are not stored.
void Preloader::forget_ready() {
    std::lock_guard lock(mutex_);
    store_.ready.clear();
    store_.holds.clear();
    store_.cached.clear();
    store_.dropped.clear();
    store_.bytes = 0;
    ++store_.generation;
    changed_.notify_all();
}

Store Preloader::view() {
    std::lock_guard lock(mutex_);
    // The copy shares the pictures through their pointers, so no pixels are duplicated.
    return store_;
}

void Preloader::wait_idle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        // finish clears pending and counts its writer under one lock, so there is no gap between
        // them that looks idle.
        return store_.queue.empty() && store_.pending.empty() && writers_running_ == 0;
    });
}

namespace {

std::mutex STORE_LOCK;
std::atomic<Preloader*> PROCESS_STORE{nullptr};

// The store's workers and writers are this process's: a child forked from it
// (a test's second program) has none of them, so the child leaves the
// parent's store behind and makes its own on first use.
void lock_store() {
    STORE_LOCK.lock();
}
void unlock_store() {
    STORE_LOCK.unlock();
}
void forget_store_in_child() {
    STORE_LOCK.unlock();
    PROCESS_STORE.store(nullptr);
}

}  // namespace

// The first check avoids the lock once the store exists; its acquire pairs with the release below,
// so a reader sees a fully built Preloader. The second check catches a store made while this
// thread waited for the lock.
Preloader& STORE() {
    if (Preloader* p = PROCESS_STORE.load(std::memory_order_acquire)) return *p;
    const std::lock_guard lock(STORE_LOCK);
    if (Preloader* p = PROCESS_STORE.load(std::memory_order_relaxed)) return *p;
    // A function static, so the handlers are registered once. A forked child inherits them and
    // does not register again.
    static const bool watched =
        pthread_atfork(lock_store, unlock_store, forget_store_in_child) == 0;
    (void)watched;
    const char* drop = std::getenv("MORVEK_DROP_PICTURES");
    // Only the exact value "1" turns dropping on, and it is read once, when the store is made.
    auto* made = new Preloader(std::make_shared<Seam>(), drop && std::string_view(drop) == "1");
    PROCESS_STORE.store(made, std::memory_order_release);
    return *made;
}

void preload(std::span<const Path> paths) {
    STORE().preload(paths);
}
base::Result<Pictures, KaError> decode_shared(const Path& path) {
    return STORE().decode_shared(path);
}
base::Result<std::vector<gfx::Image>, KaError> decode_file(const Path& path) {
    return STORE().decode_file(path);
}
bool is_ready(const Path& path) {
    return STORE().is_ready(path);
}
void hold(std::span<const Path> paths) {
    STORE().hold(paths);
}
void release(const Path& path) {
    STORE().release(path);
}
void forget_ready() {
    STORE().forget_ready();
}

base::Result<std::vector<gfx::Image>, KaError> graphic(const install::KaInstall& install,
                                                       std::string_view relative) {
    auto path = gfx::file(install, relative);
    // An unresolved path returns its error before the store is touched.
    if (!path) return base::err(path.error());
    return decode_file(*path);
}

}  // namespace ka::preload
