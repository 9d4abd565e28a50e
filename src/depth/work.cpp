/*
 * Turns pictures into relief cards, either directly through `cards_for` or on background threads
 * run by `Service`. `start` spawns a loader, which loads the model and spawns workers; these take
 * jobs from one channel and send finished cards into another, which the owner empties with
 * `drain`. The threads are detached and hold shared ownership of what they use, never a reference
 * to the Service. Closing the job channel is the signal that ends the workers, and it also tells
 * the owner that nobody is left to work.
 */
#include "depth/work.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "base/thread.h"
#include "depth/cache.h"
#include "depth/cut.h"
#include "depth/model.h"
#include "runtime/platform.h"

namespace depth {

std::atomic<std::uint64_t> UNKNOWN{0};

namespace {

// Adapts the loaded model to the DepthSource interface. One instance is shared by all workers, so
// `depth` can be called from several threads at once.
class ModelSource final : public DepthSource {
  public:
    explicit ModelSource(model::DepthModel m) : model_(std::move(m)) {}
    std::vector<float> depth(const ka::gfx::Image& picture) const override {
        return model_.depth(picture);
    }

  private:
    model::DepthModel model_;
};

// The workers' shared end of the job channel, taken one job at a time. When
// the last share goes the channel closes, so that `submit` learns that no
// worker is left.
class JobTaker {
  public:
    explicit JobTaker(std::shared_ptr<base::Channel<queue::Job>> jobs) : jobs_(std::move(jobs)) {}
    ~JobTaker() { jobs_->close(); }
    JobTaker(const JobTaker&) = delete;
    JobTaker& operator=(const JobTaker&) = delete;

    // The lock is held for the whole `recv`, so one worker at a time receives and the others wait
    // on the mutex.
    std::optional<queue::Job> take() {
        std::lock_guard lock(mutex_);
        return jobs_->recv();
    }

  private:
    std::mutex mutex_;
    std::shared_ptr<base::Channel<queue::Job>> jobs_;
};

// On Linux the nice value belongs to a thread, so passing the thread id lowers only the caller. A
// failure is ignored, and the work then runs at the priority it had.
void lowest_priority() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
}

void run_worker(const std::shared_ptr<const DepthSource>& model,
                const std::optional<std::filesystem::path>& folder, const Cut& cut,
                const std::shared_ptr<JobTaker>& taker,
                const std::shared_ptr<base::Channel<queue::Done>>& results) {
    lowest_priority();
    while (auto job = taker->take()) {
        // A failed send does not stop the loop: once the owner has closed the results, the
        // remaining jobs are still computed and may still fill the cache.
        auto cards = cards_for(*model, job->picture, folder, cut);
        (void)results->send(queue::Done{job->triple, std::move(cards)});
    }
}

}  // namespace

Cut standard_cut() {
    return [](const ka::gfx::Image& picture, std::span<const float> depth) {
        return cut::cut(picture, depth);
    };
}

// The order is cache, model, cut, cache. Without a cache folder the picture is computed on each
// call.
Cards cards_for(const DepthSource& model, const ka::gfx::Image& picture,
                const std::optional<std::filesystem::path>& cache_folder, const Cut& cut) {
    const std::uint32_t w = picture.width;
    const std::uint32_t h = picture.height;
    if (w == 0 || h == 0) return {};
    const std::uint64_t key = ka::cards::sprite_key(picture);
    if (cache_folder) {
        // The test is on the optional, not on the list, so a cached empty list counts as a hit and
        // spares the model a run.
        if (auto hit = cache::read(*cache_folder, key, w, h)) return std::move(*hit);
    }
    const auto map = model.depth(picture);
    // A map of the wrong size is how the model reports failure. Returning before the write leaves
    // no entry, so a later call tries again. The product is widened first because 70000 × 70000
    // would not fit 32 bits.
    if (map.size() != std::size_t{w} * h) return {};
    Cards cards = cut(picture, map);
    if (cache_folder) {
        // A failed write costs only the cache entry; the cards are still returned.
        if (const auto written = cache::write(*cache_folder, key, w, h, cards); !written) {
            std::fputs(fmt::format("depth cache {}: {}\n", cache_folder->string(),
                                   written.error().message())
                           .c_str(),
                       stderr);
        }
    }
    return cards;
}

std::optional<std::filesystem::path> cache_folder() {
    auto dir = platform::cache_dir();
    if (!dir) return std::nullopt;
    return *dir / "cards";
}

// Nothing means no folder or no usable entry, while an empty list means the picture is known to
// have no cards.
std::optional<Cards> cached(const ka::gfx::Image& picture) {
    const auto folder = cache_folder();
    if (!folder) return std::nullopt;
    return cache::read(*folder, ka::cards::sprite_key(picture), picture.width, picture.height);
}

// Relaxed order is enough for a lone number that announces no other data.
void set_unknown(std::uint64_t n) {
    UNKNOWN.store(n, std::memory_order_relaxed);
}

std::uint64_t unknown() {
    return UNKNOWN.load(std::memory_order_relaxed);
}

}  // namespace depth

namespace depth::queue {

// Multiplying between the fields makes their order count, so {0, 1, 2} and {0, 2, 1} differ. The
// final shift mixes high bits into the low ones.
std::size_t TripleHash::operator()(const Triple& t) const noexcept {
    std::uint64_t h = t.kind;
    h = h * 0x9E3779B97F4A7C15ULL + t.a;
    h = h * 0x9E3779B97F4A7C15ULL + t.b;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

// The pointer survives inserts for other sprites, since an unordered_map does not move its
// elements; an insert for the same sprite replaces the list behind it.
const Cards* Overlay::get(const Triple& triple) const {
    const auto it = cards_.find(triple);
    return it == cards_.end() ? nullptr : &it->second;
}

void Overlay::insert(const Triple& triple, Cards cards) {
    if (cards.empty()) return;
    cards_[triple] = std::move(cards);
}

}  // namespace depth::queue

namespace depth::work {

// 6 threads give 3 workers, 16 give 8 cut to 4, and 0 or 1 is raised to 1.
std::size_t worker_count(unsigned hardware_threads) {
    return std::clamp<std::size_t>(hardware_threads / 2, 1, 4);
}

std::size_t worker_count() {
    return worker_count(std::thread::hardware_concurrency());
}

Engine standard_engine() {
    Engine engine;
    engine.load = [](const std::filesystem::path& path) -> std::shared_ptr<const DepthSource> {
        auto model = model::DepthModel::load(path);
        // The reason for the failure is dropped; a null model makes the loader end without
        // workers.
        if (!model) return nullptr;
        return std::make_shared<const ModelSource>(std::move(*model));
    };
    engine.cut = standard_cut();
    engine.workers = worker_count();
    return engine;
}

// Returns before the model is loaded, so jobs can be submitted at once and wait in the channel.
std::optional<Service> Service::start(const std::filesystem::path& model_path,
                                      std::optional<std::filesystem::path> cache_folder,
                                      Engine engine) {
    Service service;
    service.jobs_ = base::make_channel<queue::Job>();
    service.results_ = base::make_channel<queue::Done>();
    service.limit_ = 2 * engine.workers;
    auto taker = std::make_shared<JobTaker>(service.jobs_);
    auto loader = base::try_spawn(
        "depth-load", [taker = std::move(taker), results = service.results_, path = model_path,
                       folder = std::move(cache_folder), engine = std::move(engine)]() mutable {
            std::shared_ptr<const DepthSource> model = engine.load(path);
            // Leaving here releases the last JobTaker share, which closes the job channel and
            // makes `alive` false.
            if (!model) return;
            for (std::size_t i = 0; i < engine.workers; ++i) {
                auto worker = base::try_spawn("depth-" + std::to_string(i),
                                              [model, folder, cut = engine.cut, taker, results] {
                                                  run_worker(model, folder, cut, taker, results);
                                              });
                // A worker that cannot start is skipped and the others carry on; if none starts,
                // the channel closes once the loader ends.
                if (worker) worker->detach();
            }
            // The loader's own share of the job end goes with this closure.
        });
    if (!loader) return std::nullopt;
    loader->detach();
    return service;
}

// The old channels are closed first so that the replaced service's workers wind down. The source
// is left with null channels, which the other methods check for.
Service& Service::operator=(Service&& other) noexcept {
    if (this != &other) {
        close();
        jobs_ = std::move(other.jobs_);
        results_ = std::move(other.results_);
        limit_ = other.limit_;
        in_flight_ = other.in_flight_;
    }
    return *this;
}

Service::~Service() {
    close();
}

void Service::close() {
    if (jobs_) jobs_->close();
    if (results_) results_->close();
}

// Only accepted jobs are counted. The count is a plain integer, so `submit` and `drain` belong on
// one thread, and `limit` is for the caller to compare against.
bool Service::submit(queue::Job job) {
    if (!jobs_ || !jobs_->send(std::move(job))) return false;
    ++in_flight_;
    return true;
}

std::vector<queue::Done> Service::drain() {
    std::vector<queue::Done> out;
    if (!results_) return out;
    while (auto done = results_->try_recv()) {
        out.push_back(std::move(*done));
        // The check keeps the unsigned count from wrapping below zero.
        if (in_flight_ > 0) --in_flight_;
    }
    return out;
}

bool Service::alive() const {
    return jobs_ && !jobs_->closed();
}

}  // namespace depth::work
