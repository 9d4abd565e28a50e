// The working memory of the flood fills (TileMap::flood_maps and friends).
//
// Each thread floods in its own FloodScratch from SCRATCH, so any number of
// threads may flood one shared map at once. Once grown to the largest map a
// thread has flooded, the scratch is reused without allocating: marks are made
// stale by raising a stamp and the queues keep their storage.
//
// The ordered flood expands tiles by value and, among equal values, in
// frontier order. The frontier is the list of tiles waiting to be expanded:
// the starts in start order, and when a tile is expanded the tiles it improved
// take its place, in visiting order. Each waiting tile holds an interval of
// 64-bit keys, disjoint from the others' and in frontier order; an expanded
// tile's interval is split among its children, so that they take its place.
// When an interval is too narrow to split, all waiting tiles get fresh,
// equal intervals in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "rules/map/map.h"
#include "runtime/local.h"

namespace rules::map {

// A tile waiting to be expanded.
struct FrontierEntry {
    std::uint64_t lo;  // its key interval [lo, lo + 2^shift): lo orders the frontier
    std::uint32_t tile;
    std::uint16_t value;  // the value it was offered (waiting values are below 65535)
    std::uint8_t shift;
};
static_assert(sizeof(FrontierEntry) == 16);

// The waiting tiles that were offered their value with one step size
// (multiplier x tile cost), in the order they were offered. As tiles are
// expanded by value and then in frontier order, a lane is ordered the same way.
struct Lane {
    std::vector<FrontierEntry> items;
    std::size_t head = 0;  // the first waiting entry
    std::uint32_t step = 0;
    std::uint32_t next_parked = 0;  // the next lane parked at the same value
    bool empty() const { return head == items.size(); }
};

// A tile waiting in the guided search of flood_descend, by its value plus
// its estimate of the cost left to the target.
struct GuidedEntry {
    std::uint32_t tile;
    std::uint32_t level;
};

// The guided tiles pushed with one raise of the level, in push order, so
// that a lane is ordered by level.
struct GuidedLane {
    std::vector<GuidedEntry> items;
    std::size_t head = 0;
    std::uint32_t raise = 0;
    std::uint32_t next_parked = 0;
    bool empty() const { return head == items.size(); }
};

struct HeapEntry {
    std::uint32_t value;
    std::uint32_t tile;
};

struct FloodScratch {
    // Step sizes run up to 3 x 65535.
    static constexpr std::size_t STEPS = 3 * 65535 + 1;
    // Waiting values are below 65535.
    static constexpr std::size_t VALUES = 65536;
    static constexpr std::uint32_t NO_LANE = 0xFFFFFFFFu;

    // Prepares for one flood over `tiles` tiles.
    void begin(std::size_t tiles);

    std::vector<std::uint32_t> start_mark;  // stamp of the flood that marked a start tile
    std::vector<std::uint32_t> seen_mark;   // stamp of the flood whose reachability pass saw a tile
    std::vector<std::uint32_t> stop_mark;   // stamp of the descent that stops before a tile
    std::vector<std::uint32_t> start_low;   // smallest start value accepted on a marked tile
    std::vector<std::uint32_t> queue;       // the reachability pass's queue
    std::vector<HeapEntry> heap;            // the distance queue of the reachability mode
    std::vector<HeapEntry> accepted;        // the accepted starts as (value, tile)
    // The distances of floods that keep no field of their own: UNREACHED
    // between floods, put back from `touched`.
    std::vector<std::uint16_t> dist;
    std::vector<std::uint32_t> touched;  // the tiles of `dist` written by this flood
    std::size_t touched_count = 0;
    // Per tile of a whole-map ordered flood: the combined cost in the high
    // half, the distance in the low half, so that a neighbour is one load.
    std::vector<std::uint32_t> cells;

    // The queue of the ordered mode: lane 0 holds the starts, the others one
    // step size each. The lanes whose first entry has the smallest value are
    // the candidates; the next tile is the candidates' first entry that comes
    // first in the frontier.
    std::vector<Lane> lanes;
    std::size_t lanes_used = 0;
    std::vector<std::uint32_t> lane_of_step;  // lane number per step size, 0 = none yet
    // The other non-empty lanes, parked by the value of their first entry:
    // per value the first lane parked there (NO_LANE: none), linked on
    // through Lane::next_parked (LEVELS long, for the guided search too).
    // Left all NO_LANE between floods.
    std::vector<std::uint32_t> parked_at;
    std::size_t parked = 0;  // how many lanes are parked
    struct Candidate {
        std::uint64_t lo;  // of the lane's first entry
        std::uint32_t lane;
    };
    // The lanes whose first entry has the current value, in frontier order of
    // those entries.
    std::vector<Candidate> candidates;
    struct Keyed {
        std::uint64_t lo;
        FrontierEntry* entry;
    };
    std::vector<Keyed> order;  // the waiting tiles while their keys are renewed

    // The guided search's lanes, kept as the ordered mode's (lane 0: the
    // starts; the others one raise each), numbered through `lane_of_step`
    // and parked through `parked_at`, which the two never use at once. Its
    // estimate per step is at most GUIDE_MAX and its estimates at most
    // GUIDE_SPAN, so levels stay below LEVELS and raises below RAISES.
    // A raise is a step below 65535 plus at most three estimates per step.
    static constexpr std::uint32_t GUIDE_MAX = 21845;
    static constexpr std::uint32_t GUIDE_SPAN = 65536;
    static constexpr std::size_t RAISES = 65535 + 3 * std::size_t{GUIDE_MAX};
    static constexpr std::size_t LEVELS = 65536 + std::size_t{GUIDE_SPAN};
    std::vector<GuidedLane> guided;
    std::size_t guided_used = 0;
    std::size_t guided_parked = 0;
    std::vector<std::uint32_t> guided_candidates;
    std::vector<std::uint32_t> stop_tiles;  // the descent's stops inside the grid
    // The guided search's estimates per tile, valid under its stamp in the
    // high half.
    std::vector<std::uint64_t> estimates;
    std::uint32_t estimate_stamp = 0;
    std::uint32_t unguided = 0;  // guided descents that could not tell the route
    std::uint32_t relabels = 0;  // how many times the keys were renewed
    std::uint32_t replays = 0;   // descents that needed the ordered flood
    std::uint32_t ended = 0;     // guided descents that read where the ordered flood would end

    std::uint32_t stamp = 0;
    bool busy = false;  // a flood is running on this scratch
};

inline constinit local::Local<FloodScratch> SCRATCH{[] { return FloodScratch{}; }};

// The most tiles CheapTiles may list for the guided search to use them.
inline constexpr std::size_t CHEAP_TILES = 64;

// What the caller knows of the tiles cheaper than most: every tile whose
// combined cost is nonzero and below `common` is among `tiles` (which may
// hold others and repeats). `ways`, when not empty, is cheap_ways of the
// first `made` tiles, as their costs were then.
struct CheapTiles {
    std::uint32_t common = 0;
    std::span<const std::uint32_t> tiles;
    std::span<const std::int32_t> ways;
    std::size_t made = 0;
};

// For the guided search's estimate, row by row: from each of the tiles (on a
// grid of this width, holding these costs, every one nonzero and below
// `common`) the least way into each other, through any of them, where a step
// between two costs `common` x its chessboard steps less what entering the
// second saves on a diagonal.
std::vector<std::int32_t> cheap_ways(std::int32_t width, std::span<const std::uint32_t> tiles,
                                     std::span<const std::uint16_t> costs, std::uint32_t common);

// Floods a grid of this shape as TileMap::flood_maps does, gives every stop
// tile inside the grid the value 0 and returns the route TileMap::descend
// takes on that field from the target. The field stays in the thread's
// scratch. The descent reads only values that the order among equal values
// does not decide, unless stops take the target's cheapest neighbours. So on
// square grids a search guided towards the target runs first, until its
// descent reads only values it knows final, or, past such stops, values it
// can tell the ordered flood holds when it ends; failing that, the flood runs in
// any order among equal values; and only when the order decides, in the
// ordered way, in packed cells (a target that cannot be entered floods in
// the scratch's field, where only the tiles it wrote are put back).
// `least`, when given, is the least nonzero combined cost (cost x mask, 16
// bits wrapping) of the grid's tiles, 65535 when there is none, as the caller
// knows it without a pass over the grid. `cheap`, when given, lets the
// guided search estimate by the common cost, a closer estimate than the least.
Route flood_descend(Grid grid, std::int32_t width, std::int32_t height,
                    std::span<const std::uint16_t> costs, std::span<const std::uint16_t> masks,
                    std::span<const FloodStart> starts, Tile target, std::span<const Tile> stops,
                    std::optional<std::uint32_t> least = std::nullopt,
                    std::optional<CheapTiles> cheap = std::nullopt);

}  // namespace rules::map
