// The fields of a map event addressed by code: the byte offset of the field
// in the older game's 171-byte event record.
#pragma once

#include <cstdint>
#include <optional>

namespace ka::kam {
struct Event;
}

namespace rules::events {

// The bytes of the event record that are the engine's run state: the last
// firing (156 to 159), the count of firings (160, 161) and the answer (162).
inline constexpr std::uint16_t RUN_STATE_FIRST = 156;
inline constexpr std::uint16_t RUN_STATE_LAST = 162;
inline constexpr std::uint16_t RECORD_SIZE = 171;

// A field's size in bytes (1, 2 or 4), its signedness and its value as it
// reads in the record.
struct FieldValue {
    std::uint8_t size = 0;
    bool is_signed = false;
    std::int64_t value = 0;
    friend bool operator==(const FieldValue&, const FieldValue&) = default;
};

// The field that starts at `code`; none for a code inside a wider field and
// for codes from 156 up.
std::optional<FieldValue> field(const ka::kam::Event& event, std::uint16_t code);

// Writes `value` into the field at `code`, which must be a field, already
// clamped to its range.
void write_field(ka::kam::Event& event, std::uint16_t code, std::int64_t value);

// `value` clamped to the range of a field of that size and signedness.
std::int64_t clamp_to_field(std::uint8_t size, bool is_signed, std::int64_t value);

// The byte at `offset` (below 156) of the record as the event holds it.
std::uint8_t field_byte(const ka::kam::Event& event, std::uint16_t offset);

// The code of the field holding byte `offset`, or none (from 156 up).
std::optional<std::uint16_t> field_holding(std::uint16_t offset);

// Floor division and its non-negative remainder.
constexpr std::int32_t floor_div(std::int32_t a, std::int32_t b) {
    const std::int32_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
constexpr std::int32_t floor_mod(std::int32_t a, std::int32_t b) {
    return a - floor_div(a, b) * b;
}

}  // namespace rules::events
