// The decoded-picture cache: every decoded picture list of a source file kept
// on disk as one "MVPC" entry of LZ4 blocks, keyed by a hash of the file's
// path, length and modification time. Lookups that cannot be answered are
// misses; writes that fail leave nothing behind. Reads take no lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ka/gfx.h"

namespace ka::picture_cache {

using Path = std::filesystem::path;

inline constexpr std::uint32_t FORMAT = 3;
inline constexpr std::string_view PROGRAM = "morvek";
inline constexpr std::string_view VERSION = "1.7.1";
inline constexpr std::uint64_t CAP = 1073741824;  // bytes in the version folder
inline constexpr std::size_t HEADER = 20;
inline constexpr std::size_t TRAILER = 8;

// The total size of the version folder as this process believes it to be;
// empty until the first write.
struct Budget {
    std::mutex mutex;
    std::optional<std::uint64_t> total;
};
extern Budget BUDGET;

// Word-wise FNV-1a over little-endian 8-byte groups, then the tail bytes,
// finished with the length.
std::uint64_t hash(std::span<const std::uint8_t> bytes);

// The cache is off with MORVEK_NO_PICTURE_CACHE set (to anything), or with
// MORVEK_SNAPSHOT set and MORVEK_DROP_PICTURES not.
bool switched_off(std::optional<std::string_view> no_cache,
                  std::optional<std::string_view> snapshot, std::optional<std::string_view> drop);
// From the environment, read at every call.
bool switched_off();

// The platform's cache folder + "pictures"; none when switched off.
std::optional<Path> root_dir();
// root + "1.7.1-f3".
std::optional<Path> cache_dir();
std::string version_folder_name();

// H of "name|length|modified_ns|format 3|morvek 1.7.1".
std::uint64_t key_for(std::string_view name, std::uint64_t length, std::string_view modified_ns);
// The key of a source file (or its LZ4 copy); none without readable metadata.
std::optional<std::uint64_t> source_key(const Path& path);

Path entry_path(const Path& folder, std::uint64_t key);

std::vector<std::uint8_t> encode(std::uint64_t key, std::span<const gfx::Image> pictures);
std::optional<std::vector<gfx::Image>> decode(std::uint64_t key,
                                              std::span<const std::uint8_t> bytes);

std::optional<std::vector<gfx::Image>> read(const Path& folder, std::uint64_t key);
// Errors are swallowed.
void write(const Path& folder, std::uint64_t key, std::span<const gfx::Image> pictures);
// The write's steps after encoding, against a given budget; true when the
// entry was moved into place.
bool store(Budget& budget, const Path& folder, std::uint64_t key,
           std::span<const std::uint8_t> bytes);

// Start-up cleaning of the root: anything but the current version folder
// goes (links removed themselves, never followed), then temporary files of
// other processes in the version folder.
void prune();
void prune_in(const Path& root, std::uint64_t pid);

}  // namespace ka::picture_cache
