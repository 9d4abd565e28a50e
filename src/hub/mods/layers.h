// The layers of a mod: the chain of mods it stands on, the tree walk every
// listing uses, a mod's files with their logical paths, the case-folded keys
// file names are matched by, and a top-level game file read through the
// layers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "hub/installed.h"
#include "hub/mods/stored_files.h"
#include "ka/stored.h"

namespace hub::mods {

// The mods under `id` and then `id`, lowest first, each once: depth first
// in the order of the `requires` lists. Only installed items of kind "mod"
// count; a circle or a missing mod fails the whole chain.
base::Result<std::vector<std::string>, std::string> layer_chain(const Installed& installed,
                                                                std::string_view id);

// One entry of a tree walk: its path relative to the root ("/"-joined), its
// full path, and whether it is a folder.
struct TreeEntry {
    std::string rel;
    std::filesystem::path path;
    bool folder = false;
    bool operator==(const TreeEntry&) const = default;
};

// Appends everything below `folder`, in the file system's order, a folder
// before its contents; links count as what they point to (a broken one
// fails), anything neither file nor folder is skipped. "{dir}: {error}" or
// "{path}: {error}" on the first failure.
base::Result<void, std::string> walk(const std::filesystem::path& root,
                                     const std::filesystem::path& folder,
                                     std::vector<TreeEntry>& out);

// A picture's compressed copy (".../x.ugs.lz4") as the picture; any other
// stored path as it is.
std::string logical_rel(std::string_view stored_rel);

// The file name with A-Z lower-cased; none without a file name.
std::optional<std::string> file_key(const std::filesystem::path& path);
// The file stem with A-Z lower-cased; the whole path so without a stem.
std::string stem_key(const std::filesystem::path& path);

// The files of a mod's files folder, by stored path in byte order, half
// written copies left out and a plain picture listed in place of its
// compressed copy; empty when the folder does not exist. "{rel}: not a file
// name a mod may use" for the first name `safe_name` refuses.
base::Result<std::vector<ModFile>, std::string> mod_files(const std::filesystem::path& folder);

// The named top-level file of the folder, matched as `ka::stored::find`
// does; none when there is no such file.
std::optional<ka::stored::Stored> top_file(const std::filesystem::path& folder,
                                           std::string_view name);

// The named top-level game file as the chain's mods over the base folder
// present it: the topmost layer that has it decides, and an unreadable file
// there gives none.
std::optional<std::vector<std::uint8_t>> layer_bytes(const std::filesystem::path& hub_dir,
                                                     const std::filesystem::path& base_dir,
                                                     const std::vector<std::string>& chain,
                                                     std::string_view name);

}  // namespace hub::mods
