// Floods reuse their per-thread scratch: once it has grown, a flood allocates
// nothing but the field it returns. Allocations are counted by replacing the
// global operator new for this test program.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "rules/map.h"
#include "rules/map/flood.h"

// GCC sees the replaced new and delete inlined together and takes the free()
// for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Both counters are per thread, so an allocation on another thread during a measured flood leaves
// the count alone. COUNTING starts false, which keeps setup and the test framework's own
// allocations out.
thread_local bool COUNTING = false;
thread_local std::size_t ALLOCATIONS = 0;
}  // namespace

// Every replaceable form but the aligned ones, so that each allocation and
// its release go through malloc and free.
namespace {
// malloc(0) may return null, which the throwing forms would take for exhausted memory, so a
// request for 0 bytes becomes 1. The count goes up before malloc runs, so a failed attempt counts
// too.
void* allocate(std::size_t n) noexcept {
    if (COUNTING) ++ALLOCATIONS;
    return std::malloc(n != 0 ? n : 1);
}
// Turns the null of allocate into the exception that the plain forms of operator new must throw;
// the nothrow forms pass the null on.
void* allocate_or_throw(std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
    return allocate_or_throw(n);
}
void* operator new[](std::size_t n) {
    return allocate_or_throw(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The size is ignored because free needs just the pointer.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

using rules::map::FloodStart;
using rules::map::Grid;
using rules::map::TileMap;

struct Job {
    const TileMap* map;
    std::vector<std::uint16_t> cost, mask;
    std::vector<FloodStart> starts;
    std::int32_t tx, ty;
};

// Counts the allocations of one flood on the calling thread. COUNTING goes off before the
// EXPECT_EQ, so nothing the check itself allocates can enter the count, and field is freed after
// that without affecting it, since only allocations are counted.
std::size_t allocations_of(const Job& j) {
    ALLOCATIONS = 0;
    COUNTING = true;
    const auto field = j.map->flood_maps(j.cost, j.mask, j.starts, j.tx, j.ty);
    COUNTING = false;
    EXPECT_EQ(field.dist.size(), j.map->tile_count());
    return ALLOCATIONS;
}

TEST(FloodScratch, RepeatedFloodsAllocateOnlyTheirResult) {
    const TileMap square =
        TileMap::from_codes(Grid::Square, 120, 90, std::vector<std::uint8_t>(120 * 90, 6), {});
    const TileMap hex =
        TileMap::from_codes(Grid::Hex, 64, 44, std::vector<std::uint8_t>(64 * 44, 6), {});
    std::uint32_t state = 3;
    // A linear congruential generator with a fixed seed, so each run builds the same jobs. From
    // state 3 the first step gives 3173050, whose upper bits are 48, and 48 % 12 is 0, so the very
    // first tile gets cost 0.
    auto next = [&](std::uint32_t bound) {
        state = state * 214013u + 2531011u;
        return ((state >> 16) & 0x7fffu) % bound;
    };
    auto job = [&](const TileMap& map, std::vector<FloodStart> starts, std::int32_t tx,
                   std::int32_t ty, bool closed_target) {
        Job j{&map, {}, {}, std::move(starts), tx, ty};
        for (std::size_t i = 0; i < map.tile_count(); ++i) {
            j.cost.push_back(next(12) == 0 ? 0 : std::uint16_t(1 + next(6)));
            j.mask.push_back(1);
        }
        // The draw above may have left the target at cost 0, so it is overwritten with 1. For
        // target (119, 89) on the 120 wide map the index is 119 + 89 * 120 = 10799, the last tile.
        j.cost[std::size_t(tx + ty * map.width)] = 1;
        if (closed_target) j.mask[std::size_t(tx + ty * map.width)] = 0;
        return j;
    };
    // The jobs keep pointers to square and hex, which must outlive them. They mix both grids, one
    // and two starts, and open and masked targets.
    const std::vector<Job> jobs = {
        job(square, {{0, 0, 0}}, 119, 89, false),
        job(square, {{60, 45, 0}, {3, 80, 7}}, 100, 10, true),
        job(hex, {{0, 0, 0}, {63, 43, 0}}, 30, 20, false),
        job(hex, {{10, 10, 0}}, 50, 30, true),
        job(square, {{5, 5, 0}}, 6, 6, false),
    };
    for (const Job& j : jobs) allocations_of(j);  // the scratch grows here
    const auto& scratch = rules::map::SCRATCH.slot();
    const std::size_t lanes = scratch.lanes.capacity();
    const std::size_t marks = scratch.start_mark.capacity();
    for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            // The single allocation is the returned field's. Going through the jobs in turn
            // switches between the 10800 tile map and the 2816 tile one, so scratch that shrank
            // and grew again would show up here.
            EXPECT_EQ(allocations_of(jobs[k]), 1u) << "job " << k << " round " << round;
        }
    }
    EXPECT_EQ(scratch.lanes.capacity(), lanes);
    EXPECT_EQ(scratch.start_mark.capacity(), marks);
    EXPECT_EQ(scratch.lane_of_step.size(), rules::map::FloodScratch::STEPS);
}

}  // namespace
