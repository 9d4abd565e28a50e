// Regions of a map: copying the selected terrain with the entries standing
// on it, clearing, cutting and pasting them through the workspace, each
// change one undo step.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "studio/select.h"
#include "studio/toml/toml.h"

namespace studio {
class Workspace;
}

namespace studio::region {

// One copied entry: its table text with the cell relative to the clip's
// top-left cell, ending in one newline, and its locator kind (1 to 4).
struct ClipTable {
    std::string text;
    std::uint8_t kind = 0;
    bool operator==(const ClipTable&) const = default;
};

// A copied region.
struct Clip {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> terrain;              // width × height codes, x fastest
    std::optional<std::vector<std::uint8_t>> mask;  // 1: the cell's terrain belongs
    std::vector<ClipTable> tables;                  // in file order
    bool operator==(const Clip&) const = default;
};

// What a region operation may touch: the cells of a mask when there is
// one, and the layers whose flag is set.
struct Target {
    std::optional<select::Mask> mask;
    bool terrain = true;
    bool objects = true;
    bool buildings = true;
    bool armies = true;
    bool points = true;

    bool cell_ok(std::int64_t x, std::int64_t y) const;
};

template <class T>
using Result = base::Result<T, std::string>;

// The selected part of the map: its terrain, and the entries whose cell is
// selected. Changes nothing.
Result<Clip> copy_selection(Workspace& ws, const std::string& map_id, const select::Mask& selection,
                            const Target& target);
// The selected terrain set to grass and the entries on it deleted, as one
// step under `label`; the number of entries deleted.
Result<std::size_t> clear(Workspace& ws, const std::string& map_id, const select::Mask& selection,
                          const Target& target, const std::string& label);
// A copy, then a clear as one step labelled "cut".
Result<Clip> cut(Workspace& ws, const std::string& map_id, const select::Mask& selection,
                 const Target& target);
// The clip with its top-left cell at (x, y), its buildings and armies under
// fresh ids, as one step labelled "paste"; the number of entries pasted.
// Whatever falls off the map or outside the target is dropped.
Result<std::size_t> paste_to(Workspace& ws, const std::string& map_id, const Clip& clip,
                             std::int64_t x, std::int64_t y, const Target& target);

// --- stamps: clips kept under the package's .editor/stamps

// A stamp as read from the package.
struct Stamp {
    std::string name;
    Clip clip;
    bool operator==(const Stamp&) const = default;
};

// The largest stamp read back, in cells: the largest map.
inline constexpr std::uint64_t MAX_STAMP_CELLS = 40000;

// Whether the name, trimmed, is 1 to 40 letters, digits, spaces, "-" and "_".
bool valid_name(std::string_view name);
// Writes "stamps/<name>.toml" and "stamps/<name>.png", replacing a stamp of
// that name; an old stamp stays whole when either cannot be written.
std::optional<std::string> save_stamp(const std::filesystem::path& root, std::string_view name,
                                      const Clip& clip);
// The stamps that read back, by name in byte order.
std::vector<Stamp> list_stamps(const std::filesystem::path& root);
// The codes of an 8-bit RGB picture of exactly width × height pixels each of
// a default terrain colour; none for anything else.
std::optional<std::vector<std::uint8_t>> decode_codes(std::span<const std::uint8_t> png,
                                                      std::uint32_t width, std::uint32_t height);
// The mask of `height` strings of `width` characters, "#" a selected cell.
std::optional<std::vector<std::uint8_t>> read_mask(const toml::Value& value, std::uint32_t width,
                                                   std::uint32_t height);

}  // namespace studio::region
