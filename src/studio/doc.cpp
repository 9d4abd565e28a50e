/*
 * Applies single edits to TOML text and returns the new text, leaving the caller's text as it was.
 * `apply_text` cuts a removed key straight out of the text, while the other edits parse it, change
 * the tree and render it again. Both ways find their table through `walk_in`, which follows a path
 * hop by hop and uses `pick_index` to choose an entry of an array of tables. Arrays of inline
 * tables have helpers of their own, because their elements carry the spacing around them. An error
 * ends the edit before anything is rendered, so no half-made text comes out.
 */
#include "studio/doc.h"

#include "studio/edit.h"

namespace studio::doc {

namespace {

std::string quoted_name(std::string_view name) {
    return "`" + std::string(name) + "`";
}

// One body serves const and mutable roots; the `if constexpr` keeps the insertion out of the const
// version, where it could not compile. When creating, a failure further down the path leaves the
// tables already inserted in the tree, which is harmless in `apply_text` because it drops the
// whole document on an error.
template <class TableT>
auto walk_in(TableT& root, const Path& path, bool create) -> base::Result<TableT*, std::string> {
    TableT* current = &root;
    for (std::size_t k = 0; k < path.size(); ++k) {
        const Hop& hop = path[k];
        if constexpr (!std::is_const_v<TableT>) {
            // Only hops without a pick are created: an entry named by index or id must exist
            // already. For the path a, b, c in an empty file, a and b become implicit and c gets
            // the header, so [a.b.c] is the one header written.
            if (create && hop.pick.type == EntryPick::Type::None && !current->get(hop.name)) {
                const bool last = k + 1 == path.size();
                current->insert(
                    hop.name, toml::Item::of_table(toml::Table(
                                  last ? toml::Table::Kind::Header : toml::Table::Kind::Implicit)));
            }
        }
        auto* item = current->get(hop.name);
        if (!item) return base::err("no " + quoted_name(hop.name) + " in the file");
        if (item->is_table() && hop.pick.type == EntryPick::Type::None) {
            current = &*item->table;
        } else if (item->is_array_of_tables()) {
            // A hop without a pick fails here too, since `pick_index` refuses to guess which entry
            // is meant.
            const auto at = pick_index(item->array, hop.name, hop.pick);
            if (!at) return base::err(at.error());
            current = &item->array.tables[*at];
        } else {
            return base::err(quoted_name(hop.name) + " is not a table");
        }
    }
    return current;
}

// Cuts the whole lines of a key and its value out of the text.
base::Result<std::string, std::string> remove_key(std::string_view text, const Remove& edit) {
    // The document is parsed only to find the key; the cut is made in the original text, so all
    // other bytes stay exactly as they were.
    auto doc = toml::Document::parse(text);
    if (!doc) return base::err(edit::line_error(text, doc.error()));
    const toml::Table& root = doc->root();
    const auto table = walk(root, edit.path);
    if (!table) return base::err(table.error());
    const toml::Item* item = (*table)->get(edit.key);
    if (!item) return base::err("no " + quoted_name(edit.key) + " to remove");
    // Without both spans there is nothing to cut by. Tables and arrays of tables are refused here
    // as well, since they are not plain values.
    if (!item->is_value() || !item->kv.key_span || !item->kv.value.span)
        return base::err(quoted_name(edit.key) + " has no place in the file");
    const std::size_t start = item->kv.key_span->start;
    const std::size_t end = std::max(item->kv.key_span->end, item->kv.value.span->end);
    // At offset 0, `start - 1` would wrap round and search the whole text, hence the separate
    // case.
    const std::size_t lf_before = start == 0 ? std::string_view::npos : text.rfind('\n', start - 1);
    const std::size_t a = lf_before == std::string_view::npos ? 0 : lf_before + 1;
    const std::size_t lf_after = text.find('\n', end);
    // The cut runs from the start of the key's line through the newline after the value, so a
    // value over several lines goes whole, and so does a comment behind it. Removing b from "a =
    // 1\nb = 2\nc = 3" finds newlines at 5 and 11, cuts from 6 up to 12 and leaves "a = 1\nc = 3".
    // On the last line the cut ends with the text.
    const std::size_t b = lf_after == std::string_view::npos ? text.size() : lf_after + 1;
    std::string out(text.substr(0, a));
    out += text.substr(b);
    return out;
}

// Forgets the place recorded in each entry, for use after the order or number of entries has
// changed.
void clear_positions(toml::ArrayOfTables& array) {
    for (toml::Table& t : array.tables) t.position.reset();
}

// The key's value when it is an array of inline tables (an empty one too).
toml::Value* inline_tables(toml::Item* item) {
    // A null item gives null, so the result of `get` can be passed in unchecked. One element of
    // another type rules out the whole array. The test of `v.table` is what lets `pick_inline`
    // dereference each element's table.
    if (!item || !item->is_value() || !item->kv.value.is_array()) return nullptr;
    for (const toml::Value& v : item->kv.value.items)
        if (v.type != toml::Value::Type::InlineTable || !v.table) return nullptr;
    return &item->kv.value;
}

// The new element takes the spacing the last one stood in, so a list
// written one element a line stays so.
void push_inline(toml::Value& array, toml::Value entry) {
    auto& items = array.items;
    // With two or more elements the new one takes over the last one's prefix and suffix, and the
    // old last one gets the suffix of its neighbour before it, so a line break ahead of the
    // closing bracket stays at the end. With one element there is no pattern to copy: the new one
    // gets a single space in front. All this comes before `push_back`, which may invalidate
    // `last`.
    if (!items.empty()) {
        toml::Value& last = items.back();
        entry.prefix = items.size() >= 2 ? last.prefix : std::optional<std::string>(" ");
        entry.suffix = last.suffix;
        last.suffix = items.size() >= 2 ? items[items.size() - 2].suffix : std::nullopt;
    }
    items.push_back(std::move(entry));
}

// The counterpart of `pick_index` for inline elements. `array` must have passed `inline_tables`,
// because each element's table is dereferenced without a test.
base::Result<std::size_t, std::string> pick_inline(const toml::Value& array, std::string_view name,
                                                   const EntryPick& pick) {
    const auto& items = array.items;
    if (pick.type == EntryPick::Type::Index) {
        if (pick.index < items.size()) return pick.index;
        return base::err("no " + quoted_name(name) + " entry " + std::to_string(pick.index + 1));
    }
    if (pick.type == EntryPick::Type::Id) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const toml::Item* id = (*items[i].table)->get("id");
            if (id && id->is_value() && id->kv.value.type == toml::Value::Type::String &&
                id->kv.value.string == pick.id)
                return i;
        }
        return base::err("no " + quoted_name(name) + " with id \"" + pick.id + "\"");
    }
    return base::err(quoted_name(name) + " is an array: name an entry");
}

// The element goes with its spacing; the first and the last element's
// spacing stays where it stood.
void erase_inline(toml::Value& array, std::size_t at) {
    auto& items = array.items;
    // The neighbour inherits the outer spacing before the erase. Deleting the first of [{a = 1},
    // {a = 2}] gives the second one the empty prefix, so the result is [{a = 2}] without a stray
    // space. `at` must be in range, as `pick_inline` ensures.
    if (items.size() >= 2) {
        if (at == 0)
            items[1].prefix = items[0].prefix;
        else if (at + 1 == items.size())
            items[at - 1].suffix = items[at].suffix;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

// Indexes count from 0, but error texts count from 1: index 2 in an array of two is reported as
// entry 3. With duplicate ids the first entry wins, and an id that is not a string, such as id =
// 7, never matches.
base::Result<std::size_t, std::string> pick_index(const toml::ArrayOfTables& array,
                                                  std::string_view name, const EntryPick& pick) {
    switch (pick.type) {
        case EntryPick::Type::None:
            return base::err(quoted_name(name) + " is an array of tables: name an entry");
        case EntryPick::Type::Index:
            if (pick.index < array.tables.size()) return pick.index;
            return base::err("no " + quoted_name(name) + " entry " +
                             std::to_string(pick.index + 1));
        case EntryPick::Type::Id:
            for (std::size_t i = 0; i < array.tables.size(); ++i) {
                const toml::Item* id = array.tables[i].get("id");
                if (id && id->is_value() && id->kv.value.type == toml::Value::Type::String &&
                    id->kv.value.string == pick.id)
                    return i;
            }
            return base::err("no " + quoted_name(name) + " with id \"" + pick.id + "\"");
    }
    return base::err(quoted_name(name) + " is an array of tables: name an entry");
}

base::Result<toml::Table*, std::string> walk(toml::Table& root, const Path& path) {
    return walk_in(root, path, false);
}

base::Result<const toml::Table*, std::string> walk(const toml::Table& root, const Path& path) {
    return walk_in(root, path, false);
}

base::Result<toml::Table*, std::string> walk_create(toml::Table& root, const Path& path) {
    return walk_in(root, path, true);
}

Hop entry_id(std::string array, std::string id) {
    return Hop{std::move(array), EntryPick::with_id(std::move(id))};
}

base::Result<std::string, std::string> apply_text(std::string_view text, const DocEdit& edit) {
    // Removal works on the text itself, so it branches off before the parse and render that the
    // other edits share.
    if (const auto* r = std::get_if<Remove>(&edit)) return remove_key(text, *r);
    auto doc = toml::Document::parse(text);
    if (!doc) return base::err(edit::line_error(text, doc.error()));
    toml::Table& root = doc->root();
    if (const auto* s = std::get_if<Set>(&edit)) {
        // Setting a key creates missing tables on the way, as appending does; deleting and moving
        // use plain `walk` and fail instead.
        const auto table = walk_create(root, s->path);
        if (!table) return base::err(table.error());
        edit::put(**table, s->key, s->value);
    } else if (const auto* a = std::get_if<Append>(&edit)) {
        const auto table = walk_create(root, a->path);
        if (!table) return base::err(table.error());
        toml::Table entry(toml::Table::Kind::Header);
        for (const auto& [key, value] : a->fields) edit::put(entry, key, value);
        toml::Item* item = (*table)->get(a->array);
        // The new entry follows the form the array already has. An empty array counts as inline,
        // so appending to x = [] writes an inline table; a missing key starts an array of tables.
        if (toml::Value* inline_array = inline_tables(item)) {
            toml::Table fields(toml::Table::Kind::Inline);
            for (const auto& [key, value] : a->fields) edit::put(fields, key, value);
            push_inline(*inline_array, toml::Value::of_table(std::move(fields)));
        } else if (!item) {
            toml::ArrayOfTables array;
            array.tables.push_back(std::move(entry));
            (*table)->insert(a->array, toml::Item::of_array(std::move(array)));
        } else if (item->is_array_of_tables()) {
            item->array.tables.push_back(std::move(entry));
            // In an array below the root, recorded places are dropped so that the old entries and
            // the new one, which is given none, are treated alike. An array at the root keeps
            // them.
            if (!a->path.empty()) clear_positions(item->array);
        } else {
            return base::err(quoted_name(a->array) + " is not an array of tables");
        }
    } else if (const auto* d = std::get_if<Delete>(&edit)) {
        const auto table = walk(root, d->path);
        if (!table) return base::err(table.error());
        toml::Item* item = (*table)->get(d->array);
        if (toml::Value* inline_array = inline_tables(item)) {
            const auto at = pick_inline(*inline_array, d->array, d->pick);
            if (!at) return base::err(at.error());
            erase_inline(*inline_array, *at);
            // Deleting the only inline element leaves the key with an empty array.
            return doc->render();
        }
        if (!item || !item->is_array_of_tables())
            return base::err("no " + quoted_name(d->array) + " entries to delete");
        const auto at = pick_index(item->array, d->array, d->pick);
        if (!at) return base::err(at.error());
        item->array.tables.erase(item->array.tables.begin() + static_cast<std::ptrdiff_t>(*at));
    } else if (const auto* m = std::get_if<Move>(&edit)) {
        const auto table = walk(root, m->path);
        if (!table) return base::err(table.error());
        toml::Item* item = (*table)->get(m->array);
        // Arrays of inline tables are refused here: moving works on arrays of tables alone.
        if (!item || !item->is_array_of_tables())
            return base::err("no " + quoted_name(m->array) + " entries to move");
        auto& tables = item->array.tables;
        // Both indexes must name existing entries. This also keeps the insertion below valid,
        // since `to` is then at most the size left after the erase.
        if (m->from >= tables.size() || m->to >= tables.size())
            return base::err(quoted_name(m->array) + " has " + std::to_string(tables.size()) +
                             " entries: cannot move " + std::to_string(m->from + 1) + " to " +
                             std::to_string(m->to + 1));
        // `to` is the entry's final index, counted after it was taken out. Moving 0 to 2 in A, B,
        // C, D leaves B, C, D and then gives B, C, A, D.
        toml::Table moved = std::move(tables[m->from]);
        tables.erase(tables.begin() + static_cast<std::ptrdiff_t>(m->from));
        tables.insert(tables.begin() + static_cast<std::ptrdiff_t>(m->to), std::move(moved));
        // The entries still carry the places they had before the move, so these are cleared to let
        // the new order count.
        clear_positions(item->array);
    }
    return doc->render();
}

base::Result<std::string, std::string> apply_all(std::string_view text,
                                                 const std::vector<DocEdit>& edits) {
    // Each edit parses the text anew, so its indexes refer to what the earlier edits left:
    // deleting index 0 twice removes the first two entries. An error discards the edits already
    // made, and an empty list returns the text without parsing it.
    std::string current(text);
    for (const DocEdit& e : edits) {
        auto next = apply_text(current, e);
        if (!next) return next;
        current = std::move(*next);
    }
    return current;
}

}  // namespace studio::doc
