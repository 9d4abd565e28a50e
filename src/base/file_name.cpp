/*
 * Checks a name in three passes: its length and ends, then each decoded character, then the part
 * before the first dot against the device names.
 */
#include "base/file_name.h"

#include <string>

#include "base/utf8.h"

namespace base {

bool safe_file_name(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    if (name == "." || name == ".." || name.front() == ' ') return false;
    if (name.back() == ' ' || name.back() == '.') return false;
    std::size_t pos = 0;
    while (pos < name.size()) {
        const char32_t c = base::unicode::next_lossy(name, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
        if (std::u32string_view(U"/\\<>:\"|?*").find(c) != std::u32string_view::npos) return false;
    }
    // Without a dot, find gives npos and the whole name is the stem; "con.tar.gz" gives "con",
    // raised to "CON" below, so the match ignores ASCII case.
    std::string stem(name.substr(0, name.find('.')));
    for (char& c : stem) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return false;
    if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
        stem[3] >= '1' && stem[3] <= '9')
        return false;
    return true;
}

}  // namespace base
