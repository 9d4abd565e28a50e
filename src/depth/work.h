// Relief cards computed in the background: the cards of one picture (cache,
// model, cut, cache again), the worker service that computes them at the
// lowest priority, and the overlay holding the cards that came that way.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/channel.h"
#include "ka/cards.h"
#include "ka/gfx.h"

namespace depth {

using Cards = std::vector<ka::cards::Card>;

// What turns a picture into its depth map: the depth model, or a stand-in.
class DepthSource {
  public:
    virtual ~DepthSource() = default;
    // w × h values, or anything else when the depth cannot be made.
    virtual std::vector<float> depth(const ka::gfx::Image& picture) const = 0;
};

// Cuts a picture into cards by its depth map.
using Cut = std::function<Cards(const ka::gfx::Image&, std::span<const float>)>;

// The program's cut.
Cut standard_cut();

// The cards of a picture: a usable cache entry as it is (even an empty
// list), else the model's depth map cut into cards and cached. A picture the
// model cannot run on gives no cards and is not cached.
Cards cards_for(const DepthSource& model, const ka::gfx::Image& picture,
                const std::optional<std::filesystem::path>& cache_folder,
                const Cut& cut = standard_cut());

// The program's cache folder, then "cards".
std::optional<std::filesystem::path> cache_folder();

// The picture's cache entry, without running anything.
std::optional<Cards> cached(const ka::gfx::Image& picture);

// The building pictures still waiting for cards (the UI thread's count).
extern std::atomic<std::uint64_t> UNKNOWN;
void set_unknown(std::uint64_t n);
std::uint64_t unknown();

}  // namespace depth

namespace depth::queue {

// The atlas's identifier of a map-object sprite, kept as an opaque key.
struct Triple {
    std::uint32_t kind = 0;
    std::uint32_t a = 0;
    std::uint32_t b = 0;

    bool operator==(const Triple&) const = default;
};

struct TripleHash {
    std::size_t operator()(const Triple& t) const noexcept;
};

struct Job {
    ka::gfx::Image picture;
    Triple triple;
};

struct Done {
    Triple triple;
    Cards cards;
};

// The cards that did not come built in, by sprite; never an empty list.
class Overlay {
  public:
    const Cards* get(const Triple& triple) const;
    // Replaces the sprite's list; an empty list changes nothing.
    void insert(const Triple& triple, Cards cards);

  private:
    std::unordered_map<Triple, Cards, TripleHash> cards_;
};

}  // namespace depth::queue

namespace depth::work {

// Half the hardware threads, at least 1 and at most 4; 1 when unknown (0).
std::size_t worker_count(unsigned hardware_threads);
std::size_t worker_count();

// How the service's threads get their model and cut: the real ones by default.
struct Engine {
    std::function<std::shared_ptr<const DepthSource>(const std::filesystem::path&)> load;
    Cut cut;
    std::size_t workers = 0;
};
Engine standard_engine();

class Service {
  public:
    // Starts the thread "depth-load", which loads the model and then starts
    // the workers "depth-0" onwards; nothing when that thread cannot start.
    static std::optional<Service> start(const std::filesystem::path& model_path,
                                        std::optional<std::filesystem::path> cache_folder,
                                        Engine engine = standard_engine());

    Service(Service&&) noexcept = default;
    Service& operator=(Service&&) noexcept;
    // Closes the job channel without waiting: the workers finish the queued
    // jobs and end, and their results are dropped.
    ~Service();

    // Queues a job; false (the job dropped) when no worker is left or none came.
    bool submit(queue::Job job);
    // Every waiting result in arrival order, without blocking.
    std::vector<queue::Done> drain();

    std::size_t in_flight() const { return in_flight_; }
    std::size_t limit() const { return limit_; }
    // Whether any worker (or the loader) still takes jobs.
    bool alive() const;

  private:
    Service() = default;
    void close();

    std::shared_ptr<base::Channel<queue::Job>> jobs_;
    std::shared_ptr<base::Channel<queue::Done>> results_;
    std::size_t limit_ = 0;
    std::size_t in_flight_ = 0;
};

}  // namespace depth::work
