// The checks that the wire messages share. Texts are measured in characters
// (Unicode scalar values; a byte that is no part of well-formed UTF-8 counts
// as one), identifiers and digests in bytes. Within one text the length is
// checked before the characters. Nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "wire/wire.h"

namespace morvek_wire::check {

// The one schema version of every message that carries `schema`.
inline constexpr std::uint32_t SCHEMA = 1;
// The latest time a message may carry: 2100-01-01 00:00:00 UTC, inclusive.
inline constexpr std::uint64_t TIME_CEILING = 4102444800;
// The limit of the names of the cloud messages.
inline constexpr std::size_t KEY_MAX = 128;
// `settings`: at most this many entries, each value at most this many characters.
inline constexpr std::size_t SETTINGS_MAX = 256;
inline constexpr std::size_t SETTING_VALUE_MAX = 512;

// U+0000 to U+001F and U+007F to U+009F.
constexpr bool is_control(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

// The number of characters of a text.
std::size_t chars(std::string_view value);

// A text that names something (map keys, setting keys, ids, scene and game
// names): not empty, at most `max` characters, no control character, no
// "/" or "\", and not "." or "..".
Checked key(std::string_view field, std::string_view value, std::size_t max);

// A free text: not empty, at most `max` characters, no control character.
Checked text(std::string_view field, std::string_view value, std::size_t max);

// `text`'s steps on a text that may be empty.
Checked text_or_empty(std::string_view field, std::string_view value, std::size_t max);

// A map of settings: at most 256 entries; then in key order each key by
// `key` (limit 128, the error naming `field`) and each value at most 512
// characters. Values may be empty and hold control characters.
Checked settings(std::string_view field, const std::map<std::string, std::string>& map);

// Schema 1, else "unsupported schema version".
Checked schema(std::uint32_t value);

// At most TIME_CEILING, else TooLarge naming `field`.
Checked time(std::string_view field, std::uint64_t value);

// At most `limit`, else TooLarge naming `field`.
Checked at_most(std::string_view field, std::uint64_t value, std::uint64_t limit);

// Lower-case hexadecimal of `min` to `max` bytes: more gives TooLong, fewer
// "too short", another byte "not lowercase hex".
Checked hex(std::string_view field, std::string_view value, std::size_t min, std::size_t max);

// Finite, not below zero (-0.0 is zero) and at most `limit`, else "not a
// finite number in range".
Checked finite(std::string_view field, float value, float limit);

}  // namespace morvek_wire::check
