// Flood plans and the planner pool: one army's plan computed from a
// self-contained input, inline or on the "morvek-planner-" threads.
//
// A plan is a pure function of its input: the same input gives the same plan
// on any thread and at any pool size. Nothing but the input and the
// computing thread's scratch is touched, so plans may run side by side.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "rules/ai/pool/window.h"
#include "rules/map/flood.h"
#include "rules/map/map.h"

namespace rules::ai::flood_pool {

// Maps of this many tiles or more may be planned on the pool.
inline constexpr std::size_t POOL_TILES = 40000;
// The most workers the pool runs.
inline constexpr std::uint32_t MAX_THREADS = 7;

// The least nonzero costs of a cost layer's first `tiles` tiles, ascending,
// with how many tiles hold each: the FLOOR_COSTS least or, when the layer
// has fewer, all of them.
inline constexpr std::size_t FLOOR_COSTS = 4;
// With them, the layer's common cost: the largest of those costs that at most
// CHEAP_LAYER_TILES tiles undercut, and those tiles (0 and none when even the
// least is held by more).
inline constexpr std::size_t CHEAP_LAYER_TILES = 48;
struct LayerFloor {
    struct Cost {
        std::uint16_t cost = 0;
        std::size_t tiles = 0;
    };
    std::size_t tiles = 0;
    std::array<Cost, FLOOR_COSTS> least{};
    std::size_t kinds = 0;  // of `least` in use
    std::uint16_t common = 0;
    std::shared_ptr<const std::vector<std::uint32_t>> below;  // ascending
    // map::cheap_ways of `below`, when the layer's width is known.
    std::shared_ptr<const std::vector<std::int32_t>> ways;
};
LayerFloor floor_of(std::span<const std::uint16_t> layer);

// A tile of a mask other than open.
struct MaskCell {
    std::uint32_t index = 0;
    std::uint16_t value = 0;
    bool operator==(const MaskCell&) const = default;
};

// The least nonzero combined cost (cost x mask, 16 bits wrapping; 65535 when
// there is none) of the floor's tiles of the layer, under a mask open but on
// the patch's tiles, which `mask` holds as patched: the least of the patched
// tiles' and of the least layer cost some tile outside the patch holds.
// Nothing when a tile is patched twice or the floor cannot tell that cost.
std::optional<std::uint32_t> patched_least(const LayerFloor& floor,
                                           std::span<const std::uint16_t> layer,
                                           std::span<const std::uint16_t> mask,
                                           std::span<const MaskCell> patch);

// Everything one plan needs, owned.
struct PlanInput {
    MapShape map;
    std::vector<std::uint16_t> costs;  // per tile; 0 cannot be entered
    // A cost layer shared with other plans that nobody changes any more,
    // read in place of `costs` when set.
    std::shared_ptr<const std::vector<std::uint16_t>> shared_costs;
    // The cost layer's floor, when known: with a patched mask the flood then
    // needs no pass over the grid for its least combined cost.
    std::optional<LayerFloor> floor;
    std::vector<std::uint16_t> mask;  // per tile; 0 closed, above 1 repelled
    // When set, read in place of `mask`: every tile open (1) but these.
    std::optional<std::vector<MaskCell>> mask_patch;
    std::vector<Seed> seeds;
    std::vector<map::Tile> stops;  // a path ends before entering one
    map::Tile start;
    bool windowed = false;
    std::int32_t window = 64;
    bool direct = false;
    std::int32_t countdown = 0;

    std::span<const std::uint16_t> cost_layer() const {
        return shared_costs ? std::span<const std::uint16_t>(*shared_costs) : costs;
    }
    // The mask per tile, whichever way it is held.
    std::vector<std::uint16_t> full_mask() const;
    // Equal plans to make: the cost layers and masks compared by their tiles.
    bool operator==(const PlanInput& other) const;
};

struct PlanOutput {
    // Per path step: 3 for a step changing column and row on a square map,
    // else 2; the first step is compared with the start.
    std::vector<std::uint8_t> step_kinds;
    std::optional<map::Route> path;  // first step first, the goal last
    std::optional<map::Tile> first;  // the first path tile less the start
    std::int32_t countdown = 0;
    bool operator==(const PlanOutput&) const = default;
};

PlanOutput compute_with(const MapShape& map, std::span<const std::uint16_t> costs,
                        std::span<const std::uint16_t> mask, std::span<const Seed> seeds,
                        std::span<const map::Tile> stops, map::Tile start, bool windowed,
                        std::int32_t window, bool direct, std::int32_t countdown,
                        std::optional<std::uint32_t> least = std::nullopt,
                        std::optional<map::CheapTiles> cheap = std::nullopt);
PlanOutput compute(const PlanInput& input);

// Grids of finished plans, kept for the inputs of later plans so that a new
// input reuses storage instead of drawing fresh pages: an empty grid,
// possibly with capacity; and a finished input's grids handed back.
std::vector<std::uint16_t> spare_grid();
void give_back(PlanInput&& input);

// --- The pool ---------------------------------------------------------------

// A pool size setting: trimmed, an optional "+", then decimal digits; nullopt
// for anything else or a number beyond 32 bits. The value is not capped.
std::optional<std::uint32_t> parse_threads(std::string_view text);
// MORVEK_PLAN_THREADS as parsed and capped at 7, read once per process.
std::optional<std::uint32_t> env_threads();
// The processor count, read once per process (at least 1).
std::uint32_t cores();
// The pool size limit: env_threads(), else min(cores() - 1, 7).
std::uint32_t size_limit();
// The limit from a setting and a processor count (0 counting as 1).
std::uint32_t size_limit_of(std::optional<std::uint32_t> setting, std::uint32_t processors);

// Used by tests: fixes the pool's size limit, which must not have been read
// yet, so that one process can compare pool sizes.
void fix_size_limit(std::uint32_t limit);
// Used by tests: the worker count every slice asks for, in place of its own
// choice (none: the slice chooses).
void fix_slice_request(std::optional<std::uint32_t> count);
std::optional<std::uint32_t> slice_request();

// Allows min(size limit, requested) workers to take jobs.
void set_threads(std::uint32_t requested);
// The number of workers allowed to take jobs.
std::uint32_t active_threads();

enum class State : std::uint8_t { Pending, Running, Taken };

struct Job;

// A plan handed out: computed at once, or a job of the pool.
class Ticket {
  public:
    explicit Ticket(PlanOutput ready) : held_(std::move(ready)) {}
    explicit Ticket(std::shared_ptr<Job> job) : held_(std::move(job)) {}

    bool pooled() const { return std::holds_alternative<std::shared_ptr<Job>>(held_); }
    // Whether the job waits for `release` before it is queued.
    bool held_back() const { return held_back_; }
    // Queues a held-back job, unless its waiter has taken it already.
    void release();
    // The plan. A job no worker has started (or one still held back) is
    // computed here; a failure of the worker's computation is raised again
    // here.
    PlanOutput wait() &&;

  private:
    friend Ticket dispatch(PlanInput input, bool hold);
    std::variant<PlanOutput, std::shared_ptr<Job>> held_;
    bool held_back_ = false;
};

// Queues the plan on the pool (maps of 40000 tiles or more, workers active)
// or computes it at once. With `hold` a pooled job is queued only when its
// ticket is released: a plan its caller may take over at once then costs no
// worker's start.
Ticket dispatch(PlanInput input, bool hold = false);

// Used by tests: the number of workers started (0 before the pool exists).
std::uint32_t started_threads();
// Used by tests: the number of workers watching the queue for a job, and
// the number asleep until one comes.
std::uint32_t watching_threads();
std::uint32_t sleeping_threads();

}  // namespace rules::ai::flood_pool
