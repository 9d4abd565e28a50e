// The battle code: a custom battle set-up as a short text to paste into a
// chat, "MVB1:" followed by the Base58 form of a small checked payload.
//
// A pasted code is outside input: `decode` bounds every count, level and
// id and answers Damaged for anything malformed.
#pragma once

#include "base/result.h"
#include "rules/battle/custom.h"
#include "rules/content/content.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rules::custom_code {

inline constexpr std::string_view PREFIX = "MVB1:";
inline constexpr std::string_view ALPHABET =
    "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
// The most Base58 characters a code may hold.
inline constexpr std::size_t MAX_CHARS = 2893;
inline constexpr std::size_t MAX_UNIT_ITEMS = 16;

// CRC-16/CCITT-FALSE.
std::uint16_t crc16(std::span<const std::uint8_t> bytes);
std::string base58_encode(std::span<const std::uint8_t> bytes);
// None for a character outside the alphabet.
std::optional<std::vector<std::uint8_t>> base58_decode(std::string_view text);

// The fingerprint of the content's unit and item tables.
std::uint16_t fingerprint(const content::Content& content);

// Payload bytes and a read position.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;

    std::optional<std::uint8_t> byte();
    // An unsigned LEB128 number of at most five bytes that fits 32 bits.
    std::optional<std::uint32_t> varint();
};

void write_varint(std::vector<std::uint8_t>& out, std::uint32_t v);

struct Decoded {
    custom::Setup setup;
    std::uint32_t missing_units = 0;
    std::uint32_t missing_items = 0;
    bool other_content = false;
    std::uint8_t ai_strength = 0;  // 0 built-in, 1 expert built-in, 2 search AI
    bool operator==(const Decoded&) const = default;
};

struct NotACode {
    bool operator==(const NotACode&) const = default;
};
struct Newer {
    std::uint32_t version = 0;
    bool operator==(const Newer&) const = default;
};
struct Damaged {
    bool operator==(const Damaged&) const = default;
};
using CodeError = std::variant<NotACode, Newer, Damaged>;

std::string encode(const custom::Setup& setup, const content::Content& content,
                   std::uint8_t ai_strength);
base::Result<Decoded, CodeError> decode(std::string_view text, const content::Content& content);

// The screen's words for a decode result (translated), and for a copied code.
std::string load_message(const base::Result<Decoded, CodeError>& result);
std::string empty_clipboard_message();
std::string copied_message(std::size_t chars);

}  // namespace rules::custom_code
