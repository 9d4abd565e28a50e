// The transport of the ranged downloader: one byte range of an address into
// a file, a wait that a cancel can end, and the clock and sleep of the
// download, so that its timing can be driven without waiting.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/http/curl.h"

namespace parts {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

// The answer to one range request.
struct Reply {
    std::uint16_t status = 0;
    std::optional<std::uint64_t> total;        // the full size, from Content-Range
    std::optional<std::uint64_t> retry_after;  // seconds
    bool operator==(const Reply&) const = default;
};

class RangeNet {
  public:
    virtual ~RangeNet() = default;

    // Bytes `from` to `to` (inclusive) of `address` into `file`; with
    // `floored`, at no less than `speed_floor` bytes per second. `progress`
    // gets the bytes written so far; `cancel` ends the request.
    virtual base::Result<Reply, std::string> range(std::string_view address, std::uint64_t from,
                                                   std::uint64_t to,
                                                   const std::filesystem::path& file, bool floored,
                                                   std::uint64_t speed_floor,
                                                   const update::Progress& progress,
                                                   const update::Cancel& cancel) = 0;

    // Waits `duration` in steps of at most 100 ms, asking `cancel` before the
    // first step and after each; true when cancelled.
    virtual bool wait(std::chrono::milliseconds duration, const update::Cancel& cancel);

    virtual Instant now();
    virtual void sleep(std::chrono::milliseconds duration);
};

}  // namespace parts
