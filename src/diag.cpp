/*
 * Writes log text to standard error, stamping each line with the seconds since a shared start
 * time, and holds the debug and profiling switches as relaxed atomics. `log` formats a whole
 * message before taking the lock.
 */
#include "diag.h"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace diag {
namespace {

using Clock = std::chrono::steady_clock;

// The first call fixes time zero; `init` makes that call early so that later stamps count from
// startup.
Clock::time_point start() {
    static const Clock::time_point t = Clock::now();
    return t;
}

std::mutex LOG;
std::atomic<bool> DEBUG{false};
std::atomic<bool> FORCED_PROFILE{false};

}  // namespace

void init() {
    (void)start();
}

std::chrono::nanoseconds since_start() {
    return Clock::now() - start();
}

void log(std::string_view text) {
    double secs = std::chrono::duration<double>(since_start()).count();
    std::string buf;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        // "a\nb" gives two stamped lines, and "a\n" gives one, because the loop ends once `pos`
        // reaches the end.
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(pos, end - pos);
        // A carriage return is dropped only as part of a "\r\n" ending.
        if (!line.empty() && line.back() == '\r' && nl != std::string_view::npos)
            line.remove_suffix(1);
        fmt::format_to(std::back_inserter(buf), "[{:8.3f}] {}\n", secs, line);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
    }
    if (buf.empty()) return;
    // The lock spans the write, so messages from different threads don't interleave.
    std::lock_guard lock(LOG);
    ssize_t ignored = ::write(STDERR_FILENO, buf.data(), buf.size());
    (void)ignored;
}

void step(std::string_view name) {
    log(fmt::format("-- {}", name));
}

void play(std::string_view, std::string_view) {}

std::optional<std::filesystem::path> log_path() {
    return std::nullopt;
}

bool debug_mode() {
    return DEBUG.load(std::memory_order_relaxed);
}
void set_debug(bool on) {
    DEBUG.store(on, std::memory_order_relaxed);
}
void set_forced_profile(bool on) {
    FORCED_PROFILE.store(on, std::memory_order_relaxed);
}
bool profiling() {
    return debug_mode() || FORCED_PROFILE.load(std::memory_order_relaxed);
}
std::uint64_t slow_frame_ms() {
    return 100;
}

void quiet(const std::function<void()>& f) {
    f();
}

}  // namespace diag
