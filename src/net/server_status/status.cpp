/*
 * Remembers whether the own server answered its last request and turns that into the status of the
 * menu line. One mutex guards the remembered value: note writes it, last reads it, and probe is
 * the caller here that feeds it from a GET on a detached thread. mark weighs the value against the
 * cloud client's link code, and forced_from maps a word from the environment straight to a status.
 */
#include "net/server_status/status.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include <fmt/format.h>

#include "base/thread.h"
#include "net/cloud_http/http.h"
#include "net/mirror/pauses.h"
#include "net/remote_config/config.h"
#include "runtime/diag.h"

namespace server_status {
namespace {

struct Last {
    std::mutex lock;
    std::uint8_t value = 2;
};

Last& LAST() {
    static Last one;
    return one;
}

std::atomic<bool> PROBED{false};

}  // namespace

std::string probe_address(std::string_view base) {
    while (base.ends_with('/')) base.remove_suffix(1);
    return std::string(base) + "/healthz";
}

void probe(std::string_view base, std::uint32_t limit_seconds) {
    cloud::http::Curl net(limit_seconds);
    const auto reply = net.send("GET", probe_address(base), std::nullopt, std::nullopt);
    // No reply at all counts as failed, and so does 500 or above; a 404 still proves that the
    // server answers.
    note(!reply || reply->status >= 500);
}

void start_probe(bool telemetry_active, bool has_account) {
    if (!telemetry_active) return;
    if (!has_account && !remote_config::telemetry_allowed()) return;
    if (last() != 2) return;
    // The exchange lets one caller through even when two arrive together. It stands after the
    // checks above, so a call they refuse leaves the flag clear for a later one.
    if (PROBED.exchange(true)) return;
    std::optional<std::string> base;
    for (auto& address : remote_config::api()) {
        if (!mirror::paused(address)) {
            // api() returns a copy, so moving the string out leaves the configuration as it was.
            base = std::move(address);
            break;
        }
    }
    if (!base) return;
    auto thread =
        base::try_spawn("server status probe", [base = std::move(*base)] { probe(base); });
    if (!thread) {
        diag::log(fmt::format("server status: the probe does not start: {}", thread.error()));
        return;
    }
    thread->detach();
}

void note(bool failed) {
    Last& last = LAST();
    std::lock_guard guard(last.lock);
    last.value = failed ? 1 : 0;
}

std::uint8_t last() {
    Last& last = LAST();
    std::lock_guard guard(last.lock);
    return last.value;
}

std::uint8_t mark(bool telemetry_allowed, bool has_account, std::uint8_t link_code) {
    const std::uint8_t known = last();
    std::uint8_t s = NO_LINK;
    switch (link_code) {
        case 1:
        case 4:
        case 5:
            s = ONLINE;
            break;
        case 0:
        case 2:
            s = known;
            break;
        default:
            break;
    }
    if (!telemetry_allowed && !has_account) return OFF;
    // A known of 0 or 1 equals ONLINE or NO_LINK, but its 2 means nothing known, while the status
    // 2 is OFF. Link code 0 before any request gives s = 2 and so UNKNOWN.
    return s == 2 ? UNKNOWN : s;
}

std::uint8_t forced_from(std::optional<std::string_view> value) {
    if (!value) return NOT_FORCED;
    if (*value == "online") return ONLINE;
    if (*value == "offline") return NO_LINK;
    if (*value == "off") return OFF;
    if (*value == "unknown") return UNKNOWN;
    return NOT_FORCED;
}

std::uint8_t forced() {
    const char* value = std::getenv("MORVEK_SERVER_STATUS");
    return forced_from(value ? std::optional<std::string_view>(value) : std::nullopt);
}

namespace testing {

void reset() {
    {
        Last& last = LAST();
        std::lock_guard guard(last.lock);
        last.value = 2;
    }
    PROBED.store(false);
}

}  // namespace testing

}  // namespace server_status
