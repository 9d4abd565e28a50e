// Performance reports: frame times per screen in half-millisecond buckets
// and a few load times, reduced every ten minutes to percentiles and queued
// for "/v1/perf" with the player's consent.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "telemetry/hub.h"
#include "wire/analytics.h"

namespace telemetry::perf {

namespace wire = morvek_wire::analytics;

inline constexpr std::size_t BUCKETS = 201;
inline constexpr std::size_t NAMED_SLOTS = 15;  // then "other"
inline constexpr std::size_t MAX_LOADS = 32;
inline constexpr float WORST_CAP_MS = 600000.0f;

struct Slot {
    std::string name;
    // Bucket i < 200: frames of [i/2, (i+1)/2) ms; bucket 200: 100 ms or more.
    std::array<std::uint32_t, BUCKETS> buckets{};
    std::uint64_t frames = 0;
    float worst_ms = 0.0f;
    double seconds = 0.0;
};

struct Window {
    std::vector<wire::ScreenStats> screens;
    std::vector<wire::LoadTime> loads;
    std::uint32_t low_memory = 0;
};

class Collector {
  public:
    // One frame of `ms` on screen `screen` at `now` (since the program's start).
    void frame(std::chrono::nanoseconds now, float ms, std::string_view screen);
    void load(std::string what, std::uint32_t ms);
    // The period's statistics; the collector starts afresh.
    Window take();

    const std::vector<Slot>& slots() const { return slots_; }

  private:
    std::vector<Slot> slots_;
    std::vector<wire::LoadTime> loads_;
    std::optional<std::chrono::nanoseconds> last_;
    std::uint32_t low_memory_ = 0;
};

wire::ScreenStats stats_of(const Slot& slot);

// None for an empty window or an install id that does not read.
std::optional<wire::PerfReport> report(const std::string& install_id,
                                       const wire::DeviceInfo& device,
                                       const std::map<std::string, std::string>& quality,
                                       Window window, std::optional<std::uint32_t> peak_ram_mb);

base::Result<std::uint64_t, Refused> enqueue(Hub& hub, const wire::PerfReport& report);

}  // namespace telemetry::perf
