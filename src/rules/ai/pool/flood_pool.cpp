#include "rules/ai/pool/flood_pool.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "base/panic.h"
#include "base/thread.h"
#include "rules/ai/pool/direct.h"
#include "rules/map/flood.h"
#include "runtime/local.h"

namespace rules::ai::flood_pool {

// --- Plans ------------------------------------------------------------------

namespace {

std::size_t index_of(const MapShape& map, std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(x) +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(map.width);
}

bool is_stop(std::span<const map::Tile> stops, map::Tile t) {
    return std::find(stops.begin(), stops.end(), t) != stops.end();
}

// The single goal tile of a direct search: the one tile all usable seeds
// share.
std::optional<map::Tile> direct_goal(const MapShape& map, std::span<const std::uint16_t> costs,
                                     std::span<const Seed> seeds, map::Tile start) {
    std::optional<map::Tile> goal;
    for (const Seed& s : seeds) {
        const map::Tile t{s.x, s.y};
        if (!map.inside(t.x, t.y) || t == start || costs[index_of(map, t.x, t.y)] == 0) continue;
        if (goal && *goal != t) return std::nullopt;
        goal = t;
    }
    return goal;
}

std::vector<map::FloodStart> flood_starts(std::span<const Seed> seeds) {
    std::vector<map::FloodStart> out;
    out.reserve(seeds.size());
    for (const Seed& s : seeds) {
        out.push_back({s.x, s.y, static_cast<std::uint32_t>(std::max(s.value, 0))});
    }
    return out;
}

std::optional<map::Route> flood_path(const MapShape& shape, std::span<const std::uint16_t> costs,
                                     std::span<const std::uint16_t> mask,
                                     std::span<const Seed> seeds, std::span<const map::Tile> stops,
                                     map::Tile start, bool windowed, std::int32_t radius,
                                     std::optional<std::uint32_t> least,
                                     std::optional<map::CheapTiles> cheap) {
    map::Route route;
    if (windowed) {
        const window::Window win = window::around(shape, start, radius);
        std::vector<std::uint16_t> closed(mask.begin(), mask.end());
        window::close_outside(closed, shape.width, shape.height, win);
        const std::int32_t estimate = window::step_estimate(costs);
        const std::vector<Seed> moved = window::seeds_in(shape, costs, seeds, win, estimate);
        route = map::flood_descend(shape.grid, shape.width, shape.height, costs, closed,
                                   flood_starts(moved), start, stops);
    } else {
        route = map::flood_descend(shape.grid, shape.width, shape.height, costs, mask,
                                   flood_starts(seeds), start, stops, least, cheap);
    }
    if (route.empty()) return std::nullopt;
    return route;
}

}  // namespace

PlanOutput compute_with(const MapShape& map, std::span<const std::uint16_t> costs,
                        std::span<const std::uint16_t> mask, std::span<const Seed> seeds,
                        std::span<const map::Tile> stops, map::Tile start, bool windowed,
                        std::int32_t window, bool direct, std::int32_t countdown,
                        std::optional<std::uint32_t> least, std::optional<map::CheapTiles> cheap) {
    const std::size_t n = map.tile_count();
    base::check(costs.size() >= n && mask.size() >= n, "plan grids shorter than the map");
    std::optional<map::Route> path;
    if (direct && !seeds.empty()) {
        const std::optional<map::Tile> goal = direct_goal(map, costs, seeds, start);
        if (goal && !is_stop(stops, *goal) && !is_stop(stops, start)) {
            map::Route found = direct::path(map, costs, mask, *goal, start, stops);
            if (!found.empty()) path = std::move(found);
        }
    }
    if (!path) {
        path = flood_path(map, costs, mask, seeds, stops, start, windowed, window, least, cheap);
    }

    PlanOutput out;
    out.countdown = countdown;
    if (!path) return out;
    const bool square = map.grid.kind() == map::Grid::Square;
    map::Tile prev = start;
    out.step_kinds.reserve(path->size());
    for (const map::Tile& t : *path) {
        out.step_kinds.push_back(square && t.x != prev.x && t.y != prev.y ? 3 : 2);
        prev = t;
    }
    out.first = map::Tile{path->front().x - start.x, path->front().y - start.y};
    out.path = std::move(path);
    return out;
}

LayerFloor floor_of(std::span<const std::uint16_t> layer) {
    LayerFloor f;
    f.tiles = layer.size();
    auto& least = f.least;
    // By runs of one cost: most of a layer is a few costs in long runs.
    for (std::size_t i = 0; i < layer.size();) {
        const std::uint16_t c = layer[i];
        std::size_t end = i + 1;
        while (end < layer.size() && layer[end] == c) ++end;
        const std::size_t run = end - i;
        i = end;
        if (c == 0) continue;
        if (f.kinds == FLOOR_COSTS && c > least[FLOOR_COSTS - 1].cost) continue;
        std::size_t k = 0;
        while (k < f.kinds && least[k].cost < c) ++k;
        if (k < f.kinds && least[k].cost == c) {
            least[k].tiles += run;
            continue;
        }
        if (f.kinds < FLOOR_COSTS) ++f.kinds;
        for (std::size_t j = f.kinds - 1; j > k; --j) least[j] = least[j - 1];
        least[k] = {c, run};
    }
    std::size_t under = 0;  // tiles below least[j]
    for (std::size_t j = 0; j < f.kinds && under <= CHEAP_LAYER_TILES; ++j) {
        f.common = least[j].cost;
        under += least[j].tiles;
    }
    if (f.kinds == 0) return f;
    auto below = std::make_shared<std::vector<std::uint32_t>>();
    // Eight tiles at a time: cost - 1 below common - 1 is a nonzero cost
    // below the common one.
    using V8 = std::uint16_t __attribute__((vector_size(16)));
    const auto bar = static_cast<std::uint16_t>(f.common - 1);
    std::size_t i = 0;
    for (; i + 8 <= layer.size(); i += 8) {
        V8 v;
        std::memcpy(&v, layer.data() + i, sizeof v);
        const V8 hit = (v - 1) < bar;
        std::uint64_t halves[2];
        std::memcpy(halves, &hit, sizeof halves);
        if ((halves[0] | halves[1]) == 0) continue;
        for (std::size_t k = i; k < i + 8; ++k) {
            if (layer[k] != 0 && layer[k] < f.common)
                below->push_back(static_cast<std::uint32_t>(k));
        }
    }
    for (; i < layer.size(); ++i) {
        if (layer[i] != 0 && layer[i] < f.common) below->push_back(static_cast<std::uint32_t>(i));
    }
    f.below = std::move(below);
    return f;
}

std::vector<std::uint16_t> PlanInput::full_mask() const {
    if (!mask_patch) return mask;
    std::vector<std::uint16_t> out(map.tile_count(), 1);
    for (const MaskCell& c : *mask_patch) {
        if (c.index < out.size()) out[c.index] = c.value;
    }
    return out;
}

bool PlanInput::operator==(const PlanInput& o) const {
    const auto layer = cost_layer();
    const auto other_layer = o.cost_layer();
    const bool same_mask =
        !mask_patch && !o.mask_patch ? mask == o.mask : full_mask() == o.full_mask();
    return map == o.map &&
           std::equal(layer.begin(), layer.end(), other_layer.begin(), other_layer.end()) &&
           same_mask && seeds == o.seeds && stops == o.stops && start == o.start &&
           windowed == o.windowed && window == o.window && direct == o.direct &&
           countdown == o.countdown;
}

namespace {

// Per thread, a mask open on every tile between plans: a patched plan's
// tiles are set for its computation and opened again after it.
constinit local::Local<std::vector<std::uint16_t>> OPEN_MASK{
    [] { return std::vector<std::uint16_t>{}; }};

// Per thread, the tiles below the common cost of a plan being computed.
constinit local::Local<std::vector<std::uint32_t>> CHEAP{
    [] { return std::vector<std::uint32_t>{}; }};

// Per thread, one bit a tile, clear between plans: the tiles of a patch.
constinit local::Local<std::vector<std::uint64_t>> PATCHED{
    [] { return std::vector<std::uint64_t>{}; }};

}  // namespace

std::optional<std::uint32_t> patched_least(const LayerFloor& floor,
                                           std::span<const std::uint16_t> layer,
                                           std::span<const std::uint16_t> mask,
                                           std::span<const MaskCell> patch) {
    const std::size_t n = floor.tiles;
    std::vector<std::uint64_t>& bits = PATCHED.slot();
    if (bits.size() < (n + 63) / 64) bits.assign((n + 63) / 64, 0);
    std::array<std::size_t, FLOOR_COSTS> inside{};
    std::uint32_t low = 0xFFFF;
    bool once = true;
    std::size_t marked = 0;
    for (; marked < patch.size(); ++marked) {
        const std::uint32_t i = patch[marked].index;
        if (i >= n) continue;
        std::uint64_t& word = bits[i / 64];
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        if ((word & bit) != 0) {
            once = false;
            break;
        }
        word |= bit;
        for (std::size_t k = 0; k < floor.kinds; ++k) inside[k] += floor.least[k].cost == layer[i];
        const auto p = static_cast<std::uint16_t>(std::uint32_t{layer[i]} * mask[i]);
        if (p != 0) low = std::min<std::uint32_t>(low, p);
    }
    for (std::size_t k = 0; k < marked; ++k) {
        const std::uint32_t i = patch[k].index;
        if (i < n) bits[i / 64] &= ~(std::uint64_t{1} << (i % 64));
    }
    if (!once) return std::nullopt;
    for (std::size_t k = 0; k < floor.kinds; ++k) {
        if (floor.least[k].tiles > inside[k])
            return std::min<std::uint32_t>(low, floor.least[k].cost);
    }
    // Every tile of the listed costs is patched: the rest are known only
    // when the list holds every cost of the layer.
    if (floor.kinds < FLOOR_COSTS) return low;
    return std::nullopt;
}

PlanOutput compute(const PlanInput& in) {
    if (in.mask_patch) {
        std::vector<std::uint16_t>& open = OPEN_MASK.slot();
        const std::size_t n = in.map.tile_count();
        if (open.size() != n) open.assign(n, 1);
        struct Reopen {
            std::vector<std::uint16_t>& mask;
            const std::vector<MaskCell>& cells;
            ~Reopen() {
                for (const MaskCell& c : cells) {
                    if (c.index < mask.size()) mask[c.index] = 1;
                }
            }
        } reopen{open, *in.mask_patch};
        for (const MaskCell& c : *in.mask_patch) {
            if (c.index < n) open[c.index] = c.value;
        }
        const auto layer = in.cost_layer();
        std::optional<std::uint32_t> least;
        std::optional<map::CheapTiles> cheap;
        if (in.floor && in.floor->tiles == n && layer.size() >= n && !in.windowed) {
            least = patched_least(*in.floor, layer, open, *in.mask_patch);
            // The layer's tiles below its common cost and the patched ones
            // the mask brings below it.
            const LayerFloor& f = *in.floor;
            if (f.common != 0 && f.below) {
                std::vector<std::uint32_t>& tiles = CHEAP.slot();
                tiles.assign(f.below->begin(), f.below->end());
                for (const MaskCell& c : *in.mask_patch) {
                    if (c.index >= n || layer[c.index] < f.common) continue;
                    const auto p =
                        static_cast<std::uint16_t>(std::uint32_t{layer[c.index]} * open[c.index]);
                    if (p != 0 && p < f.common) tiles.push_back(c.index);
                }
                cheap = map::CheapTiles{f.common, tiles};
                if (f.ways) {
                    cheap->ways = *f.ways;
                    cheap->made = f.below->size();
                }
            }
        }
        return compute_with(in.map, layer, open, in.seeds, in.stops, in.start, in.windowed,
                            in.window, in.direct, in.countdown, least, cheap);
    }
    return compute_with(in.map, in.cost_layer(), in.mask, in.seeds, in.stops, in.start, in.windowed,
                        in.window, in.direct, in.countdown);
}

namespace {

// At most this many grids wait for reuse: two per plan in flight.
constexpr std::size_t SPARE_GRIDS = 4 * (MAX_THREADS + 2);

struct Spares {
    std::mutex lock;
    std::vector<std::vector<std::uint16_t>> grids;
};

Spares& spares() {
    static Spares* s = new Spares;  // never destroyed: workers may hand back at exit
    return *s;
}

}  // namespace

std::vector<std::uint16_t> spare_grid() {
    Spares& s = spares();
    std::lock_guard lock(s.lock);
    if (s.grids.empty()) return {};
    std::vector<std::uint16_t> grid = std::move(s.grids.back());
    s.grids.pop_back();
    grid.clear();
    return grid;
}

void give_back(PlanInput&& input) {
    Spares& s = spares();
    std::lock_guard lock(s.lock);
    for (auto* grid : {&input.costs, &input.mask}) {
        if (grid->capacity() != 0 && s.grids.size() < SPARE_GRIDS) {
            s.grids.push_back(std::move(*grid));
        }
    }
}

// --- Pool size --------------------------------------------------------------

std::optional<std::uint32_t> parse_threads(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> env_threads() {
    static const std::optional<std::uint32_t> value = []() -> std::optional<std::uint32_t> {
        const char* text = std::getenv("MORVEK_PLAN_THREADS");
        if (!text) return std::nullopt;
        const auto parsed = parse_threads(text);
        if (!parsed) return std::nullopt;
        return std::min(*parsed, MAX_THREADS);
    }();
    return value;
}

std::uint32_t cores() {
    static const std::uint32_t value = std::max(std::thread::hardware_concurrency(), 1u);
    return value;
}

std::uint32_t size_limit_of(std::optional<std::uint32_t> setting, std::uint32_t processors) {
    if (setting) return std::min(*setting, MAX_THREADS);
    return std::min(std::max(processors, 1u) - 1, MAX_THREADS);
}

namespace {
std::atomic<bool> LIMIT_READ{false};
std::optional<std::uint32_t> FIXED_LIMIT;
std::atomic<std::int64_t> FIXED_REQUEST{-1};
}  // namespace

std::uint32_t size_limit() {
    static const std::uint32_t value = [] {
        LIMIT_READ.store(true);
        return FIXED_LIMIT ? std::min(*FIXED_LIMIT, MAX_THREADS)
                           : size_limit_of(env_threads(), cores());
    }();
    return value;
}

void fix_size_limit(std::uint32_t limit) {
    if (LIMIT_READ.load()) base::panic("the pool's size limit fixed before its first use");
    FIXED_LIMIT = limit;
}

void fix_slice_request(std::optional<std::uint32_t> count) {
    FIXED_REQUEST.store(count ? static_cast<std::int64_t>(*count) : -1);
}

std::optional<std::uint32_t> slice_request() {
    const std::int64_t v = FIXED_REQUEST.load();
    if (v < 0) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// --- Jobs and workers -------------------------------------------------------

// Waiting: a worker out of jobs watches the queue for about a plan's length
// and then sleeps on a futex (std::atomic wait) until a job or a change of
// the active count comes, so an idle pool takes no processor time however
// long the day runs. A waiter on a running job watches, then sleeps. A new
// job makes a system call only when a worker sleeps, so a busy day hands jobs
// over without a wake-up on either side.
//
// A job passes from Pending to Running by the worker that takes it, or to
// Taken by its waiter, whichever comes first; no lock is held on a job.

struct Job {
    std::atomic<State> state{State::Pending};
    std::optional<PlanInput> input;      // while Pending, moved out by the winner
    std::optional<PlanOutput> output;    // when Done without a failure
    std::exception_ptr failure;          // when Done with one
    std::atomic<std::uint32_t> done{0};  // 1 once the worker's result is in
};

namespace {

// How long a worker out of jobs watches before it sleeps: about a plan's
// length.
constexpr auto WATCH = std::chrono::microseconds(200);
// How long a waiter on a running job watches before it sleeps: several long
// plans.
constexpr auto WAIT_WATCH = std::chrono::microseconds(4000);

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Watches until `ready` holds, pausing between looks; false when the watch
// of `limit` ran out first. The watch never yields: on a busy machine a
// yield may give the processor away for a whole time slice.
template <class F>
bool watch(std::chrono::microseconds limit, F&& ready) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (std::uint32_t k = 1;; ++k) {
        if (ready()) return true;
        if ((k & 63u) == 0 && std::chrono::steady_clock::now() >= until) return false;
        pause();
    }
}

// A lock held only for a few instructions, taken without a system call.
class SpinLock {
  public:
    void lock() {
        for (;;) {
            if (!held_.exchange(true, std::memory_order_acquire)) return;
            while (held_.load(std::memory_order_relaxed)) pause();
        }
    }
    void unlock() { held_.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> held_{false};
};

struct Queue {
    SpinLock lock;
    std::deque<std::shared_ptr<Job>> jobs;
    std::atomic<std::uint32_t> queued{0};    // jobs.size(), read without the lock
    std::atomic<std::uint32_t> news{0};      // raised on every new job and change
    std::atomic<std::uint32_t> sleepers{0};  // workers asleep on `news`
    std::atomic<std::uint32_t> watching{0};  // workers watching the queue
};

std::atomic<std::uint32_t> ACTIVE{0};
std::atomic<std::uint32_t> STARTED{0};

// The process's pool: created on first use and never destroyed, so that no
// join runs at exit while workers wait.
struct Pool {
    std::shared_ptr<Queue> queue = std::make_shared<Queue>();
    std::vector<base::Thread> threads;
};

std::atomic<Pool*> POOL{nullptr};
std::once_flag POOL_ONCE;

// The job's input when this thread moved it from Pending to `to`.
std::optional<PlanInput> claim(Job& job, State to) {
    State pending = State::Pending;
    if (!job.state.compare_exchange_strong(pending, to, std::memory_order_acquire)) {
        return std::nullopt;
    }
    std::optional<PlanInput> input;
    input.swap(job.input);
    return input;
}

// Computes a job nobody has started; false when it was started already.
bool run(Job& job) {
    std::optional<PlanInput> input = claim(job, State::Running);
    if (!input) return false;
    try {
        job.output = compute(*input);
    } catch (...) {
        job.failure = std::current_exception();
    }
    give_back(std::move(*input));
    job.done.store(1, std::memory_order_release);
    job.done.notify_all();
    return true;
}

// The oldest queued job, taken out; null when none is queued.
std::shared_ptr<Job> take(Queue& queue) {
    if (queue.queued.load(std::memory_order_relaxed) == 0) return nullptr;
    std::lock_guard lock(queue.lock);
    if (queue.jobs.empty()) return nullptr;
    std::shared_ptr<Job> job = std::move(queue.jobs.front());
    queue.jobs.pop_front();
    queue.queued.store(static_cast<std::uint32_t>(queue.jobs.size()), std::memory_order_relaxed);
    return job;
}

// A worker takes jobs while its index is below the active count; out of
// jobs it watches the queue, then sleeps on `news`. Beyond the active count
// it sleeps on the count.
void work(std::uint32_t index, const std::shared_ptr<Queue>& queue) {
    for (;;) {
        const std::uint32_t active = ACTIVE.load();
        if (index >= active) {
            ACTIVE.wait(active);
            continue;
        }
        const std::uint32_t seen = queue->news.load();
        if (std::shared_ptr<Job> job = take(*queue)) {
            run(*job);
            continue;
        }
        queue->watching.fetch_add(1);
        const bool news = watch(WATCH, [&] {
            return queue->news.load(std::memory_order_relaxed) != seen ||
                   queue->queued.load(std::memory_order_relaxed) != 0;
        });
        queue->watching.fetch_sub(1);
        if (news) continue;
        // Counted before the last look, so that a job queued after it
        // finds the sleeper and wakes it.
        queue->sleepers.fetch_add(1);
        queue->news.wait(seen);
        queue->sleepers.fetch_sub(1);
    }
}

Pool* pool() {
    std::call_once(POOL_ONCE, [] {
        const std::uint32_t n = size_limit();
        if (n == 0) return;
        auto* p = new Pool;  // never destroyed
        for (std::uint32_t i = 0; i < n; ++i) {
            auto queue = p->queue;
            auto started = base::try_spawn("morvek-planner-" + std::to_string(i),
                                           [i, queue] { work(i, queue); });
            if (started) p->threads.push_back(std::move(*started));
        }
        if (p->threads.empty()) {
            delete p;
            return;
        }
        STARTED.store(static_cast<std::uint32_t>(p->threads.size()));
        POOL.store(p);
    });
    return POOL.load();
}

// Tells the workers that the queue or the active count changed.
void announce(Queue& queue, bool everyone) {
    queue.news.fetch_add(1);
    if (queue.sleepers.load() == 0) return;
    if (everyone) {
        queue.news.notify_all();
    } else {
        queue.news.notify_one();
    }
}

}  // namespace

void set_threads(std::uint32_t requested) {
    const std::uint32_t count = std::min(size_limit(), requested);
    const std::uint32_t before = ACTIVE.exchange(count);
    if (before == count) return;
    ACTIVE.notify_all();
    if (Pool* p = POOL.load()) announce(*p->queue, true);
}

std::uint32_t active_threads() {
    return ACTIVE.load();
}

std::uint32_t started_threads() {
    return STARTED.load();
}

std::uint32_t watching_threads() {
    Pool* p = POOL.load();
    return p ? p->queue->watching.load() : 0;
}

std::uint32_t sleeping_threads() {
    Pool* p = POOL.load();
    return p ? p->queue->sleepers.load() : 0;
}

namespace {

void enqueue(Queue& queue, std::shared_ptr<Job> job) {
    {
        std::lock_guard lock(queue.lock);
        queue.jobs.push_back(std::move(job));
        queue.queued.store(static_cast<std::uint32_t>(queue.jobs.size()),
                           std::memory_order_relaxed);
    }
    announce(queue, false);
}

}  // namespace

void Ticket::release() {
    std::shared_ptr<Job>* held = std::get_if<std::shared_ptr<Job>>(&held_);
    if (!held || !*held || !held_back_) return;
    held_back_ = false;
    if ((*held)->state.load(std::memory_order_relaxed) != State::Pending) return;
    if (Pool* p = POOL.load()) enqueue(*p->queue, *held);
}

Ticket dispatch(PlanInput input, bool hold) {
    if (input.map.tile_count() >= POOL_TILES && ACTIVE.load() > 0) {
        if (Pool* p = pool()) {
            auto job = std::make_shared<Job>();
            job->input = std::move(input);
            if (hold) {
                Ticket held(std::move(job));
                held.held_back_ = true;
                return held;
            }
            enqueue(*p->queue, job);
            return Ticket(std::move(job));
        }
    }
    PlanOutput out = compute(input);
    give_back(std::move(input));
    return Ticket(std::move(out));
}

PlanOutput Ticket::wait() && {
    if (auto* ready = std::get_if<PlanOutput>(&held_)) return std::move(*ready);
    std::shared_ptr<Job>* held = std::get_if<std::shared_ptr<Job>>(&held_);
    if (!held || !*held) base::panic("a plan ticket waited twice");
    const std::shared_ptr<Job> job = std::move(*held);
    if (std::optional<PlanInput> input = claim(*job, State::Taken)) {
        // Nobody has started it: computed here rather than waited for.
        PlanOutput out = compute(*input);
        give_back(std::move(*input));
        return out;
    }
    // The waiter is what the day waits on: it watches, then sleeps, rather
    // than taking on another job that may outlast this one.
    const auto finished = [&] { return job->done.load(std::memory_order_acquire) != 0; };
    if (!watch(WAIT_WATCH, finished)) job->done.wait(0, std::memory_order_acquire);
    if (job->failure) std::rethrow_exception(job->failure);
    return std::move(*job->output);
}

}  // namespace rules::ai::flood_pool
