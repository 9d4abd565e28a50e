// The brush engine: the cells a brush covers along a stroke, the terrain
// and object edits of the map tools, the object rows of a map file, the
// reading and moving of one entry's text, and one stroke committed as one
// undo step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "studio/edit.h"
#include "studio/object_rows.h"

namespace studio {
class Workspace;
struct CellCode;
}  // namespace studio

namespace studio::brush {

using Cell = std::pair<std::int64_t, std::int64_t>;

// A new id for a moved entry, with the name keys that go with it.
struct NewId {
    std::string id;
    std::vector<std::pair<std::string, std::string>> names;  // key, text key
};
// The entry text rendered again with its "cell" set to [x, y] and, with a
// new id, its "id" and name keys rewritten; none when the text does not
// parse or holds no entry table.
std::optional<std::string> retarget(std::string_view text, std::int64_t x, std::int64_t y,
                                    const std::optional<NewId>& new_id);

// --- cells

// The cells of the brush square at (x, y), row by row from the top; a round
// brush above size 1 keeps those whose centre lies in its circle.
std::vector<Cell> footprint(std::int32_t x, std::int32_t y, std::uint32_t size, bool round);
// Bresenham's line, both ends included.
std::vector<Cell> line_cells(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
// The footprints along the line from `from` to `to`, each cell once, in the
// order first reached.
std::vector<Cell> stroke(Cell from, Cell to, std::uint32_t size, bool round);
// The cells a hash of the seed and the cell keeps at `density` percent
// (clamped to 100), in order.
std::vector<Cell> scatter(const std::vector<Cell>& cells, std::uint32_t density,
                          std::uint64_t seed);
// The bottom-right cell of the brush square.
Cell hill_centre(std::int64_t x, std::int64_t y, std::uint32_t size);
// The cells connected to (x, y) through its code, breadth first (left,
// right, up, down); empty when (x, y) is off the map.
std::vector<std::pair<std::uint32_t, std::uint32_t>> flood(std::span<const std::uint8_t> codes,
                                                           std::uint32_t width,
                                                           std::uint32_t height, std::int64_t x,
                                                           std::int64_t y);

// --- object edits

// One [[object]] table: kind, cell and, when given, sprite.
std::string object_fragment(std::string_view kind, std::int64_t x, std::int64_t y,
                            std::optional<std::uint8_t> sprite);

// A hill of `size` at the centre, replacing the relief on that cell.
std::vector<edit::Edit> hill_edits(const std::string& file, std::span<const ObjectRow> rows,
                                   std::int64_t x, std::int64_t y, std::uint32_t size);
// Plants of one family (thicket, or trees of `family` 0 to 9) on the cells.
std::vector<edit::Edit> forest_edits(const std::string& file, std::span<const ObjectRow> rows,
                                     std::span<const Cell> cells, bool thicket, std::uint8_t family,
                                     bool replace_trees, std::uint32_t size);
// Every tree turned into a dead tree.
std::vector<edit::Edit> burn_tree_edits(const std::string& file, std::span<const ObjectRow> rows);
// Every cell of codes 4 to 15 but 13 turned into scorched land (13).
std::vector<CellCode> burn_cells(std::span<const std::uint8_t> codes, std::uint32_t width);
// Deletes the plants standing on the cells.
std::vector<edit::Edit> plant_erase_edits(const std::string& file, std::span<const ObjectRow> rows,
                                          std::span<const Cell> cells);
// Deletes the hills whose square holds one of the cells.
std::vector<edit::Edit> hills_erase_edits(const std::string& file, std::span<const ObjectRow> rows,
                                          std::span<const Cell> cells);

// A building as the erase tool sees it.
struct BuildingAt {
    std::string id;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};
// The ids of the buildings whose footprint holds (x, y), in list order.
std::vector<std::string> building_erase_ids(std::span<const BuildingAt> buildings, std::int64_t x,
                                            std::int64_t y);
// Whether the building's footprint meets a mountain's square.
bool covers_mountains(std::span<const ObjectRow> rows, std::int64_t x, std::int64_t y,
                      std::uint8_t width, std::uint8_t height);

// The edits of a stroke: the deletes from the highest object number down,
// each once, then one add of all new texts.
std::vector<edit::Edit> finish(const std::string& file, std::vector<std::size_t> deletes,
                               std::span<const std::string> texts);
// Paints the cells and applies the edits as one undo step under `label`;
// on an error nothing stays and its text is the result.
std::optional<std::string> commit(Workspace& ws, const std::string& label,
                                  const std::string& map_id, std::span<const edit::Edit> edits,
                                  std::vector<CellCode> cells);

}  // namespace studio::brush
