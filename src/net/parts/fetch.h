// Fetching one big file from one address, in parallel ranges where the server
// honours them.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/update/curl.h"

namespace parts {

// The tuning of a ranged download; every caller passes these values.
struct Hedging {
    double slow_factor = 3.0;
    std::chrono::milliseconds stall{8000};
    std::chrono::milliseconds min_age{3000};
};

enum class Sized : std::uint8_t {
    Complete,   // the destination holds the file
    OneStream,  // nothing was written: fetch the file in one plain stream
};

// Fetches `address` into `destination` in ranges over `net`. Until the ranged
// downloader exists every file is left to one stream.
base::Result<Sized, std::string> fetch_sized(const update::Ranged& net, std::string_view address,
                                             const std::filesystem::path& destination,
                                             std::uint64_t size_limit,
                                             std::optional<std::uint64_t> expected, bool floored,
                                             std::uint64_t speed_floor,
                                             const update::Progress& progress,
                                             const update::Cancel& cancel, const Hedging& hedging);

}  // namespace parts
