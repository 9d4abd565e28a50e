// Path-addressed edits of a package's TOML files: a table named by a path of
// steps from the root, and one key set or removed there, or one entry of an
// array of tables appended, deleted or moved. An array of inline tables
// under the key takes appends and deletes in place, in its own form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "studio/toml/toml.h"

namespace studio::doc {

// Which entry of an array of tables a step or an edit means.
struct EntryPick {
    enum class Type : std::uint8_t { None, Index, Id };
    Type type = Type::None;
    std::size_t index = 0;  // Index
    std::string id;         // Id: matched against each entry's string "id"

    static EntryPick none() { return {}; }
    static EntryPick at(std::size_t i) { return {Type::Index, i, {}}; }
    static EntryPick with_id(std::string id) { return {Type::Id, 0, std::move(id)}; }
};

// One step of a path: into the table under `name`, or with a pick into one
// entry of the array of tables under `name`.
struct Hop {
    std::string name;
    EntryPick pick;
};

using Path = std::vector<Hop>;

struct Set {
    Path path;
    std::string key;
    toml::Value value;
};
struct Remove {
    Path path;
    std::string key;
};
struct Append {
    Path path;
    std::string array;
    std::vector<std::pair<std::string, toml::Value>> fields;
};
struct Delete {
    Path path;
    std::string array;
    EntryPick pick;
};
struct Move {
    Path path;
    std::string array;
    std::size_t from = 0;
    std::size_t to = 0;
};

using DocEdit = std::variant<Set, Remove, Append, Delete, Move>;

// The new text of one edit, or an error text.
base::Result<std::string, std::string> apply_text(std::string_view text, const DocEdit& edit);
// The edits in order, each on the result of the one before; the first error.
base::Result<std::string, std::string> apply_all(std::string_view text,
                                                 const std::vector<DocEdit>& edits);

// The table a path leads to, or an error text; creates nothing.
base::Result<toml::Table*, std::string> walk(toml::Table& root, const Path& path);
base::Result<const toml::Table*, std::string> walk(const toml::Table& root, const Path& path);
// The same, creating the plain tables of the path that are missing (those
// before the last implicit, rendering no header of their own).
base::Result<toml::Table*, std::string> walk_create(toml::Table& root, const Path& path);
// The position of the entry a pick names, or an error text.
base::Result<std::size_t, std::string> pick_index(const toml::ArrayOfTables& array,
                                                  std::string_view name, const EntryPick& pick);
// The step into the entry of `array` whose id is `id`.
Hop entry_id(std::string array, std::string id);

}  // namespace studio::doc
