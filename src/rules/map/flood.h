// The working memory of the flood fills (TileMap::flood_maps and friends).
//
// Each thread floods in its own FloodScratch from SCRATCH, so any number of
// threads may flood one shared map at once. Once grown to the largest map a
// thread has flooded, the scratch is reused without allocating: marks are made
// stale by raising a stamp, buckets keep their storage, frontier nodes come
// back from a free list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "local.h"

namespace rules::map {

// An order-maintenance list: a doubly linked list whose keys increase from
// head to tail, so that the order of two nodes is a key comparison.
class Frontier {
  public:
    static constexpr std::uint32_t HEAD = 0;
    static constexpr std::uint32_t TAIL = 1;
    // Spacing of the keys after a renumbering.
    static constexpr std::uint64_t SPACING = std::uint64_t{1} << 32;

    struct Node {
        std::uint64_t key = 0;
        std::uint32_t cell = 0;  // tile index
        std::uint32_t prev = 0;
        std::uint32_t next = 0;
        std::uint32_t row = 0;  // the tile's row, kept to spare a division
    };

    // Back to head and tail only, with an empty free list.
    void reset();
    // A node for `cell` in `row`, unlinked: the last removed one, else a new one.
    std::uint32_t take(std::uint32_t cell, std::uint32_t row);
    // Links `node` right after `after` with the midpoint key of its new
    // neighbours; false when that key is not strictly between theirs.
    bool insert_after(std::uint32_t node, std::uint32_t after) {
        const std::uint32_t before = nodes[after].next;
        const std::uint64_t lo = nodes[after].key;
        const std::uint64_t hi = nodes[before].key;
        const std::uint64_t key = lo / 2 + hi / 2;
        Node& n = nodes[node];
        n.key = key;
        n.prev = after;
        n.next = before;
        nodes[after].next = node;
        nodes[before].prev = node;
        return lo < key && key < hi;
    }
    // Unlinks a node and puts it on the free list.
    void remove(std::uint32_t node) {
        const Node& n = nodes[node];
        nodes[n.prev].next = n.next;
        nodes[n.next].prev = n.prev;
        free.push_back(node);
    }
    // Gives the nodes from the head on the keys SPACING, 2 x SPACING, ...
    void relabel();

    std::vector<Node> nodes;
    std::vector<std::uint32_t> free;  // removed nodes, reused last-removed first
    std::uint32_t relabels = 0;
};

// Tiles waiting to be expanded that were offered their value with one step
// size (multiplier x tile cost), in the order they were offered: by value,
// then by frontier order, since the floods expand tiles in that order.
struct Lane {
    struct Entry {
        std::uint32_t value;
        std::uint32_t node;
    };
    std::vector<Entry> items;
    std::size_t head = 0;
    std::uint32_t step = 0;
    bool empty() const { return head == items.size(); }
};

struct HeapEntry {
    std::uint32_t value;
    std::uint32_t tile;
};

struct FloodScratch {
    // Step sizes run up to 3 x 65535.
    static constexpr std::size_t STEPS = 3 * 65535 + 1;

    // Prepares for one flood over `tiles` tiles.
    void begin(std::size_t tiles);

    std::vector<std::uint32_t> start_mark;  // stamp of the flood that marked a start tile
    std::vector<std::uint32_t> seen_mark;   // stamp of the flood whose reachability pass saw a tile
    std::vector<std::uint32_t> start_low;   // smallest start value accepted on a marked tile
    std::vector<std::uint32_t> queue;       // the reachability pass's queue
    std::vector<HeapEntry> heap;            // the distance queue of the reachability mode
    std::vector<HeapEntry> accepted;        // the accepted starts as (value, tile)
    Frontier frontier;                      // the order of the tiles waiting to be expanded
    // The queue of the ordered mode: lane 0 holds the starts, the others one
    // step size each; the next tile comes from the lane whose first entry is
    // smallest by (value, frontier order).
    std::vector<Lane> lanes;
    std::size_t lanes_used = 0;
    std::vector<std::uint32_t> lane_of_step;  // lane number per step size, 0 = none yet
    // The first entries of the non-empty lanes with their frontier keys,
    // smallest on top.
    struct LaneHead {
        std::uint64_t key;
        std::uint32_t value;
        std::uint32_t lane;
    };
    std::vector<LaneHead> lane_heap;
    std::vector<std::uint16_t> step_costs;  // combined tile costs of this flood
    std::uint32_t stamp = 0;
    bool busy = false;  // a flood is running on this scratch
};

inline constinit local::Local<FloodScratch> SCRATCH{[] { return FloodScratch{}; }};

}  // namespace rules::map
