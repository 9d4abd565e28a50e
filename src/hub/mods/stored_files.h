// The installed-mod store's records of stored game files: the manifest
// entry of one file, the damage test of an entry against a game folder, and
// the manifest made for the files of a mod being written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ka/stored.h"
#include "record/fwd.h"

namespace hub::mods {

struct ManifestFile {
    // Relative to the mod's files folder, "/"-separated.
    std::string path;
    // The logical length.
    std::uint64_t size = 0;
    // SHA-256 of the logical bytes, hexadecimal.
    std::string sha256;
    bool operator==(const ManifestFile&) const = default;
};
void to_json(record::Writer& out, const ManifestFile& v);
bool from_json(record::Reader& in, ManifestFile& v);

// One file that a mod layer brings (hub/mods/layers.h lists them).
struct ModFile {
    std::string logical;  // its logical relative path, "/"-separated
    std::string rel;      // as stored under the mod's files folder
    std::filesystem::path path;
    bool compressed = false;  // the stored file is a picture's ".lz4" copy
    bool operator==(const ModFile&) const = default;
};

// A manifest digest matches a computed one (64 lower-case hexadecimal
// digits) when, lower-cased, it is the same text.
bool matches_entry(std::string_view manifest_sha256, std::string_view computed);

// The SHA-256 of a stored file's logical bytes.
base::Result<std::string, std::string> logical_sha256(const ka::stored::Stored& file);

// Whether the entry's file below `root` is missing, unsafe by name, of
// another logical length or of another digest.
bool is_damaged(const ManifestFile& entry, const std::filesystem::path& root);

// The manifest entries of the files in order, by logical path; the first
// failure stops the whole list with "{logical path}: {error}".
base::Result<std::vector<ManifestFile>, std::string> manifest_files(
    const std::vector<ModFile>& files);

}  // namespace hub::mods
