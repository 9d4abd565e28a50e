// The built program run as a child process, as a player or a script starts
// it: its environment, log and standard error under a test folder.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/support.h"

extern char** environ;

namespace program_run {

struct Ran {
    int code = -1;
    std::string log;  // the diagnostics log, "" when none was written
    bool log_exists = false;
    std::string err;  // the standard error stream
};

// Runs the program with `vars` over this process's environment (a value of
// "" unsets), its log (unless `vars` names another) and standard error under
// `dir`. `wrapper` goes before the program (xvfb-run).
inline pid_t start_program(const testing_support::TempDir& dir, std::vector<std::string> args,
                           std::map<std::string, std::string> vars,
                           std::vector<std::string> wrapper,
                           std::string program = testing_support::program().string()) {
    vars.emplace("SDL_VIDEODRIVER", "offscreen");
    vars.emplace("MORVEK_LOG", (dir / "morvek.log").string());
    vars.emplace("XDG_CONFIG_HOME", dir.path().string());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        std::string name = entry.substr(0, entry.find('='));
        if (!vars.count(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : vars)
        if (!value.empty()) env.push_back(name + "=" + value);
    std::vector<std::string> argv = wrapper;
    argv.push_back(program);
    for (auto& a : args) argv.push_back(a);

    std::string err_path = (dir / "stderr.txt").string();
    pid_t pid = fork();
    if (pid == 0) {
        int fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        // As a shell starts it: a closed pipe's signal at its default.
        ::signal(SIGPIPE, SIG_DFL);
        ::chdir(dir.path().c_str());
        std::vector<char*> a, e;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : env) e.push_back(s.data());
        e.push_back(nullptr);
        ::execvpe(a[0], a.data(), e.data());
        ::_exit(127);
    }
    return pid;
}

inline Ran finish_program(const testing_support::TempDir& dir, pid_t pid) {
    std::string err_path = (dir / "stderr.txt").string();
    int status = 0;
    ::waitpid(pid, &status, 0);
    Ran ran;
    ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ran.log_exists = std::filesystem::exists(dir / "morvek.log");
    if (ran.log_exists) ran.log = testing_support::read_file(dir / "morvek.log");
    ran.err = testing_support::read_file(err_path);
    return ran;
}

// Whether the child `pid` ended within `limit`, looked at without reaping it,
// so the pid stays this child's until it is waited for.
inline bool ends_within(pid_t pid, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace program_run
