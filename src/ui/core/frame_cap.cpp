/*
 * Picks the cap from the override or the setting, replaces it with 10 on an idle frame with the
 * battery saver on, and lets the pacer wait out what is left of the frame since its previous call.
 */
#include "ui/core/frame_cap.h"

#include <thread>

#include "ui/core/switches.h"

namespace ui::frame_cap {

std::uint32_t stored(std::uint32_t frame_cap) {
    return frame_cap == 30 || frame_cap == 60 ? frame_cap : 0;
}

std::uint32_t setting() {
    const std::uint32_t s = SETTING.load();
    return s == std::numeric_limits<std::uint32_t>::max() ? 0 : s;
}

// An override is taken as given: 45 stays 45, while a setting of 45 becomes 0, no cap.
std::uint32_t in_use_of(std::optional<std::uint32_t> override, std::uint32_t setting) {
    if (override) return *override;
    return stored(setting);
}

std::uint32_t cap_in_use() {
    return in_use_of(in_use::SWITCH.get(), SETTING.load());
}

std::uint32_t frame_cap_of(std::uint32_t cap, bool battery, bool idle) {
    return battery && idle ? 10 : cap;
}

std::uint32_t this_frame() {
    // Reading clears the flag, so a second call for the same frame would miss the idle cap.
    const bool idle = IDLE.exchange(false);
    return frame_cap_of(cap_in_use(), BATTERY.load(), idle);
}

Waits Waits::real() {
    return {[] { return Clock::now(); }, [](Clock::duration d) { std::this_thread::sleep_for(d); },
            [] { std::this_thread::yield(); }};
}

Clock::time_point Pacer::pace(std::uint32_t cap, bool on) {
    if (on && cap != 0 && last_) {
        const Clock::time_point now = waits_.now();
        const Clock::duration elapsed = now - *last_;
        const auto frame =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap));
        const Clock::time_point deadline = elapsed >= frame ? now : now + (frame - elapsed);
        if (deadline > now) {
            const Clock::duration remaining = deadline - now;
            constexpr auto margin = std::chrono::milliseconds(1);
            // Sleep may overrun, so the last millisecond is spent yielding: at cap 50 with 12 ms
            // elapsed, 8 remain, 7 slept.
            if (remaining > margin) waits_.sleep(remaining - margin);
            while (waits_.now() < deadline) waits_.yield();
        }
    }
    last_ = waits_.now();
    return *last_;
}

}  // namespace ui::frame_cap
