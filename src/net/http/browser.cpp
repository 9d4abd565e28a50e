/*
 * Hands a web address or an existing folder to the desktop's opener and returns without waiting.
 * Control runs from a sweep of earlier openers through the address check to the spawn. The new
 * child then goes to a detached thread that waits for it or, when no thread can start, to a list
 * under a mutex that the next call sweeps. Without one of these waits an ended opener would stay
 * behind as a zombie process.
 */
#include "net/http/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "base/text_case.h"
#include "base/thread.h"
#include "runtime/diag.h"

extern char** environ;

namespace update {
namespace {

constexpr const char* OPENER = "xdg-open";

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (base::ascii::lower(text[i]) != prefix[i]) return false;
    }
    return true;
}

bool web_address(std::string_view address) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
        if (starts_with_nocase(address, scheme) && address.size() > scheme.size()) return true;
    return false;
}

// Openers whose waiting thread could not start: reaped on later calls.
std::mutex UNREAPED_MUTEX;
std::vector<pid_t> UNREAPED;

void reap_finished() {
    std::lock_guard lock(UNREAPED_MUTEX);
    // Zero means the opener still runs and stays listed; its pid or an error means nothing is left
    // to wait for.
    std::erase_if(UNREAPED, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

void reap_later(pid_t pid) {
    auto waiter = base::try_spawn("opener-reap", [pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    });
    if (waiter) {
        waiter->detach();
        return;
    }
    std::lock_guard lock(UNREAPED_MUTEX);
    UNREAPED.push_back(pid);
}

}  // namespace

bool openable(std::string_view address) {
    if (web_address(address)) return true;
    // The opener would take a leading dash for an option, and a zero byte would cut its argument
    // short.
    if (address.empty() || address.front() == '-' || address.find('\0') != std::string_view::npos)
        return false;
    const std::filesystem::path path(address);
    std::error_code ec;
    return path.is_absolute() && std::filesystem::is_directory(path, ec);
}

bool open_in_browser(std::string_view address) {
    reap_finished();
    const std::string text(address);
    if (!openable(address)) {
        diag::log(text + ": not a web address or a folder; not opened");
        return false;
    }
    std::string program = OPENER;
    std::string arg = text;
    std::vector<char*> argv = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, OPENER, nullptr, nullptr, argv.data(), environ);
    if (started != 0) {
        diag::log(text + ": " + std::system_category().message(started));
        return false;
    }
    reap_later(pid);
    return true;
}

}  // namespace update
