/*
 * Replaces the running program's file with a chosen release. install() runs install_now() on its
 * own thread, which gets the checksum list, then the program, compares digests, writes the staged
 * file and swaps it in; the outcome goes to the shared status. The process keeps running its old
 * code after the swap; restart() starts whatever then lies at the program's path, and does so only
 * after request_restart(). init() deletes the staged file, so it has to run before an install
 * starts, not during one.
 */
#include "net/update/install.h"

#include <spawn.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>

#include "base/atomic_file.h"
#include "base/thread.h"
#include "net/archive/member.h"
#include "net/http/download.h"
#include "net/http/requests.h"
#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "net/update/state.h"
#include "runtime/diag.h"

extern char** environ;

namespace update {

namespace fs = std::filesystem;

namespace {

struct RestartCell {
    std::mutex lock;
    bool asked = false;
};

RestartCell& restart_cell() {
    static RestartCell c;
    return c;
}

// The release's address with its mirror, GitHub first, usable hosts first.
std::vector<std::string> addresses_of(const std::string& address) {
    // Held hosts move to the end instead of being dropped, so they are still tried once the usable
    // ones have failed: usable {A} and held {B} give {A, B}.
    auto [usable, held] = mirror::usable_first(mirror::expand(address, true));
    usable.insert(usable.end(), held.begin(), held.end());
    return usable;
}

std::string file_error(const fs::path& path, const std::error_code& ec) {
    return path.string() + ": " + ec.message();
}

// Drops its own error, because callers use it for files that may not exist or while another error
// is already on its way to the caller.
void remove_quietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

base::Result<Bytes, std::string> read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return base::err(file_error(path, std::error_code(errno, std::generic_category())));
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return base::err(file_error(path, std::error_code(EIO, std::generic_category())));
    return bytes;
}

base::Result<Bytes, std::string> sums_of(const Release& release) {
    // Returned as it stands when there is no address at all; otherwise the error of the last
    // address tried replaces it.
    std::string last = "no address";
    for (const std::string& address : addresses_of(release.sums)) {
        auto body = fetch(address, SUMS_LIMIT_SECONDS);
        if (!body) {
            diag::log("release sums: " + address + ": " + body.error());
            last = body.error();
            continue;
        }
        diag::log("release sums: from " + address);
        return std::move(*body);
    }
    return base::err(last);
}

// The program's bytes, from the first address that serves the asset.
base::Result<Bytes, std::string> program_bytes(const Release& release, const fs::path& staged,
                                               const fs::path& zip) {
    const std::vector<std::string> addresses = addresses_of(release.url);
    std::string last = "no address";
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const std::string& address = addresses[i];
        // A zip gets a path of its own, since the staged path is meant for the program itself.
        const fs::path& destination = release.member ? zip : staged;
        // The last argument is true while another address remains: with two addresses it is true
        // for the first and false for the second.
        auto got = download_known(address, destination, PROGRAM_CAP, std::nullopt,
                                  i + 1 < addresses.size());
        if (!got) {
            diag::log("release file: " + address + ": " + got.error());
            last = got.error();
            continue;
        }
        diag::log("release file: from " + address);
        if (release.member) {
            // An error from the extraction is returned at once and the next address is not tried.
            // The zip goes either way, as the result is already in memory.
            auto bytes = archive::member(zip, *release.member);
            remove_quietly(zip);
            return bytes;
        }
        return read_whole(staged);
    }
    // Clears what a failed download may have left at the zip path. The staged path is cleared by
    // the caller, install_now().
    if (release.member) remove_quietly(zip);
    return base::err(last);
}

// The mode bits of the running program, or rwxr-xr-x.
fs::perms program_mode(const fs::path& program) {
    std::error_code ec;
    const fs::file_status st = fs::status(program, ec);
    if (ec) return fs::perms(0755);
    // The mask keeps the permission bits with set-user-id, set-group-id and sticky, 07777 in all.
    return st.permissions() & fs::perms::mask;
}

}  // namespace

fs::path staged_path(const fs::path& program) {
    // Lies in the program's own folder so that the renames in swap() stay on one file system; a
    // rename cannot cross to another.
    return program.parent_path() / ("." + std::string(PROGRAM_ASSET) + ".update");
}

fs::path zip_path(const fs::path& program) {
    return program.parent_path() / ("." + std::string(PROGRAM_ASSET) + ".zip.update");
}

fs::path old_path(const fs::path& program) {
    return program.parent_path() / (program.filename().string() + ".old");
}

// Two renames, so the running process keeps its open file under the ".old" name. If the second
// fails, the first is undone, and the error returned is that of the second move, whatever became
// of the undoing.
base::Result<void, std::error_code> swap(const fs::path& staged, const fs::path& program) {
    const fs::path old = old_path(program);
    remove_quietly(old);
    std::error_code ec;
    fs::rename(program, old, ec);
    if (ec) return base::err(ec);
    fs::rename(staged, program, ec);
    if (ec) {
        std::error_code back;
        fs::rename(old, program, back);
        return base::err(ec);
    }
    return {};
}

base::Result<bool, std::string> install_now(const Release& release,
                                            const std::optional<fs::path>& program) {
    if (!program) return base::err(std::string("the program's file is unknown"));
    auto sums = sums_of(release);
    if (!sums) return base::err(std::move(sums.error()));
    // For a zip the list is searched for the program inside it, not for the zip, because the
    // digest is taken over the extracted bytes.
    auto expected = expected_sum(*sums, release.member ? *release.member : release.asset);
    if (!expected) return base::err(std::move(expected.error()));
    const fs::path staged = staged_path(*program);
    const fs::path zip = zip_path(*program);
    // Used from the download on, when a staged file may exist. The returns above it have written
    // nothing yet.
    const auto fail = [&](std::string why) -> base::Result<bool, std::string> {
        remove_quietly(staged);
        return base::err(std::move(why));
    };
    auto bytes = program_bytes(release, staged, zip);
    if (!bytes) return fail(std::move(bytes.error()));
    // The digest covers the bytes in memory, and those same bytes are then written to the staged
    // path, replacing a plain download there. What is swapped in is therefore what was compared.
    if (auto checked = check_sum(*bytes, *expected); !checked) return fail(checked.error());
    const fs::perms mode = program_mode(*program);
    base::WriteOptions options;
    options.mode = static_cast<mode_t>(mode);
    if (auto written =
            base::write_atomically(staged, std::span<const std::uint8_t>(*bytes), options);
        !written)
        return fail(staged.string() + ": " + written.error().text);
    // The umask may have cut the bits the running program has.
    std::error_code ec;
    // With umask 022 a file created as 0775 ends up as 0755. This comes before the swap so that
    // the program's path receives a file with its final mode.
    fs::permissions(staged, mode, fs::perm_options::replace, ec);
    if (ec) return fail(file_error(staged, ec));
    if (auto swapped = swap(staged, *program); !swapped)
        return fail(file_error(*program, swapped.error()));
    return false;
}

base::Result<bool, std::string> install_now(const Release& release) {
    return install_now(release, program());
}

void install(Release release) {
    const Status now = status();
    // InstallFailed is not among these states, so a failed install can be started again.
    if (now.is<Status::Downloading>() || now.is<Status::Installed>() ||
        now.is<Status::AwaitingInstaller>())
        return;
    set({Status::Downloading{release}});
    // Downloading is set before the thread starts; set afterwards, it could overwrite the result
    // of a thread that finished quickly. The lambda owns a copy of the release, since the thread
    // outlives this call.
    auto thread = base::try_spawn("update download", [release] {
        const std::string version = release.version.text();
        auto done = install_now(release);
        if (!done) {
            diag::log("update: " + version + " not installed: " + done.error());
            set({Status::InstallFailed{release, done.error()}});
        } else if (*done) {
            diag::log("update: " + version + " is with the system installer");
            set({Status::AwaitingInstaller{release}});
        } else {
            diag::log("update: " + version + " is in place; it runs from the next start");
            set({Status::Installed{release}});
        }
    });
    // Without a thread nothing would ever move the status on from Downloading, and that state
    // blocks further installs, so the failure is recorded here.
    if (!thread) {
        diag::log("update: " + thread.error());
        set({Status::InstallFailed{std::move(release), thread.error()}});
        return;
    }
    thread->detach();
}

void init() {
    const auto& path = program();
    if (!path) return;
    for (const fs::path& leftover : {old_path(*path), staged_path(*path)}) {
        std::error_code ec;
        // Looks at the link itself, so a symbolic link whose target is gone still counts as a
        // leftover and is removed.
        if (!fs::exists(fs::symlink_status(leftover, ec))) continue;
        if (fs::remove(leftover, ec) && !ec) {
            diag::log("update: removed " + leftover.string());
        } else {
            diag::log("update: " + file_error(leftover, ec));
        }
    }
}

void request_restart() {
    RestartCell& c = restart_cell();
    const std::lock_guard guard(c.lock);
    c.asked = true;
}

std::vector<std::string> own_arguments() {
    std::vector<std::string> args;
    // The kernel ends each argument with a zero byte, so "morvek\0-v\0" gives two strings; empty
    // arguments are kept, and the final zero adds none. An unreadable file gives an empty list.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
}

void restart() {
    bool asked = false;
    {
        // The lock covers just the reading of the flag and is released before the process is
        // started.
        RestartCell& c = restart_cell();
        const std::lock_guard guard(c.lock);
        asked = c.asked;
    }
    const auto& path = program();
    if (!asked || !path) return;
    std::vector<std::string> args = own_arguments();
    std::string name = path->string();
    // These pointers reach into name and args, so neither may change or go away before posix_spawn
    // returns. The program's path takes the place of the first argument, and the list must end in
    // a null pointer.
    std::vector<char*> argv{name.data()};
    for (std::size_t i = 1; i < args.size(); ++i) argv.push_back(args[i].data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so errno is not consulted.
    const int failed = posix_spawn(&pid, name.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0) {
        diag::log("update: " + name + ": " +
                  std::error_code(failed, std::generic_category()).message());
        return;
    }
    diag::log("update: started " + name + " again");
}

namespace testing {
void reset_restart() {
    RestartCell& c = restart_cell();
    const std::lock_guard guard(c.lock);
    c.asked = false;
}
}  // namespace testing

}  // namespace update
