// The story editor's rows: the form vocabulary of events, conditions and
// actions with their argument kinds, how a row's kind is recognised, new
// rows with their defaults, the garrison form of two actions, the check of
// one row by the package's own parsers, and the choice lists the forms
// offer for one package and one map.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/triggers/read.h"
#include "studio/toml/toml.h"

namespace pack::load {
struct Package;
}

namespace studio::story {

// Which part of a trigger or choice a row belongs to.
enum class Section : std::uint8_t { Event = 0, Condition = 1, Action = 2 };

// A row: an inline table value. An event row holds `event` and the
// event's arguments; a condition or action row holds its kind's name with
// the main value first, then the arguments.
using Row = toml::Value;

// The value kind of a main value or an argument.
enum class ArgKind : std::uint8_t {
    Number,
    Bool,
    Flag,
    Cell,
    CellOrArea,
    Patrol,
    Variable,
    VarValue,
    Army,
    Building,
    Dialog,
    Choice,
    Item,
    Unit,
    Troops,
    Spell,
    Map,
    Named,
    Faction,
    Side,
    Compare,
    Model,
    ArmyOrBuilding,
    Of,
    Holder,
    HolderOrGarrison,
    Figure,
    Target,
    Name,
    TextKey,
    NewArmy,
};

// A value kind with the range of a `Number` (lowest..highest, inclusive).
struct ValueKind {
    ArgKind kind = ArgKind::Name;
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    bool operator==(const ValueKind&) const = default;
};

struct ArgSpec {
    std::string_view name;
    ValueKind kind;
    std::string_view group;  // empty: none; the members of a group are alternatives
    bool optional = false;   // may be left out of a row
};

struct RowSpec {
    std::string_view name;
    std::optional<ValueKind> main;  // none for events
    std::span<const ArgSpec> args;
};

// The section's vocabulary in recognition order.
std::span<const RowSpec> specs(Section section);
// The kind of that name in the section; none when there is none.
const RowSpec* spec(Section section, std::string_view name);

// The choice lists of the forms for one package and one map.
struct Options {
    std::vector<std::pair<std::string, bool>> vars;  // (name, holds a number)
    std::vector<std::string> armies;
    std::vector<std::string> buildings;
    std::vector<std::string> maps;
    std::vector<std::string> dialogs;
    std::vector<std::pair<std::string, std::vector<std::string>>> choices;
    std::vector<std::string> items;
    std::vector<std::string> units;
    std::vector<std::string> spells;
    std::vector<std::string> named;

    static Options of(const pack::load::Package& package, std::string_view map);
    // The choice ids of the dialog; empty when there is no such dialog.
    std::vector<std::string> choices_of(std::string_view dialog) const;
    // Whether the variable holds a number; none when it is not declared.
    std::optional<bool> var_is_int(std::string_view name) const;
};

// The kind name of an existing row: an event row's `event` text, else the
// first kind of the section's list the row holds as a key.
std::optional<std::string> kind_key(Section section, const Row& row);

// The default value of a main value (`name` the row kind's) or an argument
// (`name` its key); `dialog` is what a `Choice` takes its choices from.
toml::Value default_value(const ValueKind& kind, std::string_view name, const Options& options,
                          std::optional<std::string_view> dialog);

// A new row of the kind with what it must hold; none for an unknown kind.
std::optional<Row> new_row(Section section, std::string_view kind, const Options& options,
                           std::optional<std::string_view> dialog);

// Keeps an `add_units` or `remove_spells` row's garrison form: with the main
// value "garrison" a `garrison` key (given `building` when missing) and no
// `of`; otherwise no `garrison`.
void fix_garrison(Section section, Row& row, std::string_view building);

// None when the package's parser of the section reads the row; else its
// problem.
std::optional<pack::triggers::Problem> validate(Section section, const Row& row);

// An array value of the numbers: [x, y] or [x, y, w, h].
toml::Value cell_value(std::span<const std::int64_t> numbers);
// The area between two corner cells, as [left, top, width, height].
toml::Value area_value(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);

// The table of a row; null when the value is not an inline table.
const toml::Table* table_of(const Row& row);
toml::Table* table_of(Row& row);
// Sets `key` of a row's table: a value already there keeps its spacing; a
// new key goes last, taking over the spacing before the closing brace.
void put_arg(toml::Table& table, std::string_view key, toml::Value value);
// An empty row.
Row empty_row();
// The text under `key` of a table, when it holds one.
std::optional<std::string> text_in(const toml::Table& table, std::string_view key);

}  // namespace studio::story
