/*
 * Maps between the text of a map file, its parsed tables and the locators that address entries.
 * `spans` parses the text and hands the root to `spans_in`, which collects each kind's entries and
 * sorts them by place in the text. In the other direction, `table_ref` and `table_mut` turn a
 * locator back into a table of the parsed root, which `put` can then change with values from
 * `cell_value` or `array_value`. Nothing is kept between calls, and lookup or parse failures come
 * back as message text.
 */
#include "studio/edit.h"

#include <algorithm>

#include "runtime/i18n.h"

namespace studio::edit {

namespace {

// Has no `id`, as the hero is looked up by its kind alone.
constexpr std::array<std::string_view, 5> HERO_KEYS = {"cell", "classes", "gold", "mana", "troops"};
constexpr std::array<std::string_view, 11> BUILDING_KEYS = {
    "id",      "type",   "name",     "description", "cell",   "size",
    "faction", "income", "gold_max", "garrison",    "recruit"};
constexpr std::array<std::string_view, 10> ARMY_KEYS = {
    "id", "name", "cell", "faction", "model", "ship", "gold", "troops", "leader", "battle"};
constexpr std::array<std::string_view, 4> POINT_KEYS = {"id", "cell", "radius", "active"};
constexpr std::array<std::string_view, 3> OBJECT_KEYS = {"kind", "cell", "sprite"};

// An `id` of another type, such as the integer 7, counts as no id, so `spans_in` gives that entry
// a locator that goes by position.
std::optional<std::string> string_id(const toml::Table& table) {
    const toml::Item* id = table.get("id");
    if (id && id->is_value() && id->kv.value.type == toml::Value::Type::String)
        return id->kv.value.string;
    return std::nullopt;
}

// Moves `to` forward and never back, so the parts of a table may be visited in any order. A part
// without a span changes nothing.
void raise(std::size_t& to, const std::optional<toml::Range>& span) {
    if (span) to = std::max(to, span->end);
}

// The end of a table's last key or value, its nested tables' included.
std::size_t body_end(const toml::Table& table, std::size_t from) {
    std::size_t end = from;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const toml::Item& item = table.item_at(i);
        if (item.is_value()) {
            raise(end, item.kv.key_span);
            raise(end, item.kv.value.span);
        } else if (item.is_table()) {
            // The nested table's own span is counted before its contents, so one with no keys
            // still extends the end.
            raise(end, item.table->span);
            end = body_end(*item.table, end);
        } else {
            for (const toml::Table& t : item.array.tables) {
                raise(end, t.span);
                end = body_end(t, end);
            }
        }
    }
    return end;
}

// A template so that `table_ref` and `table_mut` share one lookup for const and mutable roots. The
// pointer returned leads into `root`, so it is good only while that table stays where it is;
// adding or removing entries calls for a new lookup.
template <class TableT>
auto find_entry(TableT& root, const Locator& loc) -> base::Result<TableT*, std::string> {
    const std::string table(table_name(loc.kind));
    auto* item = root.get(table);
    if (!item || !item->is_array_of_tables())
        return base::err("the map has no [[" + table + "]] entries");
    auto& tables = item->array.tables;
    // An id decides alone: the index is not tried when no entry has it, since another entry may
    // stand at that position by now. Among entries with the same id the first in the array wins.
    if (loc.id) {
        for (auto& t : tables)
            if (string_id(t) == loc.id) return &t;
        return base::err("no [[" + table + "]] with id \"" + *loc.id + "\"");
    }
    // The index counts from 0 and messages count from 1: with three entries, index 3 fails as
    // "entry 4".
    if (loc.index < tables.size()) return &tables[loc.index];
    return base::err("no [[" + table + "]] entry " + std::to_string(loc.index + 1));
}

}  // namespace

std::string_view table_name(Kind kind) {
    switch (kind) {
        case Kind::Hero:
            return "hero";
        case Kind::Building:
            return "building";
        case Kind::Army:
            return "army";
        case Kind::Point:
            return "point";
        case Kind::Object:
            return "object";
    }
    // Reached only by a value outside the enum; a new kind needs its own case, or it would pass
    // for the hero.
    return "hero";
}

// The spans view constants that live as long as the program, so a caller may keep them.
std::span<const std::string_view> known_keys(Kind kind) {
    switch (kind) {
        case Kind::Hero:
            return HERO_KEYS;
        case Kind::Building:
            return BUILDING_KEYS;
        case Kind::Army:
            return ARMY_KEYS;
        case Kind::Point:
            return POINT_KEYS;
        case Kind::Object:
            return OBJECT_KEYS;
    }
    return {};
}

// For example, an army without an id at index 2 is "army #3", and one with the id "north" is "army
// north".
std::string Locator::name() const {
    if (kind == Kind::Hero) return "hero";
    if (id) return std::string(table_name(kind)) + " " + *id;
    return std::string(table_name(kind)) + " #" + std::to_string(index + 1);
}

// The result depends on which side has the id. A locator without one matches whatever entry of its
// kind stands at its index, even one with an id; a locator with one ignores the index.
bool Locator::matches(const Locator& entry) const {
    if (entry.kind != kind) return false;
    if (id) return entry.id == id;
    return entry.index == index;
}

// Compiles only while each alternative of `change` has a `locator` member. The spelled-out return
// type keeps the lambda from returning a copy, and the reference lives as long as the edit holds
// that alternative.
const Locator& Edit::locator() const {
    return std::visit([](const auto& e) -> const Locator& { return e.locator; }, change);
}

std::string Edit::label() const {
    const Locator& loc = locator();
    if (std::holds_alternative<Move>(change)) return "move " + loc.name();
    if (const auto* s = std::get_if<Set>(&change)) return "set " + s->key + " of " + loc.name();
    if (const auto* s = std::get_if<SetList>(&change)) return "set " + s->key + " of " + loc.name();
    if (const auto* r = std::get_if<Remove>(&change))
        return "remove " + r->key + " from " + loc.name();
    if (std::holds_alternative<Add>(change))
        return "add " + std::string(table_name(loc.kind)) + " " + loc.id.value_or("");
    // Delete is what remains here; an alternative added without its own branch above would be
    // labelled as a deletion.
    return "delete " + loc.name();
}

std::vector<Locator> deletes_of(std::span<const Edit> edits) {
    std::vector<Locator> out;
    for (const Edit& e : edits)
        if (const auto* d = std::get_if<Delete>(&e.change)) out.push_back(d->locator);
    return out;
}

std::string line_error(std::string_view text, const toml::ParseError& error) {
    std::size_t line = 1;
    if (error.offset) {
        const std::size_t end = std::min(*error.offset, text.size());
        line += static_cast<std::size_t>(
            std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    }
    return "line " + std::to_string(line) + ": " + error.message;
}

std::vector<Span> spans_in(std::string_view file, const toml::Table& root) {
    std::vector<Span> out;
    for (const Kind kind : KINDS) {
        const toml::Item* item = root.get(table_name(kind));
        if (!item) continue;
        const auto add = [&](const toml::Table& t, std::optional<std::string> id,
                             std::size_t index) {
            // A table without a span has no place in the text and is left out. The entries after
            // it keep their true array index, as that comes from the loop and not from `out`.
            if (!t.span) return;
            out.push_back({Locator{std::string(file), kind, std::move(id), index}, t.span->start,
                           body_end(t, t.span->end)});
        };
        // A single `[hero]` table has no array position, so it gets index 0 and no id. Heroes
        // written as an array take the other branch and are numbered like the other kinds.
        if (kind == Kind::Hero && item->is_table()) {
            add(*item->table, std::nullopt, 0);
        } else if (item->is_array_of_tables()) {
            const auto& tables = item->array.tables;
            for (std::size_t i = 0; i < tables.size(); ++i) add(tables[i], string_id(tables[i]), i);
        }
    }
    // Entries were gathered kind by kind, so a building below an army in the text still comes
    // first until sorted.
    std::stable_sort(out.begin(), out.end(),
                     [](const Span& a, const Span& b) { return a.start < b.start; });
    return out;
}

// The locators hold their own copies of the strings, so the spans outlive the parsed document
// dropped on return.
base::Result<std::vector<Span>, std::string> spans(std::string_view file, std::string_view text) {
    auto doc = toml::Document::parse(text);
    if (!doc) return base::err(line_error(text, doc.error()));
    return spans_in(file, doc->root());
}

std::optional<Span> spans_of_one(std::string_view file, std::string_view text) {
    auto list = spans(file, text);
    if (!list || list->size() != 1) return std::nullopt;
    return std::move(list->front());
}

// Acts on a `Set` of `id` to a string and gives none for other edits. Ids are compared within one
// kind, so a building and an army may share one.
std::optional<std::string> taken_id(const Edit& edit, std::span<const Span> spans) {
    const auto* set = std::get_if<Set>(&edit.change);
    if (!set || set->key != "id" || set->value.type != toml::Value::Type::String)
        return std::nullopt;
    const Locator& loc = set->locator;
    if (loc.kind != Kind::Building && loc.kind != Kind::Army) return std::nullopt;
    const std::string& id = set->value.string;
    // Setting an entry's present id again is no clash; without this the entry's own span would be
    // taken for the other holder.
    if (loc.id == id) return std::nullopt;
    const bool other = std::any_of(spans.begin(), spans.end(), [&](const Span& s) {
        return s.locator.kind == loc.kind && s.locator.id == id;
    });
    if (!other) return std::nullopt;
    return i18n::fill(loc.kind == Kind::Army ? i18n::tr("an army `{id}` already exists")
                                             : i18n::tr("a building `{id}` already exists"),
                      {{"id", id}});
}

base::Result<const toml::Table*, std::string> table_ref(const toml::Table& root,
                                                        const Locator& loc) {
    // The hero is a single table, so the locator's id and index play no part, and `[[hero]]`
    // entries are refused here although `spans_in` lists them.
    if (loc.kind == Kind::Hero) {
        const toml::Item* hero = root.get("hero");
        if (!hero || !hero->is_table())
            return base::err(std::string("the map has no [hero] table"));
        return &*hero->table;
    }
    return find_entry(root, loc);
}

base::Result<toml::Table*, std::string> table_mut(toml::Table& root, const Locator& loc) {
    if (loc.kind == Kind::Hero) {
        toml::Item* hero = root.get("hero");
        if (!hero) return base::err(std::string("the map has no [hero] table"));
        if (!hero->is_table()) return base::err(std::string("[hero] is not a table"));
        return &*hero->table;
    }
    return find_entry(root, loc);
}

// The coordinates are unsigned, so the signed ones of a `Move` must be known to be non-negative
// before they get here: -1 would arrive as 4294967295.
toml::Value cell_value(std::uint32_t x, std::uint32_t y) {
    return toml::Value::of_array({toml::Value::of_integer(x), toml::Value::of_integer(y)});
}

toml::Value array_value(std::vector<toml::Value> values, bool multi_line) {
    toml::Value v = toml::Value::of_array(std::move(values));
    // An empty array keeps the one-line layout, as there is no element to put on a line of its
    // own.
    if (multi_line && !v.items.empty()) {
        for (toml::Value& item : v.items) {
            item.prefix = "\n    ";
            item.suffix = "";
        }
        v.trailing_comma = true;
        v.trailing = "\n";
    }
    return v;
}

void put(toml::Table& table, std::string_view key, toml::Value value) {
    toml::Item* item = table.get(key);
    if (!item) {
        // Decoration that came with the value belongs to where it was built, so it is cleared
        // before the value goes to a new place.
        value.prefix.reset();
        value.suffix.reset();
        table.insert(std::string(key), toml::Item::of_value(std::move(value)));
        return;
    }
    if (item->is_value()) {
        // The old decoration is copied before the assignment overwrites it, so the text around the
        // value survives the edit.
        value.prefix = item->kv.value.prefix;
        value.suffix = item->kv.value.suffix;
        item->kv.value = std::move(value);
        return;
    }
    value.prefix.reset();
    value.suffix.reset();
    *item = toml::Item::of_value(std::move(value));
}

// Every CR LF is first reduced to LF, then each LF is expanded if needed. Without the first pass
// "a\r\n" would become "a\r\r\n" for a CR LF file. A CR not followed by LF is kept as it is.
std::string with_eol(std::string_view file_text, std::string_view new_text) {
    std::string lf;
    lf.reserve(new_text.size());
    for (std::size_t i = 0; i < new_text.size(); ++i) {
        if (new_text[i] == '\r' && i + 1 < new_text.size() && new_text[i + 1] == '\n') continue;
        lf += new_text[i];
    }
    if (file_text.find("\r\n") == std::string_view::npos) return lf;
    std::string out;
    // Room for one added CR per 16 characters; just a guess at the size, as the string grows when
    // there are more.
    out.reserve(lf.size() + lf.size() / 16);
    for (const char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace studio::edit
