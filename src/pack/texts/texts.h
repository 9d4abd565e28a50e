// A package's texts files (`texts/<lang>.toml`) flattened into one map of
// dotted keys to texts.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace toml {
inline namespace v3 {
class table;
}  // namespace v3
}  // namespace toml

namespace pack::texts {

// Flat key ("menu.start") -> text, in byte order of the keys.
using Flat = std::map<std::string, std::string>;

// The flat map of one texts file's table, or the text of its first problem.
base::Result<Flat, std::string> flatten(const ::toml::table& table);

// Adds the texts of `table` under `prefix` to `out`, its keys in byte order:
// a later value under the same flat key replaces the earlier. Gives the
// problem text of the first value that is neither a text nor a table.
std::optional<std::string> flatten_into(const ::toml::table& table, std::string_view prefix,
                                        Flat& out);

}  // namespace pack::texts
