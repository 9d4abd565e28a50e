// The text rule of the older game's files: bytes are Windows-1251 unless they
// can only be UTF-8, and text is written as Windows-1251 whenever every
// character fits, else as UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ka::text {

// True when Windows-1251 (as the WHATWG Encoding Standard defines it) has a
// byte for the character.
bool in_cp1251(char32_t c);

// Never fails. A byte-order mark is kept.
std::string decode(std::span<const std::uint8_t> bytes);
std::string decode(std::string_view bytes);

// The Windows-1251 bytes of `text`, '?' for each character the code page
// lacks and for each byte that starts no well-formed UTF-8 sequence.
std::vector<std::uint8_t> encode(std::string_view text);

// The Windows-1251 bytes of `text` when every character has one, else the
// text's UTF-8 bytes unchanged.
std::vector<std::uint8_t> encode_any(std::string_view text);

// `text` without leading and trailing Unicode white space.
std::string_view trim(std::string_view text);

// Bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace ka::text
