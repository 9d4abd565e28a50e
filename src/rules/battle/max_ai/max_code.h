// One search-AI move in the form a recording keeps it.
#pragma once

#include <cstdint>

namespace rules::recording::stream {

// One search-AI move: kind 0 wait, 1 act (n target, a way), 2 move (a row,
// b column), 3 pass; unused operands are 0.
struct MaxCode {
    std::uint8_t kind = 0;
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    std::uint32_t n = 0;
    bool operator==(const MaxCode&) const = default;
};

}  // namespace rules::recording::stream
