// The Inspector's field model: the keys each kind of map entry offers and
// their types, the text a field shows for a stored value, and typed text
// turned into one map entry edit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "studio/edit.h"

namespace studio::inspect {

// A field's type: any text, a whole number, true or false, a map cell
// [x, y], or a value written in TOML (shown read-only).
enum class Ty : std::uint8_t { Text, Int, Bool, Cell, Raw };

// One row of the Inspector.
struct Field {
    // The value as shown; none when the entry lacks the key, holds a
    // sub-table under it, or the file or the entry cannot be read.
    std::optional<std::string> value;
    std::string_view key;
    Ty ty = Ty::Text;
};

// A key's type; a whole number for every key the map's reader reads within a
// range, so a field takes only what the file can hold.
Ty ty_of(edit::Kind kind, std::string_view key);
// Whether `key` is one of the kind's known keys; else
// "[[{kind}]] has no key `{key}`".
base::Result<void, std::string> known(edit::Kind kind, std::string_view key);
// The fields of the entry `loc` names in the map file's current text, one
// per known key of its kind in order; without values when it cannot be read.
std::vector<Field> fields_of(std::string_view text, const edit::Locator& loc);
// A string's content; any other value's text as written, blanks around it
// trimmed.
std::string show(const toml::Value& value);
// The edit that gives the key the typed value, or why the text is refused.
base::Result<edit::Edit, std::string> set(const edit::Locator& loc, std::string_view key,
                                          std::string_view typed);
// Whether the map file's reader refuses an entry of that kind without the
// key: such a key has no base value to go back to.
bool required(edit::Kind kind, std::string_view key);
// The edit that takes the key back to the package format's default (its
// removal from the entry); a required key is refused.
base::Result<edit::Edit, std::string> reset(const edit::Locator& loc, std::string_view key);

}  // namespace studio::inspect
