// The ranged downloader's transport over curl.
#pragma once

#include <cstdint>

#include "net/parts/range_net.h"

namespace update {

// Each range request is one watched curl run within `limit_seconds`. It waits
// for the host first but reports nothing to the host record: the download
// does. A server that ignores the range answers 200, also when curl had to be
// stopped because the body passed the range's length.
class Ranged final : public parts::RangeNet {
  public:
    explicit Ranged(std::uint32_t limit_seconds = 900) : limit_seconds(limit_seconds) {}

    base::Result<parts::Reply, std::string> range(std::string_view address, std::uint64_t from,
                                                  std::uint64_t to,
                                                  const std::filesystem::path& file, bool floored,
                                                  std::uint64_t speed_floor,
                                                  const Progress& progress,
                                                  const Cancel& cancel) override;

    std::uint32_t limit_seconds;
};

// Curl's "-w" output of a range request: "{status} {content-range}|{retry-after}".
// None when the status does not read.
std::optional<parts::Reply> read_range_reply(std::string_view out);

}  // namespace update
