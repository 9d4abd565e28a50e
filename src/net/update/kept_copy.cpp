/*
 * Replaces a small file so that a reader finds either the old text or the whole new one: the text
 * goes to a fresh file, which is synced and then renamed over the target.
 */
#include "net/update/kept_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

namespace update {

base::Result<void, std::string> write_kept_copy(const std::filesystem::path& path,
                                                std::string_view text) {
    static std::atomic<std::uint64_t> next{0};
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // The process id keeps processes apart and the counter keeps calls within one apart: process
    // 4321 first uses ".update-feed.json.4321-0.tmp", then "-1".
    const auto temporary = folder / fmt::format(".{}.{}-{}.tmp", path.filename().string(), getpid(),
                                                next.fetch_add(1));
    const auto fail = [&](int code) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return base::err(std::error_code(code, std::generic_category()).message());
    };
    const int fd =
        ::open(temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Does not go through fail(), which would delete a file this call did not create.
    if (fd < 0) return base::err(std::error_code(errno, std::generic_category()).message());
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as an I/O error, or the loop might never end.
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            return fail(code);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        // Saved first, because close() may change errno.
        const int code = errno;
        ::close(fd);
        return fail(code);
    }
    if (::close(fd) != 0) return fail(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace update
