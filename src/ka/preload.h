// The picture preloader: files decoded ahead on two "art ahead" threads into
// one process-wide store keyed by path, one decode shared by every caller
// that asks for a file at the same time, results taken from the
// decoded-picture cache where it can and fresh decodes handed to a writer.
// One mutex guards the store; no decode and no cache work runs under it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/thread.h"
#include "ka/error.h"
#include "ka/gfx.h"

namespace ka::install {
struct KaInstall;
}

namespace ka::preload {

using Path = std::filesystem::path;
using Pictures = std::shared_ptr<const std::vector<gfx::Image>>;

// Pixel bytes decoded by the workers that the store keeps at most.
inline constexpr std::uint64_t MEMORY_CAP = 1073741824;

// The decoder and the decoded-picture cache, as the store reaches them.
class Seam {
  public:
    virtual ~Seam() = default;
    virtual base::Result<std::vector<gfx::Image>, KaError> decode(const Path& path);
    virtual std::optional<Path> cache_dir();
    virtual std::optional<std::uint64_t> source_key(const Path& path);
    virtual std::optional<std::vector<gfx::Image>> read(const Path& folder, std::uint64_t key);
    virtual void write(const Path& folder, std::uint64_t key, std::span<const gfx::Image> pictures);
    virtual bool entry_exists(const Path& folder, std::uint64_t key);
    // MORVEK_SNAPSHOT is set.
    virtual bool snapshot();
};

// Where a result came from: the cache, or a decode with its cache target.
struct Source {
    struct Target {
        Path folder;
        std::uint64_t key = 0;
    };
    enum class Kind : std::uint8_t { Cached, Decoded };
    Kind kind = Kind::Decoded;
    std::optional<Target> target;
};

struct Store {
    std::deque<Path> queue;
    std::optional<std::chrono::steady_clock::time_point> started;
    std::map<Path, Pictures> ready;
    std::map<Path, bool> pending;  // true while being decoded
    std::map<Path, std::uint64_t> holds;
    std::set<Path> cached;
    std::set<Path> dropped;
    std::uint32_t workers = 0;
    std::uint64_t generation = 0;
    std::uint64_t bytes = 0;
    std::uint64_t decoded = 0;
    bool done_logged = false;
    bool drop_pictures = false;
};

class Preloader {
  public:
    Preloader(std::shared_ptr<Seam> seam, bool drop_pictures, std::uint64_t cap = MEMORY_CAP);
    // Stops the workers and waits for the cache writers.
    ~Preloader();
    Preloader(const Preloader&) = delete;
    Preloader& operator=(const Preloader&) = delete;

    void preload(std::span<const Path> paths);
    base::Result<Pictures, KaError> decode_shared(const Path& path);
    base::Result<std::vector<gfx::Image>, KaError> decode_file(const Path& path);
    bool is_ready(const Path& path);
    void hold(std::span<const Path> paths);
    void release(const Path& path);
    void forget_ready();

    // A copy of the store, taken under its lock.
    Store view();
    // Waits until the queue, the decodes and the cache writers are done.
    void wait_idle();

  private:
    using Loaded = std::pair<std::vector<gfx::Image>, Source>;
    base::Result<Loaded, KaError> load(const Path& path);
    base::Result<Pictures, KaError> decode_shared_now(const Path& path, bool profiling);
    base::Result<Pictures, KaError> finish(const Path& path, base::Result<Loaded, KaError> result,
                                           std::uint64_t generation, bool from_worker);
    void worker();
    bool kept(const Path& path) const;
    void drop_ready(const Path& path);
    void mark_cached(const Path& path, std::uint64_t generation);
    void start_writer(const Path& path, Source::Target target, Pictures pictures,
                      std::uint64_t generation);

    std::shared_ptr<Seam> seam_;
    std::uint64_t cap_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Store store_;
    bool stopping_ = false;
    std::uint32_t writers_running_ = 0;
    std::vector<base::Thread> workers_;
    struct Writer {
        base::Thread thread;
        std::shared_ptr<bool> done;  // under mutex_
    };
    std::vector<Writer> writers_;
};

// The process-wide store, created on first use and never destroyed (its
// workers never end); a child forked from the process makes its own.
Preloader& STORE();

void preload(std::span<const Path> paths);
base::Result<Pictures, KaError> decode_shared(const Path& path);
base::Result<std::vector<gfx::Image>, KaError> decode_file(const Path& path);
bool is_ready(const Path& path);
void hold(std::span<const Path> paths);
void release(const Path& path);
void forget_ready();

// `relative` resolved in the install, then `decode_file`.
base::Result<std::vector<gfx::Image>, KaError> graphic(const install::KaInstall& install,
                                                       std::string_view relative);

}  // namespace ka::preload
