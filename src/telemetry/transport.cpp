/*
 * Posts through update::post, handing it the values of the first two build headers by position, so
 * build_headers must keep their number and order.
 */
#include "telemetry/transport.h"

#include "net/http/requests.h"

namespace telemetry::transport {

base::Result<Reply, std::string> Live::post(std::string_view address,
                                            std::span<const std::uint8_t> body,
                                            std::uint32_t timeout_secs) {
    const auto headers = cloud::http::build_headers();
    return update::post(address, body, timeout_secs, headers[0].second, headers[1].second);
}

}  // namespace telemetry::transport
