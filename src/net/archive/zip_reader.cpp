/*
 * Opens the zip, walks its entries through libarchive until one has the wanted name, then copies
 * that entry's data up to a limit. The descriptor and the reader each have an owner object, so
 * every return releases both. The stage that fails decides the Fault in the error.
 */
#include "net/archive/zip_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

namespace zip_reader {
namespace {

struct Free {
    void operator()(archive* a) const { archive_read_free(a); }
};

// libarchive gives null when it has no text for the error, and a std::string must not be built
// from null.
std::string reader_text(archive* a) {
    const char* text = archive_error_string(a);
    return text ? std::string(text) : std::string("unknown error");
}

struct OwnedFd {
    int fd;
    ~OwnedFd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

base::Result<std::vector<std::uint8_t>, Failure> read(const std::filesystem::path& zip,
                                                      std::string_view name, std::uint64_t most) {
    const OwnedFd file{::open(zip.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        return base::err(
            Failure{Fault::Open, std::error_code(errno, std::generic_category()).message()});
    }
    // Declared after the descriptor, so it is destroyed first and the reader is freed while its
    // file is still open.
    const std::unique_ptr<archive, Free> reader(archive_read_new());
    if (!reader) return base::err(Failure{Fault::Read, "out of memory"});
    archive_read_support_format_zip_seekable(reader.get());
    if (archive_read_open_fd(reader.get(), file.fd, 65536) != ARCHIVE_OK) {
        return base::err(Failure{Fault::Read, reader_text(reader.get())});
    }
    archive_entry* entry = nullptr;
    for (;;) {
        const int got = archive_read_next_header(reader.get(), &entry);
        if (got == ARCHIVE_EOF) return base::err(Failure{Fault::Missing, "No such file"});
        // A warning still comes with a usable entry, so the search goes on; any other result ends
        // it.
        if (got != ARCHIVE_OK && got != ARCHIVE_WARN) {
            return base::err(Failure{Fault::Read, reader_text(reader.get())});
        }
        const char* path = archive_entry_pathname(entry);
        if (path != nullptr && std::string_view(path) == name) break;
    }

    std::vector<std::uint8_t> bytes;
    // The size stated in the archive only guides the reservation, and `most` bounds it. The loop
    // below counts the bytes that really arrive.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
        bytes.reserve(static_cast<std::size_t>(
            std::min(static_cast<std::uint64_t>(archive_entry_size(entry)), most)));
    }
    std::vector<std::uint8_t> buffer(65536);
    while (bytes.size() < most) {
        // The last read is cut to what is left: with `most` at 100000, a full read of 65536 is
        // followed by one of at most 34464.
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), most - bytes.size()));
        const la_ssize_t n = archive_read_data(reader.get(), buffer.data(), want);
        if (n < 0) return base::err(Failure{Fault::Data, reader_text(reader.get())});
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
    }
    return bytes;
}

}  // namespace zip_reader
