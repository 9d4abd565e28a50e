/*
 * Tests names by their text alone, without touching the disk. The two path tests walk the parts
 * between slashes and stop at the first bad one; they differ in that one holds each part to the
 * strict file name rule and the other refuses only a few forms.
 */
#include "hub/names.h"

namespace hub {

bool safe_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (const char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool safe_mod_file_name(std::string_view name) {
    if (name.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        if (!safe_name(name.substr(start, slash - start))) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

bool safe_path(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash - start);
        // The empty-part test also refuses a doubled or closing slash: "a/" splits into "a" and
        // "", and the second part fails.
        if (part.empty() || part == ".." || part.find(':') != std::string_view::npos) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace hub
