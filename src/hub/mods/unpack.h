// Unpacking a mod's zip into its new files folder with every member name
// checked and the whole bounded in entries and bytes, the damage check of an
// installed mod's files, and the small file operations of the mod store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace hub::mods {

// At most this many entries (folder entries included) in one archive.
inline constexpr std::size_t MAX_ENTRIES = 20000;
// At most this many unpacked bytes (2048 MiB) over all members written.
inline constexpr std::uint64_t MAX_UNPACKED = 2147483648ull;

// Writes every member that is not a folder entry into `target` as a plain
// file holding the member's data (a link member's link text), names with
// "\" turned into "/" and every piece a safe name; folders are made only
// where there is none, never through a link. Gives the names written in
// archive order (a name written twice is listed twice). The first failure
// stops it; what was written stays for the caller to discard.
base::Result<std::vector<std::string>, std::string> unpack_zip(const std::filesystem::path& archive,
                                                               const std::filesystem::path& target,
                                                               std::uint64_t limit = MAX_UNPACKED);

// The logical paths of the mod's damaged or missing files: the manifest's
// entries that fail their check, in manifest order; without a readable
// manifest, the listed files that cannot be read to the end. Fails only when
// there is no manifest and the files folder cannot be listed.
base::Result<std::vector<std::string>, std::string> damaged_files(
    const std::filesystem::path& hub_dir, std::string_view id);

// Both files read whole and hold the same bytes.
bool same_bytes(const std::filesystem::path& a, const std::filesystem::path& b);

// Deletes "archives" of every entry of hub folder/"mods"; failures ignored.
void drop_all_kept_archives(const std::filesystem::path& hub_dir);

// Converts the folder's pictures to their compressed copies; logs a failure.
// Nothing happens when the folder does not exist.
void compress_pictures(const std::filesystem::path& folder);

// Deletes the mod's "game" and "game.tmp" folders; nothing for an id that
// breaks the id rule. Failures ignored.
void drop_game_folder(const std::filesystem::path& hub_dir, std::string_view id);

}  // namespace hub::mods
