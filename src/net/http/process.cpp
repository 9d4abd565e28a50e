/*
 * Starts a child program with its outputs on pipes and collects what it writes and its exit code.
 * After `Child::start` the caller either loops over `poll_exit`, `drain` and `await`, or calls
 * `wait` once, as `run_collected` does. A `pid_` above 0 stands for a child not yet reaped and a
 * descriptor of -1 for a closed one, so the destructor can kill and close what is left without
 * touching a reaped pid or a reused descriptor number.
 */
#include "net/http/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>

#include "base/thread.h"

extern char** environ;

namespace update {
namespace {

std::error_code last_error() {
    return {errno, std::generic_category()};
}

// Setting -1 makes a second call harmless; closing the old number again could hit a file opened
// since.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Both ends closed in any program this process starts; the child's copies
// are made by dup2, which clears the flag on them.
bool make_pipe(int (&fds)[2]) {
    return pipe2(fds, O_CLOEXEC) == 0;
}

// Without this, writing to a child that closed its input would end the whole program. The setting
// holds for the entire process, so it is made once, and only when there is input to send.
void ignore_sigpipe() {
    static std::once_flag once;
    std::call_once(once, [] { signal(SIGPIPE, SIG_IGN); });
}

void write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // the child closed its input; its exit tells the outcome
        }
    }
    ::close(fd);
}

// A child ended by a signal gives 128 plus the signal's number, as in shells: SIGKILL, 9, gives
// 137, while a plain exit with 28 stays 28.
std::uint32_t exit_code(int status) {
    if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128U + static_cast<std::uint32_t>(WTERMSIG(status));
    return static_cast<std::uint32_t>(status);
}

}  // namespace

base::Result<Child, std::error_code> Child::start(const Command& command,
                                                  std::optional<std::vector<std::uint8_t>> input) {
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int in[2] = {-1, -1};
    const auto close_all = [&] {
        for (int* fd : {&out[0], &out[1], &err[0], &err[1], &in[0], &in[1]}) close_fd(*fd);
    };
    if (!make_pipe(out) || !make_pipe(err) || (input && !make_pipe(in))) {
        // Taken before the closes, which may change errno.
        const auto ec = last_error();
        close_all();
        return base::err(ec);
    }
    if (input) ignore_sigpipe();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) {
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    std::vector<std::string> words;
    words.reserve(command.args.size() + 1);
    words.push_back(command.program.string());
    words.insert(words.end(), command.args.begin(), command.args.end());
    // `argv` points into `words`, which must stay unchanged until the spawn returns.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    Child child;
    const std::string& program = words.front();
    // A bare name is looked up on the search path; a path is run as it is.
    const int started =
        command.program.has_parent_path()
            ? posix_spawn(&child.pid_, program.c_str(), &actions, nullptr, argv.data(), environ)
            : posix_spawnp(&child.pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies now. If this process kept the write ends, reading the outputs
    // would never reach their end; if it kept the input's read end, the writer would not notice
    // that the child had closed it.
    close_fd(out[1]);
    close_fd(err[1]);
    close_fd(in[0]);
    if (started != 0) {
        child.pid_ = -1;
        close_all();
        return base::err(std::error_code(started, std::generic_category()));
    }
    child.out_fd_ = out[0];
    child.err_fd_ = err[0];
    // `read_some` reads until nothing is left, so a blocking descriptor would hang it while the
    // child is quiet.
    for (const int fd : {child.out_fd_, child.err_fd_}) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    if (input) {
        // The input is written from a thread, since a child that fills its output pipe before
        // reading all its input would otherwise block against this write. The thread owns `fd` and
        // closes it, which gives the child its end of input.
        const int fd = in[1];
        in[1] = -1;
        auto writer =
            base::try_spawn("http body", [fd, bytes = std::move(*input)] { write_all(fd, bytes); });
        if (!writer) {
            ::close(fd);
            child.kill_and_reap();
            return base::err(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        writer->detach();
    }
    return child;
}

Child::Child(Child&& other) noexcept
    : out(std::move(other.out)),
      err(std::move(other.err)),
      pid_(other.pid_),
      out_fd_(other.out_fd_),
      err_fd_(other.err_fd_) {
    other.pid_ = -1;
    other.out_fd_ = -1;
    other.err_fd_ = -1;
}

Child::~Child() {
    kill_and_reap();
    close_fd(out_fd_);
    close_fd(err_fd_);
}

// False at the end of the stream or on an error (the descriptor is closed then).
bool Child::read_some(int fd, std::string& into) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void Child::drain() {
    if (out_fd_ >= 0 && !read_some(out_fd_, out)) close_fd(out_fd_);
    if (err_fd_ >= 0 && !read_some(err_fd_, err)) close_fd(err_fd_);
}

void Child::await(std::chrono::milliseconds timeout) {
    if (out_fd_ >= 0 || err_fd_ >= 0) {
        pollfd fds[2];
        nfds_t count = 0;
        for (const int fd : {out_fd_, err_fd_}) {
            if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
        }
        poll(fds, count, static_cast<int>(timeout.count()));
        return;
    }
    // Both outputs ended: the child is ending, or went on without them.
    constexpr std::chrono::milliseconds STEP{2};
    // A timeout of 150 ms gives up to 75 checks; one of 3 ms sleeps 2 and then 1. The code is kept
    // in `code_` for the next `poll_exit` or `wait`, because a reaped child cannot be waited for
    // again.
    for (auto left = timeout; left.count() > 0 && pid_ > 0 && !code_; left -= STEP) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            code_ = exit_code(status);
            return;
        }
        std::this_thread::sleep_for(std::min(left, STEP));
    }
}

// The code is handed out once and later calls answer nothing, so the caller must keep it.
std::optional<std::uint32_t> Child::poll_exit() {
    if (code_) return std::exchange(code_, std::nullopt);
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    pid_ = -1;
    return exit_code(status);
}

base::Result<std::uint32_t, std::error_code> Child::wait() {
    if (code_) {
        drain();
        return *std::exchange(code_, std::nullopt);
    }
    // Both outputs are read to their end before the exit is awaited, because a child stuck on a
    // full pipe would never exit.
    while (out_fd_ >= 0 || err_fd_ >= 0) {
        pollfd fds[2];
        nfds_t count = 0;
        for (const int fd : {out_fd_, err_fd_}) {
            if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
        }
        if (poll(fds, count, -1) < 0 && errno != EINTR) return base::err(last_error());
        drain();
    }
    int status = 0;
    for (;;) {
        if (waitpid(pid_, &status, 0) == pid_) break;
        if (errno != EINTR) return base::err(last_error());
    }
    pid_ = -1;
    return exit_code(status);
}

// Does nothing once the child is reaped, as the system may have given its pid to another process.
void Child::kill_and_reap() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

base::Result<Ran, std::error_code> run_collected(const Command& command,
                                                 std::optional<std::vector<std::uint8_t>> input) {
    auto child = Child::start(command, std::move(input));
    if (!child) return base::err(child.error());
    auto code = child->wait();
    if (!code) return base::err(code.error());
    return Ran{*code, std::move(child->out), std::move(child->err)};
}

}  // namespace update
