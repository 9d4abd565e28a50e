// The one rule for a file name taken from outside the program (catalogues,
// archives, manifests, the remote configuration).
#pragma once

#include <string_view>

namespace base {

// One file name that is safe on every system the game runs on: 1 to 255
// bytes; not "." or ".."; no leading blank, no trailing blank or "."; no
// control character (below U+0020, U+007F to U+009F); none of / \ < > : " |
// ? *; and not a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9) before its
// first ".".
bool safe_file_name(std::string_view name);

}  // namespace base
