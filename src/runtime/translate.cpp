#include "runtime/translate.h"

#include <string>
#include <string_view>

namespace translate::job {

bool is_translated_file(const std::filesystem::path& path) {
    const std::filesystem::path name = path.filename();
    if (!name.has_extension()) return false;
    const std::string stem = name.stem().string();
    const std::size_t cut = stem.rfind('_');
    if (cut == std::string::npos) return false;
    const std::string_view head = std::string_view(stem).substr(0, cut);
    const std::string_view tail = std::string_view(stem).substr(cut + 1);
    // Bytes outside ASCII are never allowed in the tail, so its length in
    // characters is its length in bytes once every byte is checked.
    if (tail.size() < 2 || tail.size() > 27) return false;
    for (char c : tail) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    for (char c : head) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

}  // namespace translate::job
