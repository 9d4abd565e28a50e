/*
 * Runs curl as a child process and turns its exit code and output into a result or a short error
 * text. stream_watched builds the command on top of curl_floored, hands it to run_watched and
 * reads the HTTP status from what curl prints. run_watched blocks its caller and polls the child,
 * reporting the watched file's size and asking for cancellation in each round. Failures of curl
 * itself pass through curl_why.
 */
#include "net/update/curl.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/utf8.h"
#include "runtime/diag.h"
#include "runtime/platform.h"

extern char** environ;

namespace update {
namespace {

constexpr std::string_view USER_AGENT = "morvek/1.7.1";

// Stand-in for the host classes of the mirror bookkeeping: until they exist
// every address counts as another host's.
bool own_host(std::string_view /*address*/) {
    return false;
}

std::string system_text(int code) {
    return std::error_code(code, std::generic_category()).message();
}

// A pipe whose ends are closed in any program this process starts.
struct Pipe {
    // -1 stands for an end that was never opened or is already closed, so neither is closed twice.
    int read = -1;
    int write = -1;

    Pipe() {
        int fds[2];
        // When pipe2 fails both ends stay -1 and ok() is false; errno still holds the reason,
        // which run_watched puts in its message.
        if (pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
            // Only the reading end is non-blocking. drain can then stop at an empty pipe, while
            // the child's writes behave as usual.
            fcntl(read, F_SETFL, fcntl(read, F_GETFL) | O_NONBLOCK);
        }
    }
    ~Pipe() {
        close_write();
        if (read >= 0) ::close(read);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool ok() const { return read >= 0; }
    void close_write() {
        if (write >= 0) ::close(write);
        write = -1;
    }
    // Everything the pipe holds now, without waiting.
    void drain(std::string& into) const {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(read, buffer, sizeof buffer);
            if (n > 0) {
                into.append(buffer, static_cast<std::size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                // Reached at the end of the stream as well as when the pipe is merely empty for
                // now; the caller learns the child's end from waitpid, not from here.
                return;
            }
        }
    }
};

// A file that cannot be examined counts as 0 bytes, as before curl has created its output file.
std::uint64_t size_of(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

// A normal exit keeps its code; death by a signal gives 128 plus its number, so SIGKILL (9)
// becomes 137.
std::uint32_t exit_code(int status) {
    if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128U + static_cast<std::uint32_t>(WTERMSIG(status));
    return static_cast<std::uint32_t>(status);
}

// Output that is not valid UTF-8 is dropped as a whole, so curl_why then falls back to the exit
// code.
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
    // Without a directory part, run_watched looks this name up on the search path.
    return "curl";
}

Command curl_floored(std::string_view address, std::optional<std::uint64_t> floor) {
    const std::string timeout = own_host(address) ? "10" : "30";
    // -L follows redirects and "=https" holds for them too. -s hides the progress meter, while -S
    // keeps the error text that curl_why reports. The list ends in "--speed-limit", so the first
    // argument added below must be its value.
    Command command{curl_program(platform::System::current().program),
                    {"-sSL", "--proto", "=https", "-A", std::string(USER_AGENT),
                     "--connect-timeout", timeout, "--speed-limit"}};
    // With a floor of 5000, curl gives up after 20 seconds below 5000 bytes a second. Without one
    // the limit is 1 byte a second over the connect timeout, which catches only a transfer that
    // has all but stopped.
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
    // 28 is curl's code for a timeout, whether from the speed limit, the connection or --max-time.
    // The caller gets one fixed word for all of them; curl's own text goes to the log only.
    if (code == 28) {
        diag::log(fmt::format("download stalled: {}", message));
        return "stalled";
    }
    if (!message.empty()) return std::string(message);
    if ((code & 0x80000000U) != 0) return fmt::format("curl: exit code: {:#x}", code);
    return fmt::format("curl: exit code: {}", code);
}

// Returns an error only when the pipes or the child cannot be set up, or on cancellation. A curl
// that ran and failed is still a Finished, so the caller has to look at its code.
base::Result<Finished, std::string> run_watched(const Command& command,
                                                const std::filesystem::path& watched,
                                                const Progress& progress, const Cancel& cancel) {
    Pipe out;
    Pipe err;
    if (!out.ok() || !err.ok()) return base::err(fmt::format("curl: {}", system_text(errno)));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made as 1 and 2 lose the close-on-exec flag and survive into curl; the original
    // pipe ends close there by themselves.
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    posix_spawn_file_actions_adddup2(&actions, err.write, 2);

    std::vector<std::string> words;
    words.reserve(command.args.size() + 1);
    words.push_back(command.program.string());
    words.insert(words.end(), command.args.begin(), command.args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // argv points into the strings of words, so words must be complete before this loop and must
    // outlive the spawn.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const std::string program = command.program.string();
    // A bare name is looked up on the search path; a path is run as it is.
    const int started =
        command.program.has_parent_path()
            ? posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
            : posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // From here on only the child holds the writing ends.
    out.close_write();
    err.close_write();
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (started != 0) return base::err(fmt::format("curl: {}", system_text(started)));

    // The outputs are drained on every poll so that a chatty child never
    // stops on a full pipe.
    std::string out_bytes;
    std::string err_bytes;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // Tested before cancel, so a child that has already ended yields its result even if
        // cancellation was asked for meanwhile. The last drain collects what it wrote since the
        // previous round.
        if (done == pid) {
            progress(size_of(watched));
            out.drain(out_bytes);
            err.drain(err_bytes);
            return Finished{exit_code(status), text_or_empty(std::move(out_bytes)),
                            text_or_empty(std::move(err_bytes))};
        }
        if (cancel()) {
            kill(pid, SIGKILL);
            // The killed child still has to be reaped or it would stay behind as a zombie; a
            // signal that interrupts the wait only repeats it. The partly written file is left in
            // place.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return base::err(std::string("cancelled"));
        }
        progress(size_of(watched));
        out.drain(out_bytes);
        err.drain(err_bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
}

// An HTTP error is not an error here: curl runs without a fail option, so a 404 comes back as
// status 404 with the server's error page in the destination. Callers must check the status before
// they use the file.
base::Result<std::uint16_t, std::string> stream_watched(
    std::string_view address, const std::filesystem::path& destination, std::uint64_t resume,
    std::uint32_t limit_seconds, bool floored, std::uint64_t speed_floor, const Progress& progress,
    const Cancel& cancel) {
    Command command =
        curl_floored(address, floored ? std::optional<std::uint64_t>(speed_floor) : std::nullopt);
    // The body goes to the file through -o, which leaves the status printed by -w alone on
    // standard output.
    for (std::string arg : {std::string("--retry"), std::string("2"), std::string("--max-time"),
                            std::to_string(limit_seconds), std::string("-w"),
                            std::string("%{http_code}"), std::string("-o"), destination.string()}) {
        command.args.push_back(std::move(arg));
    }
    // -C makes curl continue at this byte offset; 0 means a fresh download and leaves the option
    // out.
    if (resume > 0) {
        command.args.push_back("-C");
        command.args.push_back(std::to_string(resume));
    }
    command.args.emplace_back(address);

    auto run = run_watched(command, destination, progress, cancel);
    if (!run) return base::err(std::move(run.error()));
    // Exit code 28 marks a floored host slow once the mirror bookkeeping exists.
    if (run->code != 0) return base::err(curl_why(run->code, run->err));

    std::string_view text = base::unicode::trim(run->out);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::uint16_t status = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), status);
    // The whole text has to be a number that fits 16 bits. "206" gives 206; empty output, "20x" or
    // 70000 give 0, meaning that no status is known.
    if (ec != std::errc() || end != text.data() + text.size()) status = 0;
    return status;
}

}  // namespace update
