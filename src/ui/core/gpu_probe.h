// GPU stage timers: the GPU work of a frame cut into the frame profiler's
// stages with timer queries, read back only when ready and tagged with the
// frame they belong to; without timer queries, glFinish and the CPU clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "runtime/frame_probe.h"
#include "runtime/local.h"

namespace ui::gpu_probe::timers {

// At most this many ended queries wait for their results.
inline constexpr std::size_t MAX_PENDING = 256;

struct Pending {
    std::uint64_t frame = 0;
    frame_probe::Stage stage{};
    std::uint32_t id = 0;
};

// The GPU and clock operations the timers use; `real` drives the window's
// context, tests give their own.
struct Gpu {
    std::function<void()> flush;
    std::function<bool()> has_queries;
    std::function<void()> finish;
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<std::uint32_t()> create;
    std::function<void(std::uint32_t)> begin;
    std::function<void()> end;
    std::function<bool(std::uint32_t)> ready;
    std::function<std::uint64_t(std::uint32_t)> nanoseconds;
    std::function<void(std::uint64_t, frame_probe::Stage, float)> record;
    static Gpu real();
};

struct State {
    std::optional<std::chrono::steady_clock::time_point> last;  // fallback mode
    std::optional<std::uint32_t> active;
    std::vector<Pending> pending;
    std::vector<std::uint32_t> free;
};
inline constinit local::Local<State> STATE{[] { return State{}; }};

// The GPU work since the previous marker belongs to `stage` of `frame`.
void marker(std::uint64_t frame, frame_probe::Stage stage);
void marker_with(State& state, const Gpu& gpu, std::uint64_t frame, frame_probe::Stage stage);

}  // namespace ui::gpu_probe::timers
