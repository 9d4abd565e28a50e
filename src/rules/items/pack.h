// The hero's pack: a list of cells, each empty or holding one item. A cell
// keeps its position until it is set or emptied, so cell indexes are stable
// handles for the windows; empty cells at the end are always trimmed.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "record/fwd.h"
#include "rules/content/content.h"

namespace rules::pack {

using content::ItemId;
using Cell = std::optional<ItemId>;

struct Pack {
    std::vector<Cell> cells;

    // Into the first empty cell, else a new last cell. Always true.
    bool add(ItemId item);
    // Sets or clears one cell, growing the pack for an item past its end;
    // returns what the cell held.
    Cell set(std::size_t index, Cell cell);
    // The item in an occupied cell; an empty cell or an index past the end is
    // a programming fault.
    ItemId operator[](std::size_t index) const;

    bool operator==(const Pack&) const = default;

  private:
    void trim();
};

// An array with the item id or null per cell. Reading keeps every cell as
// saved.
void to_json(record::Writer& out, const Pack& v);
bool from_json(record::Reader& in, Pack& v);

}  // namespace rules::pack
