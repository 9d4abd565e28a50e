/*
 * Reads placed entries out of map TOML leniently: a text that does not parse or a table of the
 * wrong shape yields nothing rather than an error. Both entry points parse the text afresh and
 * share one reader for the cell, so they agree on what counts as a cell.
 */
#include "studio/object_rows.h"

#include "studio/toml/toml.h"

namespace studio::brush {

namespace {

// Elements past the second are ignored, so [3, 4, 9] reads as (3, 4), while [3] or [3.5, 4] gives
// none.
std::optional<std::pair<std::int64_t, std::int64_t>> cell_in(const toml::Table& t) {
    const toml::Item* cell = t.get("cell");
    if (!cell || !cell->is_value() || !cell->kv.value.is_array()) return std::nullopt;
    const auto& items = cell->kv.value.items;
    if (items.size() < 2 || items[0].type != toml::Value::Type::Integer ||
        items[1].type != toml::Value::Type::Integer)
        return std::nullopt;
    return std::pair{items[0].integer, items[1].integer};
}

// The first top-level key in byte order.
const toml::Item* first_item(const toml::Table& root) {
    const toml::Item* first = nullptr;
    const std::string* name = nullptr;
    for (std::size_t i = 0; i < root.size(); ++i) {
        if (!name || root.key_at(i) < *name) {
            name = &root.key_at(i);
            first = &root.item_at(i);
        }
    }
    return first;
}

}  // namespace

std::vector<ObjectRow> object_rows(std::string_view text) {
    std::vector<ObjectRow> rows;
    const auto doc = toml::Document::parse(text);
    if (!doc) return rows;
    const toml::Item* objects = doc->root().get("object");
    if (!objects || !objects->is_array_of_tables()) return rows;
    const auto& tables = objects->array.tables;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const toml::Item* kind = tables[i].get("kind");
        if (!kind || !kind->is_value() || kind->kv.value.type != toml::Value::Type::String)
            continue;
        const auto cell = cell_in(tables[i]);
        if (!cell) continue;
        ObjectRow row;
        row.kind = kind->kv.value.string;
        // The position in the file, not in `rows`: when the second of three tables has no kind,
        // the rows carry 0 and 2, and an index still finds its table.
        row.index = i;
        row.x = cell->first;
        row.y = cell->second;
        // A missing or non-integer sprite leaves the field empty but keeps the row.
        const toml::Item* sprite = tables[i].get("sprite");
        if (sprite && sprite->is_value() && sprite->kv.value.type == toml::Value::Type::Integer)
            row.sprite = sprite->kv.value.integer;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::pair<std::int64_t, std::int64_t>> cell_of_fragment(std::string_view text) {
    const auto doc = toml::Document::parse(text);
    if (!doc) return std::nullopt;
    // Just this one key is considered: with a plain "a = 1" beside [[object]], "a" comes first and
    // the result is none.
    const toml::Item* first = first_item(doc->root());
    if (!first || !first->is_array_of_tables() || first->array.tables.empty()) return std::nullopt;
    return cell_in(first->array.tables.front());
}

}  // namespace studio::brush
