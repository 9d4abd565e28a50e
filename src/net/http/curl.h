// Running the curl tool: the base command every request shares, the reason
// of a failed run, and a watched run of a long transfer into a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace update {

// A process not started yet: the program and its arguments, in order. It is
// started directly with this argument vector, never through a shell.
struct Command {
    std::filesystem::path program;
    std::vector<std::string> args;

    bool operator==(const Command&) const = default;
};

// "curl" beside the running program when that file exists, else the bare
// name, which the process start looks up on the search path.
std::filesystem::path curl_program(const std::optional<std::filesystem::path>& own_program);

// The base command for `address`: silent with errors shown, redirects
// followed, https only, the program's user agent, the connect time-out of the
// address's host and a minimum transfer speed (`floor` bytes per second over
// 20 s, else 1 byte per second over the connect time-out). Callers append
// their own arguments, the address last as the value of "--url".
Command curl_floored(std::string_view address, std::optional<std::uint64_t> floor);

// The short reason of a failed run from its exit code and error output:
// "stalled" for code 28 (logged with curl's message), else curl's message
// trimmed, else "curl: exit code: " and the code.
std::string curl_why(std::uint32_t code, std::string_view error_output);

// curl's own words for a transfer stopped at its size limit (exit code 63);
// a limit the program enforces itself while the data comes gives the same.
inline constexpr std::string_view TOO_BIG = "curl: (63) Maximum file size exceeded";
// The result of a run that its caller stopped.
inline constexpr std::string_view CANCELLED = "cancelled";

struct Finished {
    std::uint32_t code = 0;
    std::string out;  // empty when not valid UTF-8
    std::string err;  // empty when not valid UTF-8

    bool operator==(const Finished&) const = default;
};

using Progress = std::function<void(std::uint64_t)>;
using Cancel = std::function<bool()>;

// Runs `command` to its end, giving the size of `watched` to `progress`
// every 150 ms and once more at the end. When `cancel` answers yes the process
// is killed and reaped, and the result is `CANCELLED`; when it cannot start,
// "curl: " and the system's error text. A nonzero exit code is a finished run.
base::Result<Finished, std::string> run_watched(const Command& command,
                                                const std::filesystem::path& watched,
                                                const Progress& progress, const Cancel& cancel);

// Fetches `address` into `destination` in one curl stream, from `resume`
// bytes on when that is above 0, within `limit_seconds`; with `floored`, at
// no less than `speed_floor` bytes per second, and a time-out then marks the
// host slow. The result is the HTTP status the server answered (any status:
// the caller judges it) or an error text.
base::Result<std::uint16_t, std::string> stream_watched(
    std::string_view address, const std::filesystem::path& destination, std::uint64_t resume,
    std::uint32_t limit_seconds, bool floored, std::uint64_t speed_floor, const Progress& progress,
    const Cancel& cancel);

}  // namespace update
