// The built-in demo's tables: three ini texts in the older game's schema,
// UTF-8 with LF line ends, read by the same readers as an install's tables.
#pragma once

#include <optional>
#include <string_view>

namespace rules::content::demo {

inline constexpr std::string_view UNITS_FILE = "data/units.ini";
inline constexpr std::string_view ITEMS_FILE = "data/items.ini";
inline constexpr std::string_view SPELLS_FILE = "data/spells.ini";

std::string_view units_ini();
std::string_view items_ini();
std::string_view spells_ini();

// The text of one of the three file names above, or none.
std::optional<std::string_view> text(std::string_view file);

}  // namespace rules::content::demo
