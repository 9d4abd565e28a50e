// Adding maps to the install from a picked file: a single map or a zip of
// maps, read within fixed limits, written into the maps folder under safe
// names so that a map on disk is only ever replaced by a whole file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ka/kam.h"

namespace ka::map_import {

using Path = std::filesystem::path;

struct Map {
    std::string file_name;  // ends in ".KAm"
    std::vector<std::uint8_t> bytes;
    kam::Scenario scenario;
};

struct ImportError {
    enum class Kind : std::uint8_t { WrongKind, NotMap, BadArchive, NoMaps, TooBig };
    Kind kind = Kind::WrongKind;
    std::string text;  // the picked name (NotMap, TooBig) or the reason (BadArchive)
    bool operator==(const ImportError&) const = default;
};

inline constexpr std::uint64_t ZIP_LIMIT = 64ull << 20;
inline constexpr std::uint64_t FILE_LIMIT = 16ull << 20;
inline constexpr std::size_t MAX_MEMBERS = 4096;
inline constexpr std::uint64_t MAX_MAP_BYTES_TOTAL = 64ull << 20;
inline constexpr std::uint64_t MAX_MAP_BYTES = 16ull << 20;
inline constexpr std::size_t MAX_MAPS = 256;

std::uint64_t picked_limit(std::string_view name);
// The regular file's bytes; none when it is larger than `limit` (told by its
// size before it is read); or the error's text ("not a regular file" for a
// pipe or a device, refused without waiting).
base::Result<std::optional<std::vector<std::uint8_t>>, std::string> read_limited(
    const Path& path, std::uint64_t limit);
// The maps of a picked .KAm file or zip; never an empty list.
base::Result<std::vector<Map>, ImportError> read_picked(std::string_view name,
                                                        std::span<const std::uint8_t> bytes);
std::optional<std::string> map_file_name(std::string_view name);
Path maps_folder(const Path& install_root);
std::vector<std::string> existing_names(const Path& folder);
// The on-disk names that the maps would replace, in map order.
std::vector<std::string> conflicts(const Path& folder, const std::vector<Map>& maps);
// The names written, or the failure's text.
base::Result<std::vector<std::string>, std::string> write_maps(const Path& folder,
                                                               const std::vector<Map>& maps,
                                                               bool replace);

}  // namespace ka::map_import
