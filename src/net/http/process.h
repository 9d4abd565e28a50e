// Child processes started from an argument vector (never through a shell),
// with their standard streams on pipes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/result.h"
#include "net/http/curl.h"

namespace update {

// A started child: its output and error output are read into `out` and `err`
// as they come. A child still running when the object goes is killed and
// reaped, so none is left behind.
class Child {
  public:
    // Starts `command`. With `input` its standard input is a pipe that a
    // thread of its own fills with those bytes and closes (SIGPIPE is ignored
    // process-wide, as the child may stop reading first); else it reads
    // nothing. The error is the system's.
    static base::Result<Child, std::error_code> start(
        const Command& command, std::optional<std::vector<std::uint8_t>> input);

    Child(Child&& other) noexcept;
    Child& operator=(Child&&) = delete;
    Child(const Child&) = delete;
    ~Child();

    // Reads what the pipes hold now, without waiting.
    void drain();
    // The exit code once the child has ended (128 + the signal for a death by
    // signal), without waiting; none while it runs.
    std::optional<std::uint32_t> poll_exit();
    // Returns after at most `timeout`, early when output comes, an output
    // ends or the child has ended.
    void await(std::chrono::milliseconds timeout);
    // Reads both outputs to their end, then waits for the child.
    base::Result<std::uint32_t, std::error_code> wait();
    void kill_and_reap();

    std::string out;
    std::string err;

  private:
    Child() = default;
    bool read_some(int fd, std::string& into);

    pid_t pid_ = -1;
    std::optional<std::uint32_t> code_;  // reaped by `await`
    int out_fd_ = -1;
    int err_fd_ = -1;
};

struct Ran {
    std::uint32_t code = 0;
    std::string out;
    std::string err;
};

// Runs `command` to its end, collecting both outputs while it runs.
base::Result<Ran, std::error_code> run_collected(const Command& command,
                                                 std::optional<std::vector<std::uint8_t>> input);

}  // namespace update
