// Texture making spread over frames: each frame takes queued files whose
// pictures the preloader has ready and makes their textures until the
// frame's time budget is spent; files not decoded yet never block.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ka/preload.h"
#include "runtime/diag.h"

namespace ui::upload {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Now = std::function<Instant()>;

inline Instant steady_now() {
    return Clock::now();
}

inline double ms_between(Instant from, Instant to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// How a queue entry becomes a texture, and its name in the slow line
// ("Graphics/Windows/x.lit", "path (terrain)").
template <class Entry>
struct Maker {
    std::function<void(const Entry&)> make;
    std::function<std::string(const Entry&)> describe;
};

// "slow texture warm: {what} {ms} ms" when profiling and `ms` is 5 or more.
void note_slow(std::string_view what, double ms);

// Makes textures for ready entries from the front of `queue` while the time
// since `frame_start` is below `budget_ms`, releasing the preloader's hold
// on each file made; entries left keep their order. Returns the count made.
template <class Entry>
std::size_t upload_within_budget(std::deque<Entry>& queue, Instant frame_start, double budget_ms,
                                 const Maker<Entry>& maker,
                                 ka::preload::Preloader& store = ka::preload::STORE(),
                                 const Now& now = steady_now) {
    std::deque<Entry> later;
    std::size_t made = 0;
    while (!queue.empty()) {
        Entry entry = std::move(queue.front());
        queue.pop_front();
        if (!store.is_ready(entry.path)) {
            later.push_back(std::move(entry));
            continue;
        }
        if (ms_between(frame_start, now()) >= budget_ms) {
            later.push_back(std::move(entry));
            break;
        }
        const Instant began = now();
        maker.make(entry);
        const double ms = ms_between(began, now());
        if (ms >= 5.0 && diag::profiling()) note_slow(maker.describe(entry), ms);
        store.release(entry.path);
        ++made;
    }
    for (Entry& rest : queue) later.push_back(std::move(rest));
    queue = std::move(later);
    return made;
}

// The frame's shared 4 ms of texture making: the chrome's warm-up first, the
// art holder's with what is left; time spent beyond that is owed and paid
// back at 4 ms a frame, and no warm-up runs while anything is owed.
class FrameBudget {
  public:
    static constexpr double FRAME_MS = 4.0;
    // Each warm-up gets its budget in milliseconds and returns the time it spent.
    using WarmUp = std::function<double(double budget_ms)>;

    // Once a frame; true when the warm-ups ran.
    bool frame(const WarmUp& chrome, const WarmUp& art);
    double debt() const { return debt_; }

  private:
    double debt_ = 0;
};

}  // namespace ui::upload
