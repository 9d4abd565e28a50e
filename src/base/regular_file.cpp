/*
 * Opens a path, checks on the open descriptor that it is a regular file, notes it as an input and
 * reads it into a buffer that grows up to a cap. Failures travel up as a ReadError until read_text
 * turns them into an empty optional. The descriptor's holder closes it on every return path.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "base/inputs.h"

namespace base {

std::string ReadError::text() const {
    switch (kind) {
        case Kind::NotRegular:
            return "not a regular file";
        case Kind::TooLong:
            return "the file is too long";
        case Kind::System:
            break;
    }
    return std::generic_category().message(code);
}

Result<Fd, ReadError> open_regular(const std::filesystem::path& path, struct stat& st, int flags) {
    Fd fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags)};
    if (fd.fd < 0) return err(ReadError{ReadError::Kind::System, errno});
    // Asks the descriptor and not the path, so the type checked belongs to the file that was
    // opened even if the path is replaced meanwhile.
    if (::fstat(fd.fd, &st) != 0) return err(ReadError{ReadError::Kind::System, errno});
    if (!S_ISREG(st.st_mode)) return err(ReadError{ReadError::Kind::NotRegular});
    inputs::note(st);
    return fd;
}

template <class Bytes>
Result<Bytes, ReadError> read_capped(int fd, std::uint64_t hint, std::uint64_t cap) {
    // One byte past the cap tells a file longer than it.
    const std::uint64_t most = cap == NO_CAP ? cap : cap + 1;
    Bytes out;
    // One byte more than the hint lets a file of the expected size reach its end without growing
    // the buffer: for a hint of 10, the first read can take 10 bytes into 11 and the next returns
    // 0. NO_CAP is left alone as adding 1 would wrap to 0.
    out.resize(static_cast<std::size_t>(std::min(hint == NO_CAP ? hint : hint + 1, most)));
    std::size_t got = 0;
    for (;;) {
        // A full buffer must grow before the next read, since a read of 0 bytes returns 0 and
        // would pass for the end of the file.
        if (got == out.size()) {
            if (got >= most) return err(ReadError{ReadError::Kind::TooLong});
            out.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(std::max<std::uint64_t>(out.size() * 2, 4096), most)));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            // A signal interrupted the read before it took anything, so it is tried again.
            if (errno == EINTR) continue;
            return err(ReadError{ReadError::Kind::System, errno});
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > cap) return err(ReadError{ReadError::Kind::TooLong});
    // Cuts off the unused space behind the bytes read.
    out.resize(got);
    return out;
}

template <class Bytes>
Result<Bytes, ReadError> read_regular(const std::filesystem::path& path, std::uint64_t cap,
                                      int flags) {
    struct stat st {};
    auto fd = open_regular(path, st, flags);
    if (!fd) return err(fd.error());
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > cap) return err(ReadError{ReadError::Kind::TooLong});
    return read_capped<Bytes>(fd->fd, size, cap);
}

std::optional<std::string> read_text(const std::filesystem::path& path, std::uint64_t cap,
                                     int flags) {
    auto text = read_regular(path, cap, flags);
    if (!text) return std::nullopt;
    return std::move(*text);
}

// The template bodies stand in this source file, so other files can link only to the byte
// containers instantiated here.
template Result<std::string, ReadError> read_capped(int, std::uint64_t, std::uint64_t);
template Result<std::vector<std::uint8_t>, ReadError> read_capped(int, std::uint64_t,
                                                                  std::uint64_t);
template Result<std::string, ReadError> read_regular(const std::filesystem::path&, std::uint64_t,
                                                     int);
template Result<std::vector<std::uint8_t>, ReadError> read_regular(const std::filesystem::path&,
                                                                   std::uint64_t, int);

}  // namespace base
