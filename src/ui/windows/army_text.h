// The older game's "Army" window texts that the army screens and the
// building window's unit grids show: a text by key with its English
// fallback, the numbered caption lines about a unit, and the row captions
// of empty cells. The numbered lines and row captions exist only in the
// older game's Russian interface; English players get none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/content/formation.h"

namespace ui::items_view {

// The section's text of `key` with the Russian interface, else `english`
// translated.
std::string army_text(std::string_view key, std::string_view english);

// Line `n` of the section with each "#NAME1" made the label in double
// quotation marks; Russian only, none past the section's lines.
std::optional<std::string> army_line(std::size_t n, std::string_view label);

// The caption of the row a formation cell is drawn in ("Line1" to "Line3"
// by its display position); Russian only.
std::optional<std::string> row_text(const rules::formation::Formation& formation,
                                    rules::formation::Row row, std::uint8_t column);

}  // namespace ui::items_view
