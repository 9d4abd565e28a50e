// Small text rules shared by the environment switches.
#pragma once

#include <string>
#include <string_view>

namespace diag::text {

bool valid_utf8(std::string_view s);

// `s` without Unicode white space at either end; `s` must be valid UTF-8.
std::string_view trim(std::string_view s);

// The debug form of a text: in double quotes, with backslash, quote and
// control characters escaped ("\n", "\t", "\u{1b}") and bytes that are not
// UTF-8 written as "\xNN".
std::string quoted(std::string_view s);

// The same escapes without the quotes (a double quote stays as it is): a
// text from a map or package that can be put into one log line.
std::string escaped(std::string_view s);

}  // namespace diag::text
