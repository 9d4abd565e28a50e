/*
 * Walks a text one unit at a time, a byte or a decoded UTF-8 character as the options ask, and
 * appends its escaped form to a string. Each unit ends as a short escape, a numeric one or its own
 * bytes unchanged. The functions that return a new string both go through the appending one.
 */
#include "base/escape.h"

#include <cstdint>

#include "base/utf8.h"

namespace base {

namespace {

constexpr char HEX[] = "0123456789abcdef";

void hex(std::string& out, std::uint32_t v, int digits) {
    // Counts the significant digits, at least one so that 0 still prints, then pads to `digits`:
    // 0x1b gives "1b" for 1 and "001b" for 4.
    int n = 1;
    while (n < 8 && (v >> (4 * n)) != 0) ++n;
    if (n < digits) n = digits;
    for (int i = n - 1; i >= 0; --i) out.push_back(HEX[(v >> (4 * i)) & 0xFu]);
}

void control(std::string& out, std::uint32_t cp, const Escape& how) {
    if (how.json) {
        out += "\\u";
        hex(out, cp, 4);
    } else {
        out += "\\u{";
        hex(out, cp, 1);
        out += '}';
    }
}

}  // namespace

void escape_into(std::string& out, std::string_view s, const Escape& how) {
    for (std::size_t at = 0; at < s.size();) {
        const std::size_t start = at;
        // Through unsigned char, so that a byte from 0x80 does not turn into a huge value by sign
        // extension; the \x form below prints this byte.
        std::uint32_t cp = static_cast<unsigned char>(s[at]);
        if (how.utf8) {
            const auto decoded = unicode::next_strict(s, at);
            if (!decoded) {
                out += "\\x";
                hex(out, cp, 2);
                ++at;
                continue;
            }
            cp = static_cast<std::uint32_t>(*decoded);
        } else {
            ++at;
        }
        switch (cp) {
            case '"':
                out += how.quote ? "\\\"" : "\"";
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
            default:
                // NUL comes first because it is also below 0x20.
                if (cp == 0 && how.nul)
                    out += "\\0";
                else if (cp < 0x20 || (cp == 0x7F && how.del) ||
                         (how.utf8 && cp >= 0x80 && cp < 0xA0))
                    control(out, cp, how);
                else
                    out.append(s.substr(start, at - start));
        }
    }
}

std::string escaped(std::string_view s, const Escape& how) {
    std::string out;
    escape_into(out, s, how);
    return out;
}

std::string quoted(std::string_view s, const Escape& how) {
    std::string out = "\"";
    escape_into(out, s, how);
    out += '"';
    return out;
}

}  // namespace base
