/*
 * Builds curl command lines and runs curl as a child process while watching the file it writes.
 * `stream_watched` adds its own arguments to the base command of `curl_floored`, hands it to
 * `run_watched`, and turns a failed exit into a text through `curl_why` or a good one into the
 * HTTP status. Progress is the file's size on disk, not curl's own count, so a resumed run
 * includes the bytes that were there before.
 */
#include "net/http/curl.h"

#include <charconv>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/utf8.h"
#include "net/http/process.h"
#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "runtime/diag.h"
#include "runtime/platform.h"

namespace update {
namespace {

constexpr std::string_view USER_AGENT = "morvek/1.7.1";

std::string system_text(const std::error_code& ec) {
    return ec.message();
}

// A missing file counts as 0, which is normal until curl has created it.
std::uint64_t size_of(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

std::string text_or_empty(std::string bytes) {
    return base::unicode::is_valid(bytes) ? std::move(bytes) : std::string();
}

}  // namespace

std::filesystem::path curl_program(const std::optional<std::filesystem::path>& own_program) {
    if (own_program && own_program->has_parent_path()) {
        const auto beside = own_program->parent_path() / "curl";
        std::error_code ec;
        if (std::filesystem::is_regular_file(beside, ec)) return beside;
    }
    return "curl";
}

Command curl_floored(std::string_view address, std::optional<std::uint64_t> floor) {
    const std::string timeout = mirror::Host::of(address) == mirror::Host::Own ? "10" : "30";
    // The list ends with "--speed-limit" still lacking its value: the first argument pushed below
    // must be that value.
    Command command{curl_program(platform::System::folders().program),
                    {"-sSL", "--proto", "=https", "-A", std::string(USER_AGENT),
                     "--connect-timeout", timeout, "--speed-limit"}};
    if (floor) {
        command.args.push_back(std::to_string(*floor));
        command.args.push_back("--speed-time");
        command.args.push_back("20");
    } else {
        command.args.push_back("1");
        command.args.push_back("--speed-time");
        command.args.push_back(timeout);
    }
    return command;
}

std::string curl_why(std::uint32_t code, std::string_view error_output) {
    const std::string_view message = base::unicode::trim(error_output);
    // curl uses 28 for its time-outs alike: connecting, staying below the speed limit, and
    // "--max-time".
    if (code == 28) {
        diag::log(fmt::format("download stalled: {}", message));
        return "stalled";
    }
    if (!message.empty()) return std::string(message);
    // A code with its top bit set is written in hexadecimal, as 0x80000001; a code of 6 gives
    // "curl: exit code: 6".
    if ((code & 0x80000000U) != 0) return fmt::format("curl: exit code: {:#x}", code);
    return fmt::format("curl: exit code: {}", code);
}

base::Result<Finished, std::string> run_watched(const Command& command,
                                                const std::filesystem::path& watched,
                                                const Progress& progress, const Cancel& cancel) {
    auto child = Child::start(command, std::nullopt);
    if (!child) return base::err(fmt::format("curl: {}", system_text(child.error())));
    // The outputs are drained on every poll so that a chatty child never
    // stops on a full pipe.
    for (;;) {
        // The exit is asked for before `cancel`, so a run found to have ended keeps its result
        // even when a cancel came meanwhile.
        if (const auto code = child->poll_exit()) {
            progress(size_of(watched));
            // The pipes can still hold text after the exit; it must be read before the strings are
            // moved out.
            child->drain();
            return Finished{*code, text_or_empty(std::move(child->out)),
                            text_or_empty(std::move(child->err))};
        }
        if (cancel()) {
            child->kill_and_reap();
            return base::err(std::string(CANCELLED));
        }
        progress(size_of(watched));
        child->drain();
        // The end of the child's outputs wakes the wait, so its exit is seen at once.
        child->await(std::chrono::milliseconds(150));
    }
}

base::Result<std::uint16_t, std::string> stream_watched(
    std::string_view address, const std::filesystem::path& destination, std::uint64_t resume,
    std::uint32_t limit_seconds, bool floored, std::uint64_t speed_floor, const Progress& progress,
    const Cancel& cancel) {
    Command command =
        curl_floored(address, floored ? std::optional<std::uint64_t>(speed_floor) : std::nullopt);
    // With "-o" the body goes to the file, so standard output carries just the status from "-w".
    // Without "-f" an answer such as 404 is no failure to curl, and its page can land in the file.
    for (std::string arg : {std::string("--retry"), std::string("2"), std::string("--max-time"),
                            std::to_string(limit_seconds), std::string("-w"),
                            std::string("%{http_code}"), std::string("-o"), destination.string()}) {
        command.args.push_back(std::move(arg));
    }
    if (resume > 0) {
        command.args.push_back("-C");
        command.args.push_back(std::to_string(resume));
    }
    command.args.push_back("--url");
    command.args.emplace_back(address);

    auto run = run_watched(command, destination, progress, cancel);
    if (!run) return base::err(std::move(run.error()));
    if (run->code != 0) {
        if (run->code == 28 && floored) mirror::slowed(address);
        return base::err(curl_why(run->code, run->err));
    }

    // The whole text must be a number that fits 16 bits: "404" gives 404, while "12x", "70000" or
    // no text gives 0, which is no HTTP status. `from_chars` takes no plus sign, so one is
    // stripped first.
    std::string_view text = base::unicode::trim(run->out);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::uint16_t status = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), status);
    if (ec != std::errc() || end != text.data() + text.size()) status = 0;
    return status;
}

}  // namespace update
