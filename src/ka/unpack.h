// Archives of the older game: telling their format, reading their member
// lists to see whether they hold the game (whole or as a patch) and below
// which folder, and unpacking them safely into a folder.
//
// Only folders and plain files are ever created, at targets built from a
// member name's safe components, so nothing lands outside the destination or
// through a link; a member is read up to one byte past its declared size and
// the whole call up to its limit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace ka::archive {
class Reader;
}

namespace ka::unpack {

using Path = std::filesystem::path;

enum class ArchiveFormat : std::uint8_t { Fmt7z, FmtZip };

// One member as listed, in archive order.
struct Entry {
    std::string name;
    std::uint64_t size = 0;
    bool is_dir = false;
    bool operator==(const Entry&) const = default;
};

enum class FoundKind : std::uint8_t { WholeGame, Patch };

// An archive holding the older game's files.
struct Found {
    Path path;
    std::string name;
    std::string top;
    std::uint64_t size = 0;
    FoundKind kind = FoundKind::WholeGame;
    bool operator==(const Found&) const = default;
};

struct Plan {
    std::string top;
    std::uint64_t size = 0;
    FoundKind kind = FoundKind::WholeGame;
    bool operator==(const Plan&) const = default;
};

inline constexpr std::string_view NOT_ARCHIVE = "not a 7z or zip archive";

// From the file name's extension alone.
std::optional<ArchiveFormat> format_of(const Path& path);
// From the name's extension, else from the open file's first bytes; the file
// is left at its start.
std::optional<ArchiveFormat> format_for(int fd, const Path& name);
// The name's parts; none when it is absolute, has a ".." part or a ":".
std::optional<std::vector<std::string>> components(std::string_view name);
std::optional<Plan> plan(const std::vector<Entry>& entries);
std::optional<Found> found_from(const std::vector<Entry>& entries, const Path& path);
// A found archive; none for a readable archive without the game; or the
// failure's text ("not a regular file" for a pipe, a device or a folder,
// refused without waiting).
base::Result<std::optional<Found>, std::string> inspect(const Path& path);
base::Result<std::optional<Found>, std::string> inspect_file(int fd, const Path& path);
// The found archives in the folders, folder by folder; unreadable ones are
// logged.
std::vector<Found> find_archives(const std::vector<Path>& folders);

// An I/O failure: the system error number (0 for none) and its text.
struct IoError {
    int code = 0;
    std::string text;
    static IoError from_errno(int code);
    static IoError invalid(std::string text) { return {0, std::move(text)}; }
    bool operator==(const IoError&) const = default;
};

struct UnpackError {
    enum class Kind : std::uint8_t { NoRoom, Failed };
    Kind kind = Kind::Failed;
    Path folder;          // NoRoom: the destination
    std::string message;  // Failed

    static UnpackError no_room(Path folder) { return {Kind::NoRoom, std::move(folder), {}}; }
    static UnpackError failed(std::string message) {
        return {Kind::Failed, {}, std::move(message)};
    }
    std::string text() const;
    bool operator==(const UnpackError&) const = default;
};

// Bytes written so far and the total expected.
using Progress = std::function<void(std::uint64_t, std::uint64_t)>;
using ChunkDone = std::function<base::Result<void, IoError>(std::uint64_t)>;
// Reads up to n bytes of a member's data into the buffer; 0 at its end.
using ReadData = std::function<base::Result<std::size_t, IoError>(std::uint8_t*, std::size_t)>;

inline constexpr std::uint64_t MAX_UNPACKED = 4ull << 30;
inline constexpr std::size_t READ_CHUNK = 256 * 1024;
inline constexpr std::size_t WRITE_BUFFER = 8 * 1024;

// The bytes of one unpack call, shared by all its members and archives.
struct Counter {
    Progress progress;
    std::uint64_t done = 0;
    std::uint64_t limit = 0;
    std::uint64_t total = 0;
    base::Result<void, IoError> chunk(std::uint64_t n);
};

// The member's path below the destination; none for an unsafe name, a
// member outside `top` or `top` itself.
std::optional<Path> target(std::string_view name, std::string_view top);
base::Result<void, IoError> write_file(const ReadData& read, const Path& path,
                                       std::uint64_t declared, const ChunkDone& on_chunk);
// Permission and space failures are NoRoom naming `dest`.
UnpackError write_error(const IoError& error, const Path& dest);

// Whole games first, then patches, each group in list order.
base::Result<void, UnpackError> unpack_within(const std::vector<Found>& found, const Path& dest,
                                              const Progress& progress, std::uint64_t limit);
base::Result<void, UnpackError> unpack_file(int fd, const Found& found, const Path& dest,
                                            const Progress& progress);

// The failure of a 7z walk: a member's I/O error, or the reader's text.
struct StreamError {
    std::optional<IoError> io;
    std::string reader;
};
base::Result<void, StreamError> unpack_stream(archive::Reader& reader, std::string_view top,
                                              const Path& dest, Counter& counter);

}  // namespace ka::unpack
