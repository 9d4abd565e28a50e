// The records the program hands to its cloud worker: a finished performance
// test with the device it ran on. Plain values; the worker turns them into
// its wire form.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvek_wire::analytics {

struct DeviceInfo {
    std::string os;
    std::string os_version;
    std::string gpu;
    std::string gpu_driver;
    std::optional<std::string> phone;
    std::uint32_t cpu_cores = 1;
    std::uint64_t ram_mb = 0;
    std::uint32_t screen_w = 0;
    std::uint32_t screen_h = 0;
    std::uint32_t scale_pct = 100;
    bool operator==(const DeviceInfo&) const = default;
};

}  // namespace morvek_wire::analytics

namespace morvek_wire::cloud {

// One measured cell of a performance test.
struct BenchScene {
    std::string name;
    float median_ms = 0.0f;
    float p99_ms = 0.0f;
    std::uint64_t frames = 0;
    bool operator==(const BenchScene&) const = default;
};

struct BenchReport {
    std::uint32_t schema = 1;
    std::string version;
    std::uint64_t at = 0;  // seconds since 1970-01-01 00:00 UTC
    analytics::DeviceInfo device;
    std::map<std::string, std::string> settings;
    std::vector<BenchScene> scenes;
    bool operator==(const BenchReport&) const = default;
};

}  // namespace morvek_wire::cloud
