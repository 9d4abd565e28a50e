/*
 * Converts between UTF-8 and Windows-1251 in both directions with one table. UPPER gives the
 * character of each upper byte, and REVERSE, sorted from it at compile time, gives the byte of a
 * character. One question, whether a character has a byte, drives both ways: encode_any falls back
 * to UTF-8 when a character has none, and decode picks UTF-8 for valid bytes that hold such a
 * character. A well-formed text that encode_any leaves as UTF-8 is therefore read back as UTF-8.
 */
#include "ka/text.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/utf8.h"

namespace ka::text {
namespace {

namespace unicode = base::unicode;

// Characters of the bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> UPPER = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

struct Reverse {
    char16_t ch;
    std::uint8_t byte;
};

// The upper half sorted by character, for encoding.
constexpr std::array<Reverse, 128> REVERSE = [] {
    std::array<Reverse, 128> r{};
    for (std::size_t i = 0; i < 128; ++i) {
        r[i] = {UPPER[i], static_cast<std::uint8_t>(0x80 + i)};
    }
    std::sort(r.begin(), r.end(), [](Reverse a, Reverse b) { return a.ch < b.ch; });
    return r;
}();

// ASCII maps to itself and the rest is found by binary search: U+0416 sits at index 70 of UPPER
// and gives 0x80 + 70 = 0xC6.
std::optional<std::uint8_t> cp1251_byte(char32_t c) {
    if (c < 0x80) return static_cast<std::uint8_t>(c);
    if (c > 0xFFFF) return std::nullopt;
    auto it = std::lower_bound(REVERSE.begin(), REVERSE.end(), c,
                               [](Reverse r, char32_t v) { return r.ch < v; });
    if (it == REVERSE.end() || it->ch != c) return std::nullopt;
    return it->byte;
}

std::string decode_cp1251(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Two bytes fit the Cyrillic letters; a sign such as U+2116 takes three, and the string then
    // grows if needed.
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            unicode::append(out, UPPER[b - 0x80]);
        }
    }
    return out;
}

// True when the bytes are valid UTF-8 holding a character that Windows-1251
// lacks, that is when only the UTF-8 reading keeps the text.
bool only_utf8(std::string_view bytes) {
    bool outside = false;
    for (std::size_t i = 0; i < bytes.size();) {
        auto c = unicode::next_strict(bytes, i);
        if (!c) return false;
        // The loop goes on after the first such character, because a malformed sequence further on
        // still makes the answer false.
        if (!outside && !in_cp1251(*c)) outside = true;
    }
    return outside;
}

}  // namespace

bool in_cp1251(char32_t c) {
    return cp1251_byte(c).has_value();
}

// The bytes D0 96 are valid UTF-8 for U+0416, but that character has a Windows-1251 byte, so they
// are read as U+0420 U+2013. C3 A9 is U+00E9, which has none, and stays UTF-8. A byte-order mark
// has none either, so it alone settles otherwise valid bytes as UTF-8.
std::string decode(std::span<const std::uint8_t> bytes) {
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
    if (ascii) return std::string(bytes.begin(), bytes.end());
    if (only_utf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
        return std::string(bytes.begin(), bytes.end());
    }
    return decode_cp1251(bytes);
}

std::string decode(std::string_view bytes) {
    return decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> encode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        out.push_back(cp1251_byte(unicode::next_lossy(text, i)).value_or('?'));
    }
    return out;
}

std::vector<std::uint8_t> encode_any(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto c = unicode::next_strict(text, i);
        auto b = c ? cp1251_byte(*c) : std::nullopt;
        // Drops what was encoded so far and returns the input whole, so the output never mixes the
        // two encodings. Malformed input also comes back unchanged.
        if (!b) return std::vector<std::uint8_t>(text.begin(), text.end());
        out.push_back(*b);
    }
    return out;
}

std::string_view trim(std::string_view text) {
    return unicode::trim(text);
}

std::string lossy_utf8(std::string_view bytes) {
    return unicode::replace_invalid(bytes);
}

}  // namespace ka::text
