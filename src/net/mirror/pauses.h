// The process-wide record of per-host trouble: throttle pauses after HTTP 429
// and 503 replies, a short pause of the own server after a stalled transfer,
// and a ten-minute "slow" mark for a host too slow for a big download. Every
// request reads it before it starts and feeds it with its outcome.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/mirror/hosts.h"

namespace mirror {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

struct Pause {
    Instant until{};
    std::uint32_t strikes = 0;  // throttle replies since the host last answered
    bool operator==(const Pause&) const = default;
};

// Keyed by the host kind's key ("own", "github"). Entries whose time has
// passed stay and no longer count; `answer` alone removes a pause entry, and
// slowness marks only expire.
struct Pauses {
    std::map<std::string, Pause, std::less<>> pauses;
    std::map<std::string, Instant, std::less<>> slow;

    // A throttle reply at `now`: the pause is min(Retry-After, or 2 << min(strikes, 5),
    // 60) seconds times 0.75 + 0.5 u, never shortening one under way; a strike is added.
    // Zero for Other.
    static std::chrono::nanoseconds throttled(Pauses& record, Host host, Instant now,
                                              std::optional<std::uint64_t> retry_after, double u);
    // A stalled transfer pauses the own server 60 s, without a strike.
    void stall(Host host, Instant now);
    // Own and GitHub go last for 600 s.
    void slowed(Host host, Instant now);
    // Ends the host's pause and strikes.
    void answer(Host host);

    std::chrono::nanoseconds time_left(Host host, Instant now) const;
    bool paused(Host host, Instant now) const;
    bool held_back(Host host, Instant now) const;
};

inline constexpr std::chrono::seconds STALL_PAUSE{60};
inline constexpr std::chrono::seconds SLOW_MARK{600};

bool held_back(std::string_view address);
bool paused(std::string_view address);
// The addresses not held back, then those held back, each in the given order.
std::pair<std::vector<std::string>, std::vector<std::string>> usable_first(
    const std::vector<std::string>& addresses);

// Returns once the address's host is not paused, or when `cancel` says stop;
// sleeps at most 100 ms at a time. Slowness marks do not make it wait.
void wait_host(std::string_view address, const std::function<bool()>& cancel);

// Logs the failure; "stalled" starts a stall pause and a throttle text a
// throttle pause.
void note_failure(std::string_view address, std::string_view reason,
                  std::optional<std::uint64_t> retry_after);
void throttled(std::string_view address, std::optional<std::uint64_t> retry_after);
void stalled(std::string_view address);
void slowed(std::string_view address);
void answered(std::string_view address);

// Whether a failure text says the host throttles: "HTTP 429", "HTTP 503",
// "error: 429" or "error: 503" not followed by a further digit.
bool is_throttle(std::string_view reason);

struct Reply {
    std::uint16_t status = 0;
    std::optional<std::uint64_t> retry_after;
    bool operator==(const Reply&) const = default;
};
// The status and Retry-After of a failure text "HTTP {status}" or
// "HTTP {status} retry-after {seconds}".
std::optional<Reply> http_reply(std::string_view reason);

// Deletes the obsolete "mirror-pref.json" of the cache folder, if any.
void remove_old_pref();

namespace testing {
// Empties the record and the jitter generator.
void reset();
// The clock and the sleep of the record's users; nullptr puts back the real ones.
void set_clock(Instant (*now)(), void (*sleep)(std::chrono::nanoseconds));
}  // namespace testing

}  // namespace mirror
