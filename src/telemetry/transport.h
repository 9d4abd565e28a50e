// How the sender reaches the own server: one POST of a body to an address.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/cloud_http/http.h"

namespace telemetry::transport {

// An HTTP status with its body and Retry-After; a failure text when the
// request produced no status.
using Reply = cloud::http::Response;

class Transport {
  public:
    virtual ~Transport() = default;
    virtual base::Result<Reply, std::string> post(std::string_view address,
                                                  std::span<const std::uint8_t> body,
                                                  std::uint32_t timeout_secs) = 0;
};

// curl's POST with "Content-Type: application/json" and the build headers.
class Live final : public Transport {
  public:
    base::Result<Reply, std::string> post(std::string_view address,
                                          std::span<const std::uint8_t> body,
                                          std::uint32_t timeout_secs) override;
};

}  // namespace telemetry::transport
