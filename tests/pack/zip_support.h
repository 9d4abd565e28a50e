// Package archives for the tests: made by the real `zip` from a folder, or,
// for names `zip` will not store, by a small writer of stored entries; and
// a patch of the sizes an archive declares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pack_test {

using Bytes = std::vector<std::uint8_t>;

// The files of `root` (relative path -> bytes), written there.
void write_tree(const std::filesystem::path& root,
                const std::vector<std::pair<std::string, std::string>>& files);

// `zip` of the folder `src`'s contents (its paths in byte order, folders
// included), as bytes; the archive is left at `out`.
Bytes zip_folder(const std::filesystem::path& src, const std::filesystem::path& out);

// An archive of stored entries with exactly these names.
Bytes stored_zip(const std::vector<std::pair<std::string, std::string>>& entries);

// Sets the uncompressed size that the archive declares for the entry `name`,
// in its local header and its central directory record.
void declare_size(Bytes& zip, const std::string& name, std::uint32_t size);

// Flips the stored checksum of the entry `name` in both of its headers.
void break_crc(Bytes& zip, const std::string& name);

}  // namespace pack_test
