// The performance collector's per-frame path allocates nothing. The global
// allocator is replaced to count, so this runs as a program of its own, away
// from the sanitizers' allocator (telemetry_alloc_tests).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "telemetry/perf.h"

namespace {
std::atomic<bool> COUNTING{false};
std::atomic<std::size_t> ALLOCATED{0};
}  // namespace

void* operator new(std::size_t size) {
    if (COUNTING.load(std::memory_order_relaxed)) ALLOCATED.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace telemetry {
namespace {

using namespace std::chrono_literals;

TEST(PerfCollector, FramesOfAKnownScreenAllocateNothing) {
    perf::Collector c;
    c.frame(1s, 5.0f, "world map");
    c.frame(2s, 5.0f, "battle");
    ALLOCATED = 0;
    COUNTING = true;
    for (int i = 0; i < 1000; ++i) c.frame(3s + i * 1ms, 7.0f, i % 2 ? "world map" : "battle");
    COUNTING = false;
    EXPECT_EQ(ALLOCATED.load(), 0u);
}

}  // namespace
}  // namespace telemetry
