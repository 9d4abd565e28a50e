/*
 * Applies the shared limits to single values and to setting maps, and reports the first broken
 * rule as an error carrying a field name. The text checks start from one pass, `scan`, which
 * collects the length and the character flags together; the order in which a check then tests them
 * decides which error wins. Numbers and digests are tested directly, without that pass.
 */
#include "wire/check.h"

#include <cmath>

#include "base/utf8.h"

namespace morvek_wire::check {

namespace {

constexpr std::string_view CONTROL = "control character";
constexpr std::string_view SEPARATOR = "path separator in a key";

// What one pass over a text finds.
struct Scan {
    std::size_t chars = 0;
    bool control = false;
    bool separator = false;
};

// Each branch moves `pos` itself, as the loop header has no step; `next_lossy` does so for bytes
// from 0x80 up. "é/" in UTF-8 is three bytes but gives `chars` 2 and sets `separator`.
Scan scan(std::string_view value) {
    Scan s;
    for (std::size_t pos = 0; pos < value.size();) {
        const auto byte = static_cast<unsigned char>(value[pos]);
        char32_t c;
        if (byte < 0x80) {
            c = byte;
            ++pos;
        } else {
            c = base::unicode::next_lossy(value, pos);
        }
        ++s.chars;
        s.control = s.control || is_control(c);
        s.separator = s.separator || c == '/' || c == '\\';
    }
    return s;
}

Checked fail(WireError e) {
    return base::err(std::move(e));
}

}  // namespace

std::size_t chars(std::string_view value) {
    return scan(value).chars;
}

Checked key(std::string_view field, std::string_view value, std::size_t max) {
    if (value.empty()) return fail(error::Empty{field});
    const Scan s = scan(value);
    if (s.chars > max) return fail(error::TooLong{field, s.chars, max});
    if (s.control) return fail(error::Invalid{field, CONTROL});
    // The names "." and ".." hold no separator for `scan` to flag, so they are compared whole;
    // "a.b" and "..." pass.
    if (s.separator || value == "." || value == "..") return fail(error::Invalid{field, SEPARATOR});
    return {};
}

Checked text(std::string_view field, std::string_view value, std::size_t max) {
    if (value.empty()) return fail(error::Empty{field});
    return text_or_empty(field, value, max);
}

Checked text_or_empty(std::string_view field, std::string_view value, std::size_t max) {
    const Scan s = scan(value);
    if (s.chars > max) return fail(error::TooLong{field, s.chars, max});
    if (s.control) return fail(error::Invalid{field, CONTROL});
    return {};
}

Checked settings(std::string_view field, const std::map<std::string, std::string>& map) {
    if (map.size() > SETTINGS_MAX) return fail(error::TooLong{field, map.size(), SETTINGS_MAX});
    for (const auto& [k, v] : map) {
        if (auto ok = key(field, k, KEY_MAX); !ok) return ok;
        if (const std::size_t n = chars(v); n > SETTING_VALUE_MAX) {
            return fail(error::TooLong{field, n, SETTING_VALUE_MAX});
        }
    }
    return {};
}

Checked schema(std::uint32_t value) {
    if (value != SCHEMA) return fail(error::Invalid{"schema", "unsupported schema version"});
    return {};
}

Checked time(std::string_view field, std::uint64_t value) {
    return at_most(field, value, TIME_CEILING);
}

Checked at_most(std::string_view field, std::uint64_t value, std::uint64_t limit) {
    if (value > limit) return fail(error::TooLarge{field, value, limit});
    return {};
}

Checked hex(std::string_view field, std::string_view value, std::size_t min, std::size_t max) {
    // Counting bytes is enough because an accepted digit is one byte. With `min` and `max` both
    // 64, a text of 65 bytes gives TooLong whatever its characters are.
    if (value.size() > max) return fail(error::TooLong{field, value.size(), max});
    if (value.size() < min) return fail(error::Invalid{field, "too short"});
    for (char c : value) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return fail(error::Invalid{field, "not lowercase hex"});
        }
    }
    return {};
}

Checked finite(std::string_view field, float value, float limit) {
    // NaN compares false with both bounds, so without the isfinite test it would pass.
    if (!std::isfinite(value) || value < 0.0f || value > limit) {
        return fail(error::Invalid{field, "not a finite number in range"});
    }
    return {};
}

}  // namespace morvek_wire::check
