// The story's variables: where one is used, its rename across the story
// files with the checks before it, and the edit that declares a new one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "studio/doc.h"
#include "studio/toml/toml.h"

namespace pack::load {
struct Package;
}

namespace studio::vars {

// What holds a use: the declaration, a trigger, or a dialog's choice.
namespace holder {
struct Declaration {
    bool operator==(const Declaration&) const = default;
};
struct Trigger {
    std::string id;
    bool operator==(const Trigger&) const = default;
};
struct Choice {
    std::string dialog;
    std::string choice;
    bool operator==(const Choice&) const = default;
};
}  // namespace holder
using Holder = std::variant<holder::Declaration, holder::Trigger, holder::Choice>;

enum class UseRole : std::uint8_t { Declared = 0, Read = 1, Written = 2 };

struct VarUse {
    std::string file;
    std::string place;  // for display: "trigger `gate` (map `north`)" …
    Holder holder;
    std::uint32_t line = 0;  // for a choice, its dialog's
    UseRole role = UseRole::Declared;
    bool operator==(const VarUse&) const = default;
};

// (file, new text) for each file the rename changes, by path.
using RenamePlan = std::vector<std::pair<std::string, std::string>>;
// A file's current text, or none when it cannot be read.
using TextSource = std::function<std::optional<std::string>(std::string_view path)>;

// Every use of the variable, sorted by file, line and role, repeats dropped.
std::vector<VarUse> variable_uses(const pack::load::Package& package, std::string_view name);

// The new texts of the story files that renaming `old_name` changes, or why
// it cannot be renamed; one file that does not parse stops it all.
base::Result<RenamePlan, std::string> rename_plan(const pack::load::Package& package,
                                                  std::string_view old_name,
                                                  std::string_view new_name,
                                                  const TextSource& source);

// One file's new text, none when the rename leaves it alone, or the parse
// error. Only the declaration's key in `vars` and the inline rows' values
// of `var`, `set`, `add` and `random_var` change, byte for byte in place.
base::Result<std::optional<std::string>, std::string> rename_in_story(std::string_view text,
                                                                      std::string_view old_name,
                                                                      std::string_view new_name);

// The rewrite of one row's values, keeping their decoration; `changed` is
// set when something changes.
void rename_row(toml::Value& row, std::string_view old_name, std::string_view new_name,
                bool& changed);
// The same over the inline tables of an inline array.
void rename_rows(toml::Value& rows, std::string_view old_name, std::string_view new_name,
                 bool& changed);

// The edit that declares the number variable `name` with the value 0.
doc::DocEdit declare_edit(std::string_view name);

}  // namespace studio::vars
