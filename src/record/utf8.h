// The writer's name for the UTF-8 sequence check.
#pragma once

#include <cstddef>

#include "base/utf8.h"

namespace record {

// The length of the well-formed UTF-8 sequence at s[0] (of `left` bytes), or
// 0 when it is not one: no overlong forms, surrogates or values past U+10FFFF.
inline std::size_t utf8_length(const unsigned char* s, std::size_t left) {
    return base::unicode::sequence_length(s, left);
}

}  // namespace record
