// Putting a new version of the older game into a folder from an archive: a
// whole game replaces the folder by renames through a staging folder (".new")
// and a set-aside folder (".old"), a patch is laid over the folder file by
// file. Whatever happens, the folder holds the old game or the new one;
// `recover` undoes a swap that a crash interrupted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/result.h"
#include "ka/unpack.h"
#include "runtime/platform.h"

namespace ka::game_import {

using Path = std::filesystem::path;
using unpack::Found;

struct Done {
    enum class Kind : std::uint8_t { Installed, Patched };
    Kind kind = Kind::Installed;
    std::uint64_t file_count = 0;  // Patched
    static Done installed() { return {Kind::Installed, 0}; }
    static Done patched(std::uint64_t n) { return {Kind::Patched, n}; }
    bool operator==(const Done&) const = default;
};

struct Error {
    enum class Kind : std::uint8_t {
        NotGame,
        Unreadable,
        ArchiveTooBig,
        PatchWithoutGame,
        NotAnInstall,
        Unpack,
        NotArchive,
        ApplyFailed,
        DownloadFailed,
        NoAddress,
        Cancelled,
    };
    Kind kind = Kind::NotGame;
    std::string text;                           // `name` or `why` where the case has one
    std::optional<unpack::UnpackError> unpack;  // Unpack
    static Error of(Kind kind, std::string text = {}) { return {kind, std::move(text), {}}; }
    bool operator==(const Error&) const = default;
};

// Both inclusive.
inline constexpr std::uint64_t MAX_ARCHIVE_FILE = 2ull << 30;
inline constexpr std::uint64_t MAX_UNPACKED = unpack::MAX_UNPACKED;

// The last component of `folder` (its bytes as they are), ".", `suffix`,
// in the folder's parent.
Path sibling(const Path& folder, std::string_view suffix);

base::Result<Found, Error> examine(const Path& path, std::string_view name);
base::Result<Found, Error> examine_file(int fd, std::string_view name);
base::Result<Found, Error> classify(const base::Result<std::optional<Found>, std::string>& outcome,
                                    std::uint64_t file_size, std::string_view name);

// Unpacks the archive into the given folder.
using UnpackStep = std::function<base::Result<void, unpack::UnpackError>(const Path& staging,
                                                                         const unpack::Progress&)>;
// The bytes free for an unprivileged writer on the volume of a folder.
using FreeSpace = std::function<std::optional<std::uint64_t>(const Path&)>;
std::optional<std::uint64_t> free_space(const Path& folder);

base::Result<Done, Error> import(const Found& found, const Path& dest,
                                 const unpack::Progress& progress,
                                 const std::optional<Path>& unpack_dir = platform::unpack_dir());
base::Result<Done, Error> import_file(
    int fd, const Found& found, const Path& dest, const unpack::Progress& progress,
    const std::optional<Path>& unpack_dir = platform::unpack_dir());
base::Result<Done, Error> stage_and_apply(const Found& found, const Path& dest,
                                          const UnpackStep& step, const unpack::Progress& progress,
                                          const std::optional<Path>& unpack_dir,
                                          const FreeSpace& free = free_space);
base::Result<Done, Error> import_folder(const Path& staging, const Path& dest);
base::Result<void, std::error_code> swap_in(const Path& dest, const Path& staging);
// Appends the files below `folder` (links not followed) as paths relative
// to `root`.
base::Result<void, std::error_code> collect_files(const Path& root, const Path& folder,
                                                  std::vector<Path>& out);

// Puts the set-aside folder back when the folder itself is missing. Call it
// once at start-up with the unpack folder, before anything reads it.
void recover(const Path& folder);

// The folder an import may replace: the unpack folder, while no other
// install is in use.
std::optional<Path> target(const std::optional<Path>& install,
                           const std::optional<Path>& unpack_dir);
bool repair_allowed(const std::optional<Path>& install, const std::optional<Path>& unpack_dir);

}  // namespace ka::game_import
