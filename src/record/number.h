// The one spelling of floats in JSON text: the shortest digits that read back
// to the same value, laid out as
//     digits, zeros and ".0"     while the point falls 0..21 places after them
//     digits with a point inside while it falls inside them ("1234.5678")
//     "0.", zeros and digits     while it falls at most 5 places before them
//     scientific otherwise       ("1e21", "1.5e-7", "5e-324")
// The caller writes non-finite values as null.
#pragma once

#include <cstddef>

namespace record {

// Room for any spelling below.
inline constexpr std::size_t FLOAT_TEXT_MAX = 32;

// Writes the spelling of a finite value into `buf` and returns its end.
char* format_f64(double v, char* buf);
char* format_f32(float v, char* buf);

}  // namespace record
