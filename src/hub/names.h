// The name rules with which the hub keeps names from catalogues, archives
// and manifests inside its folders.
#pragma once

#include <string_view>

namespace hub {

// One file name that is safe on every system the game runs on: 1 to 255
// bytes; not "." or ".."; no leading blank, no trailing blank or "."; no
// control character (below U+0020, U+007F to U+009F); none of / \ < > : " |
// ? *; and not a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9) before its
// first ".".
bool safe_name(std::string_view name);

}  // namespace hub
