#include "ui/install/file_dialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

// Runs zenity with `args` and reads the one path it prints.
base::Result<std::optional<std::filesystem::path>, std::string> run(std::vector<std::string> args,
                                                                    const std::string& program) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return base::err(std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return base::err(program + ": " + std::strerror(rc));
    }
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
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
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

}  // namespace ui::file_dialog
