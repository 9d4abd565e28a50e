// Language text files "texts/<lang>.toml": the text of a new file for a list
// of keys, and the document edit that sets one key's text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "studio/doc.h"

namespace studio::texts {

// A new language file in which every distinct key stands with an empty text,
// grouped into tables by its dotted parts, keys in ascending byte order.
std::string empty_file(const std::vector<std::string>& keys);
// The language file's package path and the edit that sets `key` to `text`.
std::pair<std::string, doc::DocEdit> set_cell(std::string_view lang, std::string_view key,
                                              std::string_view text);
// One key part as a TOML key must be written: bare when it is made of ASCII
// letters, digits, "-" and "_", else a basic string (quotes, backslashes and
// control characters escaped).
std::string bare(std::string_view part);

}  // namespace studio::texts
