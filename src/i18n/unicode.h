// Small UTF-8 helpers shared by the text modules: decoding one character at a
// time, encoding, and the Unicode white-space test.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace i18n::unicode {

inline constexpr char32_t REPLACEMENT = U'\uFFFD';

// Decodes the character that starts at `pos` and moves `pos` past it. A byte
// that does not start a well-formed sequence (overlong forms and surrogates
// included) reads as U+FFFD and takes one byte.
inline char32_t next(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    }
    if (len == 0 || s.size() - pos < len) {
        ++pos;
        return REPLACEMENT;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return REPLACEMENT;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return REPLACEMENT;
    }
    pos += len;
    return c;
}

// Appends `c` as UTF-8; a value that is no scalar value appends U+FFFD.
inline void append(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The Unicode White_Space property.
constexpr bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// `s` without white space at either end.
inline std::string_view trim(std::string_view s) {
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t next_pos = start;
        if (!is_white_space(next(s, next_pos))) break;
        start = next_pos;
    }
    // Walk back over whole characters: find each character's first byte.
    std::size_t end = s.size();
    while (end > start) {
        std::size_t first = end - 1;
        while (first > start && (static_cast<unsigned char>(s[first]) & 0xC0) == 0x80 &&
               end - first < 4)
            --first;
        std::size_t pos = first;
        const char32_t c = next(s, pos);
        if (pos != end || !is_white_space(c)) break;
        end = first;
    }
    return s.substr(start, end - start);
}

}  // namespace i18n::unicode
