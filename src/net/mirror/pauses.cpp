/*
 * Keeps one process-wide record of how long each host kind should be left alone and answers
 * questions about it by address. The `Pauses` methods hold the rules and take the time as an
 * argument; the free functions around them find the host kind, take the lock, read the clock and
 * log. Failures come in through `note_failure`, which routes them to `stalled` or `throttled`, and
 * `answered` wipes a host's pause again. Callers use the record through `usable_first`, which
 * orders addresses, and `wait_host`, which sleeps until a pause is over. Addresses of kind Other
 * leave the record untouched.
 */
#include "net/mirror/pauses.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/utf8.h"
#include "net/decimal.h"
#include "runtime/diag.h"
#include "runtime/platform.h"

namespace mirror {
namespace {

constexpr std::chrono::milliseconds WAIT_STEP{100};

Instant real_now() {
    return Clock::now();
}

void real_sleep(std::chrono::nanoseconds d) {
    std::this_thread::sleep_for(d);
}

// PAUSES with the jitter generator's SEED, and the clock the record runs on.
struct State {
    std::mutex lock;
    Pauses pauses;
    std::uint64_t seed = 0;
    Instant (*now)() = real_now;
    void (*sleep)(std::chrono::nanoseconds) = real_sleep;
};

// Never destroyed: a fetch thread may still use it as the process ends.
State& state() {
    static State* const s = new State;
    return *s;
}

// A number in [0, 1) from the xorshift64 generator; called with the lock held.
double unit_random(std::uint64_t& seed) {
    // Zero is a fixed point of xorshift: the shifts below would return it forever. It therefore
    // marks an unseeded generator, and the `| 1` keeps the clock seed from being zero.
    if (seed == 0) {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        seed = since.count() < 0
                   ? 1
                   : static_cast<std::uint64_t>(
                         std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) |
                         1;
    }
    std::uint64_t x = seed;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    seed = x;
    // The top 53 bits fill a double's mantissa exactly, so the largest result is (2^53 - 1) /
    // 2^53, just under 1.
    return static_cast<double>(x >> 11) * 0x1.0p-53;
}

Instant later(Instant a, Instant b) {
    return std::max(a, b);
}

double seconds(std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

std::chrono::nanoseconds Pauses::throttled(Pauses& record, Host host, Instant now,
                                           std::optional<std::uint64_t> retry_after, double u) {
    const auto key = host.key();
    if (!key) return std::chrono::nanoseconds{0};
    auto it = record.pauses.find(*key);
    if (it == record.pauses.end())
        it = record.pauses.emplace(std::string(*key), Pause{now, 0}).first;
    const std::uint32_t strikes = it->second.strikes;
    // Without a Retry-After the waits double with each strike: 2, 4, 8, 16, 32, then 64, which the
    // cap below turns into 60. With u = 0.5 the factor is 1; a Retry-After of 120 with u = 0 gives
    // 60 * 0.75 = 45 s.
    const std::uint64_t base =
        retry_after ? *retry_after : std::uint64_t{2} << std::min(strikes, 5U);
    const double factor = 0.75 + 0.5 * std::clamp(u, 0.0, 1.0);
    // Capped before the jitter, so the pause can reach 75 s, and before the conversion, so a huge
    // Retry-After cannot overflow the nanoseconds.
    const auto pause =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(
            static_cast<double>(std::min<std::uint64_t>(base, 60)) * factor));
    it->second.until = later(it->second.until, now + pause);
    it->second.strikes = strikes + 1;
    return pause;
}

void Pauses::stall(Host host, Instant now) {
    // Past this test the kind is Own, which has a key, so both dereferences of `key()` below hold.
    if (host != Host::Own) return;
    auto it = pauses.find(*host.key());
    if (it == pauses.end()) it = pauses.emplace(std::string(*host.key()), Pause{now, 0}).first;
    it->second.until = later(it->second.until, now + STALL_PAUSE);
}

void Pauses::slowed(Host host, Instant now) {
    const auto key = host.key();
    if (!key) return;
    auto it = slow.find(*key);
    if (it == slow.end()) it = slow.emplace(std::string(*key), now).first;
    it->second = later(it->second, now + SLOW_MARK);
}

void Pauses::answer(Host host) {
    if (const auto key = host.key()) {
        // Erasing drops the strikes with the pause, so the next throttle without a Retry-After
        // starts again at 2 s. The mark in `slow` stays.
        if (const auto it = pauses.find(*key); it != pauses.end()) pauses.erase(it);
    }
}

std::chrono::nanoseconds Pauses::time_left(Host host, Instant now) const {
    const auto key = host.key();
    if (!key) return std::chrono::nanoseconds{0};
    const auto it = pauses.find(*key);
    if (it == pauses.end() || it->second.until <= now) return std::chrono::nanoseconds{0};
    return it->second.until - now;
}

bool Pauses::paused(Host host, Instant now) const {
    return time_left(host, now) > std::chrono::nanoseconds{0};
}

// Wider than `paused`: a slow mark counts here, though `wait_host` does not look at it.
bool Pauses::held_back(Host host, Instant now) const {
    if (paused(host, now)) return true;
    const auto key = host.key();
    if (!key) return false;
    const auto it = slow.find(*key);
    return it != slow.end() && it->second > now;
}

bool held_back(std::string_view address) {
    // The kind is found before the lock is taken, here and in the functions below, so the hosts'
    // mutex is never locked while this one is held.
    const Host host = Host::of(address);
    if (host == Host::Other) return false;
    auto& s = state();
    const std::lock_guard guard(s.lock);
    return s.pauses.held_back(host, s.now());
}

bool paused(std::string_view address) {
    const Host host = Host::of(address);
    if (host == Host::Other) return false;
    auto& s = state();
    const std::lock_guard guard(s.lock);
    return s.pauses.paused(host, s.now());
}

std::pair<std::vector<std::string>, std::vector<std::string>> usable_first(
    const std::vector<std::string>& addresses) {
    std::pair<std::vector<std::string>, std::vector<std::string>> out;
    for (const auto& address : addresses) {
        (held_back(address) ? out.second : out.first).push_back(address);
    }
    return out;
}

void wait_host(std::string_view address, const std::function<bool()>& cancel) {
    const Host host = Host::of(address);
    if (host == Host::Other) return;
    if (cancel()) return;
    auto& s = state();
    // The time left is read anew each round, because another thread may lengthen the pause or end
    // it through `answered`. The sleep runs outside the lock, so other threads can use the record
    // meanwhile.
    for (;;) {
        std::chrono::nanoseconds left;
        void (*sleep)(std::chrono::nanoseconds) = nullptr;
        {
            const std::lock_guard guard(s.lock);
            left = s.pauses.time_left(host, s.now());
            sleep = s.sleep;
        }
        if (left <= std::chrono::nanoseconds{0}) return;
        sleep(std::min<std::chrono::nanoseconds>(left, WAIT_STEP));
        if (cancel()) return;
    }
}

void note_failure(std::string_view address, std::string_view reason,
                  std::optional<std::uint64_t> retry_after) {
    diag::log(fmt::format("http: {}: {} (retry-after {})", host_of(address), reason,
                          retry_after ? std::to_string(*retry_after) : std::string("none")));
    // The stall test wants the exact word, the throttle test searches inside the text; any other
    // reason is logged and changes nothing.
    if (reason == "stalled") stalled(address);
    if (is_throttle(reason)) throttled(address, retry_after);
}

void throttled(std::string_view address, std::optional<std::uint64_t> retry_after) {
    const Host host = Host::of(address);
    if (host == Host::Other) return;
    std::chrono::nanoseconds pause;
    {
        auto& s = state();
        const std::lock_guard guard(s.lock);
        const Instant now = s.now();
        const double u = unit_random(s.seed);
        pause = Pauses::throttled(s.pauses, host, now, retry_after, u);
    }
    diag::log(fmt::format("http: {}: throttled, its requests wait {:.1f} s", host_of(address),
                          seconds(pause)));
}

void stalled(std::string_view address) {
    const Host host = Host::of(address);
    if (host != Host::Own) return;
    {
        auto& s = state();
        const std::lock_guard guard(s.lock);
        s.pauses.stall(host, s.now());
    }
    diag::log(
        fmt::format("http: {}: stalled, paused for {} s", host_of(address), STALL_PAUSE.count()));
}

void slowed(std::string_view address) {
    const Host host = Host::of(address);
    if (host == Host::Other) return;
    {
        auto& s = state();
        const std::lock_guard guard(s.lock);
        s.pauses.slowed(host, s.now());
    }
    diag::log(fmt::format("http: {}: too slow for a big download, it goes last for {} s",
                          host_of(address), SLOW_MARK.count()));
}

void answered(std::string_view address) {
    const Host host = Host::of(address);
    if (host == Host::Other) return;
    auto& s = state();
    const std::lock_guard guard(s.lock);
    s.pauses.answer(host);
}

bool is_throttle(std::string_view reason) {
    for (const std::string_view needle : {"HTTP 429", "HTTP 503", "error: 429", "error: 503"}) {
        // The search goes on after a hit with a digit behind it: in "HTTP 4290, HTTP 429" the
        // first is refused and the second counts.
        for (auto at = reason.find(needle); at != std::string_view::npos;
             at = reason.find(needle, at + 1)) {
            const auto after = at + needle.size();
            if (after == reason.size() || reason[after] < '0' || reason[after] > '9') return true;
        }
    }
    return false;
}

// "HTTP 503 retry-after 30" gives status 503 and 30. A status that `decimal` refuses gives no
// reply at all, while a refused retry part only leaves `retry_after` empty.
std::optional<Reply> http_reply(std::string_view reason) {
    constexpr std::string_view HEAD = "HTTP ";
    constexpr std::string_view RETRY = " retry-after ";
    if (reason.size() <= 4 || !reason.starts_with(HEAD)) return std::nullopt;
    std::string_view rest = reason.substr(HEAD.size());
    std::optional<std::string_view> retry;
    if (const auto at = rest.find(RETRY); at != std::string_view::npos) {
        retry = rest.substr(at + RETRY.size());
        rest = rest.substr(0, at);
    }
    const auto status = net::decimal(base::unicode::trim(rest), 0xFFFF);
    if (!status) return std::nullopt;
    Reply reply{static_cast<std::uint16_t>(*status), std::nullopt};
    if (retry) reply.retry_after = net::decimal(base::unicode::trim(*retry), UINT64_MAX);
    return reply;
}

void remove_old_pref() {
    const auto cache = platform::cache_dir();
    if (!cache) return;
    std::error_code ec;
    std::filesystem::remove(*cache / "mirror-pref.json", ec);
}

namespace testing {

void reset() {
    auto& s = state();
    const std::lock_guard guard(s.lock);
    s.pauses = Pauses{};
    // Zero makes the next draw seed itself from the system clock. The clock functions stay as
    // `set_clock` left them.
    s.seed = 0;
}

void set_clock(Instant (*now)(), void (*sleep)(std::chrono::nanoseconds)) {
    auto& s = state();
    const std::lock_guard guard(s.lock);
    s.now = now ? now : real_now;
    s.sleep = sleep ? sleep : real_sleep;
}

}  // namespace testing

}  // namespace mirror
