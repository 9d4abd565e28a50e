// The number syntax of shot scripts: decimal floats (sign, fraction,
// exponent, the words for infinity and not-a-number), whole numbers with an
// optional "+", times with one optional trailing "s", and the shortest
// decimal that reads back to a value, as messages print it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trailer::numbers {

// The whole word as a float; none when any of it is not part of the number.
// A value beyond the type's range reads as infinity, one below its smallest
// as zero.
std::optional<double> f64(std::string_view word);
std::optional<float> f32(std::string_view word);

// Unsigned decimals with an optional leading "+": digits only, no blanks.
std::optional<std::uint8_t> u8(std::string_view word);
std::optional<std::uint32_t> u32(std::string_view word);
std::optional<std::uint64_t> u64(std::string_view word);
// A signed decimal with an optional "+" or "-".
std::optional<std::int32_t> i32(std::string_view word);

// A time in seconds: one trailing "s" dropped, then a finite float not below 0.
std::optional<double> time(std::string_view word);

// The shortest decimal that reads back to `v`, never with an exponent
// ("150", "0.5", "-0", "inf", "nan").
std::string shortest(double v);
std::string shortest(float v);

}  // namespace trailer::numbers
