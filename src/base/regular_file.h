// Reads of a whole file that never block on what is not a regular file: a
// pipe with no writer, a device, a folder or a socket is refused at once.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "base/fd.h"
#include "base/result.h"

namespace base {

// Why a file is not read.
struct ReadError {
    enum class Kind : std::uint8_t { System, NotRegular, TooLong };
    Kind kind = Kind::System;
    int code = 0;  // the system's error number, for System
    // The system's text, "not a regular file" or "the file is too long".
    std::string text() const;
    bool operator==(const ReadError&) const = default;
};

inline constexpr std::uint64_t NO_CAP = std::numeric_limits<std::uint64_t>::max();

// The most a small record of the program's own is read up to (a JSON record,
// a remembered path, the desktop's folder list): far above any real one, so
// only a damaged file reaches it.
inline constexpr std::uint64_t RECORD_CAP = std::uint64_t{4} << 20;

// Opens `path` to read with O_NONBLOCK (and `flags`, such as O_NOFOLLOW), so
// that opening a pipe does not wait for a writer, and gives NotRegular for
// anything but a regular file. `st` is the open file's metadata.
Result<Fd, ReadError> open_regular(const std::filesystem::path& path, struct stat& st,
                                   int flags = 0);

// The open file from where it stands to its end, at most `cap` bytes:
// TooLong once it holds more. `hint` is its size by its metadata.
template <class Bytes>
Result<Bytes, ReadError> read_capped(int fd, std::uint64_t hint, std::uint64_t cap);

// The whole regular file, at most `cap` bytes: TooLong, before anything is
// read, when its metadata gives it more, and when it grows past `cap`. It is
// opened as open_regular opens it, with `flags`.
template <class Bytes = std::string>
Result<Bytes, ReadError> read_regular(const std::filesystem::path& path, std::uint64_t cap = NO_CAP,
                                      int flags = 0);

// The whole regular file as read_regular gives it, or none when it cannot be
// read, is not a regular file or holds more than `cap`: for a file whose
// absence and damage mean the same to its reader.
std::optional<std::string> read_text(const std::filesystem::path& path, std::uint64_t cap = NO_CAP,
                                     int flags = 0);

}  // namespace base
