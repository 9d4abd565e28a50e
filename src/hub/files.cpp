/*
 * Opens a folder hub's files for reading and writes or removes what the hub keeps on disk. Reading
 * goes down a relative name one part at a time, holding an open descriptor for the folder reached
 * so far, so each step is resolved against that folder and not against a path looked up afresh.
 * Writing makes the parent folders and then hands the bytes to the atomic writer. Errors come back
 * as text, except from tree removal, which drops them.
 */
#include "hub/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/atomic_file.h"
#include "base/fd.h"

namespace hub {

namespace {

using Fd = base::Fd;

// Why `name` in the open folder `at` could not be opened.
std::string refusal(int at, const std::string& name, int code) {
    // Looks at the name itself without following it, because the error code of a refused link does
    // not plainly say that a link was the cause.
    struct stat st {};
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return "a link, which the hub does not follow";
    return std::strerror(code);
}

}  // namespace

// For "a/b.ogg" the first pass opens "a" as a folder and the second opens "b.ogg" as the file. On
// success the caller owns the descriptor and must close it.
base::Result<int, FolderRefusal> open_in_folder(const std::filesystem::path& root,
                                                std::string_view relative) {
    const auto fail = [&](const std::string& why, bool not_regular = false) {
        return base::err(FolderRefusal{std::string(relative) + ": " + why, not_regular});
    };
    // The hub folder itself is the player's choice, a link to it included.
    Fd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0) return fail(std::strerror(errno));
    std::string_view rest = relative;
    for (;;) {
        const std::size_t slash = rest.find('/');
        const std::string name(rest.substr(0, slash));
        if (slash == std::string_view::npos) {
            // Without O_NONBLOCK, opening a named pipe that has no writer would hang here before
            // the type test below is reached.
            Fd file(
                ::openat(folder.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (file.fd < 0) return fail(refusal(folder.fd, name, errno));
            struct stat st {};
            // The type is asked of the open descriptor, so the answer is about the very file
            // handed back, even if the name is replaced meanwhile.
            if (::fstat(file.fd, &st) != 0) return fail(std::strerror(errno));
            if (!S_ISREG(st.st_mode)) return fail("not a file", true);
            // Reads block as usual from here.
            const int flags = ::fcntl(file.fd, F_GETFL);
            if (flags >= 0) (void)::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
            return file.release();
        }
        Fd next(::openat(folder.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) return fail(refusal(folder.fd, name, errno));
        // The swap makes the new folder the current one and leaves the old descriptor in `next`,
        // whose scope ends with this pass.
        std::swap(folder.fd, next.fd);
        rest.remove_prefix(slash + 1);
    }
}

base::Result<void, std::string> write_file(const std::filesystem::path& target,
                                           std::string_view bytes) {
    // A bare file name has no parent, so there is no folder to make.
    if (target.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) return base::err(target.parent_path().string() + ": " + ec.message());
    }
    if (auto written = base::write_atomically(target, bytes); !written) {
        return base::err(std::move(written.error().text));
    }
    return {};
}

base::Result<void, std::string> write_file(const std::filesystem::path& target,
                                           std::span<const std::uint8_t> bytes) {
    return write_file(target,
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void remove_tree(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace hub
