// State shared between the log and the crash reports.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/result.h"
#include "runtime/local.h"

namespace diag {

// Depth of quiet sections on this thread.
inline constinit local::Local<std::uint32_t> QUIET{[] { return std::uint32_t{0}; }};

// Creates the path's missing folders (mode 0700; failures ignored), then
// opens the file for appending, created 0600 or truncated to empty; never
// through a link at the name, and only a plain file.
base::Result<int, std::error_code> create_log_file(const std::filesystem::path& path);

namespace detail {

// The open log file's descriptor (-1 when none), for the crash filter, which
// must not take the log's lock.
extern std::atomic<int> LOG_FD;

// The start of the run on the steady clock, in nanoseconds; set once.
std::int64_t start_nanos();
// Nanoseconds on the steady clock; safe in a signal handler.
std::int64_t now_nanos() noexcept;

// Writes all of `bytes`, retrying short writes; errors are ignored. Safe in a
// signal handler.
void write_all(int fd, const char* bytes, std::size_t len) noexcept;
inline void write_all(int fd, std::string_view s) noexcept {
    write_all(fd, s.data(), s.size());
}

// The panic hook and the native crash filter.
void install_crash_reports();
// What MORVEK_CRASH_TEST asks for: "panic" or "crash"; anything else nothing.
void crash_test(std::string_view what);

}  // namespace detail
}  // namespace diag
