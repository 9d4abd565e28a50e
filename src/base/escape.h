// The escaped form of a text for messages and logs: backslash, line breaks
// and tabs as "\\", "\n", "\r", "\t", other control characters as "\u{1b}"
// (or JSON's "\u001b"), with the variants the callers' texts use as options.
#pragma once

#include <string>
#include <string_view>

namespace base {

struct Escape {
    bool quote = true;  // the double quote as \"
    bool nul = false;   // NUL as \0, else as the other control characters
    bool del = false;   // DEL (0x7F) escaped as a control character
    bool json = false;  // control characters as \u00XX rather than \u{x}
    // Read as UTF-8: C1 controls (U+0080..U+009F) escaped too, and a byte that
    // is not UTF-8 as \xNN; else every byte from 0x80 stays as it is.
    bool utf8 = false;
};

// Appends the escaped text.
void escape_into(std::string& out, std::string_view s, const Escape& how);
std::string escaped(std::string_view s, const Escape& how);
// In double quotes.
std::string quoted(std::string_view s, const Escape& how);

}  // namespace base
