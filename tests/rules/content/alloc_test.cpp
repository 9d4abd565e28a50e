// Battle searches build stats and weigh fighters at every step: neither may
// allocate. This program counts the allocations of the thread that asks
// (the plain and nothrow forms; aligned ones keep the library's own).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "rules/content/content.h"
#include "rules/content/experience.h"
#include "rules/content/units.h"

namespace {
// Both are per thread, so what another thread allocates meanwhile does not disturb the count.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

void* allocate(std::size_t n) {
    if (counting) ++allocations;
    // malloc(0) may return null, which would look like a failure, so an empty request asks for one
    // byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
// Every form of new replaced here takes its memory from malloc, so the matching deletes must hand
// it to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// This form reports failure by returning null, so it cannot go through allocate(), which throws.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

using rules::content::Content;
using rules::content::UnitId;

TEST(Allocations, StatsAndStrengthAllocateNothing) {
    const Content demo = Content::builtin();
    // Built before counting starts, so storage set up on a first use would not be counted.
    const auto warm = rules::units::Stats::of_level(demo, UnitId(1), 1);
    std::int64_t sum = rules::experience::strength(warm, 0, 60);
    counting = true;
    allocations = 0;
    for (const auto& u : demo.units()) {
        for (std::uint32_t level : {0u, 1u, 5u, 40u}) {
            const auto s = rules::units::Stats::of_level(demo, UnitId(u.global_index), level);
            const auto copy = s;
            sum += rules::experience::strength(copy, 3, 60);
            sum += rules::experience::role_with(copy, true);
        }
    }
    // The count is read before the checks, because the test macros may allocate themselves.
    // Checking sum afterwards keeps the results of the loop in use.
    const std::size_t made = allocations;
    counting = false;
    EXPECT_EQ(made, 0u);
    EXPECT_GT(sum, 0);

    // The counter does count.
    counting = true;
    allocations = 0;
    // One allocation is for the vector object and one for its hundred ints, hence at least two.
    auto* v = new std::vector<int>(100);
    const std::size_t seen = allocations;
    counting = false;
    delete v;
    EXPECT_GE(seen, 2u);
}

}  // namespace
