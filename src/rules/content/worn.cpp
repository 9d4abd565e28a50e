/*
 * Keeps a unit's worn cells in saves as an array in which position alone names the cell, with null
 * for an empty one.
 */
#include "rules/content/worn.h"

#include "record/record.h"

namespace rules::items {

using content::ItemId;

void serialize_cells(record::Writer& out, const std::array<std::optional<ItemId>, 6>& cells) {
    out.begin_array();
    for (const auto& c : cells) {
        if (c) {
            out.write_u64(c->value);
        } else {
            out.write_null();
        }
    }
    out.end_array();
}

bool deserialize_cells(record::Reader& in, std::array<std::optional<ItemId>, 6>& cells) {
    cells = {};
    if (!in.begin_array("at most six item cells")) return false;
    std::size_t n = 0;
    while (in.next_element()) {
        // Tested before the element is read, so a seventh one fails as length 7 instead of being
        // stored past the end.
        if (n == cells.size()) return in.invalid_length(n + 1, "at most six item cells");
        std::optional<std::uint32_t> id;
        if (!in.read(id)) return false;
        if (id) cells[n] = ItemId(*id);
        ++n;
    }
    return in.ok();
}

}  // namespace rules::items
