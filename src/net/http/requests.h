// Requests of one small document in memory, each one curl run: a plain GET,
// a conditional GET answered from a kept copy on 304, and a JSON POST that
// gives back the reply whatever its status.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "net/cloud_http/http.h"
#include "net/http/curl.h"
#include "record/fwd.h"

namespace update {

using Bytes = std::vector<std::uint8_t>;

// The cache validators of a reply.
struct Validators {
    std::optional<std::string> etag;
    std::optional<std::string> last_modified;

    // Keeps each validator of 1 to 256 bytes of printable ASCII (space
    // included), drops each other one.
    static Validators clean(Validators v);
    bool operator==(const Validators&) const = default;
};

// The kept copy of a conditional GET: {"url","etag","last_modified","body"}.
struct StoredCopy {
    std::string url;
    std::optional<std::string> etag;
    std::optional<std::string> last_modified;
    std::string body;
    bool operator==(const StoredCopy&) const = default;
};
void to_json(record::Writer& out, const StoredCopy& v);
bool from_json(record::Reader& in, StoredCopy& v);

// The outcome of one conditional request.
struct Conditional {
    struct NotModified {
        bool operator==(const NotModified&) const = default;
    };
    struct Fresh {
        Bytes body;
        Validators validators;  // cleaned
        bool operator==(const Fresh&) const = default;
    };
    std::variant<NotModified, Fresh> value;
    bool operator==(const Conditional&) const = default;
};

// Reads the output of a "-D -" run: one header block per reply of a redirect
// chain, the last one counting, then the body. Failures: "curl: no HTTP
// answer", "HTTP {status}" or "HTTP {status} retry-after {seconds}".
base::Result<Conditional, std::string> read_conditional(std::string_view output);

// GET `address` with "-f" within `limit_seconds`, after waiting for its host;
// the outcome goes to the host record. With `max_bytes`, a body longer than
// that is refused with `TOO_BIG` (curl.h) as soon as it passes the limit.
// With `cancel`, asked before the start and every 100 ms while curl runs, a
// yes ends the wait or kills curl, and the result is `CANCELLED`, which the
// host record does not count.
base::Result<Bytes, std::string> fetch(std::string_view address, std::uint32_t limit_seconds,
                                       std::optional<std::uint64_t> max_bytes = std::nullopt,
                                       const Cancel& cancel = {});

// Whether a body is worth keeping and reusing.
using Accept = std::function<bool(std::span<const std::uint8_t>)>;

// A GET that sends the validators of the copy kept at `copy` (when it is of
// this very address) and answers a 304 from it; a fresh 2xx body with a
// validator that `accept` takes and that is valid UTF-8 replaces the copy.
// Without `copy`, as `fetch`; `max_bytes` as there.
base::Result<Bytes, std::string> fetch_cached(
    std::string_view address, std::uint32_t limit_seconds,
    const std::optional<std::filesystem::path>& copy, const Accept& accept,
    std::optional<std::uint64_t> max_bytes = std::nullopt);

// POSTs the JSON `body` with the build headers `version` and `commit`; an
// HTTP error status is a reply. Neither waits for the host nor reports to it.
base::Result<cloud::http::Response, std::string> post(std::string_view address,
                                                      std::span<const std::uint8_t> body,
                                                      std::uint32_t limit_seconds,
                                                      std::string_view version,
                                                      std::string_view commit);

}  // namespace update
