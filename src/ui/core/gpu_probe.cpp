/*
 * Cuts GPU time into stages: each marker ends the stretch of work since the previous one and
 * starts the next. With timer queries, an ended query waits in the pending list until a marker
 * finds it ready, is recorded under its own frame and stage, and its id is reused. Without them,
 * the marker waits for the GPU and records the CPU time since the last marker.
 */
#include "ui/core/gpu_probe.h"

#include "gfx/timer_query.h"
#include "gfx/window.h"

namespace ui::gpu_probe::timers {

Gpu Gpu::real() {
    Gpu g;
    g.flush = [] { gfx::flush(); };
    g.has_queries = [] { return gfx::timer_query::available(); };
    g.finish = [] { gfx::finish(); };
    g.now = [] { return std::chrono::steady_clock::now(); };
    g.create = [] { return gfx::timer_query::create(); };
    g.begin = [](std::uint32_t id) { gfx::timer_query::begin(id); };
    g.end = [] { gfx::timer_query::end(); };
    g.ready = [](std::uint32_t id) { return gfx::timer_query::ready(id); };
    g.nanoseconds = [](std::uint32_t id) { return gfx::timer_query::nanoseconds(id); };
    g.record = [](std::uint64_t frame, frame_probe::Stage stage, float ms) {
        frame_probe::record_gpu_stage(frame, stage, ms);
    };
    return g;
}

void marker_with(State& s, const Gpu& gpu, std::uint64_t frame, frame_probe::Stage stage) {
    gpu.flush();
    if (!gpu.has_queries()) {
        gpu.finish();
        const auto now = gpu.now();
        // The first marker has nothing to measure from, so it only sets the start time.
        if (s.last) {
            gpu.record(frame, stage,
                       std::chrono::duration<float, std::milli>(now - *s.last).count());
        }
        s.last = now;
        return;
    }
    if (s.active) {
        gpu.end();
        s.pending.push_back({frame, stage, *s.active});
        s.active.reset();
    }
    struct Done {
        Pending p;
        float ms;
    };
    std::vector<Done> done;
    for (auto it = s.pending.begin(); it != s.pending.end();) {
        if (gpu.ready(it->id)) {
            done.push_back({*it, static_cast<float>(gpu.nanoseconds(it->id) / 1'000'000.0)});
            it = s.pending.erase(it);
        } else {
            ++it;
        }
    }
    // Past MAX_PENDING the oldest unready queries are given up unrecorded, so late results cannot
    // grow the list: with 258 waiting, two ids go back to the free list.
    while (s.pending.size() > MAX_PENDING) {
        s.free.push_back(s.pending.front().id);
        s.pending.erase(s.pending.begin());
    }
    for (const Done& d : done) {
        gpu.record(d.p.frame, d.p.stage, d.ms);
        s.free.push_back(d.p.id);
    }
    std::uint32_t id;
    if (!s.free.empty()) {
        id = s.free.back();
        s.free.pop_back();
    } else {
        id = gpu.create();
    }
    gpu.begin(id);
    // Its frame and stage are unknown until the next marker names them.
    s.active = id;
}

void marker(std::uint64_t frame, frame_probe::Stage stage) {
    static thread_local const Gpu gpu = Gpu::real();
    marker_with(STATE.slot(), gpu, frame, stage);
}

}  // namespace ui::gpu_probe::timers
