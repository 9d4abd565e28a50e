// UTF-8 and the little of Unicode that the text code shares: reading one
// character (strictly, or with U+FFFD for a stray byte) or a whole text,
// writing one, checking a whole text, the White_Space property and trimming
// by it.
//
// Well-formed UTF-8 is the standard's: no overlong forms, no surrogates,
// nothing past U+10FFFF. Where reading does not fail on bad bytes, each byte
// that starts no well-formed sequence reads as one U+FFFD and takes that one
// byte, so the next byte is read afresh.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base::unicode {

inline constexpr char32_t REPLACEMENT = U'\uFFFD';

// The length of the well-formed sequence at s[0], of `left` bytes (at least
// one), or 0 when the bytes there are not one.
constexpr std::size_t sequence_length(const unsigned char* s, std::size_t left) noexcept {
    const unsigned char c = s[0];
    if (c < 0x80) return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;  // overlong below U+0800
        if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;  // overlong below U+10000
        if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (left < len) return 0;
    if (s[1] < lo || s[1] > hi) return 0;
    for (std::size_t i = 2; i < len; ++i) {
        if (s[i] < 0x80 || s[i] > 0xBF) return 0;
    }
    return len;
}

// The character of a well-formed sequence of `len` bytes at s[0], `len` as
// sequence_length gave it.
constexpr char32_t decode_sequence(const unsigned char* s, std::size_t len) noexcept {
    switch (len) {
        case 1:
            return s[0];
        case 2:
            return (char32_t{s[0] & 0x1Fu} << 6) | (s[1] & 0x3Fu);
        case 3:
            return (char32_t{s[0] & 0x0Fu} << 12) | (char32_t{s[1] & 0x3Fu} << 6) | (s[2] & 0x3Fu);
        default:
            return (char32_t{s[0] & 0x07u} << 18) | (char32_t{s[1] & 0x3Fu} << 12) |
                   (char32_t{s[2] & 0x3Fu} << 6) | (s[3] & 0x3Fu);
    }
}

// Strict reading: the character at `pos` (before the end of `s`), with `pos`
// moved past it; none, and `pos` unchanged, when the bytes there are not
// well-formed.
inline std::optional<char32_t> next_strict(std::string_view s, std::size_t& pos) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
    const std::size_t len = sequence_length(p, s.size() - pos);
    if (len == 0) return std::nullopt;
    pos += len;
    return decode_sequence(p, len);
}

// Lossy reading: the character at `pos` (before the end of `s`), with `pos`
// moved past it; a byte that starts no well-formed sequence reads as
// REPLACEMENT and takes one byte (a U+FFFD written in the text takes three).
inline char32_t next_lossy(std::string_view s, std::size_t& pos) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
    const std::size_t len = sequence_length(p, s.size() - pos);
    if (len == 0) {
        ++pos;
        return REPLACEMENT;
    }
    pos += len;
    return decode_sequence(p, len);
}

// The whole text read as next_lossy reads it, a character at a time.
inline std::u32string decode_lossy(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) out.push_back(next_lossy(s, pos));
    return out;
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

// True when all of `s` is well-formed UTF-8.
inline bool is_valid(std::string_view s) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t len = sequence_length(p + pos, s.size() - pos);
        if (len == 0) return false;
        pos += len;
    }
    return true;
}

// `s` with each byte that starts no well-formed sequence replaced by U+FFFD.
inline std::string replace_invalid(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::string out;
    out.reserve(s.size());
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t len = sequence_length(p + pos, s.size() - pos);
        if (len != 0) {
            pos += len;
            continue;
        }
        out.append(s.substr(run, pos - run));
        out.append("\xEF\xBF\xBD");
        run = ++pos;
    }
    out.append(s.substr(run));
    return out;
}

// The Unicode White_Space property.
constexpr bool is_white_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// `s` without white space at either end, read lossily: a stray byte is not
// white space and so stays, with all between it and the other end.
inline std::string_view trim(std::string_view s) noexcept {
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t after = start;
        if (!is_white_space(next_lossy(s, after))) break;
        start = after;
    }
    // Walk back over whole characters. Reading forward, every byte that is
    // not a continuation byte starts a character of its own, so a
    // character's first byte is the nearest such byte before its end.
    std::size_t end = s.size();
    while (end > start) {
        std::size_t first = end - 1;
        while (first > start && (static_cast<unsigned char>(s[first]) & 0xC0) == 0x80 &&
               end - first < 4)
            --first;
        std::size_t after = first;
        const char32_t c = next_lossy(s, after);
        if (after != end || !is_white_space(c)) break;
        end = first;
    }
    return s.substr(start, end - start);
}

}  // namespace base::unicode
