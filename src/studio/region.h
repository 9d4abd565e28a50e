// Regions of a map: copying the selected terrain with the entries standing
// on it, clearing, cutting and pasting them through the workspace, each
// change one undo step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "studio/select.h"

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

}  // namespace studio::region
