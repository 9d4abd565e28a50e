#include "ui/install/file_dialog.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>

extern char** environ;

namespace ui::file_dialog {

std::vector<std::string> arguments(std::string_view title, const std::vector<Filter>& filters) {
    std::vector<std::string> args{"--file-selection", "--title=" + std::string(title)};
    for (const Filter& f : filters) {
        std::string patterns;
        for (const std::string& e : f.extensions) {
            if (!patterns.empty()) patterns += ' ';
            patterns += e == "*" ? std::string("*") : "*." + e;
        }
        args.push_back("--file-filter=" + f.name + " | " + patterns);
    }
    return args;
}

namespace {

// The dialogs running now, each the leader of its own process group. A pid
// stays listed until its waiting thread reaps it, so a signal sent to the
// group never reaches a process that took the number over.
struct Running {
    std::mutex mutex;
    std::condition_variable gone;
    std::vector<pid_t> pids;
    bool ended = false;  // the program is leaving: no new dialog starts
};

// Never destroyed: a waiting thread may outlive the program's statics.
Running& running() {
    static Running* const r = new Running;
    return *r;
}

// Starts `argv` in a process group of its own with `out` as its standard
// output and lists it; the pid, or why it did not start.
base::Result<pid_t, std::string> start(const std::string& program, std::vector<char*>& argv,
                                       int out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own group, so ending it ends what it starts; no signal blocked
    // that the spawning thread happens to block.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    Running& r = running();
    bool ended = false;
    int rc = 0;
    pid_t pid = 0;
    {
        const std::lock_guard lock(r.mutex);
        ended = r.ended;
        if (!ended) {
            rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
            if (rc == 0) r.pids.push_back(pid);
        }
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (ended) return base::err(program + ": the program is closing");
    if (rc != 0) return base::err(program + ": " + std::strerror(rc));
    return pid;
}

// Waits for the listed dialog `pid` to end, then reaps and unlists it; its
// wait status, or none when it was reaped elsewhere.
std::optional<int> reap(pid_t pid) {
    siginfo_t info{};
    while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    Running& r = running();
    std::optional<int> status;
    {
        const std::lock_guard lock(r.mutex);
        int s = 0;
        pid_t got = 0;
        while ((got = waitpid(pid, &s, 0)) < 0 && errno == EINTR) {
        }
        if (got == pid) status = s;
        std::erase(r.pids, pid);
    }
    r.gone.notify_all();
    return status;
}

// Runs zenity with `args` and reads the one path it prints.
base::Result<std::optional<std::filesystem::path>, std::string> run(std::vector<std::string> args,
                                                                    const std::string& program) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return base::err(std::strerror(errno));
    const auto started = start(program, argv, out[1]);
    close(out[1]);
    if (!started) {
        close(out[0]);
        return base::err(started.error());
    }
    const pid_t pid = *started;
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n > 0) {
            text.append(buf, std::size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    close(out[0]);
    const std::optional<int> waited = reap(pid);
    if (!waited) return base::err(program + ": its end was not seen");
    const int status = *waited;
    if (!WIFEXITED(status)) return base::err(program + ": stopped by a signal");
    const int code = WEXITSTATUS(status);
    if (code == 1) return std::optional<std::filesystem::path>{};  // cancelled
    if (code != 0) return base::err(program + ": exit code " + std::to_string(code));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) return std::optional<std::filesystem::path>{};
    return std::optional<std::filesystem::path>{std::filesystem::path(text)};
}

}  // namespace

base::Result<std::optional<std::filesystem::path>, std::string> open_file(
    std::string_view title, const std::vector<Filter>& filters, const std::string& program) {
    return run(arguments(title, filters), program);
}

std::vector<std::string> folder_arguments(std::string_view title) {
    return {"--file-selection", "--directory", "--title=" + std::string(title)};
}

base::Result<std::optional<std::filesystem::path>, std::string> open_folder(
    std::string_view title, const std::string& program) {
    return run(folder_arguments(title), program);
}

std::size_t end_all(std::chrono::milliseconds grace) {
    Running& r = running();
    std::unique_lock lock(r.mutex);
    r.ended = true;
    const std::size_t count = r.pids.size();
    const auto signal_all = [&](int sig) {
        for (const pid_t pid : r.pids) kill(-pid, sig);
    };
    const auto none_left = [&] { return r.pids.empty(); };
    signal_all(SIGTERM);
    if (!r.gone.wait_for(lock, grace, none_left)) {
        signal_all(SIGKILL);
        r.gone.wait_for(lock, grace, none_left);
    }
    return count;
}

}  // namespace ui::file_dialog
