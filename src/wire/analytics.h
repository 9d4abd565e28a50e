// The telemetry messages' pieces that the cloud messages share: the
// description of the player's device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "record/fwd.h"
#include "wire/wire.h"

namespace morvek_wire::analytics {

// Written with its keys in the members' order, `phone` left out when absent;
// read back without checks (a missing or null `phone` is absent).
struct DeviceInfo {
    std::string os;
    std::string os_version;
    std::string gpu;
    std::string gpu_driver;
    std::uint32_t cpu_cores = 1;
    std::uint32_t ram_mb = 0;
    std::uint32_t screen_w = 0;
    std::uint32_t screen_h = 0;
    std::uint32_t scale_pct = 100;
    std::optional<std::string> phone;

    // `os` not empty; the other texts at most 256 characters without control
    // characters; then the numbers' limits in key order.
    Checked validate() const;
    bool operator==(const DeviceInfo&) const = default;
};
void to_json(record::Writer& out, const DeviceInfo& v);
bool from_json(record::Reader& in, DeviceInfo& v);

}  // namespace morvek_wire::analytics
