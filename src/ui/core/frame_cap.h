// The frame cap: none, 30 or 60 frames a second from the options, an
// override from MORVEK_FRAME_CAP, 10 a second while the world map stands
// still with the battery saver on; and the pacer that waits at the end of
// each frame of the main loop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

namespace ui::frame_cap {

// The cap chosen in the options (30 or 60, else 0); the maximum until first
// written, read as 0.
inline constinit std::atomic<std::uint32_t> SETTING{std::numeric_limits<std::uint32_t>::max()};
// The battery saver is on.
inline constinit std::atomic<bool> BATTERY{false};
// The world map stood still in the last frame.
inline constinit std::atomic<bool> IDLE{false};

// The settings' cap as SETTING stores it: 30 or 60, else 0.
std::uint32_t stored(std::uint32_t frame_cap);
// SETTING, 0 while never written.
std::uint32_t setting();
// The cap in use: the override when there is one, else the setting (the
// namespace `in_use` holds the override itself).
std::uint32_t cap_in_use();
std::uint32_t in_use_of(std::optional<std::uint32_t> override, std::uint32_t setting);
// The cap of this frame: the cap in use, 10 when the battery saver is on and
// `idle` (the taken IDLE) was set.
std::uint32_t frame_cap_of(std::uint32_t cap, bool battery, bool idle);
// The cap of this frame from the process values; takes and clears IDLE.
std::uint32_t this_frame();

using Clock = std::chrono::steady_clock;

// The platform's time, sleep and yield, replaceable in tests.
struct Waits {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::duration)> sleep;
    std::function<void()> yield;
    static Waits real();
};

class Pacer {
  public:
    explicit Pacer(Waits waits = Waits::real()) : waits_(std::move(waits)) {}
    // Waits until 1/cap seconds passed since the last pace (cap 0: no wait;
    // `on` false: no wait), records the end of the frame and answers it.
    Clock::time_point pace(std::uint32_t cap, bool on);
    std::optional<Clock::time_point> last() const { return last_; }

  private:
    Waits waits_;
    std::optional<Clock::time_point> last_;
};

}  // namespace ui::frame_cap
