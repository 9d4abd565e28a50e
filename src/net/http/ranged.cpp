/*
 * Fetches one byte range into a file with one watched curl run and reduces the outcome to a
 * status, a total size and a retry delay. The body goes straight to the file through "-o", which
 * leaves standard output to the "-w" line that `read_range_reply` takes apart. While curl runs,
 * the stop callback compares the file's size with the range's length.
 */
#include "net/http/ranged.h"

#include <system_error>

#include <fmt/format.h>

#include "base/utf8.h"
#include "net/decimal.h"
#include "net/mirror/pauses.h"

namespace update {
namespace {

// A size that cannot be read counts as 0, so the watch in `range` goes on while curl has not
// created the file yet.
std::uint64_t range_file_size(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

void remove_range_file(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

// "206 bytes 0-99/5000|30" gives status 206, total 5000 and retry delay 30.
std::optional<parts::Reply> read_range_reply(std::string_view out) {
    using base::unicode::trim;
    const std::string_view text = trim(out);
    const auto bar = text.find('|');
    // With no bar, `npos` as the length takes the whole text as the head, and the tail is empty.
    const std::string_view head = text.substr(0, bar);
    const std::string_view tail =
        bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
    const auto space = head.find(' ');
    const std::string_view status_text = head.substr(0, space);
    const std::string_view range_text =
        space == std::string_view::npos ? std::string_view() : head.substr(space + 1);
    const auto status = net::decimal(trim(status_text), 0xFFFF);
    if (!status) return std::nullopt;
    parts::Reply reply{static_cast<std::uint16_t>(*status), std::nullopt, std::nullopt};
    if (const auto slash = range_text.rfind('/'); slash != std::string_view::npos) {
        reply.total = net::decimal(trim(range_text.substr(slash + 1)), UINT64_MAX);
    }
    reply.retry_after = net::decimal(trim(tail), UINT64_MAX);
    return reply;
}

base::Result<parts::Reply, std::string> Ranged::range(std::string_view address, std::uint64_t from,
                                                      std::uint64_t to,
                                                      const std::filesystem::path& file,
                                                      bool floored, std::uint64_t speed_floor,
                                                      const Progress& progress,
                                                      const Cancel& cancel) {
    mirror::wait_host(address, cancel);
    // Both ends are inclusive: 100 to 199 is 100 bytes.
    const std::uint64_t need = to - from + 1;
    Command command =
        curl_floored(address, floored ? std::optional<std::uint64_t>(speed_floor) : std::nullopt);
    for (std::string arg :
         {std::string("--max-time"), std::to_string(limit_seconds), std::string("--max-filesize"),
          std::to_string(need), std::string("-r"), fmt::format("{}-{}", from, to),
          std::string("-w"),
          std::string("%{http_code} %header{content-range}|%header{retry-after}"),
          std::string("-o"), file.string(), std::string("--url"), std::string(address)}) {
        command.args.push_back(std::move(arg));
    }
    // curl honours "--max-filesize" only for a length announced in advance: a
    // body that passes the range's length is the whole file of a server that
    // ignores ranges, and curl is stopped there.
    bool over = false;
    // `cancel` is asked before the size, so a cancelled run leaves `over` false and comes back as
    // an error, not as a 200.
    auto run = run_watched(command, file, progress, [&] {
        if (cancel()) return true;
        over = range_file_size(file) > need;
        return over;
    });
    if (!run) {
        if (!over) return base::err(std::move(run.error()));
        remove_range_file(file);
        return parts::Reply{200, std::nullopt, std::nullopt};
    }
    const auto reply = read_range_reply(run->out);
    // Only a 206 body holds the asked-for bytes. It stays even when curl failed later, with what
    // had arrived.
    if (!reply || reply->status != 206) remove_range_file(file);
    if (!reply) {
        if (run->code != 0) return base::err(curl_why(run->code, run->err));
        return base::err(std::string("curl: no HTTP answer"));
    }
    // 63 is curl's code for a file over "--max-filesize": a server that announces 5000 bytes for a
    // range of 100 has ignored the range, which is an answer and not a failure.
    if (run->code == 0 || (run->code == 63 && reply->status == 200)) return *reply;
    // 28 is curl's time-out code; it is held against the host only when the run had a speed floor.
    if (run->code == 28 && floored) mirror::slowed(address);
    return base::err(curl_why(run->code, run->err));
}

}  // namespace update
