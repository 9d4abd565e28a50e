// The older game's ini files: ordered sections of key=value fields with no
// comment syntax. Lookups take the last occurrence and count an empty value
// as absent; numbers are read leniently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ka::ini {

struct Field {
    std::string key;
    std::string value;
    bool operator==(const Field&) const = default;
};

struct Section {
    std::string name;                // between the brackets, as written
    std::vector<Field> fields;       // in file order, repeats included
    std::vector<std::string> lines;  // non-empty lines without "="

    // The value of the key's last occurrence, empty or not.
    std::optional<std::string_view> get(std::string_view key) const;
    // The value of the key's last occurrence when it is not empty.
    std::optional<std::string_view> get_nonempty(std::string_view key) const;
    // Piece n (from 1; 0 counts as 1) of the last value split at ",", or "".
    std::string_view field(std::string_view key, std::size_t n) const;

    bool operator==(const Section&) const = default;
};

struct Ini {
    std::vector<Section> sections;

    // The bytes of a whole file: lines end at CR, the byte after a CR is
    // skipped, bytes 0x00 to 0x0C are dropped, each line is decoded alone.
    static Ini from_cp1251(std::span<const std::uint8_t> bytes);
    static Ini from_cp1251(std::string_view bytes);
    // A text built into the program, with LF line ends.
    static Ini parse(std::string_view text);

    // The last section of that name, or null.
    const Section* section(std::string_view name) const;

    bool operator==(const Ini&) const = default;
};

// The name between the line's first "[" and first "]", when that "]" stands
// after that "[".
std::optional<std::string_view> header(std::string_view line);

// Digits anywhere in the text, spaces and other characters skipped, wrapping
// in 32 bits; a "-" anywhere negates.
std::int32_t loose_int(std::string_view text);

}  // namespace ka::ini
