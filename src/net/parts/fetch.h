// Fetching one big file from one address as eight byte ranges over eight
// parallel connections, joined into the destination; the slow or stalled
// last range gets one second connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/http/curl.h"
#include "net/parts/range_net.h"

namespace parts {

// The tuning of a ranged download; every caller passes these values.
struct Hedging {
    double slow_factor = 3.0;  // slow: below the finished pieces' mean rate divided by this
    std::chrono::milliseconds stall{8000};    // no new byte for this long
    std::chrono::milliseconds min_age{3000};  // run this long before it can be slow
};

enum class Sized : std::uint8_t {
    Complete,   // the destination holds the file
    OneStream,  // nothing was written: fetch the file in one plain stream
};

inline constexpr std::uint64_t SMALL = 4'194'304;  // at most this many bytes: one stream
inline constexpr std::uint32_t PIECES = 8;

// Fetches `address` into `destination` in ranges over `net`, after a one-byte
// probe that learns whether the server honours ranges and the file's size. A
// small file, one above `size_limit` or a server without ranges is left to
// one stream. `progress` gets a total that never falls and `cancel` is asked
// about every 100 ms, both only on the calling thread. No probe or piece file
// outlives the call; the destination is left on a failure.
base::Result<Sized, std::string> fetch_sized(RangeNet& net, std::string_view address,
                                             const std::filesystem::path& destination,
                                             std::uint64_t size_limit,
                                             std::optional<std::uint64_t> expected, bool floored,
                                             std::uint64_t speed_floor,
                                             const update::Progress& progress,
                                             const update::Cancel& cancel, const Hedging& hedging);

// "{destination}.piece{k}.{kind}{n}", n from one process-wide counter.
std::filesystem::path new_file(const std::filesystem::path& destination, std::uint32_t piece,
                               std::string_view kind);

}  // namespace parts
