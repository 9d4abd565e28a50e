// Downloads of one address into one file: a blocking one with a size limit,
// and a watched one with progress, cancel and resumption. Both try parallel
// ranges first and fall back to one curl stream.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/http/curl.h"

namespace update {

inline constexpr std::uint64_t KNOWN_FLOOR = 204'800;      // bytes per second
inline constexpr std::uint32_t KNOWN_LIMIT_SECONDS = 900;  // per request

// Fetches `address` into `destination`, failing once it passes `size_limit`
// bytes (also when the server announces no length); with `floored`, at no
// less than 200 KiB/s. Waits for the host and reports the single stream's
// outcome to it. The file is not checked here, and a partial one is left.
base::Result<void, std::string> download_known(std::string_view address,
                                               const std::filesystem::path& destination,
                                               std::uint64_t size_limit,
                                               std::optional<std::uint64_t> expected, bool floored);

// As `stream_watched`, but from offset 0 parallel ranges are tried first (a
// complete ranged download answers 200).
base::Result<std::uint16_t, std::string> download_watched(
    std::string_view address, const std::filesystem::path& destination, std::uint64_t resume,
    std::uint32_t limit_seconds, bool floored, std::uint64_t speed_floor, const Progress& progress,
    const Cancel& cancel);

}  // namespace update
