/*
 * Fetches one address into one file in two stages: `parts::fetch_sized` goes first, and when it
 * gives neither an error nor `Complete`, a single curl run takes over. An error from the first
 * stage is returned at once, without a second try. `download_known` also guards the size while
 * curl writes and reports its single run to the host's record; `download_watched` passes progress
 * and cancel through and sets no size limit.
 */
#include "net/http/download.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "net/http/ranged.h"
#include "net/mirror/pauses.h"
#include "net/parts/fetch.h"

namespace update {
namespace {

// An unreadable size also gives 0, so a file not created yet does not count as over the limit.
std::uint64_t written_size(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace

base::Result<void, std::string> download_known(std::string_view address,
                                               const std::filesystem::path& destination,
                                               std::uint64_t size_limit,
                                               std::optional<std::uint64_t> expected,
                                               bool floored) {
    const Progress nothing = [](std::uint64_t) {};
    const Cancel never = [] { return false; };
    Ranged ranged(KNOWN_LIMIT_SECONDS);
    auto sized = parts::fetch_sized(ranged, address, destination, size_limit, expected, floored,
                                    KNOWN_FLOOR, nothing, never, parts::Hedging{});
    if (!sized) return base::err(std::move(sized.error()));
    if (*sized == parts::Sized::Complete) return {};

    mirror::wait_host(address, never);
    Command command =
        curl_floored(address, floored ? std::optional<std::uint64_t>(KNOWN_FLOOR) : std::nullopt);
    // curl holds the size as a signed 64-bit number, so a larger limit is cut to
    // 9223372036854775807.
    const auto cap = std::min<std::uint64_t>(size_limit, std::numeric_limits<std::int64_t>::max());
    for (std::string arg :
         {std::string("-f"), std::string("--max-time"), std::to_string(KNOWN_LIMIT_SECONDS),
          std::string("--max-filesize"), std::to_string(cap), std::string("-o"),
          destination.string(), std::string("--url"), std::string(address)}) {
        command.args.push_back(std::move(arg));
    }
    // curl honours "--max-filesize" only for a length announced in advance:
    // the file is watched, and curl stopped once it passes the limit.
    bool over = false;
    // The cancel callback serves as the size watch: with a limit of 1000, a file of 1000 bytes
    // goes on and one of 1001 stops curl. `over` lives outside it because a stopped run and a
    // failed start both come back as errors and must be told apart.
    auto run = run_watched(command, destination, nothing, [&] {
        over = written_size(destination) > size_limit;
        return over;
    });
    std::string why;
    if (!run) {
        if (!over) return base::err(std::move(run.error()));  // curl did not start
        why = std::string(TOO_BIG);
    } else if (run->code == 0 && written_size(destination) > size_limit) {
        why = std::string(TOO_BIG);  // it ended before the watch saw it pass the limit
    } else if (run->code == 0) {
        mirror::answered(address);
        return {};
    } else {
        why = curl_why(run->code, run->err);
        if (run->code == 28 && floored) mirror::slowed(address);
    }
    // A failed start of curl has already returned above, so only a run that took place counts
    // against the host.
    mirror::note_failure(address, why, std::nullopt);
    return base::err(std::move(why));
}

base::Result<std::uint16_t, std::string> download_watched(
    std::string_view address, const std::filesystem::path& destination, std::uint64_t resume,
    std::uint32_t limit_seconds, bool floored, std::uint64_t speed_floor, const Progress& progress,
    const Cancel& cancel) {
    // A resumed download goes straight to the single stream, which can continue the file from an
    // offset.
    if (resume == 0) {
        Ranged ranged(limit_seconds);
        auto sized = parts::fetch_sized(ranged, address, destination,
                                        std::numeric_limits<std::uint64_t>::max(), std::nullopt,
                                        floored, speed_floor, progress, cancel, parts::Hedging{});
        if (!sized) return base::err(std::move(sized.error()));
        if (*sized == parts::Sized::Complete) return std::uint16_t{200};
    }
    return stream_watched(address, destination, resume, limit_seconds, floored, speed_floor,
                          progress, cancel);
}

}  // namespace update
