// Floods reuse their per-thread scratch: once it has grown, repeated floods
// of one size neither grow it nor the heap.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <vector>

#include "rules/map/flood.h"
#include "rules/map/map.h"

namespace {

using rules::map::FloodScratch;
using rules::map::FloodStart;
using rules::map::Grid;
using rules::map::TileMap;

// One flood to repeat. The map is borrowed, so the maps must outlive the list of jobs.
struct Job {
    const TileMap* map;
    std::vector<std::uint16_t> cost, mask;
    std::vector<FloodStart> starts;
    std::int32_t tx, ty;
};

// The storage of every list in a scratch.
std::vector<std::size_t> capacities(const FloodScratch& s) {
    // Capacities rather than sizes are compared: lists may be emptied and refilled between floods,
    // but a changed capacity means storage was allocated again.
    std::vector<std::size_t> out = {
        s.start_mark.capacity(),   s.seen_mark.capacity(), s.start_low.capacity(),
        s.queue.capacity(),        s.heap.capacity(),      s.accepted.capacity(),
        s.dist.capacity(),         s.touched.capacity(),   s.lanes.capacity(),
        s.lane_of_step.capacity(), s.parked_at.capacity(), s.candidates.capacity(),
        s.order.capacity(),        s.cells.capacity(),
    };
    // Each lane owns a list of its own, which the capacity of the outer list does not show.
    for (const auto& lane : s.lanes) out.push_back(lane.items.capacity());
    return out;
}

// Bytes the heap holds for the program.
std::size_t heap_in_use() {
    return mallinfo2().uordblks;
}

TEST(FloodScratch, RepeatedFloodsDoNotGrowIt) {
    const TileMap square =
        TileMap::from_codes(Grid::Square, 120, 90, std::vector<std::uint8_t>(120 * 90, 6), {});
    const TileMap hex =
        TileMap::from_codes(Grid::Hex, 64, 44, std::vector<std::uint8_t>(64 * 44, 6), {});
    // A fixed seed gives the same costs on each run, so the amount of storage the floods need is
    // repeatable.
    std::uint32_t state = 3;
    auto next = [&](std::uint32_t bound) {
        state = state * 214013u + 2531011u;
        return ((state >> 16) & 0x7fffu) % bound;
    };
    auto job = [&](const TileMap& map, std::vector<FloodStart> starts, std::int32_t tx,
                   std::int32_t ty, bool closed_target) {
        Job j{&map, {}, {}, std::move(starts), tx, ty};
        for (std::size_t i = 0; i < map.tile_count(); ++i) {
            // About one tile in twelve gets cost 0, which closes it.
            j.cost.push_back(next(12) == 0 ? 0 : std::uint16_t(1 + next(6)));
            j.mask.push_back(1);
        }
        // Set after the random costs, so that the mask alone decides whether the target is closed.
        j.cost[std::size_t(tx + ty * map.width)] = 1;
        if (closed_target) j.mask[std::size_t(tx + ty * map.width)] = 0;
        return j;
    };
    // Open and closed targets are flooded by different searches, which use different lists. Both
    // grids, two map sizes and one or two starts are mixed in, so the warm-up has to grow the
    // scratch for all of them.
    const std::vector<Job> jobs = {
        job(square, {{0, 0, 0}}, 119, 89, false),
        job(square, {{60, 45, 0}, {3, 80, 7}}, 100, 10, true),
        job(hex, {{0, 0, 0}, {63, 43, 0}}, 30, 20, false),
        job(hex, {{10, 10, 0}}, 50, 30, true),
        job(square, {{5, 5, 0}}, 6, 6, false),
    };
    // Runs the field flood and the descent. The field, the stops and the route are freed on
    // return, so whatever is still held afterwards was kept by the scratch or the allocator.
    auto run = [](const Job& j) {
        const auto field = j.map->flood_maps(j.cost, j.mask, j.starts, j.tx, j.ty);
        EXPECT_EQ(field.dist.size(), j.map->tile_count());
        const std::vector<rules::map::Tile> stops{{j.tx + 1, j.ty}};
        const auto route = rules::map::flood_descend(j.map->grid, j.map->width, j.map->height,
                                                     j.cost, j.mask, j.starts, {j.tx, j.ty}, stops);
        EXPECT_LE(route.size(), j.map->tile_count());
    };
    // The scratch grows in the first pass. The allocator's per-thread cache
    // of freed small blocks counts as in use and settles in the second.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Job& j : jobs) run(j);
    }
    // The floods ran on this thread, so this is the slot they used.
    const FloodScratch& scratch = rules::map::SCRATCH.slot();
    const auto grown = capacities(scratch);
    for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            // Read anew for each job, so that a failure names the job that kept memory. The heap
            // is compared before capacities builds its own list.
            const std::size_t before = heap_in_use();
            run(jobs[k]);
            EXPECT_EQ(heap_in_use(), before) << "job " << k << " round " << round;
            EXPECT_EQ(capacities(scratch), grown) << "job " << k << " round " << round;
        }
    }
    EXPECT_EQ(scratch.lane_of_step.size(), FloodScratch::STEPS);
}

}  // namespace
