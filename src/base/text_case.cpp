/*
 * Lowers text either byte by byte for ASCII or by code point through utf8proc. The Unicode side
 * has two loops, chosen by what should become of bytes that are not valid UTF-8: one copies them
 * through, the other takes what the lossy decoder gives.
 */
#include "base/text_case.h"

#include <utf8proc.h>

#include "base/utf8.h"

namespace base::ascii {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

}  // namespace base::ascii

namespace base::unicode {

namespace {

std::string lower_keeping(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &c);
        // An undecodable byte is copied as it is and only that one byte is skipped, so decoding
        // can resume at the next.
        if (n <= 0) {
            out += static_cast<char>(*p);
            ++p;
            --left;
            continue;
        }
        utf8proc_uint8_t buf[4];
        const utf8proc_ssize_t m = utf8proc_encode_char(utf8proc_tolower(c), buf);
        out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(m));
        p += n;
        left -= n;
    }
    return out;
}

std::string lower_replacing(std::string_view text, bool full) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = next_lossy(text, pos);
        // The lower case of U+0130 is two code points, "i" and a combining dot above, which
        // utf8proc_tolower cannot return as it maps one to one.
        if (full && c == U'\u0130') {
            out += "i\u0307";
            continue;
        }
        append(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))));
    }
    return out;
}

}  // namespace

std::string lower(std::string_view text, Invalid invalid) {
    if (invalid == Invalid::Keep) return lower_keeping(text);
    return lower_replacing(text, false);
}

std::string lower_full(std::string_view text) {
    return lower_replacing(text, true);
}

}  // namespace base::unicode
