// Map entry edits: how an entry of a map file is addressed and named, the six
// kinds of entry edit with their undo labels, the entry spans (where in the
// text each entry lies), the lookup of an entry's table, and the small value
// builders and setters the edits use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "studio/toml/toml.h"

namespace studio::edit {

// The five entry tables of a map file; the codes are also the order in which
// `spans` looks the tables up.
enum class Kind : std::uint8_t { Hero = 0, Building = 1, Army = 2, Point = 3, Object = 4 };

inline constexpr std::array<Kind, 5> KINDS = {Kind::Hero, Kind::Building, Kind::Army, Kind::Point,
                                              Kind::Object};

// "hero", "building", "army", "point", "object".
std::string_view table_name(Kind kind);

// The keys `Set`, `SetList` and `Remove` may touch, in the Inspector's order.
std::span<const std::string_view> known_keys(Kind kind);

// One entry of one map file: by its string id when it has one, else by its
// position among the tables of its array (0 for a single hero table).
struct Locator {
    std::string file;
    Kind kind = Kind::Hero;
    std::optional<std::string> id;
    std::size_t index = 0;

    // "hero"; the table name and the id; or the table name, " #" and index + 1.
    std::string name() const;
    // Whether an entry described by `entry` is the one this locator names
    // (the file is not compared).
    bool matches(const Locator& entry) const;
    bool operator==(const Locator&) const = default;
};

// An entry's place in a map file's text: [start, end).
struct Span {
    Locator locator;
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Span&) const = default;
};

struct Move {
    Locator locator;
    std::int32_t x = 0;
    std::int32_t y = 0;
};
struct Set {
    Locator locator;
    std::string key;
    toml::Value value;
};
struct SetList {
    Locator locator;
    std::string key;
    std::vector<toml::Value> values;
};
struct Remove {
    Locator locator;
    std::string key;
};
struct Add {
    Locator locator;
    std::string text;  // TOML text of one or more new entries
};
struct Delete {
    Locator locator;
};

// One edit of one entry.
struct Edit {
    std::variant<Move, Set, SetList, Remove, Add, Delete> change;

    Edit(Move m) : change(std::move(m)) {}
    Edit(Set s) : change(std::move(s)) {}
    Edit(SetList s) : change(std::move(s)) {}
    Edit(Remove r) : change(std::move(r)) {}
    Edit(Add a) : change(std::move(a)) {}
    Edit(Delete d) : change(std::move(d)) {}

    const Locator& locator() const;
    // The undo step's label: "move {name}", "set {key} of {name}",
    // "remove {key} from {name}", "add {table} {id}", "delete {name}".
    std::string label() const;
};

// The locators of the `Delete` edits of a list, in order, the others skipped.
std::vector<Locator> deletes_of(std::span<const Edit> edits);

// "line {n}: {message}" of a parse error of `text`.
std::string line_error(std::string_view text, const toml::ParseError& error);

// Parses `text` and gives the span of every entry in file order, each
// locator carrying `file`; or "line {n}: {message}".
base::Result<std::vector<Span>, std::string> spans(std::string_view file, std::string_view text);
// The spans of the entries of a parsed map file's root table.
std::vector<Span> spans_in(std::string_view file, const toml::Table& root);
// The single entry span of a text; none when it does not parse or holds zero
// or several entries.
std::optional<Span> spans_of_one(std::string_view file, std::string_view text);
// Why the edit would give a building or an army the id another entry of its
// kind has among `spans`, in the interface's language; none when it does not.
std::optional<std::string> taken_id(const Edit& edit, std::span<const Span> spans);

// The table of the entry a locator names, or the lookup's error text.
base::Result<const toml::Table*, std::string> table_ref(const toml::Table& root,
                                                        const Locator& loc);
base::Result<toml::Table*, std::string> table_mut(toml::Table& root, const Locator& loc);

// The array [x, y] in the default one-line layout.
toml::Value cell_value(std::uint32_t x, std::uint32_t y);
// An array of `values`, on one line, or one element per line.
toml::Value array_value(std::vector<toml::Value> values, bool multi_line);
// Sets `key` of `table` to `value`: a new key after the existing ones; a
// plain value replaced keeping its decoration; a table replaced outright.
void put(toml::Table& table, std::string_view key, toml::Value value);
// `new_text` with its line ends made CR LF when `file_text` holds a CR LF
// pair anywhere, else LF.
std::string with_eol(std::string_view file_text, std::string_view new_text);

}  // namespace studio::edit
