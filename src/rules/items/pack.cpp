/*
 * Fills, clears and reads pack cells by position, and saves them as an array in the same order.
 * Both mutators finish a change with trim, while loading does not, so empty cells at the end of a
 * save last until a later change drops them.
 */
#include "rules/items/pack.h"

#include <fmt/format.h>

#include "base/panic.h"
#include "record/record.h"

namespace rules::pack {

void Pack::trim() {
    while (!cells.empty() && !cells.back()) cells.pop_back();
}

bool Pack::add(ItemId item) {
    std::size_t i = 0;
    while (i < cells.size() && cells[i]) ++i;
    if (i == cells.size()) cells.emplace_back();
    // A loaded pack may hold empty cells past this one: adding B to [A, empty, empty] gives [A, B,
    // empty], and trim shortens it to [A, B].
    cells[i] = item;
    trim();
    return true;
}

Cell Pack::set(std::size_t index, Cell cell) {
    if (index >= cells.size()) {
        if (!cell) return std::nullopt;
        cells.resize(index + 1);
    }
    // Must be read before trim, which may remove this very cell.
    Cell old = cells[index];
    cells[index] = cell;
    trim();
    return old;
}

ItemId Pack::operator[](std::size_t index) const {
    if (index >= cells.size()) {
        base::panic(fmt::format("index out of bounds: the len is {} but the index is {}",
                                cells.size(), index));
    }
    if (!cells[index]) base::panic("an empty pack cell");
    return *cells[index];
}

void to_json(record::Writer& out, const Pack& v) {
    out.begin_array();
    for (const Cell& c : v.cells) {
        if (c) {
            out.write_u64(c->value);
        } else {
            out.write_null();
        }
    }
    out.end_array();
}

bool from_json(record::Reader& in, Pack& v) {
    v.cells.clear();
    if (!in.begin_array("a sequence")) return false;
    while (in.next_element()) {
        std::optional<std::uint32_t> id;
        if (!in.read(id)) return false;
        v.cells.push_back(id ? Cell(ItemId(*id)) : std::nullopt);
    }
    return in.ok();
}

}  // namespace rules::pack
