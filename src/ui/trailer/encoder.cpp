/*
 * Builds ffmpeg's argument lists and runs it as a child process. Child::spawn starts the program,
 * write feeds it frames through a pipe, and finish closes the pipe, which is the child's end of
 * input, and collects the wait status that succeeded, ended_by_signal and status_text read. A
 * Child owns its process id and its pipe end; a move hands both over, and -1 marks either as gone.
 */
#include "ui/trailer/encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/text_case.h"

extern char** environ;

namespace ui::trailer {

EncoderChoice choose_encoder(std::string_view configured, std::uint32_t width,
                             std::uint32_t height) {
    if (configured.starts_with("h264_nvenc") && (width >= 4097 || height >= 4097))
        return {"libx264", true};
    return {std::string(configured), false};
}

std::string rate_text(Mode mode, std::uint32_t fps, std::uint64_t every) {
    // The division is left to ffmpeg: 60 fps with every 7th frame gives "60/7", which a whole
    // number could not say.
    if (mode == Mode::Preview) return std::to_string(fps) + "/" + std::to_string(every);
    return std::to_string(fps);
}

std::optional<std::string> unreadable_in(std::string_view encoder, std::string_view extension) {
    // ffmpeg's QuickTime muxer takes raw video only in the pixel formats it
    // names, yuv420p not among them, and only warns of a file nothing reads.
    if (encoder == "rawvideo" && base::ascii::lower(extension) == ".mov")
        return "the rawvideo encoder's yuv420p video cannot be read back from a .mov file";
    return std::nullopt;
}

std::string file_arg(const std::string& path) {
    return "file:" + path;
}

// The order matters to ffmpeg: options before "-i" describe the raw input, which has no header to
// tell its size, format or rate, and those after it describe the output.
std::vector<std::string> encode_args(std::string_view encoder, std::uint32_t width,
                                     std::uint32_t height, std::string_view rate,
                                     const std::string& out) {
    // -xerror: a failed write of the file's end (a full disk) fails the exit
    // status, which is otherwise 0.
    std::vector<std::string> args = {
        "-y",       "-loglevel",
        "error",    "-xerror",
        "-f",       "rawvideo",
        "-pix_fmt", "rgba",
        "-s",       std::to_string(width) + "x" + std::to_string(height),
        "-r",       std::string(rate),
        "-i",       "-",
        "-c:v",     std::string(encoder)};
    if (encoder == "libx264") {
        args.insert(args.end(), {"-preset", "medium", "-crf", "16"});
    } else {
        args.insert(args.end(), {"-preset", "p6", "-cq", "18", "-rc", "vbr"});
    }
    args.insert(args.end(), {"-pix_fmt", "yuv420p", "-r", std::string(rate), file_arg(out)});
    return args;
}

std::vector<std::string> mux_args(const std::string& out, const std::string& wav,
                                  const std::string& muxed) {
    // The picture comes from the first input and is copied without encoding it again; the sound
    // comes from the second. "-shortest" ends the file with the shorter of the two.
    return {"-y",          "-loglevel", "error", "-xerror", "-i",        file_arg(out),  "-i",
            file_arg(wav), "-map",      "0:v",   "-map",    "1:a",       "-c:v",         "copy",
            "-c:a",        "aac",       "-b:a",  "192k",    "-shortest", file_arg(muxed)};
}

std::string status_text(int status) {
    if (WIFSIGNALED(status)) return "signal: " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exit code: " + std::to_string(WEXITSTATUS(status));
    return "status: " + std::to_string(status);
}

bool succeeded(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ended_by_signal(int status) {
    return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 255);
}

std::vector<std::string> child_environment(char** parent) {
    std::vector<std::string> env;
    bool cuda = false;
    for (char** e = parent; e && *e; ++e) {
        env.emplace_back(*e);
        // The equals sign is part of the match, so a longer variable name with the same beginning
        // does not count.
        if (std::string_view(*e).starts_with("CUDA_VISIBLE_DEVICES=")) cuda = true;
    }
    if (cuda) env.emplace_back("CUDA_DEVICE_ORDER=PCI_BUS_ID");
    return env;
}

namespace {

std::string errno_text(int code) {
    return std::strerror(code);
}

// The result points into the given strings, so they must stay alive and unchanged until the spawn
// call is over. The closing null is how the new process finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

base::Result<Child, std::string> Child::spawn(std::string_view program,
                                              const std::vector<std::string>& args, bool piped,
                                              int output) {
    // A dead encoder must give a broken pipe on write, not end the program.
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> argv = {std::string(program)};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = child_environment(environ);
    std::vector<char*> argp = pointers(argv);
    std::vector<char*> envp = pointers(env);
    int fds[2] = {-1, -1};
    // Close-on-exec keeps the write end out of the child. With its own copy open, the child would
    // never see the end of its input. The copy that dup2 makes on standard input does not carry
    // the flag.
    if (piped && ::pipe2(fds, O_CLOEXEC) != 0) return base::err(errno_text(errno));
    // Above the child's own descriptors, so that the move to OUTPUT_FD is a
    // real one (which leaves it open in the child).
    const int spare = output >= 0 ? ::fcntl(output, F_DUPFD_CLOEXEC, OUTPUT_FD + 1) : -1;
    if (output >= 0 && spare < 0) {
        // Saved first, since the close calls may change errno.
        const int code = errno;
        if (piped) {
            ::close(fds[0]);
            ::close(fds[1]);
        }
        return base::err(errno_text(code));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (piped) {
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    } else {
        // ffmpeg reads keys from a terminal on its input and sets its mode:
        // a stray key would end it early, and in a background job the
        // terminal stops the whole run.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (spare >= 0) posix_spawn_file_actions_adddup2(&actions, spare, OUTPUT_FD);
    // The child starts with the default SIGPIPE handling.
    posix_spawnattr_t attr;
    // An ignored signal stays ignored across exec, so the SIG_IGN set above would otherwise pass
    // to the child.
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // While the parent held the read end too, a write after the child's death would fill the pipe
    // and block instead of failing.
    if (piped) ::close(fds[0]);
    if (spare >= 0) ::close(spare);
    // posix_spawnp returns its error code, so rc is read here and not errno.
    if (rc != 0) {
        if (piped) ::close(fds[1]);
        return base::err(errno_text(rc));
    }
    return Child(pid, piped ? fds[1] : -1);
}

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), input_(std::exchange(other.input_, -1)) {}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        this->~Child();
        pid_ = std::exchange(other.pid_, -1);
        input_ = std::exchange(other.input_, -1);
    }
    return *this;
}

// Dropping a Child that still runs blocks until it exits, which leaves no zombie behind. The
// status is lost, so a caller that needs it calls finish first.
Child::~Child() {
    if (pid_ > 0)
        (void)finish();
    else if (input_ >= 0)
        ::close(input_);
}

base::Result<void, std::string> Child::write(std::span<const std::uint8_t> bytes) {
    // Also the answer for a child started without a pipe, and after finish.
    if (input_ < 0) return base::err(errno_text(EPIPE));
    while (!bytes.empty()) {
        const ssize_t n = ::write(input_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return base::err(errno_text(errno));
        }
        // The pipe may take part of the bytes: of 100 with 60 taken, the loop goes on with the
        // last 40.
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

base::Result<int, std::string> Child::finish() {
    // Closed before the wait: a child still reading its input would wait for more while the parent
    // waits for its exit.
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
    if (pid_ <= 0) return base::err(std::string("no child"));
    int status = 0;
    pid_t got = -1;
    do {
        got = ::waitpid(pid_, &status, 0);
    } while (got < 0 && errno == EINTR);
    // Cleared even when the wait failed, so neither a second finish nor the destructor waits on a
    // number the system may have given to another process.
    pid_ = -1;
    if (got < 0) return base::err(errno_text(errno));
    return status;
}

}  // namespace ui::trailer
