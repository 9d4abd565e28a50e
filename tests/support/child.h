// A test body run in a forked child: for code that keeps process-wide state
// (the log, switches read once, crash records, signal handlers) or ends the
// process.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/support.h"

namespace testing_support {

using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct Outcome {
    int code = -1;    // exit code; -1 when a signal ended the child
    int signal = 0;   // the signal that ended it
    std::string out;  // what the body reported
    std::string err;  // its standard error
};

inline Outcome in_child(const Env& env, const std::function<int(std::string&)>& body) {
    TempDir io;
    const std::filesystem::path out_path = io / "out";
    const std::filesystem::path err_path = io / "err";
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        std::FILE* err = std::freopen(err_path.c_str(), "w", stderr);
        if (!err) _exit(97);
        for (const auto& [name, value] : env) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::string out;
        int code = 98;
        try {
            code = body(out);
        } catch (...) {
            out += "child: exception escaped\n";
        }
        write_file(out_path, out);
        _exit(code);
    }
    Outcome o;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) o.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
    o.out = read_file(out_path);
    o.err = read_file(err_path);
    return o;
}

}  // namespace testing_support
