/*
 * Checks, trims and quotes text that may contain broken UTF-8. All three functions walk the string
 * with `next`, which reports a malformed sequence as length 0, and each decides for itself what
 * such a byte means.
 */
#include "diag/text.h"

#include <fmt/format.h>
#include <utf8proc.h>

#include <vector>

namespace diag::text {
namespace {

// The length of the UTF-8 sequence at `at` (and its code point), or 0 when
// the bytes there are not UTF-8.
std::size_t next(std::string_view s, std::size_t at, utf8proc_int32_t& cp) {
    // Passing the remaining length keeps the decoder from reading beyond the view.
    utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + at),
                                          static_cast<utf8proc_ssize_t>(s.size() - at), &cp);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Covers Unicode's White_Space characters; the zero-width space U+200B is not among them.
bool is_space(utf8proc_int32_t c) {
    if (c >= 0x09 && c <= 0x0D) return true;
    if (c >= 0x2000 && c <= 0x200A) return true;
    switch (c) {
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool valid_utf8(std::string_view s) {
    std::size_t at = 0;
    while (at < s.size()) {
        utf8proc_int32_t cp = 0;
        std::size_t n = next(s, at, cp);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

// Returns a view into `s`, which must outlive it. Characters are decoded from the front because a
// byte alone is ambiguous from the back: the 0x85 ending "Å" (C3 85) is not the space U+0085.
std::string_view trim(std::string_view s) {
    struct Char {
        std::size_t at, len;
        bool space;
    };
    std::vector<Char> chars;
    for (std::size_t at = 0; at < s.size();) {
        utf8proc_int32_t cp = 0;
        std::size_t n = next(s, at, cp);
        bool space = n > 0 && is_space(cp);
        if (n == 0) n = 1;  // not UTF-8: a byte that is not space
        chars.push_back({at, n, space});
        at += n;
    }
    std::size_t first = 0, last = chars.size();
    while (first < last && chars[first].space) ++first;
    while (last > first && chars[last - 1].space) --last;
    // Text of nothing but spaces gives an empty view.
    if (first == last) return s.substr(0, 0);
    return s.substr(chars[first].at, chars[last - 1].at + chars[last - 1].len - chars[first].at);
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (std::size_t at = 0; at < s.size();) {
        utf8proc_int32_t cp = 0;
        std::size_t n = next(s, at, cp);
        // Advancing a single byte lets decoding resume at the next valid character; a stray FF is
        // shown as \xff.
        if (n == 0) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(s[at]));
            ++at;
            continue;
        }
        switch (cp) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case 0:
                out += "\\0";
                break;
            default:
                if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0))
                    out += fmt::format("\\u{{{:x}}}", cp);
                else
                    out.append(s.substr(at, n));
        }
        at += n;
    }
    out += '"';
    return out;
}

}  // namespace diag::text
