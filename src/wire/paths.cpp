/*
 * Builds the path of one save, escaping the id byte by byte, so a multi-byte UTF-8 letter becomes
 * several escapes.
 */
#include "wire/paths.h"

namespace morvek_wire::paths {

namespace {

bool unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string save(std::string_view id) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    const bool dots = id == "." || id == "..";
    std::string out = "/v1/saves/";
    // Three output bytes per id byte is the worst case.
    out.reserve(out.size() + id.size() * 3);
    for (char ch : id) {
        if (unreserved(ch) && !dots) {
            out.push_back(ch);
            continue;
        }
        // Where char is signed, a byte above 127 would otherwise give a negative index into HEX.
        const auto c = static_cast<unsigned char>(ch);
        out.push_back('%');
        out.push_back(HEX[c >> 4]);
        out.push_back(HEX[c & 15]);
    }
    return out;
}

}  // namespace morvek_wire::paths
