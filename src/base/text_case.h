// Lower case: ASCII letters alone, or every letter by the Unicode tables.
#pragma once

#include <string>
#include <string_view>

namespace base::ascii {

constexpr char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Only A..Z change; every other byte stays.
std::string lower(std::string_view s);

}  // namespace base::ascii

namespace base::unicode {

// What becomes of a byte that starts no well-formed UTF-8 sequence.
enum class Invalid {
    Replace,  // U+FFFD
    Keep,     // the byte as it is
};
// Each character by its simple lower case mapping.
std::string lower(std::string_view text, Invalid invalid = Invalid::Replace);
// Each character by its full lower case mapping, which differs from the simple
// one only at U+0130: it becomes "i" and U+0307 (no rule that looks at the
// neighbours, so a final capital sigma gives σ). Bad bytes become U+FFFD.
std::string lower_full(std::string_view text);

}  // namespace base::unicode
