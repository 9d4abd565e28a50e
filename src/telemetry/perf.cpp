/*
 * Counts frame times per screen in fixed buckets and turns them into percentiles, so memory stays
 * bounded however many frames a period has. frame() and load() fill the Collector, take() empties
 * it into a Window, report() moves that Window into the wire form, and enqueue() hands the result
 * to the hub. The Collector has no lock, so calls on one object must not overlap.
 */
#include "telemetry/perf.h"

#include <cmath>
#include <limits>

#include "net/cloud_http/http.h"
#include "wire/ids.h"

namespace telemetry::perf {
namespace {

// ⌈n·num/den⌉ kept within 1..n.
std::uint64_t target(std::uint64_t n, std::uint64_t num, std::uint64_t den) {
    // Adding den - 1 before dividing rounds up: the 99th percentile of 10 frames is (990 + 99) /
    // 100 = 10, the slowest frame. n must be at least 1, since std::clamp needs its bounds in
    // order; stats_of() checks that.
    const std::uint64_t k = (n * num + den - 1) / den;
    return std::clamp<std::uint64_t>(k, 1, n);
}

float percentile(const Slot& slot, std::uint64_t num, std::uint64_t den) {
    const std::uint64_t k = target(slot.frames, num, den);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 1 < BUCKETS; ++i) {
        sum += slot.buckets[i];
        // Gives the middle of the bucket: a 16.6 ms frame is counted in bucket 33 and reads back
        // as 33.5 / 2 = 16.75 ms.
        if (sum >= k) return (static_cast<float>(i) + 0.5f) / 2.0f;
    }
    return slot.worst_ms;
}

}  // namespace

void Collector::frame(std::chrono::nanoseconds now, float ms, std::string_view screen) {
    using std::chrono::seconds;
    std::chrono::nanoseconds step{0};
    // A clock that runs backwards adds no time and a long pause adds one second at most, so a gap
    // does not inflate the screen's minutes.
    if (last_ && now >= *last_) step = std::min<std::chrono::nanoseconds>(now - *last_, seconds(1));
    last_ = now;

    Slot* slot = nullptr;
    for (auto& s : slots_) {
        if (s.name == screen) {
            slot = &s;
            break;
        }
    }
    if (!slot) {
        // The first 15 screens get their own slot and later ones share "other", so slots_ holds at
        // most 16.
        const std::string_view name =
            slots_.size() < NAMED_SLOTS ? screen : std::string_view("other");
        for (auto& s : slots_) {
            if (s.name == name) slot = &s;
        }
        if (!slot) {
            slots_.push_back(Slot{std::string(name)});
            slot = &slots_.back();
        }
    }

    std::size_t bucket = 0;
    if (std::isfinite(ms)) {
        const float x = std::max(ms, 0.0f);
        if (x >= 100.0f) {
            bucket = BUCKETS - 1;
            // Kept just for frames of 100 ms or more, because percentile() returns it only when
            // the rank lies past the half-millisecond buckets.
            slot->worst_ms = std::max(slot->worst_ms, std::min(x, WORST_CAP_MS));
        } else {
            bucket =
                std::min<std::size_t>(static_cast<std::size_t>(std::floor(2.0f * x)), BUCKETS - 2);
        }
    }
    if (slot->buckets[bucket] != std::numeric_limits<std::uint32_t>::max()) ++slot->buckets[bucket];
    ++slot->frames;
    slot->seconds += std::chrono::duration<double>(step).count();
}

void Collector::load(std::string what, std::uint32_t ms) {
    if (loads_.size() < MAX_LOADS) loads_.push_back(wire::LoadTime{std::move(what), ms});
}

wire::ScreenStats stats_of(const Slot& slot) {
    wire::ScreenStats stats;
    stats.screen = slot.name;
    if (slot.frames > 0) {
        stats.median_ms = percentile(slot, 1, 2);
        stats.p99_ms = percentile(slot, 99, 100);
        stats.p999_ms = percentile(slot, 999, 1000);
    }
    stats.minutes = static_cast<float>(slot.seconds / 60.0);
    return stats;
}

Window Collector::take() {
    Window window;
    for (const auto& slot : slots_) window.screens.push_back(stats_of(slot));
    slots_.clear();
    window.loads = std::move(loads_);
    loads_.clear();
    window.low_memory = std::exchange(low_memory_, 0);
    // The next frame then has no predecessor, so the gap between two periods is credited to
    // neither.
    last_.reset();
    return window;
}

std::optional<wire::PerfReport> report(const std::string& install_id,
                                       const wire::DeviceInfo& device,
                                       const std::map<std::string, std::string>& quality,
                                       Window window, std::optional<std::uint32_t> peak_ram_mb) {
    if (window.screens.empty() && window.loads.empty()) return std::nullopt;
    if (!morvek_wire::ids::InstallId::parse(install_id)) return std::nullopt;
    wire::PerfReport r;
    r.install_id = install_id;
    r.morvek = std::string(cloud::http::VERSION);
    r.device = device;
    r.quality = quality;
    r.screens = std::move(window.screens);
    r.loads = std::move(window.loads);
    r.memory.peak_ram_mb = peak_ram_mb;
    r.memory.low_memory_warnings = window.low_memory;
    return r;
}

base::Result<std::uint64_t, Refused> enqueue(Hub& hub, const wire::PerfReport& report) {
    return hub.enqueue_token("/v1/perf", queue::Class::Consent, report, std::nullopt);
}

}  // namespace telemetry::perf
