#include "runtime/diag/text.h"

#include <fmt/format.h>

#include <cstdint>

#include "base/utf8.h"

namespace diag::text {

bool valid_utf8(std::string_view s) {
    return base::unicode::is_valid(s);
}

std::string_view trim(std::string_view s) {
    return base::unicode::trim(s);
}

namespace {

// Appends `s` with backslash, control characters and stray bytes escaped,
// and the double quote too when `quote` is set.
void escape_into(std::string& out, std::string_view s, bool quote) {
    for (std::size_t at = 0; at < s.size();) {
        const std::size_t start = at;
        const auto cp = base::unicode::next_strict(s, at);
        if (!cp) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(s[at]));
            ++at;
            continue;
        }
        switch (*cp) {
            case '"':
                out += quote ? "\\\"" : "\"";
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
                if (*cp < 0x20 || *cp == 0x7F || (*cp >= 0x80 && *cp < 0xA0))
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(*cp));
                else
                    out.append(s.substr(start, at - start));
        }
    }
}

}  // namespace

std::string quoted(std::string_view s) {
    std::string out = "\"";
    escape_into(out, s, true);
    out += '"';
    return out;
}

std::string escaped(std::string_view s) {
    std::string out;
    escape_into(out, s, false);
    return out;
}

}  // namespace diag::text
